// Cloning a device in "Clone Plate": the mode taken from the calling window's last check, the copied and
// proposed values, replace mode readdressing the device exactly, add mode adding the copied row, and the
// refusals that send nothing.
#include "clone_plan.h"
#include "clone_plate_window.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/wired_usage.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "wired_fixture.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// The 960 digits end every source row that a test writes itself, so a copied map can be compared
// with a known value.
const QString kPlateMap = QString(960, QLatin1Char('0'));

// Finds a control by its object name. A name that matches no W gives null, which most callers
// dereference at once, so renaming a control in the dialog crashes the test instead of failing an
// expectation.
template <class W>
W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

// The order is fixed as identifier, room, device, name; the expected lists in the tests rely on
// it.
QStringList boxTexts(QWidget* dialog) {
    QStringList texts;
    for (const char* name : {"txtUid", "txtRoom", "txtDevice", "txtName"})
        texts.append(child<QLineEdit>(dialog, name)->text());
    return texts;
}

}  // namespace

// Drives the real windows against the simulated bus: the plate window is opened first and its
// Clone button then brings up the dialog, so both are alive during a test.
class CloneTest : public WiredFixture {
  protected:
    CloneTest() { registerWiredPlatesSubsystem(); }

    // The plate window opened (its check runs) and its Clone button clicked.
    ClonePlateWindow* cloneFromPlateWindow() {
        // The calling window is kept in the fixture because tests read its check result and edit
        // its map after the dialog has opened.
        plates = PlateWindowDriver::open();
        return PlateWindowDriver::clickClone(plates);
    }
    // A new wall plate on the bus announces setup mode; the dialog takes it.
    void announceNewPlate(ClonePlateWindow* dialog) { PlateWindowDriver::announceNewPlate(bus, dialog); }

    // Null until cloneFromPlateWindow() runs. After the window is unloaded the pointer must not be
    // used until the next call sets it again.
    CanPlateSetup* plates = nullptr;
};

// Plate 100 answers the check, so the dialog offers add mode only. Plate 300 is not on the bus, so
// replace mode is preselected and its button becomes visible.
TEST_F(CloneTest, TheModeFollowsTheCallingWindowsLastCheck) {
    const struct {
        const char* plateRow;
        bool online;
    } cases[] = {{"100|4|1|Hall|0|", true}, {"300|4|2|Landing|0|", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plateRow);
        // The row's fields run identifier, room, device, name, one more value and then the map, so
        // the second case is device 2 of room 4 under identifier 300.
        project.setPlates({QString::fromLatin1(c.plateRow) + kPlateMap});
        ClonePlateWindow* dialog = cloneFromPlateWindow();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(plates->deviceOnline(), c.online);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Clone Plate"));
        EXPECT_EQ(dialog->cloneType(), QStringLiteral("PLATE"));
        EXPECT_EQ(child<QRadioButton>(dialog, "optAddType_1")->isChecked(), c.online);
        // The two buttons are checked separately because both must follow the check: exactly one
        // of them is on in either case.
        EXPECT_EQ(child<QRadioButton>(dialog, "optAddType_0")->isChecked(), !c.online);
        EXPECT_EQ(child<QRadioButton>(dialog, "optAddType_0")->isVisible(), !c.online);
        EXPECT_FALSE(child<QPushButton>(dialog, "cmdAdd")->isEnabled());
        EXPECT_TRUE(child<QLabel>(dialog, "lblAdd")->text().isEmpty());
        // Four empty boxes: opening the dialog copies nothing, the copy waits for Next.
        EXPECT_EQ(boxTexts(dialog), QStringList(4, QString()));
        EXPECT_TRUE(clippedTexts(dialog).isEmpty()) << clippedTexts(dialog).join(u'\n').toStdString();
        WindowRegistry::unload(dialog);
        WindowRegistry::unload(plates);
        // Objects released with deleteLater are normally destroyed only when control returns to an
        // event loop, which does not happen between cases. Running those deletions here keeps one
        // case's windows from lingering into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Replacing a plate means the new hardware takes over the old address, so the project's row
// already describes it and has to stay as it was.
TEST_F(CloneTest, ReplaceModeSendsTheSourcesExactAddressAndWritesNoRow) {
    project.setPlates({QStringLiteral("300|4|2|Landing|0|") + kPlateMap});
    ClonePlateWindow* dialog = cloneFromPlateWindow();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(child<QRadioButton>(dialog, "optAddType_0")->isChecked());
    PlateWindowDriver::click(dialog, "cmdNext");
    // Replace mode copies the numbers as the source holds them, without the leading space that add
    // mode's proposed numbers carry.
    EXPECT_EQ(boxTexts(dialog), (QStringList{"300", "4", "2", "Landing"}));
    EXPECT_EQ(child<QLabel>(dialog, "lblAdd")->text(), QStringLiteral("Place new device in setup mode"));

    // The order matters: Next has filled the boxes and asked for the device, and only the
    // announcement enables Add.
    announceNewPlate(dialog);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << "the dialog takes the plate without a question";
    EXPECT_EQ(child<QLabel>(dialog, "lblAdd")->text(), QStringLiteral("Plate Detected.."));
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdAdd")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdNext")->isEnabled());

    // Drops the traffic from opening the window and from the announcement, so the list compared
    // below holds only what Add sends.
    bus.clearMessages();
    ASSERT_TRUE(gUidInUse[300]) << "the source's own identifier is in use, and replace mode does not ask";
    PlateWindowDriver::click(dialog, "cmdAdd");
    processPendingEvents();
    // The whole list is compared, so a second message of any kind fails the test as much as a
    // wrong byte does.
    EXPECT_EQ(bus.messages(), QList<QByteArray>{QByteArray::fromHex("210204B00446")});
    const sim::SimWiredBus::Device* readdressed = bus.device(300);
    // The lookup goes by the new identifier: the simulated device is found under 300 only after it
    // has accepted the message.
    ASSERT_NE(readdressed, nullptr);
    EXPECT_EQ(readdressed->room, 4);
    EXPECT_EQ(readdressed->device, 2);
    ASSERT_EQ(env.messages.texts(), QStringList{"Device addressed"});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Readdress"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    // One row with its original values shows both that no row was added and that the existing one
    // was not rewritten.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber FROM canPlate")),
              QStringList{"300|4|2"});
    // After a successful Add the dialog is gone from the registry, so the dialog pointer is not
    // used past this point.
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), nullptr);
}

// The fixture's own plate, 100 in Hall, is the source here. It answers the check, which puts the
// dialog in add mode.
TEST_F(CloneTest, AddModeAddsTheCopiedRowWithTheMapAsShownAtAdd) {
    ClonePlateWindow* dialog = cloneFromPlateWindow();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(child<QRadioButton>(dialog, "optAddType_1")->isChecked());
    PlateWindowDriver::click(dialog, "cmdNext");
    // 100 is the plate's own; device 100 of room 4 is the factory volt-free module's.
    EXPECT_EQ(boxTexts(dialog), (QStringList{" 101", "4", " 101", "Hall"}));
    // Leaves a picture of the filled dialog in the temporary directory for a person to look at; no
    // expectation depends on it.
    dialog->grab().save(QDir::temp().filePath(QStringLiteral("clone_plate.png")));

    // Two digits replace the first two, so the map keeps its length and differs from the one that
    // was there when Next was clicked.
    const QString shownMap = QStringLiteral("0A") + kPlateMap.mid(2);
    // Changed after Next and before Add: the new row must take the map from the window at the
    // moment of Add, not from the earlier copy.
    child<QLineEdit>(plates, "txtMapData")->setText(shownMap);
    announceNewPlate(dialog);
    bus.clearMessages();
    PlateWindowDriver::click(dialog, "cmdAdd");
    processPendingEvents();
    EXPECT_EQ(assignMessages(bus.messages()), QList<QByteArray>{assignAddressMessage(101, 4, 101)});
    ASSERT_NE(bus.device(101), nullptr);
    // The identifier is stored with its leading space, so the WHERE text needs it too. The last
    // two columns are comparisons that yield 1 when true: Options is null and the map equals the
    // edited one.
    EXPECT_EQ(
        project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, RoomName, DeviceNumber, "
                                    "Options IS NULL, MapData = '%1' FROM canPlate WHERE UniqudId = ' 101'")
                         .arg(shownMap)),
        QStringList{" 101| 4|Hall| 101|1|1"});
    ASSERT_EQ(env.messages.texts(),
              QStringList{"The new plate has been addresses. You now need to upload data to it."});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("New Plate"));
    EXPECT_EQ(child<QListWidget>(plates, "lstPlates")->count(), 2) << "the plates' list was refilled";
    // Both tables are marked at once, so the next proposal skips 101 without the project being
    // read again.
    EXPECT_TRUE(gUidInUse[101]);
    EXPECT_TRUE(gAddressInUse[4][101]);
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), nullptr);
}

// A UID box that holds no number, or one too large to hold, is no identifier 0: Add refuses it with the
// dialog's range message and the announcing device is not addressed.
TEST_F(CloneTest, AddRefusesAnIdentifierThatIsNoNumber) {
    ClonePlateWindow* dialog = cloneFromPlateWindow();
    ASSERT_NE(dialog, nullptr);
    PlateWindowDriver::click(dialog, "cmdNext");
    announceNewPlate(dialog);
    // The first two hold no number. The last two are numbers no 64-bit integer can hold: twenty
    // nines exceed even the unsigned limit of about 1.8e19.
    for (const char* uid : {"abc", "", "1e30", "99999999999999999999"}) {
        SCOPED_TRACE(uid);
        child<QLineEdit>(dialog, "txtUid")->setText(QString::fromLatin1(uid));
        // Clearing both records before each click ties the message and the silent bus to this one
        // text. The announced plate is not announced again, so a refusal must leave the dialog
        // ready for another try.
        bus.clearMessages();
        env.messages.clear();
        PlateWindowDriver::click(dialog, "cmdAdd");
        processPendingEvents();
        EXPECT_EQ(env.messages.texts(), QStringList{"UID out of range.  Must be 0 to 2047"});
        EXPECT_TRUE(assignMessages(bus.messages()).isEmpty());
    }
    // The single row is the source plate's own.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT count(*) FROM canPlate")), QStringList{"1"});
}

// Typed into the dialog, in either mode: a UID, room or device box that only starts with a number, or
// holds a fraction, is refused by Add with that box's range before anything is sent: the new device keeps
// its address and no row is added. Next Free Device refuses such a room or device box by name rather than
// searching the room, or from the device, in front of the text.
TEST_F(CloneTest, BoxesTypedWithTextAfterTheNumberOrAFractionAreRefusedAndNothingIsSent) {
    // The first row answers the check and gives add mode, the second does not and gives replace
    // mode, so every refusal below is run in both.
    for (const char* plateRow : {"100|4|1|Hall|0|", "300|4|2|Landing|0|"}) {
        SCOPED_TRACE(plateRow);
        project.setPlates({QString::fromLatin1(plateRow) + kPlateMap});
        ClonePlateWindow* dialog = cloneFromPlateWindow();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(clippedTexts(dialog).isEmpty()) << clippedTexts(dialog).join(u'\n').toStdString();
        PlateWindowDriver::click(dialog, "cmdNext");
        announceNewPlate(dialog);
        // Captures the dialog of this pass by pointer, so it has to be made anew for each plate
        // row.
        const auto box = [dialog](const char* name) { return child<QLineEdit>(dialog, name); };
        for (const RefusedAddressBox& c : refusedAddressBoxes()) {
            SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
            // All three boxes get valid values first and then one is spoiled, so the message can
            // only come from the box under test and not from the previous case's leftover text.
            retypeBox(box("txtUid"), QStringLiteral("600"));
            retypeBox(box("txtRoom"), QStringLiteral("4"));
            retypeBox(box("txtDevice"), QStringLiteral("9"));
            retypeBox(box(c.box), QString::fromLatin1(c.typed));
            bus.clearMessages();
            // The bus list and the received lines are two records of the traffic; both are emptied
            // so that the check below covers the wire as well as the messages.
            sim.clearReceived();
            env.messages.clear();
            clickControl(child<QPushButton>(dialog, "cmdAdd"));
            EXPECT_EQ(env.messages.texts(), QStringList{c.message});
            // value(0) gives a default-constructed request when no message was shown, so a missing
            // message fails the comparison instead of reading past the list.
            EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
            EXPECT_EQ(assignMessages(bus.messages()), QList<QByteArray>());
            EXPECT_EQ(sim.receivedLines(), QStringList()) << "nothing at all on the wire";
            // The announcing plate is looked up by the identifier it had before Add. A null result
            // would mean that it had been given another address.
            const sim::SimWiredBus::Device* announced = bus.device(500);
            ASSERT_NE(announced, nullptr) << "readdressed";
            EXPECT_TRUE(announced->inSetup);
            // The refused text stays in the box for the user to correct.
            EXPECT_EQ(box(c.box)->text(), QString::fromLatin1(c.typed));
        }
        // 600 was a valid identifier in the box whenever another box was spoiled; a refusal must
        // not reserve it.
        EXPECT_FALSE(gUidInUse[600]);
        EXPECT_FALSE(gUidInUse[12]);

        // The search needs a whole room number to look in and a whole device number to start from.
        // Its messages are worded differently from those of Add, which name the permitted range.
        const struct {
            const char* room;
            const char* device;
            const char* message;
        } searches[] = {{"4abc", "9", "Room number out of range"},
                        {"4.5", "9", "Room number out of range"},
                        {"4", "9.5", "Device number out of range"},
                        {"4", "9x", "Device number out of range"}};
        for (const auto& search : searches) {
            SCOPED_TRACE(std::string(search.room) + "|" + search.device);
            retypeBox(box("txtRoom"), QString::fromLatin1(search.room));
            retypeBox(box("txtDevice"), QString::fromLatin1(search.device));
            env.messages.clear();
            clickControl(child<QPushButton>(dialog, "cmdNextFreeDev"));
            EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(search.message)});
            // A refused search leaves the device box alone: 9 stays 9 when the room is at fault,
            // and 9.5 stays 9.5 when the device is.
            EXPECT_EQ(box("txtDevice")->text(), QString::fromLatin1(search.device));
        }
        EXPECT_EQ(project.rows(QStringLiteral("SELECT count(*) FROM canPlate")), QStringList{"1"});
        // No refusal closes the dialog; it is the same window as at the start of the pass.
        EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), dialog);
        WindowRegistry::unload(dialog);
        WindowRegistry::unload(plates);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CloneTest, QuitReleasesTheDeviceAndClosesTheDialog) {
    ClonePlateWindow* dialog = cloneFromPlateWindow();
    ASSERT_NE(dialog, nullptr);
    bus.clearMessages();
    PlateWindowDriver::click(dialog, "cmdQuit");
    // The single byte 0x20 tells devices to leave setup mode. Quit sends it even though no plate
    // has announced itself in this test.
    EXPECT_EQ(bus.messages(), QList<QByteArray>{QByteArray(1, '\x20')});
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), nullptr);
}

TEST_F(CloneTest, AnInvalidCloneTypeCopiesNothing) {
    ClonePlateWindow* dialog = cloneFromPlateWindow();
    ASSERT_NE(dialog, nullptr);
    // The type is matched exactly: lower case or a trailing space is enough to be refused.
    for (const char* type : {"", "plate", "ZICUB", "PLATE "}) {
        SCOPED_TRACE(type);
        env.messages.clear();
        dialog->setCloneType(QString::fromLatin1(type));
        PlateWindowDriver::click(dialog, "cmdNext");
        // ASSERT rather than EXPECT, because the next lines index the first message.
        ASSERT_EQ(env.messages.texts(), QStringList{"Error: Invalid Clone Type specified."});
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_EQ(env.messages.shown()[0].title, programTitle());
        // Next has never succeeded in this test, so any text here would come from a copy made
        // despite the error.
        EXPECT_EQ(boxTexts(dialog), QStringList(4, QString()));
    }
}

// The logic alone, with a source registered in place of a window.
class ClonePlanTest : public WiredFixture {
  protected:
    // The registered function reads the member each time it is called, so a test can edit or reset
    // the source after construction and the logic sees the change.
    ClonePlanTest() {
        clearCanUsage();
        registerCloneSource(QStringLiteral("PLATE"), [this] { return source; });
    }
    // The registered function captures this fixture, and the registry outlives it. Replacing it
    // with an empty one keeps a later test from calling into a destroyed object.
    ~ClonePlanTest() override { registerCloneSource(QStringLiteral("PLATE"), {}); }

    std::optional<CloneSource> source = CloneSource{QStringLiteral("300"),
                                                    QStringLiteral("4"),
                                                    QStringLiteral("2"),
                                                    QStringLiteral("Hall"),
                                                    true,
                                                    {{QStringLiteral("MapData"), kPlateMap}}};
};

// Identifier and device are proposed independently: when the device search is refused, the
// identifier " 100" is still proposed, and when no identifier is free, the device " 100" still is.
TEST_F(ClonePlanTest, NextCopiesTheSourceAndProposesFreeNumbersInAddMode) {
    const struct {
        const char* name;
        CloneMode mode;
        const char* room;
        const char* device;
        std::function<void()> usage;
        QStringList boxes;  // uid, room, device
        QStringList messages;
    } cases[] = {
        {"replace copies exactly",
         CloneMode::Replace,
         "4",
         "2",
         [] { gUidInUse[300] = true; },
         {"300", "4", "2"},
         {}},
        {"add takes the first free",
         CloneMode::Add,
         "4",
         "2",
         [] { gUidInUse[100] = gAddressInUse[4][100] = gAddressInUse[4][101] = true; },
         {" 101", "4", " 102"},
         {}},
        {"device numbers below 100 come last",
         CloneMode::Add,
         "4",
         "2",
         [] {
             // With 100 to 254 taken the search falls back to the numbers below 100; 1 is taken
             // too, so the answer is 2.
             for (int device = 100; device <= 254; ++device)
                 gAddressInUse[4][device] = true;
             gAddressInUse[4][1] = true;
         },
         {" 100", "4", " 2"},
         {}},
        {"device 255 is out of range",
         CloneMode::Add,
         "4",
         "255",
         [] {},
         {" 100", "4", "255"},
         {"Device number out of range"}},
        {"room 1024 is out of range",
         CloneMode::Add,
         "1024",
         "2",
         [] {},
         {" 100", "1024", "2"},
         {"Room number out of range"}},
        {"no free device",
         CloneMode::Add,
         " 7",
         "2",
         [] {
             // Every number the search may give is taken, so the device box keeps the source's 2
             // and the user is told.
             for (int device = 1; device <= 254; ++device)
                 gAddressInUse[7][device] = true;
         },
         {" 100", " 7", "2"},
         {"No free device numbers."}},
        {"no free identifier keeps the source's",
         CloneMode::Add,
         "4",
         "2",
         [] {
             // Proposals stay within 100 to 1000: 99 and 1001 are still free here, yet the
             // source's 300 is kept.
             for (int uid = 100; uid <= 1000; ++uid)
                 gUidInUse[uid] = true;
         },
         {"300", "4", " 100"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Usage is global, so each case starts from empty tables and marks only what its own name
        // describes.
        clearCanUsage();
        c.usage();
        env.messages.clear();
        source->room = QString::fromLatin1(c.room);
        source->device = QString::fromLatin1(c.device);
        CommissioningBoxes boxes;
        // Succeeds even where a number could not be proposed: the messages report that, and the
        // boxes are still filled.
        ASSERT_TRUE(takeCloneSource(QStringLiteral("PLATE"), c.mode, boxes));
        EXPECT_EQ((QStringList{boxes.uid, boxes.room, boxes.device}), c.boxes);
        EXPECT_EQ(boxes.name, QStringLiteral("Hall"));
        EXPECT_EQ(env.messages.texts(), c.messages);
        for (const MessageRequest& shown : env.messages.shown())
            EXPECT_EQ(shown.title, shown.text.startsWith(u"No free") ? QStringLiteral("Out of numbers")
                                                                     : QStringLiteral("Trouble"));
    }
    // Filling the boxes never touches the bus, in any of the cases.
    EXPECT_TRUE(bus.messages().isEmpty());
}

TEST_F(ClonePlanTest, AddRefusesBeforeAnythingIsSent) {
    // One character over the limit, so the length check is tested at its edge.
    const QString longName(kMaxStoredNameLength + 1, QLatin1Char('n'));
    const struct {
        const char* name;
        CloneMode mode;
        // Each case has a single fault, so the message identifies the check that stopped it. The
        // range checks appear in both modes.
        CommissioningBoxes boxes;
        QList<MessageAnswer> answers;
        QStringList messages;
        CloneOutcome outcome;
    } cases[] = {
        {"identifier above 2047",
         CloneMode::Add,
         {"2048", "4", "2", "Hall"},
         {},
         {"UID out of range.  Must be 0 to 2047"},
         CloneOutcome::Refused},
        {"negative identifier",
         CloneMode::Replace,
         {"-1", "4", "2", "Hall"},
         {},
         {"UID out of range.  Must be 0 to 2047"},
         CloneOutcome::Refused},
        {"identifier in use, No",
         CloneMode::Add,
         {"100", "4", "2", "Hall"},
         {MessageAnswer::No},
         {"UID already in use.  Are you sure?"},
         CloneOutcome::Refused},
        {"room 0",
         CloneMode::Add,
         {"101", "0", "2", "Hall"},
         {},
         {"Room out of range.  Must be 1 to 1023"},
         CloneOutcome::Refused},
        {"device 256",
         CloneMode::Replace,
         {"101", "4", "256", "Hall"},
         {},
         {"Device out of range.  Must be 1 to 255"},
         CloneOutcome::Refused},
        {"name too long for the row",
         CloneMode::Add,
         {"101", "4", "2", longName},
         {},
         {"Name too long.  Must be at most 32 characters"},
         CloneOutcome::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearCanUsage();
        // Set after the clearing, as the "in use" case depends on it; the other cases use
        // different identifiers.
        gUidInUse[100] = true;
        env.messages.clear();
        env.messages.answers = c.answers;
        EXPECT_EQ(cloneDevice(QStringLiteral("PLATE"), c.mode, c.boxes), c.outcome);
        EXPECT_EQ(env.messages.texts(), c.messages);
        EXPECT_TRUE(bus.messages().isEmpty());
        // 101 is the valid identifier in the last three cases and must stay free after the
        // refusal.
        EXPECT_FALSE(gUidInUse[101]);
    }
    EXPECT_EQ(project.rows(QStringLiteral("SELECT count(*) FROM canPlate")), QStringList{"1"});
}

TEST_F(ClonePlanTest, AnIdentifierInUseIsAskedOnlyInAddMode) {
    gUidInUse[300] = true;
    env.messages.answers = {MessageAnswer::Yes};
    // The Yes lets the duplicate through, so a second plate with identifier 300 is written.
    EXPECT_EQ(cloneDevice(QStringLiteral("PLATE"), CloneMode::Add, {"300", "4", "9", "Twin"}),
              CloneOutcome::Added);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"UID already in use.  Are you sure?",
                           "The new plate has been addresses. You now need to upload data to it."}));
    EXPECT_EQ(
        project.rows(QStringLiteral("SELECT UniqudId, DeviceNumber FROM canPlate WHERE RoomName = 'Twin'")),
        QStringList{" 300| 9"});
    env.messages.clear();
    // The same identifier is still marked, but replace mode expects that and goes ahead with no
    // question.
    EXPECT_EQ(cloneDevice(QStringLiteral("PLATE"), CloneMode::Replace, {"300", "4", "9", "Twin"}),
              CloneOutcome::Readdressed);
    EXPECT_EQ(env.messages.texts(), QStringList{"Device addressed"});
    // The bus was not cleared between the calls, so the list holds one assignment from each, and
    // both modes build the same message from the same boxes.
    EXPECT_EQ(assignMessages(bus.messages()),
              (QList<QByteArray>{assignAddressMessage(300, 4, 9), assignAddressMessage(300, 4, 9)}));
}

TEST_F(ClonePlanTest, AddModeNeedsItsSourceBeforeSending) {
    // An empty source stands for a closed plate window. The numbers passed below are valid and
    // unused, so only the missing source can cause the refusal.
    source.reset();
    EXPECT_EQ(cloneDevice(QStringLiteral("PLATE"), CloneMode::Add, {"101", "4", "2", "Hall"}),
              CloneOutcome::Refused);
    EXPECT_EQ(env.messages.texts(), QStringList{"The window of the device to clone is not open."});
    EXPECT_TRUE(bus.messages().isEmpty());
    CommissioningBoxes boxes;
    // Next depends on the same source, so it reports failure as well.
    EXPECT_FALSE(takeCloneSource(QStringLiteral("PLATE"), CloneMode::Add, boxes));
}
