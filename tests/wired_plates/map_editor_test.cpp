// The wall-plate window's map editor and template frame: editing entries into the record, the finder's
// pick, template files byte by byte, and the clipboard.
#include "../database/database_test_support.h"
#include "common/audio_player_finder.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "map_entry_editor.h"
#include "map_template_panel.h"
#include "shell/device_identity.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/recording_file_dialogs.h"
#include "support/refused_writes.h"
#include "support/user_gestures.h"
#include "wired_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kestal;
using namespace kestal::test;

namespace {

// The map column holds 24 entries of 40 hex digits, 24 * 40 = 960, so this is a stored map with
// every entry empty.
const QString kZeroMap = QString(960, QLatin1Char('0'));

// Finds a child by object name and type at any depth below the window. ASSERT_NE needs a function
// returning void, so a wrong name is reported here with EXPECT_NE and the null pointer still goes
// to the caller; the printed name tells which lookup failed.
template <class W>
W* control(QWidget* window, const char* name) {
    W* found = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Reads the digits the editor currently shows for the selected entry, saved or not. Comparing this
// with storedEntry separates what is edited from what has reached the record.
QString entryBuffer(QWidget* window) {
    return control<QLineEdit>(window, "mapBuffer")->text();
}

// Chooses a list item as the user does, so the list's own handler runs.
void choose(QWidget* window, const char* name, int index) {
    auto* combo = control<QComboBox>(window, name);
    combo->setCurrentIndex(index);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so it is emitted
    // by hand. It also fires when the index was already current, as a user's repeated choice does.
    emit combo->activated(index);
}

// k counts from 0 while the list text counts from 1: row 5 reads " 6 - ...". setCurrentRow signals
// nothing when the row is already current, so choosing the shown entry again takes a real mouse
// click instead.
void selectEntry(QWidget* window, int k) {
    control<QListWidget>(window, "lstMap")->setCurrentRow(k);
}

// Reads the first plate of the table, as these tests work with a single plate. With no row,
// value(0) gives an empty string, so a comparison fails instead of reading past the list.
QString storedMap(const WiredProject& project) {
    return project.rows(QStringLiteral("SELECT MapData FROM canPlate")).value(0);
}

// An entry of the map text: 40 digits at entry k.
QString storedEntry(const WiredProject& project, int k) {
    // Two digits make one byte, so an entry is 20 bytes. Entry 5, for example, is digits 200 to
    // 239. Past the end of the map mid() returns an empty string.
    return storedMap(project).mid(40 * k, 40);
}

}  // namespace

// Adds nothing to WiredFixture except the suite name, and serves as the base of the audio and
// template fixtures below, which thereby share project, bus and env.
class MapEditorTest : public WiredFixture {};

TEST_F(MapEditorTest, MouseTicksEnabledTheKeyboardDoesNot) {
    CanPlateSetup* window = PlateWindowDriver::open();
    // One row per entry: 24 rows for the 960 digits of the map.
    ASSERT_EQ(control<QListWidget>(window, "lstMap")->count(), 24);
    EXPECT_EQ(window->mapEditor()->currentEntry(), 0);

    // A real click, not setChecked(): the window ticks Enabled for a mouse gesture on a key, and
    // that is the behaviour under test.
    QTest::mouseClick(control<QCheckBox>(window, "chkBtn_0"), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>(window, "chkEnabled")->isChecked());
    // Button A, enabled, "No Action".
    EXPECT_EQ(entryBuffer(window), QStringLiteral("000200000000000000440000FF00000000000000"));
    // The box shows the key bits as a number. The first key is bit 1, so its mask is 0x0002; the
    // next two keys are 0x0004 and 0x0008.
    EXPECT_EQ(control<QLineEdit>(window, "txtBtn")->text(), QStringLiteral("2"));

    selectEntry(window, 1);
    auto* button = control<QCheckBox>(window, "chkBtn_1");
    button->setFocus();
    // Space toggles the box without a mouse event, so the key bit is set but Enabled stays clear.
    // In the buffer the tenth byte is then 04, where the mouse click above gave 44: the 0x40 bit
    // is the enabled flag.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(control<QCheckBox>(window, "chkEnabled")->isChecked());
    EXPECT_EQ(entryBuffer(window), QStringLiteral("000400000000000000040000FF00000000000000"));

    // A LED ticked with the mouse turns blue and enables the entry too.
    selectEntry(window, 2);
    auto* led = control<QCheckBox>(window, "chkLed_3");
    QTest::mouseClick(led, Qt::LeftButton);
    EXPECT_EQ(led->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_TRUE(control<QCheckBox>(window, "chkEnabled")->isChecked());
    QTest::mouseClick(led, Qt::LeftButton);
    // A default-constructed QPalette carries the application's colours, so an unticked LED must be
    // back at the ordinary button colour whatever style the test runs under.
    EXPECT_EQ(led->palette().color(QPalette::Window), QPalette().color(QPalette::Button));
    // Nothing reaches the record before Save.
    EXPECT_EQ(storedMap(project), kZeroMap);
}

// An Upload while the editor shows an entry's changes not saved asks first: Cancel sends nothing, No
// sends the stored map and says so, Yes saves the entry and sends it. Verify says when it compared the
// stored map.
TEST_F(MapEditorTest, AnUploadWithUnsavedEntryChangesAsksWhetherToSaveThemFirst) {
    CanPlateSetup* window = PlateWindowDriver::open();
    EXPECT_TRUE(clippedTexts(window).isEmpty());
    const QString question =
        QStringLiteral("Map entry 1 has changes that are not saved.  Save them before the upload?");
    const QString edited = QStringLiteral("000200000000000000440000FF00000000000000");
    clickControl(control<QCheckBox>(window, "chkBtn_0"));
    ASSERT_EQ(entryBuffer(window), edited);
    // Counts the messages that write to the map area. Byte 0 must be 0x22, and bytes 1 and 2 are
    // the address, low byte first: 00 01 gives 0x0100 = 256, where the first entry starts. The
    // size is tested first so that a short message is not indexed, and the uint8_t casts keep
    // bytes from 0x80 up from turning negative where char is signed.
    const auto mapWrites = [this] {
        int writes = 0;
        for (const QByteArray& message : bus.messages())
            writes += message.size() >= 3 && uint8_t(message[0]) == 0x22 &&
                      (uint8_t(message[1]) | uint8_t(message[2]) << 8) >= 256;
        return writes;
    };
    // Drops the traffic caused by opening the window, so that the zero expected after Cancel
    // speaks for the upload alone.
    bus.clearMessages();
    EXPECT_EQ(env.messages.textsOf([&] { clickControl(control<QPushButton>(window, "cmdUpdate")); },
                                   {MessageAnswer::Cancel}),
              QStringList{question});
    EXPECT_EQ(mapWrites(), 0);

    EXPECT_EQ(env.messages.textsOf([&] { clickControl(control<QPushButton>(window, "cmdUpdate")); },
                                   {MessageAnswer::No}),
              (QStringList{question,
                           "The device was sent the map as stored, not the changes shown to map entry "
                           "1, which are not saved."}));
    // The messages were not cleared after Cancel, but that count was zero, so each write counted
    // here belongs to the No upload. The count shows that something was sent; the memory check
    // below shows that it was the stored, empty entry.
    EXPECT_GT(mapWrites(), 0);
    EXPECT_EQ(bus.memory(4, 1, 0, 256, 20), QByteArray(20, '\0'));
    EXPECT_EQ(storedMap(project), kZeroMap);
    EXPECT_EQ(entryBuffer(window), edited) << "the change is still shown";
    EXPECT_EQ(env.messages.textsOf([&] { clickControl(control<QPushButton>(window, "cmdVerify")); }),
              QStringList{"Verifiy Passed\r\nThe device was compared with the map as stored, not the changes "
                          "shown to map entry 1, which are not saved."});

    EXPECT_EQ(env.messages.textsOf([&] { clickControl(control<QPushButton>(window, "cmdUpdate")); },
                                   {MessageAnswer::Yes}),
              QStringList{question});
    EXPECT_EQ(storedEntry(project, 0), edited);
    // The 40 digits become the 20 bytes the device holds for the first entry, from address 256 on.
    EXPECT_EQ(bus.memory(4, 1, 0, 256, 20), QByteArray::fromHex(edited.toLatin1()));
    // With the entry saved, screen and record agree again, so the sentence about unsaved changes
    // must be gone from the result.
    EXPECT_EQ(env.messages.textsOf([&] { clickControl(control<QPushButton>(window, "cmdVerify")); }),
              QStringList{"Verifiy Passed"});
}

// A click on the row that is already current changes no row, so a handler tied to row changes
// alone would not run. The window has to reload the entry on the click itself, which is how a user
// discards an edit.
TEST_F(MapEditorTest, TheShownEntryChosenAgainShowsItsStoredEntryAgain) {
    CanPlateSetup* window = PlateWindowDriver::open();
    auto* list = control<QListWidget>(window, "lstMap");
    ASSERT_EQ(list->currentRow(), 0);
    QTest::mouseClick(control<QCheckBox>(window, "chkBtn_0"), Qt::LeftButton);
    ASSERT_EQ(entryBuffer(window), QStringLiteral("000200000000000000440000FF00000000000000"));
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list widget, whose frame would shift the position.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(control<QCheckBox>(window, "chkBtn_0")->isChecked());
    EXPECT_EQ(entryBuffer(window), QString(40, QLatin1Char('0')));
    EXPECT_EQ(storedMap(project), kZeroMap);
}

TEST_F(MapEditorTest, TriggerOnPressDisablesShorterThanAndDropsItsBit) {
    // Button A on release, shorter than, scene 1.
    project.setPlates({QStringLiteral("100|4|1|Hall|0|01430000000000000058000431000100A2") +
                       QString(6, QLatin1Char('0')) + QString(920, QLatin1Char('0'))});
    CanPlateSetup* window = PlateWindowDriver::open();
    auto* combo1 = control<QComboBox>(window, "Combo1");
    auto* combo2 = control<QComboBox>(window, "Combo2");
    EXPECT_EQ(combo1->currentText(), QStringLiteral("Trigger on Release"));
    EXPECT_EQ(combo2->currentText(), QStringLiteral("Keys pressed Shorter than"));
    EXPECT_TRUE(combo2->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(window, "chkNoPrev")->isChecked());

    // Index 0 is the press trigger and index 1 the release trigger. The key field goes from 0x0143
    // to 0x0003: the 0x0140 bits for release and "shorter than" are dropped together, while key A
    // (0x0002) and the 0x0001 bit stay.
    choose(window, "Combo1", 0);
    EXPECT_FALSE(combo2->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(window, "chkRelease")->isChecked());
    // The press trigger keeps no "shorter than" bit.
    EXPECT_EQ(entryBuffer(window).left(4), QStringLiteral("0003"));
    EXPECT_EQ(control<QLineEdit>(window, "txtBtn")->text(), QStringLiteral("3"));

    // Going back to release makes the second list usable again, but at its first choice: the
    // "shorter than" setting that was dropped is not remembered and has to be chosen anew before
    // the field reads 0143 again.
    choose(window, "Combo1", 1);
    EXPECT_TRUE(combo2->isEnabled());
    EXPECT_EQ(combo2->currentIndex(), 0);
    choose(window, "Combo2", 1);
    EXPECT_EQ(entryBuffer(window).left(4), QStringLiteral("0143"));
    PlateWindowDriver::click(window, "btnSave");
    EXPECT_EQ(storedEntry(project, 0).left(4), QStringLiteral("0143"));
}

TEST_F(MapEditorTest, MacroOnAnEmptyEntryProposesTheBridgeAddressAndSaveStoresIt) {
    gRoomNames[7] = QStringLiteral("Kitchen");
    // The names are global and shared between tests, so room 8 is cleared explicitly instead of
    // relying on its being unnamed.
    gRoomNames[8].clear();
    CanPlateSetup* window = PlateWindowDriver::open();
    // Cleared as soon as the window is open, so that the name cannot leak into another test. The
    // item text checked below is still there because the list was filled while the window opened.
    gRoomNames[7].clear();
    // The room list: index = room code, named rooms with their names, then the two special codes.
    auto* rooms = control<QComboBox>(window, "cmboRemRoom");
    // A room code has ten bits, 0 to 1023: the entry stores the low eight in its eleventh byte and
    // the top two in the low bits of the byte before.
    ASSERT_EQ(rooms->count(), 1024);
    EXPECT_EQ(rooms->itemText(7), QStringLiteral(" 7 Kitchen"));
    EXPECT_EQ(rooms->itemText(8), QStringLiteral("8   "));
    EXPECT_EQ(rooms->itemText(1022), QStringLiteral("Previous"));
    EXPECT_EQ(rooms->itemText(1023), QStringLiteral("Local Room"));
    EXPECT_EQ(control<QComboBox>(window, "comboChannel")->count(), 34);
    selectEntry(window, 5);
    choose(window, "comboAction", 0);
    EXPECT_EQ(control<QLabel>(window, "lblRemRoom")->text(), QStringLiteral("Bridge Address"));
    EXPECT_EQ(control<QLabel>(window, "lblchannel")->text(), QStringLiteral("Bridge Channel"));
    // The index is the room code itself, so this is room 1000, the address proposed for an entry
    // that has no room yet.
    EXPECT_EQ(control<QComboBox>(window, "cmboRemRoom")->currentIndex(), 1000);
    EXPECT_EQ(control<QComboBox>(window, "comboChannel")->currentText(), QStringLiteral("Channel  1"));
    EXPECT_EQ(control<QComboBox>(window, "comboSubAction")->currentText(), QStringLiteral("Start"));
    EXPECT_EQ(control<QComboBox>(window, "ComboSubSelect")->currentText(), QStringLiteral("Macro  1"));
    // Choosing the action encodes nothing; Save does, and the record gets it.
    EXPECT_EQ(entryBuffer(window), QString(40, QLatin1Char('0')));
    PlateWindowDriver::click(window, "btnSave");
    // Traced through the digits: the tenth byte 0F carries the top room bits 3 and the next is E8,
    // giving 0x3E8 = 1000; then comes channel 01. The macro byte, the fifteenth, is 00 for "Macro
    // 1", as the number is stored less one.
    const QString macro = QStringLiteral("0000000000000000000FE8013001000000000000");
    EXPECT_EQ(storedEntry(project, 5), macro);
    EXPECT_EQ(storedMap(project).size(), 960);
    auto* list = control<QListWidget>(window, "lstMap");
    EXPECT_EQ(list->currentRow(), 5);
    // The saved entry has its macro but not the 0x40 enabled bit, so the list shows it as disabled
    // and does not name the action. Saving must also keep the selection on the row.
    EXPECT_EQ(list->item(5)->text(), QStringLiteral(" 6 - Disabled."));

    // Enabled with the mouse on a key, then saved: the list names the macro.
    QTest::mouseClick(control<QCheckBox>(window, "chkBtn_2"), Qt::LeftButton);
    PlateWindowDriver::click(window, "btnSave");
    EXPECT_EQ(list->item(5)->text(), QStringLiteral(" 6 - C  r: 1000 ch: 1  Macro:  1"));
    // Compared with the first save, key C adds 0x0008 to the key field and the mouse click turns
    // 0F into 4F. The rest of the macro must survive the second encoding unchanged.
    EXPECT_EQ(storedEntry(project, 5), QStringLiteral("0008000000000000004FE8013001000000000000"));
}

// The positions of the time sliders are not seconds, so the tip is the place where the user reads
// the real value. The action slider also changes its meaning with the chosen action: a time for
// Set Scene, a percentage for Set Level.
TEST_F(MapEditorTest, SliderTipsAndLevelControlsFollowTheirBoxes) {
    CanPlateSetup* window = PlateWindowDriver::open();
    choose(window, "comboAction", 1);  // Set Scene
    auto* rate = control<QSlider>(window, "SliderAction");
    EXPECT_EQ(rate->maximum(), 150);
    rate->setValue(70);
    EXPECT_EQ(rate->toolTip(), QStringLiteral(" 120Sec"));
    choose(window, "comboAction", 2);  // Set Level
    rate->setValue(128);
    // The level is a share of 255: 128 / 255 = 0.50196, shown as 50.2%.
    EXPECT_EQ(rate->toolTip(), QStringLiteral(" 50.2%"));
    EXPECT_TRUE(control<QSlider>(window, "SliderAction2")->isVisible());
    EXPECT_FALSE(control<QComboBox>(window, "comboSubAction")->isVisible());

    auto* fadeTime = control<QSlider>(window, "sldrFORtime");
    EXPECT_FALSE(fadeTime->isVisible());
    QTest::mouseClick(control<QCheckBox>(window, "chkFade"), Qt::LeftButton);
    EXPECT_TRUE(fadeTime->isVisible());
    fadeTime->setValue(100);
    // This slider has its own scale: position 100 is 20 seconds here, while position 70 on the
    // action slider above is 120 seconds.
    EXPECT_EQ(fadeTime->toolTip(), QStringLiteral(" 20Sec"));
    QTest::mouseClick(control<QCheckBox>(window, "chkLedLevel"), Qt::LeftButton);
    EXPECT_TRUE(control<QSlider>(window, "sldrLedMax")->isVisible());
    QTest::mouseClick(control<QCheckBox>(window, "chkLedMask"), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>(window, "chkMask_9")->isVisible());
    // Checked at this point because the optional sliders and mask boxes are now visible, which
    // leaves the least room for the texts.
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    // The picture is for a person to look at; whether it could be saved does not affect the
    // result.
    window->grab().save(QDir::temp().filePath(QStringLiteral("plate_editor_level.png")));
}

// The note and the warning follow different rules. The first two versions differ in the last byte
// alone, 07 against 08, and so sit on either side of the limit. A device that does not answer gets
// no note about its version, but the warning still appears because support cannot be confirmed.
TEST_F(MapEditorTest, TheNoteAndTheWarningFollowTheDeviceVersion) {
    struct Case {
        QByteArray version;  // empty: nothing answers
        bool note;
        bool warning;
    };
    const Case cases[] = {{QByteArray::fromHex("0200000107"), true, true},
                          {QByteArray::fromHex("0200000108"), false, false},
                          {QByteArray(), false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toHex().toStdString());
        // The silent case moves the plate to an address where nothing answers. It replaces the
        // project's plate for good, so it has to stay the last case; one placed after it would
        // open the 9|9 plate too.
        if (c.version.isEmpty())
            project.setPlates({QStringLiteral("100|9|9|Nobody|0|") + kZeroMap});
        else
            bus.setDeviceVersion(100, c.version);
        CanPlateSetup* window = PlateWindowDriver::open();
        PlateWindowDriver::click(window, "cmdAYT");
        // Asking the device may itself show messages, so they are cleared to let the check below
        // see just what the channel choice and the tick bring up.
        env.messages.clear();
        choose(window, "comboChannel", 1);
        EXPECT_EQ(control<QLabel>(window, "lblVersion")->isVisible(), c.note);
        auto* previous = control<QCheckBox>(window, "chkUsePrev");
        QTest::mouseClick(previous, Qt::LeftButton);
        EXPECT_TRUE(previous->isChecked());  // the tick stays
        EXPECT_FALSE(control<QComboBox>(window, "cmboRemRoom")->isVisible());
        EXPECT_EQ(env.messages.texts().contains(
                      QStringLiteral("Warning: This feature requires a later plate firmware")),
                  c.warning);
        // Closes the window so that the next case starts with one that has not yet learned a
        // version.
        WindowRegistry::unload(window);
    }
}

class AudioMapEditorTest : public MapEditorTest {
  protected:
    // Set in the constructor, before the test body opens the window, so that the editor already
    // finds audio control on and a bridge address present.
    AudioMapEditorTest() {
        gAudioControlEnabled = true;
        gBridgeRoom = 1000;
        gBridgeChannel = 3;
    }
    // Undoes the global state even when an ASSERT has left the test body early. The opener has to
    // go as well: the one installed below captures a local list by reference, which no longer
    // exists once the body has returned.
    ~AudioMapEditorTest() override {
        gAudioControlEnabled = false;
        resetDeviceIdentity();
        setAudioPlayerFinderOpener({});
    }
};

// The map holds one scene entry followed by two identical audio entries. The scene shows that
// "Update all" passes over other actions, and the second audio entry shows that it reaches entries
// that are not selected.
TEST_F(AudioMapEditorTest, AFinderPickFillsTheEntryAndUpdatesEveryAudioEntry) {
    const QString audio = QStringLiteral("0004000000000000006000004000010203040601");
    const QString scene = QStringLiteral("0000000000000000005BFF003101010000000000");
    project.setPlates(
        {QStringLiteral("100|4|1|Hall|0|") + scene + audio + audio + QString(840, QLatin1Char('0'))});
    CanPlateSetup* window = PlateWindowDriver::open();
    QStringList opened;
    // Replaces the real finder with one that records who asked, so the click opens no window and
    // the test delivers the picks itself. The name recorded here is the one a pick must be
    // delivered to.
    setAudioPlayerFinderOpener([&opened](const QString& originator) { opened << originator; });
    selectEntry(window, 1);
    EXPECT_EQ(control<QComboBox>(window, "comboAction")->currentText(), QStringLiteral("Audio Control"));
    EXPECT_FALSE(control<QCheckBox>(window, "chkUseLocalRm")->isVisible());
    EXPECT_EQ(control<QLabel>(window, "lblIpAddr")->text(), QStringLiteral("Audio IP Address"));
    PlateWindowDriver::click(window, "cmdFindSonos");
    EXPECT_EQ(opened, QStringList{QStringLiteral("CANPLATE")});

    // The pick carries the address, whether the player is a Linn (true) or a Sonos (false), the
    // bridge room and the bridge channel. The last argument is "Update all"; when false, the pick
    // fills the controls and leaves the record alone.
    ASSERT_TRUE(
        deliverAudioPick(QStringLiteral("CANPLATE"), {QStringLiteral("192.168.4.20"), true, 1000, 3}, false));
    EXPECT_EQ(control<QLineEdit>(window, "txtIpAddr")->text(), QStringLiteral("192.168.4.20"));
    EXPECT_EQ(control<QComboBox>(window, "cmboBoxType")->currentText(), QStringLiteral("Linn DS®"));
    EXPECT_EQ(control<QLineEdit>(window, "txtRemRoom")->text(), QStringLiteral(" 1000"));
    EXPECT_EQ(control<QComboBox>(window, "cmboRemRoom")->currentIndex(), 1000);
    EXPECT_EQ(control<QComboBox>(window, "comboChannel")->currentText(), QStringLiteral("Channel  3"));
    EXPECT_EQ(storedEntry(project, 2), audio);  // without "Update all" the map stays

    ASSERT_TRUE(
        deliverAudioPick(QStringLiteral("CANPLATE"), {QStringLiteral("10.0.0.9"), false, 1000, 3}, true));
    // Against the old entry, 60 00 00 becomes 63 E8 03: room 0x3E8 = 1000 and channel 3, with the
    // upper bits of 0x60 kept. The address bytes 01 02 03 04 become 0A 00 00 09, which is
    // 10.0.0.9. The key bits and the last two bytes stay as they were.
    const QString pointed = QStringLiteral("00040000000000000063E80340000A0000090601");
    EXPECT_EQ(storedEntry(project, 0), scene);
    EXPECT_EQ(storedEntry(project, 1), pointed);
    EXPECT_EQ(storedEntry(project, 2), pointed);
    // The selected entry shows the pick.
    EXPECT_EQ(control<QLineEdit>(window, "txtIpAddr")->text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(control<QComboBox>(window, "cmboBoxType")->currentText(), QStringLiteral("Sonos®"));

    // Channel 31 is beyond what the channel list shows for a pick; the rewrite still stores it. A bridge
    // room of 1 leaves the entries' rooms.
    const int shownChannel = control<QComboBox>(window, "comboChannel")->currentIndex();
    ASSERT_TRUE(
        deliverAudioPick(QStringLiteral("CANPLATE"), {QStringLiteral("10.0.0.9"), false, 1, 31}, false));
    EXPECT_EQ(control<QComboBox>(window, "comboChannel")->currentIndex(), shownChannel);
    EXPECT_EQ(control<QLineEdit>(window, "txtRemRoom")->text(), QStringLiteral(" 1"));
    ASSERT_TRUE(
        deliverAudioPick(QStringLiteral("CANPLATE"), {QStringLiteral("10.0.0.9"), false, 1, 31}, true));
    // 1F is channel 31. The room is still 63 E8, that is 1000 from the earlier rewrite, because a
    // bridge room of 1 does not replace it.
    EXPECT_EQ(storedEntry(project, 2), QStringLiteral("00040000000000000063E81F40000A0000090601"));

    // Switching to another action shows the room options again, clear.
    choose(window, "comboAction", 1);
    EXPECT_TRUE(control<QCheckBox>(window, "chkUseLocalRm")->isVisible());
    EXPECT_FALSE(control<QCheckBox>(window, "chkNoPrev")->isChecked());
    EXPECT_FALSE(control<QLineEdit>(window, "txtIpAddr")->isVisible());
}

// The audio player's address box typed with what is no dotted address of four whole numbers 0 to 255:
// Save refuses it naming the box and the entry keeps its stored address; a picked player whose address
// is none rewrites no entry.
TEST_F(AudioMapEditorTest, AnAddressThatIsNotFourWholeNumbersIsRefusedAndNoEntryIsWritten) {
    const QString audio = QStringLiteral("0004000000000000006000004000010203040601");
    const QString map = QString(40, QLatin1Char('0')) + audio + audio + QString(840, QLatin1Char('0'));
    project.setPlates({QStringLiteral("100|4|1|Hall|0|") + map});
    CanPlateSetup* window = PlateWindowDriver::open();
    selectEntry(window, 1);
    auto* box = control<QLineEdit>(window, "txtIpAddr");
    ASSERT_EQ(box->text(), QStringLiteral("1.2.3.4"));
    // Each text breaks the rule in one way: a part above 255, too few parts, trailing letters,
    // nothing at all, too many parts, a negative part, and a fifth part in exponent form that a
    // lenient number parser might let through.
    for (const char* typed :
         {"1.2.3.400", "1.2.3", "1.2.3.4abc", "", "1.2.3.4.5", "1.2.-3.4", "1.2.3.4.5e0"}) {
        SCOPED_TRACE(typed);
        retypeBox(box, QString::fromLatin1(typed));
        // Cleared for each text, so that the exact comparison below demands one message per
        // refused Save.
        env.messages.clear();
        clickControl(control<QPushButton>(window, "btnSave"));
        EXPECT_EQ(
            env.messages.texts(),
            QStringList{"Audio IP Address must be four whole numbers from 0 to 255 separated by dots."});
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
        EXPECT_EQ(storedEntry(project, 1), audio);
        // The refused text stays in the box, so the user can correct it instead of typing it
        // again.
        EXPECT_EQ(box->text(), QString::fromLatin1(typed));
    }
    EXPECT_EQ(clippedTexts(window), QStringList());

    // The delivery itself still returns true, since the window took the pick; 900 is above 255, so
    // neither audio entry may change even though "Update all" is set.
    ASSERT_TRUE(
        deliverAudioPick(QStringLiteral("CANPLATE"), {QStringLiteral("10.0.0.900"), false, 1000, 3}, true));
    EXPECT_EQ(storedEntry(project, 1), audio);
    EXPECT_EQ(storedEntry(project, 2), audio);
}

// Stands in for the file dialogs: a test names the path first with dialogs.choose(), then clicks,
// and can afterwards look at what the dialog was asked for. Files go into a temporary folder that
// is deleted with the fixture.
class TemplatePanelTest : public MapEditorTest {
  protected:
    RecordingFileDialogs dialogs;
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Gives one line per template in the order of insertion, so mid(before) on a later call yields
    // just the rows added since. The map is reduced to its length to keep failure output readable.
    QStringList templateRows() const {
        return project.rows(
            QStringLiteral("SELECT mapName || '|' || mapDescription || '|' || MapType || '|' || "
                           "length(MapData) FROM canPlateMaps "
                           "ORDER BY rowid"));
    }
};

TEST_F(TemplatePanelTest, ExportWritesEveryTemplateByNameAndReimportsAsDuplicates) {
    CanPlateSetup* window = PlateWindowDriver::open();
    // Chosen without an extension: the file checked below is plates.kwp, the suffix being added
    // from the dialog's filter.
    dialogs.choose(path("plates"));
    PlateWindowDriver::click(window, "cmdExport");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].suffixFromFilter);
    EXPECT_TRUE(dialogs.shown()[0].confirmOverwrite);
    QFile file(path("plates.kwp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The expected bytes from the table itself: name order, separators blanked, CR LF.
    QByteArray expected;
    // The query repeats the export's rules: commas in a description become blanks, because the
    // comma separates the four fields. "Up, Stop" thus turns into "Up  Stop" with two blanks, as
    // the literal further down shows.
    for (const QString& row : project.rows(QStringLiteral(
             "SELECT mapName || ',' || replace(mapDescription, ',', ' ') || ',' || MapData || ',' || MapType "
             "FROM canPlateMaps ORDER BY mapName")))
        expected += row.toLatin1() + "\r\n";
    const qsizetype headerEnd = bytes.indexOf("\r\n") + 2;
    EXPECT_EQ(bytes.mid(headerEnd), expected);
    EXPECT_TRUE(bytes.startsWith(QByteArray("# KIVO Template file created") + QByteArray(14, ' ')));
    // The title is 28 characters and 14 blanks follow, so index 42 is the first character after
    // them. The rest of the header varies, which is why it is not compared.
    EXPECT_NE(bytes.at(42), ' ');
    // One header line and nine templates, the same nine that the import below reports as
    // duplicates.
    EXPECT_EQ(bytes.count("\r\n"), 10);
    EXPECT_TRUE(bytes.contains(",Reversed 2 button plate.  Up  Stop and Down.,"));
    EXPECT_TRUE(expected.startsWith("QPM020 - Standard 2 Button,1 Scene and Off,"));

    // Importing one's own export must be harmless: templates are matched by name, so each one is
    // skipped and the table stays row for row as it was.
    const QStringList before = templateRows();
    dialogs.choose(path("plates.kwp"));
    PlateWindowDriver::click(window, "cmdImport");
    EXPECT_EQ(env.messages.shown().last().text, QStringLiteral("Added 0 Records. 9 duplicates. 0 Errors."));
    EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Teplate import"));
    EXPECT_EQ(templateRows(), before);
}

// The two clicks share one window and their order matters: the export is the first dialog and
// starts beside the project database, and the import that follows starts where the export went.
TEST_F(TemplatePanelTest, ExportStartsInTheProjectsFolderAndImportWhereTheLastTemplatesWent) {
    CanPlateSetup* window = PlateWindowDriver::open();
    QTemporaryDir dir;
    dialogs.choose(QDir(dir.path()).filePath(QStringLiteral("plates")));
    PlateWindowDriver::click(window, "cmdExport");
    PlateWindowDriver::click(window, "cmdImport");
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].folder, QFileInfo(gDatabasePath).absolutePath());
    EXPECT_EQ(dialogs.shown()[1].folder, dir.path());
}

TEST_F(TemplatePanelTest, ExportKeepsWindows1252AndRefusesAForeignExtension) {
    CanPlateSetup* window = PlateWindowDriver::open();
    auto* name = control<QLineEdit>(window, "txtMapPresetName");
    // The euro sign exists in Windows-1252 but not in Latin-1, so it tells the two apart. No save
    // button is clicked: the export must include the name just typed.
    name->setText(QStringLiteral("Caf\u00e9 \u20ac"));
    dialogs.choose(path("cafe.doc"));
    PlateWindowDriver::click(window, "cmdExport");
    EXPECT_EQ(env.messages.shown().last().text,
              QStringLiteral("Please don't specify the extension for the filename."));
    EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Wrong Extension"));
    EXPECT_FALSE(QFile::exists(path("cafe.doc")));

    dialogs.choose(path("cafe.txt"));
    PlateWindowDriver::click(window, "cmdExport");
    QFile file(path("cafe.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // In Windows-1252 the accented letter is the byte E9 and the euro sign is 80. The hex escapes
    // end at the blank and the comma; a hex digit placed directly after one would be read as part
    // of it.
    EXPECT_TRUE(file.readAll().contains(QByteArray("\r\nCaf\xE9 \x80,")));

    // A folder that does not exist: the failure is shown.
    env.messages.clear();
    dialogs.choose(path("missing/plates.kwp"));
    PlateWindowDriver::click(window, "cmdExport");
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
}

// An export the disk refuses (a file-size limit, a read-only filesystem) says where and why, and leaves no
// part of it beside an old file kept whole.
TEST_F(TemplatePanelTest, AnExportTheDiskRefusesSaysWhyAndLeavesNoPartOfIt) {
    CanPlateSetup* window = PlateWindowDriver::open();
    // Runs one export that must fail and compares the folder's file list before and after. Hidden
    // files are included, so a temporary file left behind is noticed as well.
    const auto refused = [&](const QString& target, const QString& why) {
        const QString folder = QFileInfo(target).absolutePath();
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        env.messages.clear();
        dialogs.choose(target);
        PlateWindowDriver::click(window, "cmdExport");
        EXPECT_EQ(
            env.messages.texts(),
            QStringList{QStringLiteral("The template file %1 could not be written: %2").arg(target, why)});
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    };
    const QString target = path("plates.kwp");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older templates");
    old.close();
    {
        // The old file has 15 bytes and fits under the limit, while the export's first line and
        // nine templates do not. The limit holds for the process until this block ends, so the
        // block should contain nothing else that writes.
        const test::FileSizeLimit limit(64);
        refused(target, QStringLiteral("File too large"));
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older templates"));

    // Setting up a small filesystem is not possible on every machine, so this part comes last: the
    // size-limit checks have already run when the test is skipped.
    test::SmallFilesystem disk(4096);
    if (!disk.isReady())
        GTEST_SKIP() << disk.whyNot();
    ASSERT_TRUE(disk.makeReadOnly());
    refused(disk.filePath(QStringLiteral("plates.kwp")), QStringLiteral("Read-only file system"));
}

// An export whose sync or close the disk refuses (a network share, a quota, a failing disk) is said as a
// refused write is; the old file stays whole with nothing beside it.
TEST_F(TemplatePanelTest, AnExportWhoseSyncOrCloseIsRefusedSaysWhyAndKeepsTheOldFile) {
    CanPlateSetup* window = PlateWindowDriver::open();
    // A folder of its own, hiding the fixture's member of the same name, so that the refusals are
    // tied to a place where just this export writes.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("plates.kwp"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older templates");
    old.close();
    for (const test::LateRefusal& refusal : test::kFileRefusals) {
        SCOPED_TRACE(test::describe(refusal));
        env.messages.clear();
        dialogs.choose(target);
        {
            // Kept in an inner block so that the refusal is over before the old file is read back.
            const test::FailingSync disk(refusal, folder.path());
            PlateWindowDriver::click(window, "cmdExport");
            // Proves that the export really ran into the refusal. Without this, a save that did
            // not make the call at all would look like a passed case.
            EXPECT_TRUE(disk.refused());
        }
        EXPECT_EQ(env.messages.texts(),
                  QStringList{QStringLiteral("The template file %1 could not be written: %2")
                                  .arg(target, qt_error_string(refusal.error))});
        EXPECT_EQ(test::fileBytes(target), QByteArray("older templates"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plates.kwp"});
    }
}

// Only the folder's sync refused, after the rename: the export is in place and said to be written, its
// lasting through a power loss not assured.
TEST_F(TemplatePanelTest, AnExportWhoseFolderSyncIsRefusedIsSaidToBeWrittenButNotAssured) {
    CanPlateSetup* window = PlateWindowDriver::open();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("plates.kwp"));
    dialogs.choose(target);
    {
        // The 2 lets the first sync, that of the file, succeed and refuses the second, that of the
        // folder after the rename. If the export's sync calls change in number or order, this
        // count has to follow.
        const test::FailingSync disk({test::RefusedCall::Sync, 2, EIO}, folder.path());
        PlateWindowDriver::click(window, "cmdExport");
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{QStringLiteral("The file %1 is written, but its safety on a power loss is not "
                                   "assured: the system refused to sync its folder (Input/output error).")
                        .arg(target)});
    // constLast() must not be called on an empty list, so the test stops here when no message was
    // shown.
    ASSERT_FALSE(env.messages.shown().isEmpty());
    // An exclamation and not an error: the new file is complete and in place, and no old content
    // has been kept.
    EXPECT_EQ(env.messages.shown().constLast().icon, MessageIcon::Exclamation);
    EXPECT_TRUE(test::fileBytes(target).startsWith("# KIVO Template file created"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plates.kwp"});
}

TEST_F(TemplatePanelTest, AMixedKindFileRestoresEachKind) {
    CanPlateSetup* window = PlateWindowDriver::open();
    QFile file(path("mixed.kwp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A wall-plate map has 960 digits; the PIR line below has 240. A line is therefore judged by
    // the length its own kind requires.
    const QByteArray map = QByteArray(960, 'A');
    file.write(
        "# KIVO Template file created\r\n"
        "Curtain,Up and down," +
        map +
        ",ZICUB\r\n"
        "Sensor,Hall," +
        QByteArray(240, '1') +
        ",PIR\r\n"
        "Plain,No kind," +
        map +
        "\r\n"
        "Empty kind,Comma," +
        map +
        ",\r\n"
        "Short,Bad map," +
        QByteArray(959, '0') +
        ",WALLPLATE\r\n"
        "QPM020 - Standard 2 Button,Again," +
        map +
        ",WALLPLATE\r\n"
        "two,fields\r\n");
    file.close();
    const int before = templateRows().size();
    dialogs.choose(file.fileName());
    PlateWindowDriver::click(window, "cmdImport");
    // Seven lines follow the header. Four are added, including those with a missing or empty kind,
    // which are stored as WALLPLATE. The QPM020 line is the duplicate, by name alone, although its
    // description and map differ. One of the two remaining lines is counted as an error.
    EXPECT_EQ(env.messages.shown().last().text, QStringLiteral("Added 4 Records. 1 duplicates. 1 Errors."));
    const QStringList rows = templateRows().mid(before);
    EXPECT_EQ(rows, (QStringList{"Curtain|Up and down|ZICUB|960", "Sensor|Hall|PIR|240",
                                 "Plain|No kind|WALLPLATE|960", "Empty kind|Comma|WALLPLATE|960"}));
    // The frame shows the last wall-plate template added.
    EXPECT_EQ(control<QLineEdit>(window, "txtMapPresetName")->text(), QStringLiteral("Empty kind"));
}

TEST_F(TemplatePanelTest, AnImportNamingNoRegularFileIsRefusedUnread) {
    CanPlateSetup* window = PlateWindowDriver::open();
    // Opening a pipe for reading waits until someone writes to it, and /dev/zero has no end. The
    // import therefore has to check the kind of file before it opens or reads it, or this test
    // would hang.
    const QString pipe = QDir(folder.path()).filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int before = templateRows().size();
    for (const QString& chosen : {pipe, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(chosen.toStdString());
        env.messages.clear();
        dialogs.choose(chosen);
        PlateWindowDriver::click(window, "cmdImport");
        // Stops before the index below when no message came, and rejects a second message as well.
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(
            env.messages.shown()[0].text,
            QStringLiteral("The template file could not be read: '%1' is not a regular file.").arg(chosen));
    }
    EXPECT_EQ(templateRows().size(), before);
}

TEST_F(TemplatePanelTest, NewSaveLoadAndDeleteATemplate) {
    project.setPlates({QStringLiteral("100|4|1|Hall|0|") + QString(960, QLatin1Char('B'))});
    CanPlateSetup* window = PlateWindowDriver::open();
    const int before = templateRows().size();
    // Two clicks, because a new template always gets the same name: unlike an import, New does not
    // treat an existing name as a duplicate.
    PlateWindowDriver::click(window, "cmdNewMap");
    PlateWindowDriver::click(window, "cmdNewMap");
    EXPECT_EQ(templateRows().mid(before),
              (QStringList{"New Map|Description|WALLPLATE|960", "New Map|Description|WALLPLATE|960"}));
    // Text3 is the description box. A description of its own lets the query below find this one
    // row among the two named "New Map".
    control<QLineEdit>(window, "Text3")->setText(QStringLiteral("Mine"));

    // The answer is set before the click because the question is asked, and answered, while the
    // click is being handled.
    env.messages.answers = {MessageAnswer::Yes};
    PlateWindowDriver::click(window, "cmdSaveMap");
    EXPECT_EQ(env.messages.shown().last().text,
              QStringLiteral("This action will overwrite the current Template.  OK to proceed?"));
    // One row with the plate's own map shows both that the typed description was stored and that
    // the other new template was not touched.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT MapData FROM canPlateMaps WHERE mapDescription = 'Mine'")),
              QStringList{QString(960, QLatin1Char('B'))});

    // Load the first built-in template into the plate; No changes nothing.
    auto* navigator = control<QWidget>(window, "Data2");
    ASSERT_NE(navigator, nullptr);
    QTest::mouseClick(navigator->findChildren<QToolButton*>().value(0), Qt::LeftButton);
    // The expected map is read from the shown template instead of being written out, so the test
    // does not depend on the digits of the built-in maps.
    const QString builtIn = control<QLineEdit>(window, "txtMapDataPreset")->text();
    env.messages.answers = {MessageAnswer::No};
    PlateWindowDriver::click(window, "cmdLoadMap");
    EXPECT_EQ(storedMap(project), QString(960, QLatin1Char('B')));
    env.messages.answers = {MessageAnswer::Yes};
    PlateWindowDriver::click(window, "cmdLoadMap");
    EXPECT_EQ(storedMap(project), builtIn);
    EXPECT_EQ(control<QListWidget>(window, "lstMap")->item(0)->text().left(5), QStringLiteral(" 1 - "));

    const QString doomed = control<QLineEdit>(window, "txtMapPresetName")->text();
    // This question is confirmed with Ok, unlike the overwrite questions above, which take Yes.
    env.messages.answers = {MessageAnswer::Ok};
    PlateWindowDriver::click(window, "cmdDelTemplate");
    EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Delete Confirm"));
    EXPECT_TRUE(
        project.rows(QStringLiteral("SELECT mapName FROM canPlateMaps WHERE mapName = '%1'").arg(doomed))
            .isEmpty());
}

TEST_F(TemplatePanelTest, TheClipboardAcceptsAndRefusesAsItShould) {
    CanPlateSetup* window = PlateWindowDriver::open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Case {
        QString text;
        bool accepted;
    };
    // A map is accepted when it has exactly 960 hex digits. The second text is 480 + 1 + 479 = 960
    // characters long, so it must fail for its blank and not for its length. The accepted text
    // comes last because the stored map is checked after the loop.
    const Case cases[] = {
        {QString(961, QLatin1Char('1')), false},
        {QString(480, QLatin1Char('1')) + QLatin1Char(' ') + QString(479, QLatin1Char('1')), false},
        {QString(), false},
        {QString(960, QLatin1Char('c')), true}};
    for (const Case& c : cases) {
        env.messages.clear();
        clipboard->setText(c.text);
        PlateWindowDriver::click(window, "cmdPaste");
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, c.accepted ? QStringLiteral("Overwrite current mapping?")
                                                           : QStringLiteral("Invalid format!"));
        EXPECT_EQ(env.messages.shown()[0].title,
                  c.accepted ? QStringLiteral("Import Mapping") : QStringLiteral("Trouble"));
    }
    // Lower-case digits stay as they are.
    EXPECT_EQ(storedMap(project), QString(960, QLatin1Char('c')));
    // The zero map is valid, so the question is asked, and Cancel has to leave the earlier map in
    // the record.
    env.messages.answers = {MessageAnswer::Cancel};
    clipboard->setText(kZeroMap);
    PlateWindowDriver::click(window, "cmdPaste");
    EXPECT_EQ(storedMap(project), QString(960, QLatin1Char('c')));

    // One entry: copied, pasted into another line, taken over by the editor and saved.
    const QString entry = QStringLiteral("0004000000000000004FE9013001020000000000");
    clipboard->setText(entry);
    // Pasting one entry fills the editor without a question, and the record changes with the Save
    // below. Pasting a whole map writes to the record at once and therefore asks first.
    PlateWindowDriver::click(window, "cmdPasteMap");
    EXPECT_EQ(entryBuffer(window), entry);
    EXPECT_EQ(control<QComboBox>(window, "comboAction")->currentText(), QStringLiteral("Macro"));
    EXPECT_EQ(control<QComboBox>(window, "ComboSubSelect")->currentText(), QStringLiteral("Macro  3"));
    PlateWindowDriver::click(window, "btnSave");
    EXPECT_EQ(storedEntry(project, 0), entry);
    PlateWindowDriver::click(window, "cmdCopyMap");
    EXPECT_EQ(clipboard->text(), entry);
    PlateWindowDriver::click(window, "cmdCopy");
    EXPECT_EQ(clipboard->text(), storedMap(project));
    env.messages.clear();
    // One digit short of an entry: it is refused with the same text as a bad map.
    clipboard->setText(entry.left(39));
    PlateWindowDriver::click(window, "cmdPasteMap");
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Invalid format!")});

    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    window->grab().save(QDir::temp().filePath(QStringLiteral("plate_editor.png")));
}

TEST_F(MapEditorTest, NothingIsEncodedBeforeTheWindowIsActivated) {
    // Creates the window without activating it, the state in which its controls exist but the
    // editor is not yet ready. A tick made now must show in its box and leave the entry's digits
    // alone.
    auto* window = WindowRegistry::instance<CanPlateSetup>();
    ASSERT_FALSE(window->editorReady());
    QTest::mouseClick(control<QCheckBox>(window, "chkBtn_0"), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>(window, "chkBtn_0")->isChecked());
    EXPECT_EQ(entryBuffer(window), QString(40, QLatin1Char('0')));

    // Activates the same window, so the pointer above stays in use and the earlier tick is still
    // there.
    PlateWindowDriver::open();
    QTest::mouseClick(control<QCheckBox>(window, "chkBtn_1"), Qt::LeftButton);
    // Both keys reach the entry at the first encoding.
    EXPECT_EQ(entryBuffer(window).left(4), QStringLiteral("0006"));
}
