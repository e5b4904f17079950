#include "serial_boot_loader_upgrade.h"

#include "boot_loader_stream.h"
#include "bootloader_callers.h"
#include "bootloader_window.h"
#include "common/clock.h"
#include "common/wait.h"
#include "firmware_guards.h"
#include "firmware_keystream.h"
#include "firmware_record.h"
#include "firmware_upgrade_paths.h"
#include "link/com_port_link.h"
#include "link/ftdi_link.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/receive_decoder.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "sim_serial_boot_loader.h"
#include "support/fake_ftdi_transport.h"
#include "support/kivo_sim_program.h"
#include "support/link_test_environment.h"
#include "support/serial_pair_traffic.h"
#include "support/sim_program_cable_traffic.h"
#include "support/socat_pair.h"
#include "upgrade_run_fixture.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace kestal;
using namespace kestal::test;

namespace {

const QString kUpdateComplete = QStringLiteral(
    "Firmware update complete.  It may be necessary to disconnect power to the Unit to complete "
    "the process.");

// Two full blocks of program memory in 16-byte records and two EEPROM bytes: 12 lines, 11 records.
QByteArray twoBlocksAndTwoEepromBytes() {
    HexFixture fixture;
    fixture.remark("; boot loader test").upperAddress(0).program(0x0000, 0x0080);
    fixture.upperAddress(0xF0).data(0xF00010, QByteArray::fromHex("5AA5"));
    fixture.record(1);
    return fixture.text();
}

// What the unit receives for that file: the entry, one poll, two block packets, two EEPROM packets.
QByteArray expectedBytes() {
    return QByteArray("\rRE 37") + "\r\xC1" + "\xC1" + blockPacket(0x0000, programBytes(0x00, 0x40)) +
           blockPacket(0x0040, programBytes(0x40, 0x80)) + eepromPacket(0x10, 0x5A) +
           eepromPacket(0x11, 0xA5);
}

// The unit at the end of the time clock's cable, in this process: the cable driver is real, the
// transport below it hands the bytes to the simulated unit, which answers at once.
class SerialBootLoaderTest : public ::testing::Test {
  protected:
    SerialBootLoaderTest() {
        resetFirmwareState();
        env.clock.setGraceMs(1);
        cable = ftdi.addCable("KIVO TZ4 Time Clock", "TZ0001");
        ftdi.cables[cable].device = [this](const QByteArray& bytes) { sim.receive(bytes); };
        QObject::connect(&sim, &sim::SimInstallation::transmit, &sim,
                         [this](const QByteArray& bytes) { ftdi.cables[cable].incoming.append(bytes); });
        EXPECT_TRUE(ftdiOpen());
        startReceiveTimer(kOtherLinkPollMs);
    }
    ~SerialBootLoaderTest() override {
        unloadAllWindows();
        resetFirmwareState();
        resetFtdiCable();
    }

    void check(const QByteArray& text) { checkFirmware(env.programFolder.path(), text, view); }
    void run() { upgradeSerialBootLoader(view); }
    QByteArray unitReceived() const { return sim.received(); }
    // The link's polling runs again, at the cable's period.
    static bool pollingBack() {
        return !isLinkPollingPaused() && isReceiveTimerRunning() &&
               receiveTimerPeriodMs() == kOtherLinkPollMs;
    }

    LinkTestEnvironment env;
    FakeFtdiTransport ftdi;
    int cable = 0;
    sim::SimInstallation sim;
    sim::SimSerialBootLoader unit{sim, kDefaultBootLoaderGuard};
    RecordingUpgradeView view;
};

}  // namespace

TEST_F(SerialBootLoaderTest, SendsTheEntryAndThePacketsBehindTheCable) {
    check(twoBlocksAndTwoEepromBytes());
    run();
    EXPECT_EQ(unitReceived(), expectedBytes());
    EXPECT_EQ(unit.program(0, 0x80), programBytes(0, 0x80));
    EXPECT_EQ(unit.eeprom(0x10), 0x5A);
    EXPECT_EQ(unit.eeprom(0x11), 0xA5);
    EXPECT_EQ(view.statuses, (QStringList{"Waiting for target...", "Sending Data...", "Upgrade complete."}));
    EXPECT_EQ(view.packetsSent, 4);
    EXPECT_EQ(view.errors, 0);
    EXPECT_FALSE(view.progressShown);
    EXPECT_EQ(view.progress.last(), 100);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"You are about to start the firmware upload.  If the upload does "
                           "not start, disconnect and reconnect the power to the Unit.",
                           kUpdateComplete}));
    EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Update complete."));
    EXPECT_TRUE(pollingBack());
}

TEST_F(SerialBootLoaderTest, TheLinkIsNotPolledWhileTheRunTalksToTheUnit) {
    check(twoBlocksAndTwoEepromBytes());
    bool pausedDuringRun = false;
    unit.afterPacket = [&pausedDuringRun](int) {
        pausedDuringRun = isLinkPollingPaused() && !isReceiveTimerRunning();
    };
    run();
    EXPECT_TRUE(pausedDuringRun);
    EXPECT_TRUE(pollingBack());
}

TEST_F(SerialBootLoaderTest, AWrongAnswerIsCountedAndNothingIsSentAgain) {
    check(twoBlocksAndTwoEepromBytes());
    unit.answerWith("KK", 1, 1);
    run();
    EXPECT_EQ(unitReceived(), expectedBytes());
    EXPECT_EQ(view.packetsSent, 3);
    EXPECT_EQ(view.errors, 1);
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade failed."));
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Trouble"));
    EXPECT_TRUE(env.messages.texts().last().contains(QStringLiteral("refused 1 packets")));
    EXPECT_TRUE(pollingBack());
}

TEST_F(SerialBootLoaderTest, SilenceStopsTheRunWithATimeout) {
    check(twoBlocksAndTwoEepromBytes());
    unit.answerWith(QByteArray(), 1);
    const qint64 start = env.clock.nowMs();
    run();
    EXPECT_EQ(unit.packets().size(), 2) << "nothing after the unanswered packet";
    EXPECT_EQ(view.packetsSent, 1);
    EXPECT_EQ(view.errors, 1);
    EXPECT_EQ(view.status(), QStringLiteral("Timeout!"));
    EXPECT_FALSE(env.messages.texts().contains(kUpdateComplete));
    EXPECT_TRUE(env.messages.texts().last().startsWith(QStringLiteral("Timeout!")));
    EXPECT_LT(env.clock.nowMs() - start, 10000);
    EXPECT_TRUE(pollingBack());
}

TEST_F(SerialBootLoaderTest, APulledCableEndsTheRunWithAClearError) {
    check(twoBlocksAndTwoEepromBytes());
    unit.afterPacket = [this](int packet) {
        if (packet == 0)
            ftdi.unplug(cable);
    };
    const qint64 start = env.clock.nowMs();
    run();
    EXPECT_EQ(view.status(), QStringLiteral("Timeout!"));
    EXPECT_EQ(view.packetsSent, 0);
    EXPECT_TRUE(
        env.messages.texts().contains(QStringLiteral("Warning: The TZ4 USB Interface has been removed.")));
    EXPECT_TRUE(env.messages.texts().last().startsWith(QStringLiteral("Timeout!")));
    EXPECT_LT(env.clock.nowMs() - start, 10000);
    EXPECT_TRUE(pollingBack());
}

TEST_F(SerialBootLoaderTest, TheGreetingMayComeUpToTheHundredthPoll) {
    struct Case {
        int pollsBeforeGreeting;  // -1: never
        bool sends;
    };
    for (const Case& c : {Case{99, true}, Case{100, false}, Case{-1, false}}) {
        resetFirmwareState();
        sim.clearReceived();
        env.messages.clear();
        sim::SimInstallation installation;
        sim::SimSerialBootLoader late(installation, kDefaultBootLoaderGuard);
        late.greetAfterPolls(c.pollsBeforeGreeting);
        ftdi.cables[cable].device = [&installation](const QByteArray& bytes) { installation.receive(bytes); };
        QObject::connect(&installation, &sim::SimInstallation::transmit, &installation,
                         [this](const QByteArray& bytes) { ftdi.cables[cable].incoming.append(bytes); });
        view = RecordingUpgradeView();
        check(twoBlocksAndTwoEepromBytes());
        run();
        EXPECT_EQ(late.polls(), kEntryPolls) << c.pollsBeforeGreeting;
        EXPECT_EQ(late.packets().size(), c.sends ? 4 : 0) << c.pollsBeforeGreeting;
        EXPECT_EQ(env.messages.texts().last(), c.sends ? kUpdateComplete : QStringLiteral("Upload failed."))
            << c.pollsBeforeGreeting;
        EXPECT_TRUE(pollingBack());
        ftdi.cables[cable].device = nullptr;
    }
}

TEST_F(SerialBootLoaderTest, CancelStopsBeforeTheNextLineWithoutTheCompletionMessage) {
    check(twoBlocksAndTwoEepromBytes());
    unit.afterPacket = [](int) { bootloader::cancelRequested = true; };
    run();
    EXPECT_EQ(unit.packets().size(), 1);
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade cancelled."));
    EXPECT_FALSE(env.messages.texts().contains(kUpdateComplete));
    EXPECT_TRUE(pollingBack());
}

TEST_F(SerialBootLoaderTest, EveryBlockHoldingDataGoesOutWholeWhateverTheRecordsLookLike) {
    // Records that cross a block boundary, leave a gap inside a block and start mid-block after a gap.
    HexFixture fixture;
    fixture.upperAddress(0).program(0x0000, 0x0048, 24).data(0x0090, programBytes(0x90, 0x98));
    fixture.data(0x00C4, programBytes(0xC4, 0xC8)).data(0x00D0, programBytes(0xD0, 0xD8));
    // Start-address records, which the stream skips, make up the valid lines a run needs.
    for (int i = 0; i < 3; ++i)
        fixture.record(5, QByteArray(4, '\0'));
    fixture.record(1);
    check(fixture.text());
    run();
    QByteArray block1 = programBytes(0x40, 0x48) + QByteArray(0x38, '\xFF');
    QByteArray block2 = QByteArray(0x10, '\xFF') + programBytes(0x90, 0x98) + QByteArray(0x28, '\xFF');
    QByteArray block3 = QByteArray(0x04, '\xFF') + programBytes(0xC4, 0xC8) + QByteArray(0x08, '\xFF') +
                        programBytes(0xD0, 0xD8) + QByteArray(0x28, '\xFF');
    EXPECT_EQ(unit.packets(),
              (QList<QByteArray>{blockPacket(0x00, programBytes(0, 0x40)), blockPacket(0x40, block1),
                                 blockPacket(0x80, block2), blockPacket(0xC0, block3)}));
    EXPECT_EQ(view.packetsSent, 4);
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade complete."));
}

// The unit on the COM port, through a socat pty pair: the port is opened for the boot loader.
class SerialBootLoaderOverPtyTest : public ::testing::Test {
  protected:
    static constexpr int kPort = 3;

    SerialBootLoaderOverPtyTest() {
        resetFirmwareState();
        // Replies are real input; the many short pacing pauses each cost this much real time.
        env.clock.setGraceMs(100);
        for (int port = 1; port <= kMaxCommPort; ++port)
            env.mapCommPort(port, env.programFolder.filePath(QStringLiteral("no-such-port")));
        env.mapCommPort(kPort, pty.programSide());
        WindowRegistry::instance<OptionsWindow>()->setCommPortText(QStringLiteral("3"));
    }
    ~SerialBootLoaderOverPtyTest() override {
        unloadAllWindows();
        resetFirmwareState();
    }

    LinkTestEnvironment env;
    SocatPair pty;
    sim::SimInstallation sim;
    sim::SimSerialEndpoint endpoint{sim, pty.deviceSide()};
    SerialPairTraffic traffic{env.clock, endpoint.port()};
    sim::SimSerialBootLoader unit{sim, kDefaultBootLoaderGuard};
    RecordingUpgradeView view;
};

TEST_F(SerialBootLoaderOverPtyTest, OpensThePortForTheBootLoaderAndSendsTheEntryAndThePackets) {
    ASSERT_TRUE(pty.isReady());
    ASSERT_TRUE(endpoint.isOpen());
    checkFirmware(env.programFolder.path(), twoBlocksAndTwoEepromBytes(), view);
    upgradeSerialBootLoader(view);
    waitFor([this] { return sim.received().size() >= expectedBytes().size(); }, 2000);
    EXPECT_EQ(sim.received(), expectedBytes());
    EXPECT_EQ(unit.program(0, 0x80), programBytes(0, 0x80));
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade complete."));
    EXPECT_EQ(view.packetsSent, 4);
    EXPECT_EQ(env.messages.texts().last(), kUpdateComplete);
    // The port stays open with the boot loader's line.
    EXPECT_TRUE(gCommPortOpen);
    EXPECT_EQ(gCommPortNumber, kPort);
    EXPECT_EQ(comPortLink().port().baudRate(), kBootLoaderBaud);
    EXPECT_FALSE(isLinkPollingPaused());
    EXPECT_TRUE(isReceiveTimerRunning());
}

TEST_F(SerialBootLoaderOverPtyTest, APortThatDoesNotOpenIsReportedAndThePollingRunsAgain) {
    WindowRegistry::instance<OptionsWindow>()->setCommPortText(QStringLiteral("4"));
    checkFirmware(env.programFolder.path(), twoBlocksAndTwoEepromBytes(), view);
    upgradeSerialBootLoader(view);
    EXPECT_EQ(env.messages.texts().last(), QStringLiteral("COM4 could not be opened for the upgrade."));
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_FALSE(isLinkPollingPaused());
}

// The time clock's boot loader played by the kivo-sim program behind the cable (the fake cable transport
// on a socat pty), told to misbehave through its standard input, and upgraded from the firmware window
// as a user does.
class SerialBootLoaderOverKivoSimTest : public ::testing::Test {
  protected:
    // Replies come from another process: while bytes are on their way, only a long real silence counts
    // as a time-out.
    static constexpr int kGraceMs = 1000;
    // The longest the entry may take: its pause and every poll.
    static constexpr qint64 kEntryDeadlineMs = kEntryPauseMs + kEntryPolls * kEntryPollIntervalMs;

    // The unit kivo-sim plays and the cable it hangs on.
    struct Unit {
        const char* option;
        const char* cableDescription;
        const char* serialNumber;
    };
    virtual Unit unit() const { return {"--time-clock", "KIVO TZ4 Time Clock", "TZ0001"}; }

    void SetUp() override {
        resetFirmwareState();
        ASSERT_TRUE(pty.isReady());
        env.clock.setGraceMs(kGraceMs);
        const Unit played = unit();
        ASSERT_TRUE(simulator.start(QStringLiteral(KIVO_SIM_PROGRAM), pty.deviceSide(),
                                    {QLatin1String(played.option)}, true));
        const int cable = ftdi.addCable(played.cableDescription, played.serialNumber, pty.programSide());
        ASSERT_TRUE(ftdiOpen());
        startReceiveTimer(kOtherLinkPollMs);
        traffic = std::make_unique<SimProgramCableTraffic>(env.clock, ftdi, cable, simulator);
        // The run reads the unit's answers only once its pauses are over.
        traffic->setProgramReadsAfterPauses(true);
        firmwareUpgradePaths().serialBootLoader = upgradeSerialBootLoader;
        const QString file = env.programFolder.filePath(QStringLiteral("TZ4_V153.hex"));
        ASSERT_TRUE(writeFile(file, twoBlocksAndTwoEepromBytes()));
        showFirmwareForSerialUpgrade(file);
    }
    void TearDown() override {
        traffic.reset();
        stopReceiveTimer();
        unloadAllWindows();
        firmwareUpgradePaths() = {};
        resetFirmwareState();
        resetFtdiCable();
    }

    // Sets kivo-sim's fault; its answer to the next command shows the fault is in place.
    void fault(const QByteArray& kind) {
        simulator.write("fault " + kind);
        simulator.command("received");
    }
    // Clicks the window's serial "Upgrade"; returns the time the run took on the program's clock.
    qint64 upgrade() {
        env.messages.clear();
        const qint64 start = env.clock.nowMs();
        auto* window = WindowRegistry::loaded<BootloaderWindow>();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        return env.clock.nowMs() - start;
    }
    static QString status() {
        return WindowRegistry::loaded<BootloaderWindow>()
            ->findChild<QLineEdit*>(QStringLiteral("Text3"))
            ->text();
    }

    // Cancel clicked while the blocks go out, in the middle, in the last blocks, and while the last one
    // goes out (too late to cut anything).
    void cancelAtEachStage();

    LinkTestEnvironment env;
    SocatPair pty;
    KivoSimProgram simulator;
    FakeFtdiTransport ftdi;
    std::unique_ptr<SimProgramCableTraffic> traffic;
};

// A boot loader that never greets, or greets with junk before its "AK", fails the entry once every poll
// went out, and the upgrade says so; once the fault is cleared the same unit takes the file.
TEST_F(SerialBootLoaderOverKivoSimTest, SilenceAndGarbageFailTheEntryWithinItsDeadline) {
    for (const QByteArray kind : {QByteArrayLiteral("silence"), QByteArrayLiteral("garbage")}) {
        SCOPED_TRACE(kind.toStdString());
        fault(kind);
        const qint64 took = upgrade();
        EXPECT_EQ(status(), QStringLiteral("Upload failed."));
        EXPECT_EQ(env.messages.texts().last(), QStringLiteral("Upload failed."));
        EXPECT_FALSE(env.messages.texts().contains(kUpdateComplete));
        EXPECT_GE(took, kEntryDeadlineMs);
        EXPECT_LE(took, kEntryDeadlineMs + kEntryPollIntervalMs);
    }
    fault("none");
    upgrade();
    EXPECT_EQ(status(), QStringLiteral("Upgrade complete."));
    EXPECT_EQ(env.messages.texts().last(), kUpdateComplete);
}

// Closing the window while the silent unit is still being polled for its greeting stops the run; nothing
// was flashed, so nothing says the unit holds part of its firmware.
TEST_F(SerialBootLoaderOverKivoSimTest, AWindowClosedBeforeAnyPacketWentOutSaysNoPartialUpload) {
    fault("silence");
    QPointer<BootloaderWindow> window = WindowRegistry::loaded<BootloaderWindow>();
    std::optional<bool> accepted;
    kestal::clock().callAt(kestal::clock().nowMs() + kEntryPauseMs + 3 * kEntryPollIntervalMs, window, [&] {
        if (window)
            accepted = window->close();
    });
    // The notice that the upload starts, then the question.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    const qint64 took = upgrade();
    EXPECT_EQ(accepted, false);
    ASSERT_GE(env.messages.texts().size(), 2);
    EXPECT_EQ(env.messages.texts()[1], QStringLiteral("Cancel Incomplete Upload - Are you sure?"));
    for (const QString& text : env.messages.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("partial upload"))) << text.toStdString();
    EXPECT_LT(took, kEntryDeadlineMs);
}

void SerialBootLoaderOverKivoSimTest::cancelAtEachStage() {
    // Eight blocks, one 64-byte record each: "Packets Sent" counts every block.
    constexpr int kBlocks = 8;
    HexFixture fixture;
    fixture.remark("; eight blocks").upperAddress(0).program(0x0000, kBlocks * 0x40, 0x40).record(1);
    const QString file = env.programFolder.filePath(QStringLiteral("TZ4_V154.hex"));
    ASSERT_TRUE(writeFile(file, fixture.text()));
    showFirmwareForSerialUpgrade(file);
    auto* window = WindowRegistry::loaded<BootloaderWindow>();
    auto* packetsSent = window->findChild<QLineEdit*>(QStringLiteral("Text4_0"));
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("Command3"));
    struct Case {
        const char* when;
        int clickedAt;  // "Packets Sent" when Cancel is clicked; the next block is then on its way
        bool complete;
    };
    const Case cases[] = {{"in the middle", 2, false},
                          {"in the last blocks", kBlocks - 2, false},
                          {"too late", kBlocks - 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const qsizetype before = simulator.command("received").size() / 2;
        const QMetaObject::Connection click =
            QObject::connect(packetsSent, &QLineEdit::textChanged, cancel, [&c, cancel](const QString& text) {
                if (text == QString::number(c.clickedAt))
                    QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
            });
        upgrade();
        QObject::disconnect(click);
        const QByteArray received = QByteArray::fromHex(simulator.command("received").toLatin1()).mid(before);
        for (int block = 0; block < kBlocks; ++block) {
            const QByteArray packet =
                blockPacket(block * 0x40, programBytes(block * 0x40, block * 0x40 + 0x40));
            EXPECT_EQ(received.contains(packet), block <= c.clickedAt) << block;
        }
        const QStringList texts = env.messages.texts();
        ASSERT_FALSE(texts.isEmpty());
        if (c.complete) {
            EXPECT_EQ(status(), QStringLiteral("Upgrade complete."));
            EXPECT_EQ(texts.last(), kUpdateComplete);
            EXPECT_FALSE(texts.contains(kPartialFirmwareNotice));
        } else {
            EXPECT_EQ(status(), QStringLiteral("Upgrade cancelled."));
            EXPECT_EQ(texts.last(), kPartialFirmwareNotice);
            EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Incomplete Upload"));
            EXPECT_FALSE(texts.contains(kUpdateComplete));
        }
    }
}

// Cancel clicked in the firmware window while the blocks go out to kivo-sim: the run stops after the
// block on its way, and the unit is said to hold a partial upload, as after a close; a Cancel clicked
// while the last block went out comes too late to cut anything, and the upgrade is complete.
TEST_F(SerialBootLoaderOverKivoSimTest, CancelSaysWhatTheTimeClockHolds) {
    cancelAtEachStage();
}

// The hand-held remote, upgraded through its own cable the same way.
class SerialBootLoaderOverKivoSimRemoteTest : public SerialBootLoaderOverKivoSimTest {
  protected:
    Unit unit() const override { return {"--remote", "KIVO KVH Smart Remote", "KV0001"}; }
};

TEST_F(SerialBootLoaderOverKivoSimRemoteTest, CancelSaysWhatTheRemoteHolds) {
    cancelAtEachStage();
}

// The packets of the stream, with the block byte count the pacing sees at each byte.
class RecordingBootLoaderPort final : public BootLoaderPort {
  public:
    void sendByte(quint8 byte) override {
        bytes.append(static_cast<char>(byte));
        if (bootloader::blockByteCount % 8 == 0)
            pausedAfter.append(static_cast<int>(bytes.size()));
    }
    PacketAnswer awaitAnswer() override {
        packetEnds.append(static_cast<int>(bytes.size()));
        return answers.isEmpty() ? PacketAnswer::Acknowledged : answers.takeFirst();
    }
    QByteArray bytes;
    QList<int> pausedAfter;
    QList<int> packetEnds;
    QList<PacketAnswer> answers;
};

FirmwareRecord plainRecord(int type, int address, const QByteArray& data) {
    FirmwareKeystream keystream;
    return decodeRecordLine(hexRecord(type, address, data), keystream);
}

TEST(BootLoaderStream, PausesAfterHeaderBytesEveryEighthDataByteAndEachEepromByte) {
    resetFirmwareState();
    RecordingBootLoaderPort port;
    BootLoaderStream stream(port);
    for (int address = 0; address < 0x40; address += 16)
        ASSERT_TRUE(stream.sendRecord(plainRecord(0, address, programBytes(address, address + 16))));
    ASSERT_TRUE(stream.sendRecord(plainRecord(4, 0, QByteArray::fromHex("00F0"))));
    ASSERT_TRUE(stream.sendRecord(plainRecord(0, 0x20, "\x07")));
    EXPECT_EQ(port.bytes, blockPacket(0, programBytes(0, 0x40)) + eepromPacket(0x20, 0x07));
    // Header bytes 1-4, data bytes 1, 9, ..., 57 (positions 5, 13, ..., 61), the checksum at 69, then
    // every byte of the EEPROM packet.
    QList<int> pauses{1, 2, 3, 4};
    for (int data = 1; data <= 57; data += 8)
        pauses.append(4 + data);
    pauses.append({69, 70, 71, 72, 73, 74});
    EXPECT_EQ(port.pausedAfter, pauses);
    EXPECT_EQ(port.packetEnds, (QList<int>{69, 74}));
    EXPECT_EQ(stream.acknowledged(), 2);
}

TEST(BootLoaderStream, EepromAddressesWrapAndATimeoutStopsTheStream) {
    resetFirmwareState();
    RecordingBootLoaderPort port;
    port.answers = {PacketAnswer::Error, PacketAnswer::Acknowledged, PacketAnswer::Timeout};
    BootLoaderStream stream(port);
    ASSERT_TRUE(stream.sendRecord(plainRecord(4, 0, QByteArray::fromHex("00F0"))));
    EXPECT_FALSE(stream.sendRecord(plainRecord(0, 0xFE, QByteArray::fromHex("010203"))));
    EXPECT_EQ(port.bytes, eepromPacket(0xFE, 1) + eepromPacket(0xFF, 2) + eepromPacket(0x00, 3));
    EXPECT_EQ(stream.acknowledged(), 1);
    EXPECT_EQ(stream.errors(), 2);
    EXPECT_TRUE(stream.timedOut());
    EXPECT_FALSE(stream.sendRecord(plainRecord(0, 0x10, "\x01")));
    EXPECT_EQ(port.bytes.size(), 15) << "nothing after a timeout";
}

TEST(BootLoaderStream, OnlyRecordsInRisingAddressesWithin64KCanBeStreamed) {
    const FirmwareRecord upper0 = plainRecord(4, 0, QByteArray::fromHex("0000"));
    const FirmwareRecord eeprom = plainRecord(4, 0, QByteArray::fromHex("00F0"));
    struct Case {
        const char* name;
        QList<FirmwareRecord> records;
        bool inOrder;
    };
    const Case cases[] = {
        {"rising with a gap", {plainRecord(0, 0, "ab"), plainRecord(0, 0x10, "cd")}, true},
        {"back into a sent block", {plainRecord(0, 0x10, "ab"), plainRecord(0, 0x08, "cd")}, false},
        {"overlapping", {plainRecord(0, 0x10, "abcd"), plainRecord(0, 0x12, "cd")}, false},
        {"past 64 KB", {plainRecord(0, 0xFFF0, QByteArray(17, 'x'))}, false},
        {"EEPROM does not count",
         {plainRecord(0, 0x10, "ab"), eeprom, plainRecord(0, 0, "c"), upper0, plainRecord(0, 0x12, "d")},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BootLoaderStream::programInAddressOrder(c.records), c.inOrder) << c.name;
}
