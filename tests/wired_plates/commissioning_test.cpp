// A device announcing setup mode, the question, and commissioning in "New Device": the assign-address
// message, the readdressed device, the new row of each type, and the refusals.
#include "commissioning.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "link/wired_usage.h"
#include "new_can_window.h"
#include "setup_announcement.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "wired_fixture.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// Returns null when the window has no line edit of that name, and the callers use the result
// unchecked.
QLineEdit* box(QWidget* window, const char* name) {
    return window->findChild<QLineEdit*>(QString::fromLatin1(name));
}

}  // namespace

// Runs the announcement through the simulated bus and answers the question from a prepared list,
// so no test waits for a person.
class CommissioningTest : public WiredFixture {
  protected:
    CommissioningTest() { registerWiredPlatesSubsystem(); }

    // The plate in setup mode announces itself and the question is answered.
    void announce(MessageAnswer answer) {
        // The answer must be in place before the announcement, because the question is asked while
        // events are being processed inside the wait. The wait ends at the first shown message, so
        // one left over from earlier would end it too soon.
        env.messages.answers = {answer};
        bus.announceSetup(100);
        waitFor([this] { return !env.messages.shown().isEmpty(); }, 2000);
        processPendingEvents();
    }
};

TEST_F(CommissioningTest, YesCommissionsTheAnnouncingPlate) {
    announce(MessageAnswer::Yes);
    ASSERT_EQ(env.messages.texts(),
              QStringList{"A Wallplate is in setup mode.  Would you like to configure it?"});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Setup"));
    // Answering Yes brings up the plate window together with the New Device window.
    auto* plates = WindowRegistry::loaded<CanPlateSetup>();
    ASSERT_NE(plates, nullptr);
    EXPECT_TRUE(plates->isVisible());
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(newCan, nullptr);
    EXPECT_TRUE(newCan->isVisible());
    EXPECT_EQ(newCan->windowTitle(), QStringLiteral("New Device"));
    EXPECT_EQ(box(newCan, "txtUid")->text(), QStringLiteral(" 101")) << "100 is the listed plate's";
    EXPECT_EQ(box(newCan, "txtRoom")->text(), QStringLiteral("4"));
    EXPECT_EQ(box(newCan, "txtDevice")->text(), QStringLiteral("1"));
    // The identifier box is hidden until advanced options are chosen.
    EXPECT_FALSE(box(newCan, "txtUid")->isVisible());
    EXPECT_TRUE(clippedTexts(newCan).isEmpty()) << clippedTexts(newCan).join(u'\n').toStdString();

    // A blank name would raise a question, which the test does not want here.
    box(newCan, "txtName")->setText(QStringLiteral("Porch"));
    bus.clearMessages();
    env.messages.clear();
    // Command1 is the Add button. The device box still shows 1, and without advanced options Add
    // replaces it with a free number.
    QTest::mouseClick(newCan->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    // Without advanced options the first free device from 100 (the factory volt-free module holds 100) and
    // the first free UID are used.
    EXPECT_EQ(bus.messages().value(0), assignAddressMessage(101, 4, 101));
    const sim::SimWiredBus::Device* device = bus.device(101);
    ASSERT_NE(device, nullptr) << "readdressed";
    EXPECT_EQ(device->room, 4);
    EXPECT_EQ(device->device, 101);
    // The empty field before 512 is Options, which the new row leaves without a value. Numbers are
    // stored with a leading space.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, RoomName, DeviceNumber, Options, "
                                          "length(MapData) FROM canPlate WHERE RoomName = 'Porch'")),
              QStringList{" 101| 4|Porch| 101||512"});
    EXPECT_TRUE(gUidInUse[101]);
    EXPECT_TRUE(gAddressInUse[4][101]);
    // An emptied mailbox means that the window has finished with its device; later tests use it as
    // the sign of a successful Add.
    EXPECT_TRUE(newCan->setupMailbox().isEmpty());
    EXPECT_EQ(plates->table().size(), 2) << "the open window's list was refilled";

    QTest::mouseClick(newCan->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    // Only the last message is compared, since the list also holds the traffic of Add. Command2
    // ends with the same leave-setup byte as answering No.
    EXPECT_EQ(bus.messages().back(), QByteArray(1, '\x20'));
}

// Declining must also free the device: it gets the leave-setup byte and is no longer in setup,
// where otherwise it would go on waiting.
TEST_F(CommissioningTest, NoSendsTheLeaveSetupByte) {
    announce(MessageAnswer::No);
    EXPECT_EQ(bus.messages(), QList<QByteArray>{QByteArray(1, '\x20')});
    EXPECT_EQ(WindowRegistry::loaded<NewCanWindow>(), nullptr);
    EXPECT_FALSE(bus.device(100)->inSetup);
    auto* plates = WindowRegistry::loaded<CanPlateSetup>();
    ASSERT_NE(plates, nullptr);
    // The plate window is loaded by the announcement but stays hidden unless the answer is Yes.
    EXPECT_FALSE(plates->isVisible());
}

TEST_F(CommissioningTest, EverySixTypesGetsItsRow) {
    struct Case {
        int type;
        const char* query;
        const char* row;
    };
    // Identifiers rise from 101 to 106 because each case reserves its own. Addresses do repeat:
    // types 2 and 7 share room 4 device 1, and types 5, 9 and 10 share room 4 device 100, without
    // any objection. Type 3 has its own default room, 900, and builds its description from its
    // identifier.
    const Case cases[] = {
        {2,
         "SELECT UniqudId, RoomNumber, RoomName, DeviceNumber, length(MapData) FROM canPlate WHERE "
         "RoomName='T2'",
         " 101| 4|T2| 1|512"},
        {3,
         "SELECT UniqudId, RoomNumber, RoomName, DeviceNumber, Description, length(Mapping) FROM canLink "
         "WHERE RoomName='T3'",
         " 102| 900|T3| 1|KIVLink  102|512"},
        {5,
         "SELECT UniqudId, RoomNumber, Name, DeviceNumber, Options, Comment, DMXStart, channelOffset FROM "
         "canDmx "
         "WHERE Name='T5'",
         " 103| 4|T5| 100|0| |1|1"},
        {7,
         "SELECT UniqudId, RoomNumber, RoomName, DeviceNumber, length(MapData) FROM ziCub WHERE "
         "RoomName='T7'",
         " 104| 4|T7| 1|512"},
        {9,
         "SELECT UniqudId, RoomNumber, DeviceNumber, InputEnable, InputInvert FROM canVFR WHERE "
         "RoomName='T9'",
         " 105| 4| 100|15934|0"},
        {10,
         "SELECT UniqudId, RoomNumber, DeviceNumber, InputEnable, InputInvert FROM canPIR WHERE "
         "RoomName='T10'",
         " 106| 4| 100|1|0"},
    };
    // Marked by hand so that the first proposal is 101, as the expected rows require.
    gUidInUse[100] = true;
    for (const Case& c : cases) {
        CommissioningBoxes boxes;
        // Fills the boxes with the type's default room and device and a free identifier, which are
        // then used unchanged.
        ASSERT_TRUE(openCommissioning(c.type, boxes));
        // The type number in the name lets each query find exactly its own row.
        boxes.name = QStringLiteral("T%1").arg(c.type);
        // With advanced options on, the device number in the box is used as it is; otherwise Add
        // would search for a free one and the defaults would not show in the row.
        boxes.advanced = true;
        // Each type's own default room and device.
        bus.clearMessages();
        ASSERT_TRUE(commissionDevice(c.type, boxes))
            << c.type << env.messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(project.rows(QString::fromLatin1(c.query)), QStringList{QString::fromLatin1(c.row)})
            << c.type;
        // Exactly one message per device, whatever its type, and its first byte is 0x21, as in the
        // assign-address message.
        ASSERT_EQ(bus.messages().size(), 1);
        EXPECT_EQ(uint8_t(bus.messages()[0][0]), 0x21);
        boxes.room.clear();
        boxes.device.clear();
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// Each case breaks one limit by the smallest step: 2048 is one above the highest identifier, 1024
// one above the highest room, 256 one above the highest device, and the long name has 33
// characters.
TEST_F(CommissioningTest, RefusalsSendNothing) {
    struct Case {
        const char* uid;
        const char* room;
        const char* device;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"2048", "4", "1", "A", "UID out of range.  Must be 0 to 2047"},
        {"-1", "4", "1", "A", "UID out of range.  Must be 0 to 2047"},
        {"200", "1024", "1", "A", "Room out of range.  Must be 1 to 1023"},
        {"200", "0", "1", "A", "Room out of range.  Must be 1 to 1023"},
        {"200", "4", "0", "A", "Device out of range.  Must be 1 to 255"},
        {"200", "4", "256", "A", "Device out of range.  Must be 1 to 255"},
        {"200", "4", "1", "123456789012345678901234567890123",
         "Name too long.  Must be at most 32 characters"},
    };
    for (const Case& c : cases) {
        // The final true turns advanced options on, so the device from the case is checked and not
        // replaced by a proposal.
        CommissioningBoxes boxes{c.uid, c.room, c.device, c.name, true};
        env.messages.clear();
        bus.clearMessages();
        EXPECT_FALSE(commissionDevice(2, boxes)) << c.text;
        EXPECT_EQ(env.messages.texts(), QStringList{c.text});
        EXPECT_TRUE(bus.messages().isEmpty()) << c.text;
    }
    // 200 was the identifier in every case where another box was at fault, and none of the
    // refusals may reserve it.
    EXPECT_FALSE(gUidInUse[200]);
}

// In the window: a box that holds no number, or one too large to hold, is no identifier, room or device
// 0. Add refuses it with the window's range message; nothing reaches the bus or the table.
TEST_F(CommissioningTest, AddRefusesBoxesWithoutAWholeNumberInRange) {
    // Going through a real announcement gives the window a device to address, so a silent bus
    // below shows a refusal and not a lack of anything to do.
    announce(MessageAnswer::Yes);
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(newCan, nullptr);
    // Advanced options: the boxes go out as typed, without the free-number proposals.
    QTest::mouseClick(newCan->findChild<QCheckBox*>(QStringLiteral("chkAdvanced")), Qt::LeftButton);
    const QString uidRange = QStringLiteral("UID out of range.  Must be 0 to 2047");
    const QString roomRange = QStringLiteral("Room out of range.  Must be 1 to 1023");
    const QString deviceRange = QStringLiteral("Device out of range.  Must be 1 to 255");
    // The texts go past different limits: 99999999999999999999 is too large for a 64-bit integer,
    // and 1e400 is too large even for a double, which ends near 1.8e308.
    const struct {
        const char* uid;
        const char* room;
        const char* device;
        QString message;
    } cases[] = {
        {"abc", "4", "7", uidRange},      {"", "4", "7", uidRange},
        {"1e30", "4", "7", uidRange},     {"99999999999999999999", "4", "7", uidRange},
        {"1e400", "4", "7", uidRange},    {"200", "abc", "7", roomRange},
        {"200", "", "7", roomRange},      {"200", "-1e30", "7", roomRange},
        {"200", "4", "abc", deviceRange}, {"200", "4", "1e30", deviceRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uid) + "|" + c.room + "|" + c.device);
        box(newCan, "txtUid")->setText(QString::fromLatin1(c.uid));
        box(newCan, "txtRoom")->setText(QString::fromLatin1(c.room));
        box(newCan, "txtDevice")->setText(QString::fromLatin1(c.device));
        // A filled name keeps the blank-name question out of the message list.
        box(newCan, "txtName")->setText(QStringLiteral("Porch"));
        bus.clearMessages();
        env.messages.clear();
        QTest::mouseClick(newCan->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        EXPECT_EQ(env.messages.texts(), QStringList{c.message});
        // value(0) yields an empty request if nothing was shown, so the comparison fails cleanly.
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
        EXPECT_TRUE(bus.messages().isEmpty());
    }
    EXPECT_EQ(project.rows(QStringLiteral("SELECT count(*) FROM canPlate WHERE RoomName = 'Porch'")),
              QStringList{"0"});
    // Were a text without a number read as 0, identifier 0 would be the one reserved.
    EXPECT_FALSE(gUidInUse[0]);
}

// Typed into the window: a UID, room or device box that only starts with a number, or holds a fraction,
// is refused by Add with that box's range before anything is sent: the device in setup mode keeps its
// address and no row is added. A room box that is no whole number proposes no device either, also when
// Add makes the proposals itself (no advanced options).
TEST_F(CommissioningTest, BoxesTypedWithTextAfterTheNumberOrAFractionAreRefusedAndNothingIsSent) {
    announce(MessageAnswer::Yes);
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(newCan, nullptr);
    EXPECT_TRUE(clippedTexts(newCan).isEmpty()) << clippedTexts(newCan).join(u'\n').toStdString();
    auto* add = newCan->findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* advanced = newCan->findChild<QCheckBox*>(QStringLiteral("chkAdvanced"));
    // ASSERT_NE returns only from this lambda, so after a failure the calling loop goes on to its
    // next case.
    const auto expectNothingSent = [this] {
        EXPECT_EQ(bus.messages(), QList<QByteArray>());
        EXPECT_EQ(sim.receivedLines(), QStringList()) << "nothing at all on the wire";
        const sim::SimWiredBus::Device* device = bus.device(100);
        ASSERT_NE(device, nullptr);
        // Still in setup and still at room 4 device 1, the address it had when it announced
        // itself.
        EXPECT_TRUE(device->inSetup);
        EXPECT_EQ(device->room, 4);
        EXPECT_EQ(device->device, 1);
        EXPECT_EQ(project.rows(QStringLiteral("SELECT count(*) FROM canPlate")), QStringList{"1"});
    };
    // Advanced options reveal the identifier box and make Add use the boxes as typed, which the
    // first loop needs.
    clickControl(advanced);
    ASSERT_TRUE(advanced->isChecked());
    for (const RefusedAddressBox& c : refusedAddressBoxes()) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Every box is given a valid value before one is spoiled, so the expected message can only
        // come from that one.
        retypeBox(box(newCan, "txtUid"), QStringLiteral("200"));
        retypeBox(box(newCan, "txtRoom"), QStringLiteral("4"));
        retypeBox(box(newCan, "txtDevice"), QStringLiteral("7"));
        retypeBox(box(newCan, "txtName"), QStringLiteral("Porch"));
        retypeBox(box(newCan, c.box), QString::fromLatin1(c.typed));
        // string_view compares the characters; comparing the two pointers would not.
        if (std::string_view(c.box) == "txtRoom") {
            // Its first digit proposed a device as typed; the whole text names no room to search.
            retypeBox(box(newCan, "txtDevice"), QStringLiteral("7"));
            clickControl(newCan->findChild<QPushButton*>(QStringLiteral("cmdNextFreeDev")));
            EXPECT_EQ(box(newCan, "txtDevice")->text(), QStringLiteral("7"));
        }
        // Cleared after the search above, so that only the effects of Add are judged.
        bus.clearMessages();
        sim.clearReceived();
        env.messages.clear();
        clickControl(add);
        EXPECT_EQ(env.messages.texts(), QStringList{c.message});
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
        EXPECT_EQ(box(newCan, c.box)->text(), QString::fromLatin1(c.typed));
        expectNothingSent();
    }
    // A refused Add must reserve neither the valid 200 nor the 12.
    EXPECT_FALSE(gUidInUse[12]);
    EXPECT_FALSE(gUidInUse[200]);

    // With advanced options off, Add makes its own proposals for identifier and device, so the
    // room is the only box whose text decides the result.
    clickControl(advanced);
    ASSERT_FALSE(advanced->isChecked());
    for (const char* typed : {"4abc", "4.5"}) {
        SCOPED_TRACE(typed);
        retypeBox(box(newCan, "txtRoom"), QString::fromLatin1(typed));
        bus.clearMessages();
        sim.clearReceived();
        env.messages.clear();
        clickControl(add);
        // The search for a device needs a room, so the refusal has to come before any proposal is
        // made from the leading 4.
        EXPECT_EQ(env.messages.texts(), QStringList{kRoomOutOfRangeText});
        expectNothingSent();
    }
}

// When the window opens for a device, only a room or device box left empty, or holding 0, is not set and
// takes the type's default; text that only starts with 0, or a fraction, stays as typed for Add to refuse.
TEST_F(CommissioningTest, OnlyAnEmptyOrZeroBoxTakesTheDefaultWhenTheWindowOpens) {
    announce(MessageAnswer::Yes);
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(newCan, nullptr);
    auto* add = newCan->findChild<QPushButton*>(QStringLiteral("Command1"));
    retypeBox(box(newCan, "txtName"), QStringLiteral("First"));
    // The first device is commissioned to the end, so the window is idle but still open, and the
    // cases below test it being reused with text left in its boxes.
    clickControl(add);
    ASSERT_TRUE(newCan->setupMailbox().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    // Empty and 0 count as not set and become 4. "0abc" and "0.4" are not zero but faulty text, so
    // they stay. 9 is a valid room and is kept.
    const struct {
        const char* typed;
        const char* opened;
        bool refused;  // by Add, naming the room box
    } cases[] = {
        {"", "4", false}, {"0", "4", false}, {"0abc", "0abc", true}, {"0.4", "0.4", true}, {"9", "9", false}};
    // Raised before each use, so the five devices get 501 to 505 and no case meets the device of
    // an earlier one.
    int uid = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        // Typed before the announcement, because the default is chosen when the window takes up
        // the new device.
        retypeBox(box(newCan, "txtRoom"), QString::fromLatin1(c.typed));
        // The wait below looks for a shown message, so the previous case's must be gone before the
        // announcement.
        env.messages.clear();
        env.messages.answers = {MessageAnswer::Yes};
        bus.addDevice(++uid, 9, 9, 2);
        bus.announceSetup(uid);
        waitFor([this] { return !env.messages.shown().isEmpty(); }, 2000);
        processPendingEvents();
        EXPECT_EQ(box(newCan, "txtRoom")->text(), QString::fromLatin1(c.opened));
        retypeBox(box(newCan, "txtName"), QStringLiteral("Next"));
        bus.clearMessages();
        env.messages.clear();
        clickControl(add);
        if (c.refused) {
            EXPECT_EQ(env.messages.texts(),
                      QStringList{QStringLiteral("Room out of range.  Must be 1 to 1023")});
            EXPECT_EQ(bus.messages(), QList<QByteArray>());
            // Found under the identifier it announced with, which shows that the refused Add did
            // not address it.
            const sim::SimWiredBus::Device* announced = bus.device(uid);
            ASSERT_NE(announced, nullptr) << "readdressed";
            EXPECT_TRUE(announced->inSetup);
            // Correcting the room and adding again empties the mailbox, as the next case needs a
            // window that is free.
            retypeBox(box(newCan, "txtRoom"), QStringLiteral("4"));
            env.messages.clear();
            clickControl(add);
        }
        ASSERT_TRUE(newCan->setupMailbox().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    }
}

TEST_F(CommissioningTest, NoFreeDeviceNumberStopsAdd) {
    // Fills the whole room, 255 included, so that no search can succeed.
    for (int device = 1; device <= 255; ++device)
        gAddressInUse[4][device] = true;
    // Advanced options are off, so the device 1 given here is only a starting value that Add
    // replaces.
    CommissioningBoxes boxes{" 300", "4", "1", "A", false};
    EXPECT_FALSE(commissionDevice(2, boxes));
    EXPECT_EQ(env.messages.texts(), QStringList{"No free device numbers."});
    EXPECT_TRUE(bus.messages().isEmpty());
    // After this line and the next two, 101 is the only free number in room 4, since 100 ends up
    // taken again.
    gAddressInUse[4][101] = false;
    gAddressInUse[4][100] = false;
    gAddressInUse[4][100] = true;
    env.messages.clear();
    EXPECT_TRUE(commissionDevice(2, boxes));
    // The chosen number is written back into the caller's boxes, so they show what was really
    // sent.
    EXPECT_EQ(boxes.device, QStringLiteral(" 101"));
}

// Two questions in a fixed order, name first and identifier second; a No to either leaves the
// device untouched.
TEST_F(CommissioningTest, BlankNameAndUsedIdentifierAsk) {
    CommissioningBoxes boxes{"100", "4", "7", "", true};
    gUidInUse[100] = true;
    // The Yes passes the blank name and the No stops at the identifier, so both questions appear
    // and nothing is sent.
    env.messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
    EXPECT_FALSE(commissionDevice(2, boxes));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Continue with blank Name?", "UID already in use.  Are you sure?"}));
    EXPECT_TRUE(bus.messages().isEmpty());
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    EXPECT_TRUE(commissionDevice(2, boxes));
    // A blank name is stored as one space, which is what follows the bar. The device number was
    // stored with a leading space, so the condition has to include it.
    EXPECT_EQ(
        project.rows(QStringLiteral("SELECT UniqudId, RoomName FROM canPlate WHERE DeviceNumber = ' 7'")),
        QStringList{" 100| "});
}

TEST_F(CommissioningTest, RoomListAndRoomBox) {
    // Room 300 is added to the global tables before the window is created, so that the room list
    // can include it.
    makeRoomMap();
    gRoomPresent[300] = true;
    gRoomNames[300] = QStringLiteral("Attic");
    auto* newCan = WindowRegistry::instance<NewCanWindow>();
    // Puts type 3 in the mailbox directly, with no announcement; its default room, 900, then
    // appears in the box.
    newCan->setSetupMailbox(QStringLiteral("3"));
    auto* rooms = newCan->findChild<QComboBox*>(QStringLiteral("cmboRooms"));
    EXPECT_EQ(rooms->currentText(), QStringLiteral("Select a room..."));
    EXPECT_EQ(box(newCan, "txtRoom")->text(), QStringLiteral("900"));
    const int attic = rooms->findText(QStringLiteral("300:Attic"));
    // findText returns -1 for a missing entry, and going on with that would select nothing.
    ASSERT_GE(attic, 0);
    rooms->setCurrentIndex(attic);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test has
    // to emit it for the window to react.
    emit rooms->activated(attic);
    EXPECT_EQ(box(newCan, "txtRoom")->text(), QStringLiteral(" 300"));
    EXPECT_EQ(box(newCan, "txtDevice")->text(), QStringLiteral(" 100")) << "the room's search ran";
    box(newCan, "txtRoom")->setText(QStringLiteral("12345"));
    // The room box keeps the last four characters: the 1 in front of 2345 is dropped.
    EXPECT_EQ(box(newCan, "txtRoom")->text(), QStringLiteral("2345"));
    // The room tables are global and outlive the test, so the added room is taken out again.
    gRoomPresent[300] = false;
    gRoomNames[300].clear();
}

TEST_F(CommissioningTest, AnOpenCloneDialogTakesTheDeviceWithoutAQuestion) {
    int taken = 0;
    // The three functions stand in for an open clone dialog that is waiting for a plate, so the
    // announcement logic is tested without the real window.
    cloneDialogSeams().isVisible = [] { return true; };
    cloneDialogSeams().awaits = [](const WiredDeviceProfile& profile) { return profile.typeCode == 2; };
    cloneDialogSeams().takeDevice = [&taken](const WiredDeviceProfile& profile) { taken = profile.typeCode; };
    bus.announceSetup(100);
    // Waits for the dialog's function to be called, as there is no question to wait for on this
    // path.
    waitFor([&taken] { return taken != 0; }, 2000);
    // Must come before the test returns, because one of the functions refers to the local variable
    // taken.
    cloneDialogSeams() = {};
    EXPECT_EQ(taken, 2);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // No leave-setup byte either: the device has to stay in setup mode for the dialog to address
    // it.
    EXPECT_TRUE(bus.messages().isEmpty());
    EXPECT_EQ(WindowRegistry::loaded<NewCanWindow>(), nullptr);
}
