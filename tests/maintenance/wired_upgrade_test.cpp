/*
 * Runs wired firmware upgrades against a simulated interface and bus and checks the exact lines
 * sent, their pacing, and what the devices end up holding. A hex image is built, prepare() checks
 * it and picks the device, and upgradeWiredDevices() sends an optional broadcast, address and data
 * frames, and a closing frame with a check word. The later tests start the same run from the
 * firmware window and cancel or close it partway. The device choice and the cancel request live in
 * bootloader globals, so the fixture resets the firmware state around each test.
 */
#include "wired_upgrade.h"

#include "bootloader_callers.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "common/wait.h"
#include "firmware_guards.h"
#include "link/receive_decoder.h"
#include "maintenance_registration.h"
#include "support/clipped_text.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>
#include "link/sim_in_process.h"
#include "sim_wired_bus.h"
#include "upgrade_run_fixture.h"

using namespace kestal;
using namespace kestal::test;

namespace {

const QString kUpdateComplete = QStringLiteral(
    "Firmware update complete.  It may be necessary to disconnect power to the Unit to complete "
    "the process.");

QString hexLine(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Start-address records (skipped by the run) make up the ten valid lines a run needs.
QByteArray padded(HexFixture fixture) {
    // These eight and the end record make nine lines, so the fixture passed in must bring at least
    // one of its own to reach ten.
    for (int i = 0; i < 8; ++i)
        fixture.record(5, QByteArray(4, '\0'));
    return fixture.record(1).text();
}

// Two contiguous records, one after a gap, and an EEPROM record.
QByteArray smallFirmware() {
    HexFixture fixture;
    fixture.upperAddress(0).program(0x0000, 0x0020).data(0x0100, programBytes(0x100, 0x10C));
    // The upper address 0xF0 moves the record to 0xF00005, the EEPROM range, which the run treats
    // differently from program data.
    fixture.upperAddress(0xF0).data(0xF00005, QByteArray::fromHex("1234"));
    return padded(fixture);
}

class WiredUpgradeTest : public SimInProcess {
  protected:
    WiredUpgradeTest() {
        resetFirmwareState();
        // The run's pauses pass on the virtual clock, which jumps after this short real idle, so
        // long waits cost little test time.
        env.clock.setGraceMs(2);
        // Lets the link's opening exchange finish first; its lines would otherwise mix with those
        // the tests compare.
        waitFor([] { return gReplyReceived; }, 1000);
        sim.clearReceived();
        view.upgradeAll = true;
    }
    ~WiredUpgradeTest() override {
        // Windows go first, while the bus and the view still exist, since members are destroyed
        // only after this body has run.
        unloadAllWindows();
        resetFirmwareState();
    }

    void prepare(WiredFirmwareDevice device, const QByteArray& firmware) {
        const WiredFirmwareTarget target = wiredFirmwareTarget(device);
        // upgradeWiredDevices() is given just the view, so the target reaches it through these
        // globals. They must be set before the run.
        bootloader::upgradeDeviceType = target.deviceType;
        bootloader::upgradeVariant = target.variant;
        checkFirmware(env.programFolder.path(), firmware, view);
        // Drops whatever the check caused to be sent, so that a test's received lines begin with
        // the upgrade itself.
        sim.clearReceived();
    }
    // Runs `action` when the bus has carried `frames` messages.
    void afterFrames(int frames, std::function<void()> action) {
        // The handler looks at the count on each command line, and several lines can arrive while
        // the count stays the same, so `action` may run more than once. It also stays installed:
        // after bus.clearMessages() it fires again in the next run.
        sim.addCommandHandler([this, frames, action](const QString&) -> std::optional<QString> {
            if (bus.messages().size() == frames)
                action();
            // No answer of its own: the handler only watches the traffic.
            return std::nullopt;
        });
    }

    sim::SimWiredBus bus{sim};
    RecordingUpgradeView view;
};

}  // namespace

TEST_F(WiredUpgradeTest, SendsTheAddressSequencesDataFramesAndTheFinalFrame) {
    prepare(WiredFirmwareDevice::WallPlate, smallFirmware());
    upgradeWiredDevices(view);
    quint32 sum = 0;
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be subtracted
    // from the sum.
    for (const char byte : programBytes(0, 0x20) + programBytes(0x100, 0x10C))
        sum += static_cast<quint8>(byte);
    // The two's complement makes data sum plus check word zero in 16 bits. A sum of 0x0123 would
    // give 0xFEDD, sent low byte first as DD FE.
    const quint16 checkWord = static_cast<quint16>(-sum);
    // Device type 2 uses channel 8 (4 * 2) for address and closing frames and channel 9 for data.
    // An address goes out low byte first, so 0xF00005 becomes 05 00 F0 00 ahead of 0D 02. The 12
    // bytes at 0x0100 are split into frames of 8 and 4. For the EEPROM record just the address is
    // expected: its two bytes neither appear as a data frame nor count in the check word.
    const QStringList expected{
        "tcan",
        "F90200A55AC33C",
        "RO:240,3",
        "CH: 8",
        "tcan",
        "000000000D020000",
        "CH: 9",
        "tcan",
        hexLine(programBytes(0x00, 0x08)),
        "tcan",
        hexLine(programBytes(0x08, 0x10)),
        "tcan",
        hexLine(programBytes(0x10, 0x18)),
        "tcan",
        hexLine(programBytes(0x18, 0x20)),
        "RO:240,3",
        "CH: 8",
        "tcan",
        "000100000D020000",
        "CH: 9",
        "tcan",
        hexLine(programBytes(0x100, 0x108)),
        "tcan",
        hexLine(programBytes(0x108, 0x10C)),
        "RO:240,3",
        "CH: 8",
        "tcan",
        "0500F0000D020000",
        "CH: 9",
        "CH: 8",
        "tcan",
        hexLine(QByteArray::fromHex("000000000D03") + char(checkWord & 0xFF) + char(checkWord >> 8))};
    EXPECT_EQ(sim.receivedLines(), expected);
    const sim::SimWiredBus::Firmware firmware = bus.firmware(2);
    EXPECT_TRUE(firmware.accepted);
    EXPECT_EQ(firmware.program.mid(0, 0x20), programBytes(0, 0x20));
    EXPECT_EQ(firmware.program.mid(0x100, 12), programBytes(0x100, 0x10C));
    EXPECT_EQ(firmware.addresses, (QList<int>{0x0000, 0x0100, 0xF00005}));
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade complete."));
    // Two upper addresses, two program records, the record at 0x0100, the EEPROM record and eight
    // padding records make 14.
    EXPECT_EQ(view.packetsSent, 14) << "every line up to the end record";
    EXPECT_EQ(view.errors, 0);
    EXPECT_FALSE(view.progressShown);
    EXPECT_EQ(env.messages.texts(), QStringList{kUpdateComplete});
    EXPECT_TRUE(isReceiveTimerRunning()) << "the link's polling is on at the end";
}

TEST_F(WiredUpgradeTest, EveryDeviceTypeAcceptsItsImageOnItsOwnChannels) {
    for (const WiredFirmwareDevice device :
         {WiredFirmwareDevice::WallPlate, WiredFirmwareDevice::LinkUnit, WiredFirmwareDevice::DmxGateway,
          WiredFirmwareDevice::CurtainUnit, WiredFirmwareDevice::VoltFreeModule,
          WiredFirmwareDevice::PirSensor}) {
        const WiredFirmwareTarget target = wiredFirmwareTarget(device);
        prepare(device, smallFirmware());
        upgradeWiredDevices(view);
        const int channel = 4 * target.deviceType;
        const QStringList lines = sim.receivedLines();
        // Four times: once for each of the three address sequences (0x0000, 0x0100, 0xF00005) and
        // once for the closing frame. The data channel below is selected after each address, hence
        // three times.
        EXPECT_EQ(lines.count(QStringLiteral("CH:") + spacedNumber(qint64(channel))), 4) << target.deviceType;
        EXPECT_EQ(lines.count(QStringLiteral("CH:") + spacedNumber(qint64(channel + 1))), 3)
            << target.deviceType;
        // The bus keeps the broadcasts of the earlier devices in this loop, so the last one
        // belongs to this run.
        const auto broadcast = bus.upgradeAllBroadcasts().last();
        EXPECT_EQ(broadcast.type, target.deviceType);
        EXPECT_EQ(broadcast.variant, target.variant);
        EXPECT_EQ(broadcast.guard, QByteArray::fromHex("A55AC33C"));
        EXPECT_TRUE(bus.firmware(target.deviceType).accepted) << target.deviceType;
        EXPECT_EQ(view.status(), QStringLiteral("Upgrade complete.")) << target.deviceType;
    }
}

TEST_F(WiredUpgradeTest, BlockingPausesPaceTheFramesAndTheBroadcastIsWaitedFor) {
    prepare(WiredFirmwareDevice::PirSensor, smallFirmware());
    upgradeWiredDevices(view);
    const auto& timed = sim.timedLines();
    const auto at = [&timed](int index) { return timed[index].atMs; };
    // The indexes below are positions in the line sequence of the first test: 2 broadcast lines,
    // 13 for the first block, 9 for the second, 5 for the EEPROM address and 3 to close make 32.
    ASSERT_EQ(timed.size(), 32);
    EXPECT_GE(at(2) - at(1), kUpgradeAllWaitMs) << "RO:240,3 after the broadcast";
    // Positions of the six data frames: four from the first block and two from the second. The
    // line after each, whether "tcan" or "RO:240,3", must wait out the pause.
    for (const int data : {8, 10, 12, 14, 21, 23})
        EXPECT_GE(at(data + 1) - at(data), kWiredDataFramePauseMs) << timed[data].line.toStdString();
    EXPECT_GE(at(30) - at(29), kWiredFinalFramePauseMs) << "the final frame after the closing CH line";
}

TEST_F(WiredUpgradeTest, WithoutUpgradeAllNoBroadcastAndNoWait) {
    view.upgradeAll = false;
    prepare(WiredFirmwareDevice::LinkUnit, smallFirmware());
    upgradeWiredDevices(view);
    EXPECT_EQ(sim.receivedLines().first(), QStringLiteral("RO:240,3"));
    EXPECT_TRUE(bus.upgradeAllBroadcasts().isEmpty());
    EXPECT_TRUE(bus.firmware(3).accepted);
}

TEST_F(WiredUpgradeTest, CancelSendsNoFinalFrame) {
    prepare(WiredFirmwareDevice::DmxGateway, smallFirmware());
    // Four frames are the broadcast, the first address and two data frames, so the device already
    // holds part of the image.
    afterFrames(4, [] { bootloader::cancelRequested = true; });
    upgradeWiredDevices(view);
    const sim::SimWiredBus::Firmware firmware = bus.firmware(5);
    EXPECT_EQ(firmware.finalFrames, 0);
    EXPECT_FALSE(firmware.accepted);
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade cancelled."));
    // The run itself shows no box when cancelled; the notice about a partial image appears in the
    // tests that go through the window.
    EXPECT_TRUE(env.messages.texts().isEmpty());
    EXPECT_FALSE(view.progressShown);
}

TEST_F(WiredUpgradeTest, AnInterfaceThatStopsAnsweringFailsTheRunWithoutAFinalFrame) {
    prepare(WiredFirmwareDevice::CurtainUnit, smallFirmware());
    // Three frames are the broadcast, the first address and one data frame; from then on the
    // interface stays silent.
    afterFrames(3, [this] { sim.setFault(sim::Fault::Silence); });
    const qint64 start = env.clock.nowMs();
    upgradeWiredDevices(view);
    EXPECT_EQ(bus.firmware(7).finalFrames, 0);
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade failed."));
    EXPECT_EQ(view.errors, 1);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Trouble"));
    EXPECT_LT(env.clock.nowMs() - start, 10000) << "stops at the first lost frame";
}

TEST_F(WiredUpgradeTest, AddressSequencesComeWhereTheDataDoesNotFollowOn) {
    struct Case {
        const char* name;
        HexFixture fixture;
        QList<int> addresses;
    };
    const QByteArray sixteen(16, '\x11');
    // A new address is due unless a record starts where the last one ended: 0x0000 plus 16 bytes
    // reaches 0x0010, so "contiguous" needs one, while 0x0020 leaves a gap. Some records get one
    // although they do follow on: at 0x8000 after 0x7FF0 + 16, after an upper-address record, and
    // for each EEPROM record. A first record gets its address even at 0xFFFF.
    const Case cases[] = {
        {"contiguous", HexFixture().data(0x0000, sixteen).data(0x0010, sixteen), {0x0000}},
        {"a gap", HexFixture().data(0x0000, sixteen).data(0x0020, sixteen), {0x0000, 0x0020}},
        {"signed at 0x8000", HexFixture().data(0x7FF0, sixteen).data(0x8000, sixteen), {0x7FF0, 0x8000}},
        {"after an upper address",
         HexFixture().data(0x0000, sixteen).upperAddress(0).data(0x0010, sixteen),
         {0x0000, 0x0010}},
        {"first at 0xFFFF", HexFixture().data(0xFFFF, "\x01"), {0xFFFF}},
        {"EEPROM records each",
         HexFixture().upperAddress(0xF0).data(0xF00000, "ab").data(0xF00002, "cd"),
         {0xF00000, 0xF00002}},
    };
    for (const Case& c : cases) {
        prepare(WiredFirmwareDevice::WallPlate, padded(c.fixture));
        // The bus collects addresses over all the cases, so only those past this count belong to
        // the current run.
        const int before = static_cast<int>(bus.firmware(2).addresses.size());
        upgradeWiredDevices(view);
        EXPECT_EQ(bus.firmware(2).addresses.mid(before), c.addresses) << c.name;
        EXPECT_EQ(view.status(), QStringLiteral("Upgrade complete.")) << c.name;
    }
}

TEST_F(WiredUpgradeTest, AFileWithoutProgramDataStillClosesWithCheckWordZero) {
    prepare(WiredFirmwareDevice::VoltFreeModule, padded(HexFixture().upperAddress(0)));
    upgradeWiredDevices(view);
    // The first two lines are the broadcast. No address or data frame follows, and an empty sum
    // leaves the check word at 0000. Channel 36 is 4 * 9 for device type 9.
    EXPECT_EQ(sim.receivedLines().mid(2), (QStringList{"CH: 36", "tcan", "000000000D030000"}));
    EXPECT_EQ(bus.messages().last(), QByteArray::fromHex("000000000D030000"));
}

TEST(WiredUpgradeFrames, GuardComesFromTheSettingsOrTheDefault) {
    // There is no fixture here, so the test sets up its own environment before it touches the
    // settings.
    LinkTestEnvironment env;
    struct Case {
        QVariant setting;
        QByteArray guard;
    };
    // The guard must be exactly four bytes of hex, with blanks allowed between them. Seven digits,
    // ten digits or a non-hex character bring back the default whole, not a shortened or padded
    // guard.
    const Case cases[] = {
        {QVariant(), QByteArray::fromHex("A55AC33C")},
        {QStringLiteral("01 02 03 04"), QByteArray::fromHex("01020304")},
        {QStringLiteral("0102030"), QByteArray::fromHex("A55AC33C")},
        {QStringLiteral("0102030405"), QByteArray::fromHex("A55AC33C")},
        {QStringLiteral("zz020304"), QByteArray::fromHex("A55AC33C")},
    };
    for (const Case& c : cases) {
        setSetting(QStringLiteral("Devices/UpgradeAllGuard"), c.setting);
        // After F9 come the device type and the variant, 10 and 1 here as 0A 01, and then the four
        // guard bytes.
        EXPECT_EQ(upgradeAllFrame(10, 1), QByteArray::fromHex("F90A01") + c.guard)
            << c.setting.toString().toStdString();
    }
    setSetting(QStringLiteral("Devices/ResetGuard"), QStringLiteral("200"));
    // One more than a byte can hold, so the default is used, while 200 above is taken as it is.
    setSetting(QStringLiteral("Devices/BootLoaderGuard"), QStringLiteral("256"));
    EXPECT_EQ(resetGuard(), 200);
    EXPECT_EQ(bootLoaderGuard(), kDefaultBootLoaderGuard);
}

TEST_F(WiredUpgradeTest, StartUpgradeInTheFirmwareWindowRunsItAndCancelStopsIt) {
    registerMaintenanceSubsystem();
    showFirmwareForWiredUpgrade(WiredFirmwareDevice::WallPlate);
    auto* window = WindowRegistry::loaded<BootloaderWindow>();
    ASSERT_NE(window, nullptr);
    writeFile(env.programFolder.filePath(QStringLiteral("plate.hex")), smallFirmware());
    window->setFilePath(env.programFolder.filePath(QStringLiteral("plate.hex")));
    window->checkFile();
    sim.clearReceived();
    const auto find = [window](const char* name) { return window->findChild<QWidget*>(QLatin1String(name)); };
    bool progressShownDuringRun = false;
    // The click below returns only when the run is over, so the bar's visibility has to be noted
    // from inside the run.
    afterFrames(6, [&] { progressShownDuringRun = find("ProgressBar1")->isVisible(); });
    QTest::mouseClick(qobject_cast<QPushButton*>(find("cmdUpgradeCan")), Qt::LeftButton);
    EXPECT_TRUE(bus.firmware(2).accepted);
    EXPECT_TRUE(progressShownDuringRun);
    EXPECT_FALSE(find("ProgressBar1")->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit*>(find("Text3"))->text(), QStringLiteral("Upgrade complete."));
    EXPECT_EQ(qobject_cast<QLineEdit*>(find("Text4_0"))->text(), QStringLiteral("14"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(find("Text4_1"))->text(), QStringLiteral("0"));
    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/bootloader_wired_upgrade.png"));

    // Cancel, pressed while the frames go out.
    bus.clearMessages();
    // The frame count starts from zero again after the clearing above; otherwise the first run's
    // frames would keep it past 4.
    afterFrames(4, [&] { QTest::mouseClick(qobject_cast<QPushButton*>(find("Command3")), Qt::LeftButton); });
    QTest::mouseClick(qobject_cast<QPushButton*>(find("cmdUpgradeCan")), Qt::LeftButton);
    EXPECT_EQ(qobject_cast<QLineEdit*>(find("Text3"))->text(), QStringLiteral("Upgrade cancelled."));
    // This counter survives clearMessages(), so a total of 1 shows that the cancelled run added
    // none.
    EXPECT_EQ(bus.firmware(2).finalFrames, 1) << "only the first run's";
}

// Cancel clicked in the firmware window says what the devices hold: all of the image when the click
// comes while the closing frame goes out, nothing new while the upgrade-all broadcast is waited for, and
// part of it once data frames went out.
TEST_F(WiredUpgradeTest, CancelInTheFirmwareWindowSaysWhatTheDevicesHold) {
    registerMaintenanceSubsystem();
    writeFile(env.programFolder.filePath(QStringLiteral("plate.hex")), smallFirmware());
    ClickAtLine cancel(sim);
    struct Case {
        const char* when;
        // At which line the interface gets Cancel is clicked; none: halfway through the broadcast's wait.
        std::function<bool(const QString& line)> clickAt;
        // Whether the notice about a partial image is expected; it is false both when nothing new
        // went out and when the whole image did.
        bool holdsPart;
        bool complete;
    };
    // Cancel at the closing frame comes too late to leave a partial image, so that run still
    // completes. During the broadcast's wait no data has gone out, and after four frames two data
    // frames have.
    const Case cases[] = {
        // The tenth frame is the EEPROM record's address; "CH: 8" after it starts the closing frame.
        {"at the closing frame",
         [this](const QString& line) {
             return line == QLatin1String("CH: 8") && bus.messages().size() == 10;
         },
         false, true},
        {"during the broadcast's wait", {}, false, false},
        {"among the data frames", [this](const QString&) { return bus.messages().size() == 4; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        showFirmwareForWiredUpgrade(WiredFirmwareDevice::WallPlate);
        auto* window = WindowRegistry::loaded<BootloaderWindow>();
        ASSERT_NE(window, nullptr);
        window->setFilePath(env.programFolder.filePath(QStringLiteral("plate.hex")));
        window->checkFile();
        bus.clearMessages();
        env.messages.clear();
        // Armed again in each pass, since the button belongs to the window just shown.
        cancel.arm(window->findChild<QPushButton*>(QStringLiteral("Command3")), c.clickAt);
        if (!c.clickAt)
            kestal::clock().callAt(kestal::clock().nowMs() + kUpgradeAllWaitMs / 2, window,
                                   [&cancel] { cancel.click(); });
        // The bus counters run on through the cases, so each pass is judged by the difference
        // between before and after.
        const sim::SimWiredBus::Firmware before = bus.firmware(2);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdUpgradeCan")), Qt::LeftButton);
        // A click that never came would let the run complete and make the checks below
        // meaningless.
        ASSERT_TRUE(cancel.clicked());
        const sim::SimWiredBus::Firmware after = bus.firmware(2);
        EXPECT_EQ(env.messages.texts().contains(kPartialFirmwareNotice), c.holdsPart)
            << env.messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(env.messages.texts().contains(kUpdateComplete), c.complete);
        EXPECT_EQ(window->statusText(),
                  c.complete ? QStringLiteral("Upgrade complete.") : QStringLiteral("Upgrade cancelled."));
        EXPECT_EQ(after.finalFrames - before.finalFrames, c.complete ? 1 : 0);
        // The count also rises in the completed case; only Cancel during the broadcast's wait
        // leaves it unchanged.
        EXPECT_EQ(after.dataFrames > before.dataFrames, c.holdsPart || c.complete);
        if (c.complete)
            EXPECT_TRUE(after.accepted);
    }
}

// The firmware window's close box pressed while the frames go out: it stays open for its Cancel, and
// closing it asks first.
TEST_F(WiredUpgradeTest, ClosingTheFirmwareWindowDuringTheUpgradeAsksFirst) {
    registerMaintenanceSubsystem();
    writeFile(env.programFolder.filePath(QStringLiteral("plate.hex")), smallFirmware());
    // Turns null by itself once the window is deleted, which the Yes pass checks at the end.
    QPointer<BootloaderWindow> window;
    std::optional<bool> accepted;
    afterFrames(4, [&] {
        // The handler runs for several lines at the same frame count; an answer already stored
        // keeps it from closing the window twice in one run.
        if (window && !accepted)
            accepted = window->close();
    });
    // No comes first on purpose: its run completes and sends the one final frame that the Yes pass
    // then expects to find unchanged.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        showFirmwareForWiredUpgrade(WiredFirmwareDevice::WallPlate);
        window = WindowRegistry::loaded<BootloaderWindow>();
        ASSERT_NE(window, nullptr);
        window->setFilePath(env.programFolder.filePath(QStringLiteral("plate.hex")));
        window->checkFile();
        bus.clearMessages();
        env.messages.clear();
        env.messages.answers = {answer};
        // Makes the handler, installed once for both passes, try to close the window again in this
        // run.
        accepted.reset();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdUpgradeCan")), Qt::LeftButton);
        processPendingEvents();
        // Deferred deletions wait for an event loop that this test does not return to, so they are
        // sent here explicitly; otherwise the closed window would still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An unset value differs from false as well, so this also proves that closing was
        // attempted. Both answers refuse the close at that moment, because the run is still under
        // way.
        EXPECT_EQ(accepted, false);
        ASSERT_FALSE(env.messages.texts().isEmpty());
        EXPECT_EQ(env.messages.texts().first(), QStringLiteral("Cancel Incomplete Upload - Are you sure?"));
        if (answer == MessageAnswer::No) {
            EXPECT_TRUE(bus.firmware(2).accepted) << "the whole image and its final frame";
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->statusText(), QStringLiteral("Upgrade complete."));
        } else {
            EXPECT_EQ(bus.firmware(2).finalFrames, 1) << "only the first run's";
            EXPECT_EQ(
                env.messages.texts().mid(1),
                QStringList{"The unit holds a partial upload of its firmware.  Please repeat the upload."});
            EXPECT_TRUE(window.isNull()) << "closed, and so unloaded, once the run had ended";
        }
    }
}
