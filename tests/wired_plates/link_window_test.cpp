// The window "KIVlink Mapping" against link units on the simulated bus: the entry list and editor, the
// transfers of identity, name and map, their failures, targeting only the selected unit of its own
// type, and commissioning a unit that announced setup mode.
#include "commissioning.h"
#include "common/design_font.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/uploading_dialog.h"
#include "link_map_entry.h"
#include "link_unit_window.h"
#include "new_can_window.h"
#include "setup_announcement.h"
#include "sim_wired_units.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "unit_window_support.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// The row texts given to setLinks hold their values in this order, separated by bars.
const QString kLinkColumns =
    QStringLiteral("UniqudId, RoomNumber, DeviceNumber, RoomName, Description, Mapping");
// 512 hex digits are 256 bytes, or 32 entries of 16 digits. An entry of F digits counts as present
// but disabled, so this map is full although no entry is in use.
const QString kNewMap = QString(512, QLatin1Char('F'));

// Finds a widget by object name and type at any depth below the window. A mismatch gives null, and
// callers other than click use the result directly, so the names must match the form.
template <class W>
W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

// ASSERT returns from this helper alone, so the calling test goes on after a missing button. A
// disabled button does not emit clicked, so clicking one does nothing.
void click(QWidget* window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeInto(QWidget* window, const char* combo, const QString& text) {
    child<QComboBox>(window, combo)->setEditText(text);
}

QStringList mapLines(QWidget* window) {
    QStringList lines;
    auto* list = child<QListWidget>(window, "lstMaps");
    for (int row = 0; row < list->count(); ++row)
        lines.append(list->item(row)->text());
    return lines;
}

}  // namespace

// Each test starts with one simulated link unit, UID 200 in room 900 as device 1, and one canLink
// row with the same numbers. They have to agree, because the window lists the table's rows and
// then looks for the selected unit on the bus.
class LinkWindowTest : public WiredFixture {
  protected:
    LinkWindowTest() {
        addWiredUnit(bus, 200, 900, 1, sim::kSimLinkUnitType);
        setLinks({QStringLiteral(" 200| 900| 1|Landing|KIVLink  200|") + kNewMap});
    }

    void setLinks(const QStringList& rows) {
        setTableRows(project, QStringLiteral("canLink"), kLinkColumns, rows);
    }

    // The window with the first unit selected.
    frmCanLink* openOnFirstUnit() {
        frmCanLink* window = openUnitWindow<frmCanLink>();
        selectDeviceLine(window, "lstDevices", 0);
        return window;
    }

    // Reads the table and not the window, so an edit that is merely shown cannot pass for a saved
    // one. It takes the first row without any ordering, which suits tests with a single link row.
    QString storedMap() const { return project.rows(QStringLiteral("SELECT Mapping FROM canLink")).value(0); }
};

TEST_F(LinkWindowTest, NewUnitListsThirtyTwoDisabledEntriesAndRefusesAdd) {
    frmCanLink* window = openUnitWindow<frmCanLink>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KIVlink Mapping"));
    // The first activation selects no unit: the entry list stays empty.
    EXPECT_TRUE(child<QListWidget>(window, "lstDevices")->selectedItems().isEmpty());
    EXPECT_TRUE(mapLines(window).isEmpty());
    EXPECT_EQ(child<QListWidget>(window, "lstDevices")->item(0)->text(), QStringLiteral("900 : 1 - Landing"));

    selectDeviceLine(window, "lstDevices", 0);
    const QStringList lines = mapLines(window);
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines.first(), QStringLiteral(" 1 :Disabled"));
    EXPECT_EQ(lines.last(), QStringLiteral("32 :Disabled"));
    EXPECT_EQ(unevenCharacters(child<QListWidget>(window, "lstMaps")->font(), lines.join(QString())),
              QString());
    EXPECT_EQ(child<QLabel>(window, "txtStatus")->text(), QStringLiteral("On-Line Version 0.1.8"));
    for (const char* name : {"cmdUpdate", "cmdShowEeprom", "cmdRead", "cmdVerify"})
        EXPECT_TRUE(child<QPushButton>(window, name)->isEnabled()) << name;

    // The F digits of a disabled entry are not decoded into the boxes. The editor shows
    // kStartingLinkEntry instead, hence room index 4, channel index 1, box index 0 and circuit 1.
    child<QListWidget>(window, "lstMaps")->setCurrentRow(5);
    EXPECT_EQ(child<QLineEdit>(window, "txtEditBuffer")->text(), kStartingLinkEntry);
    EXPECT_FALSE(child<QCheckBox>(window, "chkEnabled")->isChecked());
    EXPECT_EQ(child<QComboBox>(window, "cmboRoom")->currentIndex(), 4);
    EXPECT_EQ(child<QComboBox>(window, "cmboChannel")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>(window, "cmboBox")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(window, "cmboBoxChannel")->currentText(), QStringLiteral(" 1"));

    // Dropping earlier messages leaves those of the click alone. Add appends an entry and does not
    // reuse a disabled one, so 32 disabled entries leave it no place.
    env.messages.clear();
    click(window, "cmdAdd");
    ASSERT_EQ(env.messages.texts(), QStringList{"You can only have 32 maps."});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Out of maps"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(storedMap(), kNewMap);
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    window->grab().save(QStringLiteral("/tmp/h43_link_window.png"));
}

TEST_F(LinkWindowTest, TheShownEntryChosenAgainShowsItsStoredEntryAgain) {
    frmCanLink* window = openOnFirstUnit();
    auto* list = child<QListWidget>(window, "lstMaps");
    list->setCurrentRow(1);
    child<QCheckBox>(window, "chkEnabled")->setChecked(true);
    typeInto(window, "cmboRoom", QStringLiteral("300"));
    // Row 1 is already current, so setCurrentRow would emit no change signal. A real click does
    // reach the window; it goes to the viewport because visualItemRect gives viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(child<QCheckBox>(window, "chkEnabled")->isChecked());
    EXPECT_EQ(child<QComboBox>(window, "cmboRoom")->currentIndex(), 4);
    EXPECT_EQ(child<QLineEdit>(window, "txtEditBuffer")->text(), kStartingLinkEntry);
    EXPECT_EQ(storedMap(), kNewMap);
}

TEST_F(LinkWindowTest, EditedEntryIsSavedUploadedReadBackAndVerified) {
    frmCanLink* window = openOnFirstUnit();
    child<QListWidget>(window, "lstMaps")->setCurrentRow(1);
    child<QCheckBox>(window, "chkEnabled")->setChecked(true);
    typeInto(window, "cmboRoom", QStringLiteral("300"));
    typeInto(window, "cmboChannel", QStringLiteral("5"));
    typeInto(window, "cmboBox", QStringLiteral("15"));
    typeInto(window, "cmboBoxChannel", QStringLiteral("8"));
    click(window, "cmdSave");
    // Entry 2 fills digits 16 to 31. Room 300 is 0x12C: its high part 01 joins the enabled bit
    // 0x40 as 41, and 2C follows. Channel 5 is 05, box 15 is 0F, and circuit 8, counted from zero,
    // is 07. The entries on both sides must stay as they were.
    const QString edited = kNewMap.left(16) + QStringLiteral("412C050F07000000") + kNewMap.mid(32);
    EXPECT_EQ(storedMap(), edited);
    EXPECT_EQ(mapLines(window).value(1), QStringLiteral(" 2 Rm: 300  Ch: 5  -> Box: 15 Circuit: 8"));
    EXPECT_EQ(child<QListWidget>(window, "lstMaps")->currentRow(), 1);

    bus.clearMessages();
    env.messages.clear();
    auto* progress = WindowRegistry::instance<UploadingDialog>();
    // Values are recorded only while the dialog is visible, so changes made to the bar while it is
    // hidden do not count.
    QList<int> values;
    QObject::connect(progress->progressBar(), &QProgressBar::valueChanged, progress, [&](int value) {
        if (progress->isVisible())
            values.append(value);
    });
    click(window, "cmdUpdate");
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    // Each pair is the start and length of a run of bytes written to the unit: the identity in two
    // runs, 16 name bytes at 1008, then 256 map bytes at 256. The map goes last although it lies
    // below the name, and the cancel test relies on that order.
    EXPECT_EQ(writtenRuns(bus.messages()), (QList<QPair<int, int>>{{1, 2}, {3, 2}, {1008, 16}, {256, 256}}));
    EXPECT_EQ(values, (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(progress->progressBar()->maximum(), 5);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(window->isEnabled());
    const sim::SimLinkUnitMemory unit = sim::linkUnitMemory(bus, 900, 1);
    EXPECT_EQ(unit.uid, 200);
    EXPECT_EQ(unit.room, 900);
    EXPECT_EQ(unit.name, QByteArray("Landing         "));
    EXPECT_EQ(unit.map, QByteArray::fromHex(edited.toLatin1()));

    // Read back from the unit into a map that differs.
    child<QLineEdit>(window, "txtMapData")->setText(kNewMap);
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok};
    click(window, "cmdRead");
    EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite the existing?"});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Overwrite"));
    EXPECT_EQ(storedMap(), edited);
    EXPECT_EQ(mapLines(window).value(1), QStringLiteral(" 2 Rm: 300  Ch: 5  -> Box: 15 Circuit: 8"));
    EXPECT_EQ(*window->getLinkName(), QStringLiteral("Landing         "));

    env.messages.clear();
    click(window, "cmdVerify");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify OK"});
    EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Information);
    // The map starts at 256, so this changes its byte 200 from FF to 12. That is the first byte of
    // entry 26, as 200 / 8 = 25 counted from zero. One differing byte must fail Verify.
    bus.setMemory(900, 1, 0, 256 + 200, QByteArray(1, '\x12'));
    env.messages.clear();
    click(window, "cmdVerify");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify Failed!"});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Verify"));
}

// An Upload while the editor shows an entry's changes not saved asks first: Cancel sends nothing, No
// sends the stored map and says so, Yes saves the entry and sends it. Verify says when it compared the
// stored map.
TEST_F(LinkWindowTest, AnUploadWithUnsavedEntryChangesAsksWhetherToSaveThemFirst) {
    frmCanLink* window = openOnFirstUnit();
    EXPECT_TRUE(clippedTexts(window).isEmpty());
    auto* list = child<QListWidget>(window, "lstMaps");
    // Row 1 is the entry 2 that the question names. The channel is retyped just once, so the edit
    // has to outlive Cancel, No and a Verify for Yes to find it and save it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    retypeBox(child<QComboBox>(window, "cmboChannel")->lineEdit(), QStringLiteral("5"));
    const QString question =
        QStringLiteral("Map entry 2 has changes that are not saved.  Save them before the upload?");
    bus.clearMessages();
    EXPECT_EQ(env.messages.textsOf([&] { click(window, "cmdUpdate"); }, {MessageAnswer::Cancel}),
              QStringList{question});
    EXPECT_TRUE(writtenRuns(bus.messages()).isEmpty());

    EXPECT_EQ(env.messages.textsOf([&] { click(window, "cmdUpdate"); }, {MessageAnswer::No}),
              (QStringList{question,
                           "The link unit was sent the map as stored, not the changes shown to map "
                           "entry 2, which are not saved."}));
    EXPECT_EQ(sim::linkUnitMemory(bus, 900, 1).map, QByteArray::fromHex(kNewMap.toLatin1()));
    EXPECT_EQ(storedMap(), kNewMap);
    EXPECT_EQ(env.messages.textsOf([&] { click(window, "cmdVerify"); }),
              QStringList{"Verify OK\r\nThe link unit was compared with the map as stored, not the changes "
                          "shown to map entry 2, which are not saved."});

    EXPECT_EQ(env.messages.textsOf([&] { click(window, "cmdUpdate"); }, {MessageAnswer::Yes}),
              QStringList{question});
    // The digits are not spelled out here. What counts is that the table changed and that the unit
    // holds exactly what the table now holds.
    EXPECT_NE(storedMap(), kNewMap);
    EXPECT_EQ(sim::linkUnitMemory(bus, 900, 1).map, QByteArray::fromHex(storedMap().toLatin1()));
    EXPECT_EQ(env.messages.textsOf([&] { click(window, "cmdVerify"); }), QStringList{"Verify OK"});
}

TEST_F(LinkWindowTest, EditorRulesForTypedNumbersAndMissingSelections) {
    // Three entries leave room for Add, and digits that differ from entry to entry show which one
    // a Delete takes out.
    setLinks({QStringLiteral(" 200| 900| 1|Landing||") + QStringLiteral("1111111111111111") +
              QStringLiteral("2222222222222222") + QStringLiteral("3333333333333333")});
    frmCanLink* window = openOnFirstUnit();
    env.messages.clear();
    click(window, "cmdDelete");
    EXPECT_EQ(env.messages.texts(), QStringList{"Please select a record to delete!"});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Delete trouble"));

    child<QListWidget>(window, "lstMaps")->setCurrentRow(0);
    // Index 0 of the channel list is no channel. Save refuses it with a message of its own, while
    // typed text outside the list gets the message with the range.
    typeInto(window, "cmboChannel", QStringLiteral("<Select Channel>"));
    child<QComboBox>(window, "cmboChannel")->setCurrentIndex(0);
    env.messages.clear();
    click(window, "cmdSave");
    EXPECT_EQ(env.messages.texts(), QStringList{"Please select a valid source channel"});
    EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Critical);

    // Typed numbers outside a list are refused by name, and Add stores nothing; Add does not look at the
    // channel.
    typeInto(window, "cmboRoom", QStringLiteral("5000"));
    // Room and circuit are both out of range now, but Add names one problem at a time, the room
    // first. The circuit is reported once the room is valid.
    typeInto(window, "cmboBoxChannel", QStringLiteral("9"));
    child<QCheckBox>(window, "chkEnabled")->setChecked(true);
    env.messages.clear();
    click(window, "cmdAdd");
    EXPECT_EQ(env.messages.texts(), QStringList{"Room must be a whole number from 0 to 1023."});
    typeInto(window, "cmboRoom", QStringLiteral("0"));
    env.messages.clear();
    click(window, "cmdAdd");
    EXPECT_EQ(env.messages.texts(), QStringList{"Circuit must be a whole number from 1 to 8."});
    EXPECT_EQ(mapLines(window).size(), 3);
    typeInto(window, "cmboBoxChannel", QStringLiteral("1"));
    click(window, "cmdAdd");
    // Digits from 48 on are the new fourth entry. 40 is the enabled bit with room 0, the channel
    // without a selection goes in as 00, and circuit 1, counted from zero, is 00 as well.
    EXPECT_EQ(storedMap().mid(48), QStringLiteral("4000000000000000"));
    EXPECT_EQ(mapLines(window).size(), 4);

    child<QListWidget>(window, "lstMaps")->setCurrentRow(1);
    // Deleting closes the gap: the entry behind moves up by 16 digits and the map gets shorter,
    // with no F digits left in between.
    click(window, "cmdDelete");
    EXPECT_EQ(storedMap(), QStringLiteral("1111111111111111") + QStringLiteral("3333333333333333") +
                               QStringLiteral("4000000000000000"));
}

// A list typed with text after its number, a fraction, a number past it or emptied names no item: Save
// refuses it by name and range and stores nothing, and an Upload whose question to save first is answered
// Yes sends nothing either. Never the number in front, never the first item.
TEST_F(LinkWindowTest, AListTypedWithWhatIsNoItemOfItIsRefusedByNameAndNothingIsStoredOrSent) {
    frmCanLink* window = openOnFirstUnit();
    EXPECT_EQ(clippedTexts(window), QStringList());
    auto* list = child<QListWidget>(window, "lstMaps");
    const QString shownLine = mapLines(window).value(1);
    const QByteArray unitMap = sim::linkUnitMemory(bus, 900, 1).map;
    const auto typeInList = [window](const char* combo, const QString& text) {
        retypeBox(child<QComboBox>(window, combo)->lineEdit(), text);
    };
    // "12abc", "5abc", "2 3" and "3x" begin with a number that would be valid alone, and "16" is
    // the first value past the last box.
    const struct {
        const char* combo;
        const char* typed;
        const char* refusal;
    } cases[] = {{"cmboRoom", "12abc", "Room must be a whole number from 0 to 1023."},
                 {"cmboRoom", "", "Room must be a whole number from 0 to 1023."},
                 {"cmboRoom", "4.5", "Room must be a whole number from 0 to 1023."},
                 {"cmboChannel", "5abc", "Channel must be a whole number from 0 to 255."},
                 {"cmboBox", "2 3", "Box must be a whole number from 0 to 15."},
                 {"cmboBox", "16", "Box must be a whole number from 0 to 15."},
                 {"cmboBoxChannel", "", "Circuit must be a whole number from 1 to 8."},
                 {"cmboBoxChannel", "3x", "Circuit must be a whole number from 1 to 8."}};
    // Clicking entry 2 again drops what the case before typed. Four valid values follow, so the
    // one list typed over after them is the sole reason for a refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.combo) + " \"" + c.typed + "\"");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        typeInList("cmboRoom", QStringLiteral("4"));
        typeInList("cmboChannel", QStringLiteral("5"));
        typeInList("cmboBox", QStringLiteral("2"));
        typeInList("cmboBoxChannel", QStringLiteral("3"));
        typeInList(c.combo, QString::fromLatin1(c.typed));
        bus.clearMessages();
        EXPECT_EQ(env.messages.textsOf([&] { clickControl(child<QPushButton>(window, "cmdSave")); }),
                  QStringList{c.refusal});
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
        EXPECT_EQ(storedMap(), kNewMap);
        EXPECT_EQ(mapLines(window).value(1), shownLine);

        // Yes leads to the same checks as the Save button, so the refusal follows the question and
        // the upload ends there.
        EXPECT_EQ(env.messages.textsOf([&] { clickControl(child<QPushButton>(window, "cmdUpdate")); },
                                       {MessageAnswer::Yes}),
                  (QStringList{"Map entry 2 has changes that are not saved.  Save them before the upload?",
                               c.refusal}));
        // This covers the whole bus traffic and not just written runs, so even a query to the unit
        // would fail it.
        EXPECT_EQ(bus.messages(), QList<QByteArray>()) << "nothing on the bus";
        EXPECT_EQ(storedMap(), kNewMap);
        EXPECT_EQ(sim::linkUnitMemory(bus, 900, 1).map, unitMap);
        EXPECT_EQ(child<QComboBox>(window, c.combo)->currentText(), QString::fromLatin1(c.typed));
    }
    EXPECT_EQ(clippedTexts(window), QStringList());
}

TEST_F(LinkWindowTest, FailedReadsChangeNothing) {
    // Each entry is enabled with room 4, channel 1, box 2 and circuit 4, stored as 03. Table and
    // unit hold the same map, so a failed Verify can come only from the shortened reply and not
    // from a difference.
    const QString map = QStringLiteral("4004010203000000").repeated(32);
    setLinks({QStringLiteral(" 200| 900| 1|Landing||") + map});
    bus.setMemory(900, 1, 0, 256, QByteArray::fromHex(map.toLatin1()));
    frmCanLink* window = openOnFirstUnit();
    struct Case {
        const char* button;
        QStringList texts;
    };
    // The communication message comes first, then the button's own. A failed Read stops before its
    // "Overwrite the existing?" question, so nothing gets replaced.
    const Case cases[] = {
        {"cmdRead", {"Error communicating with the device (2).", "Error reading data from the device."}},
        {"cmdVerify", {"Error communicating with the device (2).", "Verify Failed!"}},
    };
    for (const Case& c : cases) {
        // The failed transfer of the case before may have changed the on-line state, so each case
        // checks the unit again.
        click(window, "cmdAYT");
        ASSERT_TRUE(window->deviceOnline()) << c.button;
        env.messages.clear();
        bus.shortenReplies(1, 10);
        click(window, c.button);
        EXPECT_EQ(env.messages.texts(), c.texts) << c.button;
        EXPECT_EQ(storedMap(), map) << c.button;
        EXPECT_EQ(mapLines(window).size(), 32);
    }
    env.messages.clear();
    bus.shortenReplies(1, 2);
    EXPECT_FALSE(window->getLinkData());
}

TEST_F(LinkWindowTest, TransfersReachOnlyTheSelectedUnitOfItsType) {
    addWiredUnit(bus, 201, 900, 2, sim::kSimLinkUnitType);
    setLinks({QStringLiteral(" 200| 900| 1|First||") + kNewMap,
              QStringLiteral(" 201| 900| 2|Second||") + kNewMap,
              QStringLiteral(" 202| 4| 1|Plate address||") + kNewMap});
    frmCanLink* window = openUnitWindow<frmCanLink>();
    selectDeviceLine(window, "lstDevices", 1);
    ASSERT_TRUE(window->deviceOnline());
    // Something else targeted the first unit meanwhile.
    sendCommandLine(u"ro:132,3");
    // The room goes out low byte first: 3 * 256 + 132 = 900. With channel 1 this points the bus at
    // the first unit, so the upload has to target the selected unit again before it writes.
    sendCommandLine(u"ch:1");
    bus.clearMessages();
    click(window, "cmdUpdate");
    EXPECT_EQ(sim::linkUnitMemory(bus, 900, 2).name, QByteArray("Second          "));
    EXPECT_EQ(sim::linkUnitMemory(bus, 900, 1).name, QByteArray(16, ' '));

    // The plate at room 4, device 1 is the wrong device: no button, and nothing written.
    selectDeviceLine(window, "lstDevices", 2);
    EXPECT_EQ(child<QLabel>(window, "txtStatus")->text(), QStringLiteral("Wrong Device!"));
    EXPECT_FALSE(child<QPushButton>(window, "cmdUpdate")->isEnabled());
    // A unit that turned into another type between the check and the click is refused too.
    selectDeviceLine(window, "lstDevices", 1);
    ASSERT_TRUE(child<QPushButton>(window, "cmdUpdate")->isEnabled());
    // The type changes after the selection has already enabled the button, so the click itself has
    // to check the unit again before the first write.
    bus.setDeviceVersion(201, QByteArray::fromHex("0200000108"));
    bus.clearMessages();
    click(window, "cmdUpdate");
    EXPECT_TRUE(writtenRuns(bus.messages()).isEmpty());
    EXPECT_EQ(child<QLabel>(window, "txtStatus")->text(), QStringLiteral("Wrong Device!"));
}

TEST_F(LinkWindowTest, UploadStopsAtTheFirstFailureOrCancel) {
    frmCanLink* window = openOnFirstUnit();
    bus.clearMessages();
    // Cancel as the name goes out: the map is never sent.
    QMetaObject::Connection cancel = QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [&] {
        // This runs on each transmitted message. Once the latest run starts at 1008 the name is on
        // its way, and clearing gTransferOk is the cancel. The upload still finishes the 16 bytes
        // of that run and stops before the next one.
        const QList<QPair<int, int>> runs = writtenRuns(bus.messages());
        if (!runs.isEmpty() && runs.back().first == 1008)
            gTransferOk = false;
    });
    click(window, "cmdUpdate");
    QObject::disconnect(cancel);
    EXPECT_EQ(writtenRuns(bus.messages()), (QList<QPair<int, int>>{{1, 2}, {3, 2}, {1008, 16}}));
    EXPECT_TRUE(window->isEnabled());

    env.messages.clear();
    bus.clearMessages();
    // This upload starts although the flag was cleared during the first one. Without replies it
    // gives up after its first run and shows a single message.
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("22"));
    click(window, "cmdUpdate");
    EXPECT_EQ(env.messages.texts(), QStringList{"Error uploading."});
    EXPECT_EQ(writtenRuns(bus.messages()), (QList<QPair<int, int>>{{1, 2}}));
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(LinkWindowTest, AnnouncedUnitIsCommissionedIntoTheTable) {
    registerWiredPlatesSubsystem();
    bool cloneFed = false;
    // The clone dialog is made to look open and records a device handed to it. An announced link
    // unit must go to its own window all the same.
    cloneDialogSeams().isVisible = [] { return true; };
    cloneDialogSeams().takeDevice = [&](const WiredDeviceProfile&) { cloneFed = true; };
    addWiredUnit(bus, 7, 900, 9, sim::kSimLinkUnitType);
    env.messages.answers = {MessageAnswer::Yes};
    bus.announceSetup(7);
    waitFor([this] { return !env.messages.shown().isEmpty(); }, 2000);
    processPendingEvents();
    // The seams are shared and one of them refers to the local cloneFed, so they are emptied
    // before an ASSERT can leave the test early.
    cloneDialogSeams() = {};
    EXPECT_FALSE(cloneFed);
    ASSERT_EQ(env.messages.texts(),
              QStringList{"A CAN Link device is in setup mode.  Would you like to configure it?"});
    auto* window = WindowRegistry::loaded<frmCanLink>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(newCan, nullptr);
    EXPECT_EQ(child<QLineEdit>(newCan, "txtRoom")->text(), QStringLiteral("900"));
    child<QLineEdit>(newCan, "txtName")->setText(QStringLiteral("Stairs"));
    env.messages.clear();
    QTest::mouseClick(child<QPushButton>(newCan, "Command1"), Qt::LeftButton);
    processPendingEvents();
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    // The row does not keep the announced UID 7 and device 9. It gets UID 101 and device 100,
    // stays in room 900, builds its description from the new UID and starts with the disabled map.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber, Description, Mapping "
                                          "FROM canLink WHERE RoomName = 'Stairs'")),
              QStringList{QStringLiteral(" 101| 900| 100|KIVLink  101|") + kNewMap});
    auto* devices = child<QListWidget>(window, "lstDevices");
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->item(1)->text(), QStringLiteral("900 : 100 - Stairs"));
}

TEST_F(LinkWindowTest, ShowDiagramRunsTheLinkMapDiagram) {
    int shown = 0;
    // The registry keeps this opener beyond the test while it refers to a local counter, so an
    // empty one replaces it after the click.
    WindowRegistry::setOpener(kLinkMapDiagramOpener, [&] { ++shown; });
    frmCanLink* window = openUnitWindow<frmCanLink>();
    click(window, "cmdDiagram");
    WindowRegistry::setOpener(kLinkMapDiagramOpener, {});
    EXPECT_EQ(shown, 1);
}

TEST_F(LinkWindowTest, IdentDumpAndUpgradeReachTheUnit) {
    // The operations need a selected unit; room 900 and device 1 are those of the unit that
    // openOnFirstUnit selects.
    frmCanLink* window = openOnFirstUnit();
    checkDeviceOperations(window, bus, 900, 1, 3, 32);
}
