// The curtain unit window against the simulated bus: the reduced editor over the hidden wall-plate
// controls, the built-in templates, Ident's floor, the template file header, setup mode and the list.
#include "curtain_window.h"
#include "bootloader_state.h"
#include "link/wired_usage.h"
#include "module_fixture.h"
#include "new_can_window.h"
#include "support/clipped_text.h"
#include "support/recording_file_dialogs.h"
#include "volt_free_window.h"
#include "wired_modules_registration.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// A missing control is reported by name, but the null is still returned: a function with a return
// value cannot use the ASSERT macros.
template <class W>
W* control(QWidget* window, const char* name) {
    W* found = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Push buttons only; the tests click check boxes through QTest directly. A disabled button fails
// the test and is not clicked, but the calling test goes on.
void click(QWidget* window, const char* name) {
    auto* button = control<QPushButton>(window, name);
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Rows count from 0 while the list's own texts count from 1, so row 3 is the entry shown as " 4 -
// ". Selecting the row that is already current emits no change signal.
void selectEntry(QWidget* window, int k) {
    control<QListWidget>(window, "lstMap")->setCurrentRow(k);
}

// Stops at the end of the list, so a list that is too short gives a failed comparison and not a
// null item.
QStringList listed(QWidget* window, int count) {
    QStringList lines;
    auto* list = control<QListWidget>(window, "lstMap");
    for (int k = 0; k < count && k < list->count(); ++k)
        lines << list->item(k)->text();
    return lines;
}

}  // namespace

// Works on the fixture's single ziCub row: the tests edit through the window's controls and then
// read the stored map back to see what was really written.
class CurtainWindowTest : public ModuleFixture {
  protected:
    CurtainWindow* window() { return open<CurtainWindow>(); }
    // The "Standard 3 Button" template loaded into the unit's map.
    void loadStandardTemplate(CurtainWindow* shown) {
        // Confirms which template is on show before loading it. The Yes must be set before the
        // click, because loading asks first. The loaded map is stored in the row by the time this
        // returns, without a press of Save.
        EXPECT_EQ(control<QLineEdit>(shown, "txtMapPresetName")->text(), QStringLiteral("Standard 3 Button"));
        env.messages.answers = {MessageAnswer::Yes};
        click(shown, "cmdLoadMap");
    }
};

TEST_F(CurtainWindowTest, ShowsOnlyTheCurtainControls) {
    CurtainWindow* shown = window();
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("ZiCUB"));
    EXPECT_TRUE(shown->deviceOnline());
    // These controls must exist although they are hidden, as control() reports a missing name as a
    // failure. Removing one from the window therefore breaks this test just as showing it would.
    for (const char* hidden : {"cmdClone", "cmdAddPlate", "chkProgEnable", "chkBtn_0", "chkLed_0", "Combo1",
                               "Slider1", "chkUsePrev", "chkSubAction", "SliderAction", "cmdFindSonos"})
        EXPECT_FALSE(control<QWidget>(shown, hidden)->isVisible()) << hidden;
    for (const char* visible : {"chkEnabled", "chkUseLocalRm", "txtRemRoom", "comboChannel", "comboAction",
                                "chkLed_5", "chkLed_9", "chkLedMask", "btnSave", "cmdCopyMap", "cmdPasteMap"})
        EXPECT_TRUE(control<QWidget>(shown, visible)->isVisible()) << visible;
    EXPECT_EQ(control<QCheckBox>(shown, "chkLed_5")->text(), QStringLiteral("Direction"));
    EXPECT_EQ(control<QCheckBox>(shown, "chkLed_9")->text(), QStringLiteral("Power"));
    EXPECT_EQ(control<QCheckBox>(shown, "chkLedMask")->text(), QStringLiteral("Mask Enable"));
    // Unlike the hidden controls above, this one must not exist at all, so it is looked up without
    // control().
    EXPECT_EQ(shown->findChild<QComboBox*>(QStringLiteral("cmboRemRoom")), nullptr);
    auto* channel = control<QComboBox>(shown, "comboChannel");
    // One entry more than there are channels, which makes the index equal to the channel number:
    // index 32 is channel 32, and the save test picks channel 2 with index 2.
    EXPECT_EQ(channel->count(), 33);
    EXPECT_EQ(channel->itemText(32), QStringLiteral("Channel  32"));
    auto* action = control<QComboBox>(shown, "comboAction");
    EXPECT_EQ(action->count(), 4);
    EXPECT_EQ(action->itemText(0), QStringLiteral("Stop"));
    // The mask boxes follow "Mask Enable".
    EXPECT_FALSE(control<QCheckBox>(shown, "chkMask_5")->isVisible());
    QTest::mouseClick(control<QCheckBox>(shown, "chkLedMask"), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>(shown, "chkMask_9")->isVisible());
    EXPECT_TRUE(clippedTexts(shown).isEmpty()) << clippedTexts(shown).join(u'\n').toStdString();
    // The picture is only for looking at. The result of save() is ignored, so a path that cannot
    // be written does not fail the test.
    shown->grab().save(QStringLiteral("/tmp/frmZiCub.png"));
}

// First saves entries unchanged to show that fields without a visible control survive, then edits
// one entry and checks every digit of it.
TEST_F(CurtainWindowTest, TemplatesListAndHiddenFieldsSurviveASave) {
    CurtainWindow* shown = window();
    loadStandardTemplate(shown);
    EXPECT_EQ(listed(shown, 6),
              (QStringList{" 1 - r:Local ch:All  Scene  1", " 2 - r:Local ch:All  Scene  2 -> B",
                           " 3 - r:Local ch:All  Scene  3", " 4 - r:Local ch:All  Scene  4 -> A + B",
                           " 5 - r:All ch:All  OFF", " 6 - Disabled."}));
    const QString loaded = stored("ziCub", "MapData");
    // Covers the five enabled entries of the template; the sixth is disabled. Nothing is edited
    // between selecting and saving, so any difference comes from decoding and encoding the entry
    // again.
    for (int k = 0; k < 5; ++k) {
        selectEntry(shown, k);
        click(shown, "btnSave");
    }
    // All but the first entry's fade time, held in whole seconds (162 steps become 159).
    EXPECT_EQ(stored("ziCub", "MapData"), QString(loaded).replace(30, 4, QStringLiteral("009F")));

    // Row 3 is the fourth entry, listed above as Scene 4 in the local room, which the controls now
    // have to show.
    selectEntry(shown, 3);
    EXPECT_EQ(control<QComboBox>(shown, "comboAction")->currentText(), QStringLiteral("Set Scene"));
    EXPECT_EQ(control<QComboBox>(shown, "comboSubAction")->currentText(), QStringLiteral("Scene 4"));
    EXPECT_TRUE(control<QCheckBox>(shown, "chkUseLocalRm")->isChecked());
    EXPECT_TRUE(control<QLineEdit>(shown, "txtRemRoom")->text().isEmpty());
    // Stop, channel 2, room 12: only the command, room and channel change; the kept fields stay.
    QTest::mouseClick(control<QCheckBox>(shown, "chkUseLocalRm"), Qt::LeftButton);
    control<QLineEdit>(shown, "txtRemRoom")->setText(QStringLiteral("12"));
    auto* channel = control<QComboBox>(shown, "comboChannel");
    channel->setCurrentIndex(2);
    auto* action = control<QComboBox>(shown, "comboAction");
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the signal is emitted by hand to make the window react to the new action.
    action->setCurrentIndex(0);
    emit action->activated(0);
    EXPECT_FALSE(control<QComboBox>(shown, "comboSubAction")->isVisible());
    click(shown, "btnSave");
    // The fourth entry starts at 3 * 40 = 120. In the middle part 0C is room 12 and 02 is channel
    // 2; the digits around them hold the kept fields.
    EXPECT_EQ(stored("ziCub", "MapData").mid(120, 40), QStringLiteral("1B7F003200A600000044"
                                                                      "0C020F"
                                                                      "00000000000000"));
    // The outputs after the arrow are still listed, which shows in the text too that they outlived
    // the change of command.
    EXPECT_EQ(listed(shown, 4).last(), QStringLiteral(" 4 - r: 12 ch: 2  -> A + B"));
}

// Separates three states of an edit: the colour of the box, the encoded entry in mapBuffer, and
// the stored map, which has to stay as it was until Save.
TEST_F(CurtainWindowTest, AnOutputClickEncodesWithoutEnabling) {
    CurtainWindow* shown = window();
    selectEntry(shown, 6);
    auto* direction = control<QCheckBox>(shown, "chkLed_5");
    QTest::mouseClick(direction, Qt::LeftButton);
    EXPECT_EQ(direction->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_FALSE(control<QCheckBox>(shown, "chkEnabled")->isChecked());
    // The buffer holds one entry of 40 digits and is already filled in, although the entry is not
    // enabled and nothing has been saved.
    EXPECT_EQ(control<QLineEdit>(shown, "mapBuffer")->text(),
              QStringLiteral("000000020000000000040000FF00000000000000"));
    QTest::mouseClick(direction, Qt::LeftButton);
    // Switching the output off returns the box to the ordinary button colour, not to some colour
    // of its own.
    EXPECT_EQ(direction->palette().color(QPalette::Window), QPalette().color(QPalette::Button));
    EXPECT_EQ(stored("ziCub", "MapData"), kZeroMap) << "nothing stored before Save";
}

// Tries a value on each side of the limit: 1024 is refused with a message and leaves the row
// untouched, 1022 is stored.
TEST_F(CurtainWindowTest, ARemoteRoomOutsideTheRoomCodesIsRefused) {
    CurtainWindow* shown = window();
    auto* room = control<QLineEdit>(shown, "txtRemRoom");
    room->setText(QStringLiteral("1024"));
    env.messages.clear();
    click(shown, "btnSave");
    EXPECT_EQ(env.messages.texts(), QStringList{"Room number out of range"});
    EXPECT_EQ(stored("ziCub", "MapData"), kZeroMap);
    room->setText(QStringLiteral("1022"));
    click(shown, "btnSave");
    // The room sits in the low ten bits: 07FE masked with 3FF gives 3FE, which is 1022. A value of
    // 1024 would need an eleventh bit.
    EXPECT_EQ(stored("ziCub", "MapData").mid(18, 4), QStringLiteral("07FE"));
    // Saving also rewrites the box in the form with a leading space.
    EXPECT_EQ(room->text(), QStringLiteral(" 1022"));
}

TEST_F(CurtainWindowTest, IdentWarnsBelowVersion010AndSendsCom8) {
    // The version is in the last bytes: 00 00 09 is 0.0.9, just below the floor, and 00 01 00
    // further down is 0.1.0, the first version accepted without a warning.
    bus.setDeviceVersion(301, QByteArray::fromHex("0700000009"));
    CurtainWindow* shown = window();
    env.messages.clear();
    click(shown, "cmdIdent");
    EXPECT_EQ(env.messages.texts(), QStringList{"Firmware version 0.1.0 or later required."});
    // The warning does not hold the command back: the unit is still asked to identify itself,
    // once, with 6 * 256 + 1 = 1537.
    EXPECT_EQ(bus.identified(), QList<quint32>{6 << 8 | 1});
    // Changed while the window stays open, so the second click has to notice the new version
    // without the window being reopened.
    bus.setDeviceVersion(301, QByteArray::fromHex("0700000100"));
    env.messages.clear();
    click(shown, "cmdIdent");
    EXPECT_TRUE(env.messages.texts().isEmpty());
}

// Exports from both windows and compares the files from the first line break on, so only the first
// line may differ.
TEST_F(CurtainWindowTest, ExportDiffersFromThePlatesInItsHeaderAlone) {
    RecordingFileDialogs dialogs;
    QTemporaryDir folder;
    CurtainWindow* shown = window();
    // The chosen names have no extension; the files are read back as .kwp, so the export has to
    // add it.
    dialogs.choose(folder.filePath(QStringLiteral("curtain")));
    click(shown, "cmdExport");
    CanPlateSetup* plates = PlateWindowDriver::open();
    dialogs.choose(folder.filePath(QStringLiteral("plate")));
    PlateWindowDriver::click(plates, "cmdExport");
    const auto read = [&folder](const char* name) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    const QByteArray curtain = read("curtain.kwp");
    const QByteArray plate = read("plate.kwp");
    const qsizetype curtainBody = curtain.indexOf("\r\n");
    EXPECT_EQ(curtain.mid(curtainBody), plate.mid(plate.indexOf("\r\n")));
    EXPECT_TRUE(curtain.startsWith("# KIVO Wallplate Template file created    ")) << curtain.left(60).data();
    // The expected start is 42 characters long, four blanks included, so index 42 is the first
    // character after it. A fifth blank there would be wrong.
    EXPECT_NE(curtain.at(42), ' ');
}

// Opens no window itself: the announcement and the Yes have to bring up both the curtain window
// and the window for the new unit.
TEST_F(CurtainWindowTest, SetupModeCommissionsAUnitAndItsUidIsMarked) {
    registerWiredModuleWindows();
    // The row's uid differs from the 301 that announces itself, so the mark on 2048 can only come
    // from the listed row.
    setCurtainRow(kZeroMap, QStringLiteral("2048"));
    env.messages.answers = {MessageAnswer::Yes};
    bus.announceSetup(301);
    // Waiting for this window is enough, because the curtain window is expected to be loaded by
    // the time it appears.
    waitFor([] { return WindowRegistry::loaded<NewCanWindow>() != nullptr; }, 2000);
    EXPECT_EQ(env.messages.texts(),
              QStringList{"A ZiCub is in setup mode.  Would you like to configure it?"});
    auto* shown = WindowRegistry::loaded<CurtainWindow>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(gUidInUse[2048]) << "the curtain list marks 2048";
    EXPECT_EQ(control<QLineEdit>(shown, "txtUid")->text(), QStringLiteral("2048")) << "left as typed";

    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    newCan->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Bay window"));
    QTest::mouseClick(newCan->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    // Ordering by rowid puts the existing unit first and the newly named one after it.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT RoomName FROM ziCub ORDER BY rowid")),
              (QStringList{"Blinds", "Bay window"}));
    EXPECT_EQ(control<QListWidget>(shown, "lstPlates")->count(), 2);
}

TEST_F(CurtainWindowTest, UpgradeHandsOverEachTypeAndVariant) {
    const auto upgrade = [](QWidget* shown) {
        // Both values are shared between windows, so they are reset before each click; otherwise a
        // window that set nothing could pass on what the previous one left.
        bootloader::upgradeDeviceType = bootloader::upgradeVariant = -1;
        click(shown, "cmdUpgrade");
        EXPECT_TRUE(WindowRegistry::byName(QStringLiteral("Bootloader"))->isVisible());
        return std::pair{bootloader::upgradeDeviceType, bootloader::upgradeVariant};
    };
    // The first number is the device type, the same 7 and 9 that the units announce in setup mode;
    // the second is the variant.
    EXPECT_EQ(upgrade(window()), std::pair(7, 2));
    EXPECT_EQ(upgrade(open<VoltFreeWindow>()), std::pair(9, 10));
}

TEST_F(CurtainWindowTest, BothWindowsFitALargerFont) {
    // The font is set before the windows are opened, so they are laid out with it, and it stays in
    // force until the test ends.
    const ScopedFontSize font(12);
    // The casts give the braced list a single element type. Both windows are open before the first
    // is checked, as the list is built in full beforehand.
    for (QWidget* shown : {static_cast<QWidget*>(window()), static_cast<QWidget*>(open<VoltFreeWindow>())})
        EXPECT_TRUE(clippedTexts(shown).isEmpty()) << clippedTexts(shown).join(u'\n').toStdString();
}
