#include "bootloader_window.h"

#include "bootloader_callers.h"
#include "bootloader_state.h"
#include "common/window_registry.h"
#include "firmware_upgrade_paths.h"
#include "hex_fixture.h"
#include "main_window_seams.h"
#include "maintenance_registration.h"
#include "support/clipped_text.h"
#include "support/link_test_environment.h"
#include "support/recording_file_dialogs.h"
#include "support/stub_windows.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestal;
using namespace kestal::test;

namespace {

// A named pipe at `path` that nobody writes into.
QString makeFifo(const QString& path) {
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
    return path;
}

const QString kTrouble = QStringLiteral("Trouble");
const QString kChecksumFailed = QStringLiteral("Checksum failed.  Please download again.");

// Controls are looked up by object name, so renaming one in the window breaks the tests that name
// it. The lookup helpers are static and go through the registry, which lets them work after the
// window has been closed and loaded again.
class BootloaderWindowTest : public ::testing::Test {
  protected:
    BootloaderWindowTest() { resetBootloaderState(); }
    // Windows go first, while the environment and the dialog recorder still exist. The registered
    // runs are dropped because they may refer to locals of the finished test.
    ~BootloaderWindowTest() override {
        unloadAllWindows();
        firmwareUpgradePaths() = {};
        resetBootloaderState();
    }

    // These are globals shared by all tests of the program. The image is filled with 0 here,
    // whereas a load fills the unused part with 0xFF, so the two can be told apart.
    static void resetBootloaderState() {
        bootloader::firmwareImage.fill(0);
        bootloader::imageLength = 0;
        bootloader::fileLineCount = 0;
        bootloader::lastCheck = {};
        bootloader::blockChecksum = 0;
        bootloader::blockByteCount = 0;
        bootloader::cancelRequested = false;
        bootloader::upgradeDeviceType = 0;
        bootloader::upgradeVariant = 0;
    }

    // Null when no window is loaded. It never creates one, which the tests on closing and deleting
    // depend on.
    static BootloaderWindow* window() { return WindowRegistry::loaded<BootloaderWindow>(); }
    // Gives null if the window is not loaded, the name is unknown or the control is not of type T.
    // The default QWidget finds a control of whatever kind.
    template <class T = QWidget>
    static T* control(const char* name) {
        BootloaderWindow* loaded = window();
        return loaded ? loaded->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // A missing control yields a text that no test expects, so the comparison fails with the name
    // in it and nothing is read through a null pointer.
    static QString text(const char* name) {
        if (auto* box = control<QLineEdit>(name))
            return box->text();
        return QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // Asks whether the control would show if its window did, so the answer also holds for a window
    // that is loaded but hidden.
    static bool shown(const char* name) {
        QWidget* widget = control(name);
        return widget && widget->isVisibleTo(window());
    }
    static QStringList counters() {
        QStringList texts;
        // The temporary byte array lives until the end of this statement, so the pointer is good
        // for the call but must not be kept.
        for (int i = 0; i < BootloaderWindow::kCounterCount; ++i)
            texts.append(text(QStringLiteral("Text2_%1").arg(i).toLatin1().constData()));
        return texts;
    }
    // The window is shown and none of its captions is cut.
    static void expectCaptionsWhole() {
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(clippedTexts(window()), QStringList());
    }
    // Sends a real mouse click, to which a disabled button does not react. A button that is not
    // found ends only this helper, with a failure.
    static void click(const char* name) {
        QPushButton* button = control<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString path(const QString& name) const { return env.programFolder.filePath(name); }
    // Returns the full path, so a file can be written and handed to the window in one expression.
    QString writeHex(const QString& name, const QByteArray& text) const {
        EXPECT_TRUE(writeFile(path(name), text));
        return path(name);
    }
    // Checks the file in the window, shown as the bridge window shows it after a download.
    void checkInWindow(const QString& file) {
        // Earlier messages go first, so a test can count those of this check alone.
        env.messages.clear();
        showFirmwareForBridgeUpgrade(file);
    }

    LinkTestEnvironment env;
    RecordingFileDialogs dialogs;
};

}  // namespace

TEST_F(BootloaderWindowTest, LoadsWithEveryControlInItsDesignedState) {
    showFirmwareWindow();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->objectName(), QStringLiteral("Bootloader"));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Firmware Upgrade"));
    EXPECT_TRUE(window()->isVisible());
    struct Expected {
        const char* name;
        const char* caption;
        bool visible;
        bool enabled;
    };
    // The fields that only display are disabled, as is chkEncrypted, which is set by the check and
    // not by the user. The controls for scrambling start hidden, as do Verify and the progress
    // bar.
    const Expected controls[] = {
        {"Text1", "Select File", true, false},
        {"Command1", "....", true, true},
        {"Label1_0", "Lines", true, true},
        {"Label1_1", "Valid Lines", true, true},
        {"Label1_2", "CRC Errors", true, true},
        {"Label1_3", "Program Bytes", true, true},
        {"Label1_4", "EEPROM Bytes", true, true},
        {"Label1_5", "Encrypted", false, true},
        {"Text2_0", "0", true, false},
        {"Text2_1", "0", true, false},
        {"Text2_2", "0", true, false},
        {"Text2_3", "0", true, false},
        {"Text2_4", "0", true, false},
        {"Text2_5", "0", false, false},
        {"chkEncrypted", "Encrypted", true, false},
        {"Label2_0", "Packets Sent", true, true},
        {"Label2_1", "Errors", true, true},
        {"Text4_0", "0", true, false},
        {"Text4_1", "0", true, false},
        {"Text3", "Diagnostic", true, false},
        {"ProgressBar1", "", false, true},
        {"chkUpgradeAll", "Upgrade All Similar Devices", true, true},
        {"chkVerify", "Verify", false, true},
        {"chkBlk2K", "2K Boot Block", false, true},
        {"chkBBsize", "1K Boot Block", false, true},
        {"Command4", "Encrypt", false, true},
        {"cmdUpgradeBridge", "Upgrade Bridge", true, true},
        {"Command2", "Upgrade", true, true},
        {"cmdUpgradeCan", "Start Upgrade", true, true},
        {"Command3", "Cancel", true, true},
    };
    for (const Expected& expected : controls) {
        // Looked up as a plain QWidget, because the table mixes fields, labels, buttons and a
        // progress bar.
        QWidget* widget = control(expected.name);
        ASSERT_NE(widget, nullptr) << expected.name;
        // Stays empty for the progress bar, which is none of the three kinds below; its row
        // therefore expects an empty caption. Check boxes and push buttons share the
        // QAbstractButton branch.
        QString caption;
        if (auto* box = qobject_cast<QLineEdit*>(widget))
            caption = box->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            caption = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            caption = button->text();
        EXPECT_EQ(caption, QLatin1String(expected.caption)) << expected.name;
        EXPECT_EQ(shown(expected.name), expected.visible) << expected.name;
        EXPECT_EQ(widget->isEnabled(), expected.enabled) << expected.name;
    }
    EXPECT_TRUE(control<QCheckBox>("chkUpgradeAll")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkEncrypted")->isChecked());
    EXPECT_EQ(control("Command1")->toolTip(), QStringLiteral("Select File"));
    EXPECT_EQ(control("chkUpgradeAll")->toolTip(),
              QStringLiteral("All Wired items of the same type will be upgraded at the same time."));
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, EveryCaptionFitsInTheDesignAndALargerFont) {
    const QString file = writeHex(QStringLiteral("fw.hex"), plainProgram(1000));
    for (const double points : {8.0, 12.0}) {
        // The window of the previous round has to go, so that the next one is laid out under the
        // new font.
        unloadAllWindows();
        const ScopedFontSize font(points);
        // Every control at once, with the longest texts the window shows.
        showFirmwareForSerialUpgrade(file);
        // The serial entry hides these three, so they are switched on again to have all controls
        // side by side.
        for (const BootloaderControl shownControl :
             {BootloaderControl::UpgradeAll, BootloaderControl::BridgeUpgrade,
              BootloaderControl::WiredUpgrade})
            window()->setControlShown(shownControl, true);
        offerFirmwareScrambling();
        control("chkVerify")->setVisible(true);
        control("ProgressBar1")->setVisible(true);
        control<QLineEdit>("Text3")->setText(QStringLiteral("Data Loaded (Checksum OK)"));
        EXPECT_EQ(clippedTexts(window()), QStringList()) << points;
    }
}

TEST_F(BootloaderWindowTest, ChecksAPlainFileAndItsScrambledCopy) {
    // The plain file has one line more than it has valid records. Its first counter is shown with
    // a leading blank, which the expected text repeats.
    const HexFixture fixture = largeProgramFixture();
    const QString plain = writeHex(QStringLiteral("fw.hex"), fixture.text());
    checkInWindow(plain);
    const int lines = fixture.recordLines() + 1;
    EXPECT_EQ(counters(), (QStringList{QLatin1Char(' ') + QString::number(lines),
                                       QString::number(fixture.recordLines()), "0", "13344", "4", "0"}));
    EXPECT_EQ(text("Text3"), QStringLiteral("Data Loaded"));
    EXPECT_FALSE(control<QCheckBox>("chkEncrypted")->isChecked());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The verdict belongs to one file: after the copy has been checked, it approves the copy and
    // no longer the plain file.
    EXPECT_TRUE(bootloader::lastCheck.approves(plain));
    EXPECT_EQ(bootloader::fileLineCount, lines);
    EXPECT_EQ(bootloader::imageLength, 0x20000);

    offerFirmwareScrambling();
    // With the 1K box ticked, the copy leaves out what lies below 0x400.
    control<QCheckBox>("chkBBsize")->setChecked(true);
    bootloader::cancelRequested = true;  // a Cancel pressed before does not stop a new run
    click("Command4");
    EXPECT_EQ(text("Text3"), QStringLiteral("Data Encrypted."));
    // The copy gets an e at the end of the base name, so fw.hex becomes fwe.hex in the same
    // folder.
    const QString copy = path(QStringLiteral("fwe.hex"));
    ASSERT_TRUE(QFile::exists(copy));

    checkInWindow(copy);
    // The kept lines count from 0x400 on. The total shown is two higher than the number of valid
    // records, so two lines of the copy do not count as records.
    const int kept = static_cast<int>(fixture.keptLines(0x400).size()) - 1;  // less the remark
    // Kept program bytes: 0x400 to 0x1000, 0x1100 to 0x3400 and 24 below 0x1FFF8.
    EXPECT_EQ(counters(), (QStringList{QStringLiteral(" %1").arg(kept + 2), QString::number(kept), "0",
                                       QString::number(0xC00 + 0x2300 + 24), "0", "0"}));
    EXPECT_EQ(text("Text3"), QStringLiteral("Data Loaded (Checksum OK)"));
    EXPECT_TRUE(control<QCheckBox>("chkEncrypted")->isChecked());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(bootloader::lastCheck.approves(copy));
    EXPECT_FALSE(bootloader::lastCheck.approves(plain));
    // The length runs from the first kept address to the end, gaps included: 0x1FFF8 - 0x400 is
    // 130040, although only 12056 bytes were counted.
    EXPECT_EQ(bootloader::imageLength, 0x1FFF8 - 0x400);
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, AFailedCheckShowsItsMessageAndFailsTheVerdict) {
    const QString plain = writeHex(QStringLiteral("fw.hex"), plainProgram(40));
    showFirmwareForScrambling(plain, false, false);
    ASSERT_TRUE(window()->encryptFile());
    const QByteArray copy = readFile(path(QStringLiteral("fwe.hex")));
    QByteArray changedTrailer = copy;
    // The copy ends with a digit, a carriage return and a line feed, so the last digit stands
    // three from the end. Swapping between A and B makes sure that the digit really changes and
    // stays valid hex.
    const qsizetype digit = changedTrailer.size() - 3;
    changedTrailer[digit] = changedTrailer[digit] == 'A' ? 'B' : 'A';
    QByteArray changedRecord = copy;
    // The same trick inside the first line: whatever stood there, the new character differs from
    // it.
    changedRecord[5] = changedRecord[5] == '7' ? '8' : '7';

    // One file per row, with the message it must bring up and the status text left behind.
    struct Case {
        const char* name;
        QString file;
        QString message;
        QString status;
    };
    // The status shows how far a check got. With two trailers the first one agrees and sets
    // "Checksum passed"; the second then disagrees, so the message appears and the verdict fails
    // despite that text. The last path is the program folder itself.
    const Case cases[] = {
        {"changed trailer", writeHex(QStringLiteral("trailer.hex"), changedTrailer), kChecksumFailed,
         QStringLiteral("Checking Data")},
        {"changed $ digit", writeHex(QStringLiteral("record.hex"), changedRecord), kChecksumFailed,
         QStringLiteral("Checking Data")},
        {"a second trailer that disagrees", writeHex(QStringLiteral("twice.hex"), copy + "#CS=00000000\r\n"),
         kChecksumFailed, QStringLiteral("Checksum passed")},
        {"missing file", path(QStringLiteral("gone.hex")), QStringLiteral("File Not Found!"),
         QStringLiteral("Checking Data")},
        // Not opened: nothing ever writes into the pipe.
        {"a pipe", makeFifo(path(QStringLiteral("pipe.hex"))), QStringLiteral("File Not Found!"),
         QStringLiteral("Checking Data")},
        {"a folder", path(QString()), QStringLiteral("File Not Found!"), QStringLiteral("Checking Data")},
    };
    for (const Case& c : cases) {
        // Each case starts from a file that passes, so the bad file has to overturn a good verdict
        // and not merely leave an empty one.
        checkInWindow(plain);
        ASSERT_TRUE(bootloader::lastCheck.passed) << c.name;
        checkInWindow(c.file);
        // checkInWindow clears the messages first, so this one comes from the bad file.
        ASSERT_EQ(env.messages.shown().size(), 1) << c.name;
        EXPECT_EQ(env.messages.shown().first().text, c.message) << c.name;
        EXPECT_EQ(env.messages.shown().first().title, kTrouble) << c.name;
        EXPECT_EQ(env.messages.shown().first().icon, MessageIcon::Critical) << c.name;
        EXPECT_EQ(text("Text3"), c.status) << c.name;
        EXPECT_FALSE(bootloader::lastCheck.passed) << c.name;
        EXPECT_FALSE(bootloader::lastCheck.approves(c.file)) << c.name;
    }
    // The last case loaded the good 40-record file just before, so a length of 0 shows that the
    // image was dropped.
    EXPECT_EQ(bootloader::imageLength, 0) << "a missing file leaves no image behind";
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, ASmallerSecondFileLeavesNothingOfTheFirstInTheImage) {
    checkInWindow(writeHex(QStringLiteral("big.hex"), plainProgram(500)));
    // Each record of plainProgram carries 16 bytes: 500 records make 8000 bytes, and 3 make 48.
    ASSERT_EQ(bootloader::imageLength, 8000);
    checkInWindow(writeHex(QStringLiteral("small.hex"), plainProgram(3)));
    EXPECT_EQ(bootloader::imageLength, 48);
    EXPECT_EQ(bootloader::firmwareImage[47], programByte(47));
    // Everything behind the 48 bytes must read 0xFF. Bytes of the larger file left there would
    // otherwise pass for part of the new program.
    const auto rest = std::find_if(bootloader::firmwareImage.begin() + 48, bootloader::firmwareImage.end(),
                                   [](quint8 byte) { return byte != 0xFF; });
    EXPECT_EQ(rest, bootloader::firmwareImage.end());
}

TEST_F(BootloaderWindowTest, TheFileChoiceChecksTheChosenFileAndCancelChangesNothing) {
    const QString file = writeHex(QStringLiteral("fw.hex"), plainProgram(10));
    showFirmwareWindow();
    // The answer has to be set before the click, because the dialog is asked for and answered
    // within it.
    dialogs.cancel();
    click("Command1");
    ASSERT_EQ(dialogs.shown().size(), 1);
    const FileDialogRequest& request = dialogs.shown().first();
    EXPECT_EQ(request.kind, FileDialogKind::Open);
    EXPECT_EQ(request.filter, QStringLiteral("Hex Files (*.hex)"));
    EXPECT_TRUE(request.fileMustExist);
    // After a cancelled dialog the path, the status and the counters all still show their starting
    // texts.
    EXPECT_EQ(text("Text1"), QStringLiteral("Select File"));
    EXPECT_EQ(text("Text3"), QStringLiteral("Diagnostic"));
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0", "0", "0", "0"}));

    dialogs.choose(file);
    click("Command1");
    EXPECT_EQ(text("Text1"), file);
    EXPECT_EQ(text("Text3"), QStringLiteral("Data Loaded"));
    // Ten data records and one more valid line that plainProgram adds.
    EXPECT_EQ(text("Text2_1"), QStringLiteral("11"));
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, CancelStopsTheWriterAndNothingIsWritten) {
    // 2000 records keep the writer busy long enough to process events, so that the Cancel click
    // gets its turn.
    const QString file = writeHex(QStringLiteral("fw.hex"), plainProgram(2000));
    showFirmwareForScrambling(file, true, false);
    // The user presses Cancel while the copy is being written; meanwhile no other file tool starts.
    bool startersEnabledMeanwhile = true;
    // The timer is tied to the Cancel button and runs from the event processing inside the writer.
    // It reads the state of the two buttons before it cancels, as they are enabled again when the
    // run ends.
    QTimer::singleShot(0, control("Command3"), [&startersEnabledMeanwhile] {
        startersEnabledMeanwhile = control("Command1")->isEnabled() || control("Command4")->isEnabled();
        click("Command3");
    });
    click("Command4");
    EXPECT_FALSE(startersEnabledMeanwhile);
    EXPECT_TRUE(control("Command1")->isEnabled() && control("Command4")->isEnabled());
    // The request stays set after the run; the next run has to clear it by itself.
    EXPECT_TRUE(bootloader::cancelRequested);
    EXPECT_EQ(text("Text3"), QStringLiteral("Data Not Encrypted."));
    // A cancelled run must leave no partial copy that could be taken for a finished one.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fwe.hex"))));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, TheWriterRefusesADamagedFile) {
    const QString file =
        writeHex(QStringLiteral("fw.hex"), hexRecord(0, 0x400, "\x01\x02") + "\r\n" +
                                               hexRecordWithWrongChecksum(0, 0x402, "\x03") + "\r\n");
    showFirmwareForScrambling(file, false, true);
    EXPECT_FALSE(window()->encryptFile());
    EXPECT_EQ(text("Text3"), QStringLiteral("Data Not Encrypted."));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fwe.hex"))));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(env.messages.shown().first().text.startsWith(QStringLiteral("Line 2 ")));
    EXPECT_EQ(env.messages.shown().first().title, kTrouble);
}

TEST_F(BootloaderWindowTest, ClosingUnloadsTheControlsButKeepsTheImageAndValues) {
    const QString file = writeHex(QStringLiteral("fw.hex"), plainProgram(10));
    // Two entries in a row: the first loads the 160-byte image, the second sets the device type
    // that must outlast the window.
    showFirmwareForSerialUpgrade(file);
    showFirmwareForWiredUpgrade(WiredFirmwareDevice::CurtainUnit);
    ASSERT_EQ(bootloader::imageLength, 160);
    window()->close();
    // Closing only schedules the deletion, and no event loop runs here, so the deferred delete is
    // carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(bootloader::imageLength, 160);
    EXPECT_EQ(bootloader::fileLineCount, 11);
    // 7 is the type that the curtain unit entry stored before the window was closed.
    EXPECT_EQ(bootloader::upgradeDeviceType, 7);
    EXPECT_EQ(bootloader::firmwareImage[159], programByte(159));

    showFirmwareWindow();
    // The new window starts from its design texts and does not show the image that is still held
    // in the globals.
    EXPECT_EQ(text("Text1"), QStringLiteral("Select File"));
    EXPECT_EQ(text("Text3"), QStringLiteral("Diagnostic"));
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(shown("Command2") && shown("cmdUpgradeBridge") && shown("cmdUpgradeCan"));
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, EachCallerOffersItsOwnPath) {
    const QString file = writeHex(QStringLiteral("fw.hex"), plainProgram(10));
    // This file is never created. It only serves as a recognisable path, to see which entries
    // leave the path field alone.
    const QString before = path(QStringLiteral("before.hex"));
    // The last field says whether the entry also checks the file; the scrambling entry takes a
    // file without checking it.
    struct Case {
        const char* name;
        std::function<void()> call;
        // Expected visibility of chkUpgradeAll, Command2, cmdUpgradeBridge, cmdUpgradeCan; the window.
        std::array<bool, 4> controls;
        bool windowShown;
        QString file;
        bool checked;
    };
    // Every case starts from upgrade-all and "Upgrade" hidden, the bridge and wired buttons shown.
    const Case cases[] = {
        {"time clock or remote after its download",
         [&] { showFirmwareForSerialUpgrade(file); },
         {false, true, false, false},
         true,
         file,
         true},
        {"bridge before its download",
         [] { showFirmwareForBridgeDownload(); },
         {false, false, true, false},
         true,
         QString(),
         false},
        {"bridge after its download",
         [&] { showFirmwareForBridgeUpgrade(file); },
         {false, false, true, false},
         true,
         file,
         true},
        {"wired device",
         [] { showFirmwareForWiredUpgrade(WiredFirmwareDevice::WallPlate); },
         {true, false, false, true},
         true,
         before,
         false},
        {"main window's Upgrade",
         [] { showFirmwareUpgradeAll(); },
         {true, false, true, true},
         true,
         before,
         false},
        {"console BOOTLOADER", [] { showFirmwareWindow(); }, {false, false, true, true}, true, before, false},
        {"console MKHEX",
         [] { offerFirmwareScrambling(); },
         {false, false, true, true},
         false,
         before,
         false},
        {"developer mode /MKHEX",
         [&] { showFirmwareForScrambling(file, true, false); },
         {false, false, true, false},
         true,
         file,
         false},
    };
    // Same order as the four flags in the table; the loop pairs them by index.
    const char* names[] = {"chkUpgradeAll", "Command2", "cmdUpgradeBridge", "cmdUpgradeCan"};
    for (const Case& c : cases) {
        unloadAllWindows();
        // Loads the window without showing it, so that windowShown tells whether the entry itself
        // brought it up.
        BootloaderWindow* prepared = WindowRegistry::instance<BootloaderWindow>();
        // Hidden beforehand, so an entry that needs one of these two has to switch it on and
        // cannot rely on the design state.
        prepared->setControlShown(BootloaderControl::UpgradeAll, false);
        prepared->setControlShown(BootloaderControl::SerialUpgrade, false);
        prepared->setFilePath(before);
        c.call();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(shown(names[i]), c.controls[i]) << c.name << ": " << names[i];
        EXPECT_EQ(window()->isVisible(), c.windowShown) << c.name;
        EXPECT_EQ(text("Text1"), c.file) << c.name;
        // "Data Loaded" appears only after a check, so it tells the entries that check from those
        // that just fill in the path.
        EXPECT_EQ(text("Text3") == QStringLiteral("Data Loaded"), c.checked) << c.name;
        if (c.windowShown)
            EXPECT_EQ(clippedTexts(window()), QStringList()) << c.name;
    }
    // Only the scrambling callers offer the writer.
    EXPECT_TRUE(shown("Command4") && shown("chkBBsize") && shown("chkBlk2K"));
    // Still the window of the last case, which passed true and then false: the first flag ticks
    // the 1K box, the second the 2K box.
    EXPECT_TRUE(control<QCheckBox>("chkBBsize")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkBlk2K")->isChecked());
}

TEST_F(BootloaderWindowTest, WiredDevicesSetTheirTypeAndVariant) {
    // Each row holds the device, its type number and its variant. An upgrade run reads both
    // numbers from the globals, so they must be replaced on each call; the link unit's 32, for
    // instance, must not survive into the DMX gateway's 0.
    const std::tuple<WiredFirmwareDevice, int, int> devices[] = {
        {WiredFirmwareDevice::WallPlate, 2, 0},       {WiredFirmwareDevice::LinkUnit, 3, 32},
        {WiredFirmwareDevice::DmxGateway, 5, 0},      {WiredFirmwareDevice::CurtainUnit, 7, 2},
        {WiredFirmwareDevice::VoltFreeModule, 9, 10}, {WiredFirmwareDevice::PirSensor, 10, 1},
    };
    // Right after a bridge download, without the window closed in between.
    showFirmwareForBridgeUpgrade(writeHex(QStringLiteral("bridge.hex"), plainProgram(4)));
    for (const auto& [device, type, variant] : devices) {
        showFirmwareForWiredUpgrade(device);
        EXPECT_EQ(bootloader::upgradeDeviceType, type);
        EXPECT_EQ(bootloader::upgradeVariant, variant);
        EXPECT_TRUE(shown("cmdUpgradeCan") && shown("chkUpgradeAll"));
        // The bridge entry before the loop had shown its own button, so the wired entry has to
        // hide it and not just show its own.
        EXPECT_FALSE(shown("cmdUpgradeBridge") || shown("Command2"));
    }
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, TheMainWindowsUpgradeOffersUpgradeAllSimilarDevices) {
    registerMaintenanceSubsystem();
    // The registration must have filled the seam; calling an empty function would throw.
    ASSERT_TRUE(mainWindowSeams().showUpgradeAll);
    mainWindowSeams().showUpgradeAll();
    // The seam is global, so it is emptied again for the tests that follow.
    mainWindowSeams().showUpgradeAll = nullptr;
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(shown("chkUpgradeAll"));
    EXPECT_EQ(control<QCheckBox>("chkUpgradeAll")->text(), QStringLiteral("Upgrade All Similar Devices"));
    expectCaptionsWhole();
}

TEST_F(BootloaderWindowTest, UpgradeButtonsStartTheirRunsWithAViewOfTheWindow) {
    QStringList started;
    // Makes a run that notes its name and sets each part of the view. The name is a literal and
    // may be kept as a pointer; the list is held by reference, so the runs must be gone before it
    // is. They are called only within this test.
    const auto run = [&started](const char* name) {
        return [&started, name](FirmwareUpgradeView& view) {
            started.append(QLatin1String(name));
            view.setStatus(QLatin1String(name));
            view.setPacketsSent(5);
            view.setErrors(1);
            view.showProgress(10);
            view.setProgress(4);
        };
    };
    showFirmwareWindow();
    click("cmdUpgradeBridge");
    EXPECT_TRUE(started.isEmpty()) << "nothing registered: the button does nothing";
    firmwareUpgradePaths().bridge = run("bridge");
    firmwareUpgradePaths().serialBootLoader = run("serial");
    firmwareUpgradePaths().wired = run("wired");
    click("cmdUpgradeBridge");
    click("Command2");
    click("cmdUpgradeCan");
    EXPECT_EQ(started, (QStringList{"bridge", "serial", "wired"}));
    // All three runs write the same field, so the last one clicked is what remains.
    EXPECT_EQ(text("Text3"), QStringLiteral("wired"));
    EXPECT_EQ(text("Text4_0"), QStringLiteral("5"));
    EXPECT_EQ(text("Text4_1"), QStringLiteral("1"));
    EXPECT_TRUE(shown("ProgressBar1"));
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 4);
    expectCaptionsWhole();

    // A run whose window is gone under it goes on safely.
    firmwareUpgradePaths().wired = [](FirmwareUpgradeView& view) {
        // Deletes the window in the middle of the run. From here the view has nothing behind it:
        // its setters must do nothing, and its getters must return an empty path and false.
        delete WindowRegistry::loaded<BootloaderWindow>();
        view.setStatus(QStringLiteral("gone"));
        view.showProgress(3);
        EXPECT_TRUE(view.filePath().isEmpty());
        EXPECT_FALSE(view.upgradeAllTicked());
    };
    // Called directly on the button, which is destroyed inside this very call, so its pointer must
    // not be used afterwards.
    control<QPushButton>("cmdUpgradeCan")->click();
    EXPECT_EQ(window(), nullptr);
}
