/*
 * Runs whole bridge upgrades against a simulated device over a real socket and checks the device's
 * memory, the command lines it received and the messages and statuses shown. A test first loads a
 * generated hex image through the firmware check, then starts the upgrade, and may break the run
 * partway through a command handler or a message hook. The upgrade clears the spare and header
 * blocks, sends the image, reads it back, writes the header and then restarts the bridge. Because
 * the header comes last, an erased header block is how the tests recognise a run that stopped
 * early.
 */
#include "bridge_upgrade.h"

#include "bootloader_callers.h"
#include "firmware_guards.h"
#include "link/block_transfer.h"
#include "link/bridge_fixture.h"
#include "link/bridge_link.h"
#include "link/bridge_socket_state.h"
#include "maintenance_registration.h"
#include "sim_device_memory.h"
#include "upgrade_run_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestal;
using namespace kestal::test;

namespace {

constexpr int kImageBytes = 70000;
// Rounds up to whole blocks: 70000 bytes fill 1093 blocks of 64 and leave 48 bytes, so 1094 blocks
// are sent and the last one carries 16 erased bytes.
constexpr int kImageBlocks = (kImageBytes + 63) / 64;
constexpr qint64 kImageStart = qint64(kBridgeFirstImageBlock) * kBlockBytes;

// A contiguous bridge image of `bytes` program bytes, in 16-byte records across the 64 KB line.
QByteArray bridgeFirmware(int bytes) {
    HexFixture fixture;
    fixture.upperAddress(0).program(0, 0x10000).upperAddress(1);
    // Only full 16-byte records go through program(); the rest becomes one short record. 70000
    // divides evenly and needs none, while 69999 gives 69984 bytes in full records and a last
    // record of 15.
    const int whole = bytes - bytes % 16;
    fixture.program(0x10000, whole);
    if (whole < bytes)
        fixture.data(whole, programBytes(whole, bytes));
    return fixture.record(1).text();
}

QByteArray blockBytes(const BridgeHeaderBlock& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
}

quint16 checkWordOf(const QByteArray& image) {
    quint32 sum = 0;
    for (const char byte : image)
        sum += static_cast<quint8>(byte);
    return firmwareCheckWord(sum);
}

// Fixture with a connected bridge whose memory is simulated. The memory is a member, so it is
// attached to the simulator before the constructor body opens the connection.
class BridgeUpgradeTest : public BridgeFixture {
  protected:
    BridgeUpgradeTest() {
        resetFirmwareState();
        // Thousands of replies come over a real socket: on a busy machine one may come late, and it
        // must not be taken for a time-out.
        env.clock.setGraceMs(300);
        tcpBridgeInit();
        EXPECT_TRUE(gBridgeConnected);
        image = programBytes(0, kImageBytes);
    }
    ~BridgeUpgradeTest() override {
        // Windows go first, so that none is still open when the firmware state they may show is
        // reset.
        unloadAllWindows();
        resetFirmwareState();
    }

    // Loads an image of the given size as the firmware to send, then forgets the traffic and
    // messages so far, so that a test's counts cover the upgrade alone.
    void check(int bytes = kImageBytes) {
        checkFirmware(env.programFolder.path(), bridgeFirmware(bytes), view);
        sim.clearReceived();
        env.messages.clear();
    }
    QByteArray block(qint32 number) const {
        return memory.bytes(0, qint64(number) * kBlockBytes, kBlockBytes);
    }
    int linesStartingWith(const QString& prefix) const {
        const QStringList lines = sim.receivedLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&prefix](const QString& line) { return line.startsWith(prefix); }));
    }
    // Runs `action` once the bridge has taken `writes` block writes.
    void afterBlockWrites(int writes, std::function<void()> action) {
        sim.addCommandHandler([this, writes, action](const QString&) -> std::optional<QString> {
            // The handler sees every command line, and the count can stay the same over several of
            // them, so the flag keeps the action to one run. It is never cleared, which allows one
            // such action per test.
            if (memory.blockWrites() == writes && !acted) {
                acted = true;
                action();
            }
            // No reply of its own: the handler only watches, and the command is still answered as
            // usual.
            return std::nullopt;
        });
    }

    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
    RecordingUpgradeView view;
    QByteArray image;
    bool acted = false;
};

}  // namespace

TEST_F(BridgeUpgradeTest, UploadsVerifiesWritesTheHeaderAndRestartsTheBridge) {
    check();
    upgradeBridge(view);
    EXPECT_EQ(memory.bytes(0, kImageStart, kImageBytes), image);
    // The last block is sent whole: the image's erased bytes after its end.
    EXPECT_EQ(memory.bytes(0, kImageStart + kImageBytes, 16), QByteArray(16, '\xFF'));
    // Two clears (spare and header block), 1094 image blocks and the header itself.
    EXPECT_EQ(memory.blockWrites(), 2 + 1094 + 1);
    EXPECT_EQ(block(kBridgeSpareBlock), QByteArray(64, '\xFF'));
    const QByteArray header = block(kBridgeHeaderBlock);
    EXPECT_EQ(header, blockBytes(bridgeHeaderBlock(kImageBytes, checkWordOf(image))));
    // The length sits in bytes 4 to 6, lowest byte first: 70000 is 0x011170, hence 70 11 01.
    EXPECT_EQ(header.mid(4, 3), QByteArray::fromHex("701101"));
    // The restart command travels over the socket and may arrive after upgradeBridge() has
    // returned, so the test waits for it before looking at the last line.
    EXPECT_TRUE(waitFor([this] { return memory.resets() == 1; }, 2000));
    EXPECT_EQ(sim.receivedLines().last(), QStringLiteral("RESET 73"));
    EXPECT_EQ(view.statuses, (QStringList{"Uploading Image", "Verifying Image", "Preparing to Flash Target",
                                          "Upgrade Complete"}));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Success!"));
    EXPECT_FALSE(view.progressShown);
    EXPECT_EQ(*std::max_element(view.progress.begin(), view.progress.end()), kBridgeProgressScale);
}

TEST_F(BridgeUpgradeTest, AnImageOneByteShortIsRefusedWithoutTraffic) {
    // 70000 bytes are accepted in the other tests and 69999 are not, which pins the smallest size
    // exactly.
    check(kImageBytes - 1);
    upgradeBridge(view);
    // Lets anything still queued for the socket go out, so that the check for no traffic does not
    // pass merely because it came too early.
    processPendingEvents();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{"There is not enough data to upload. You must be connected to the internet to download "
                    "new firmware."});
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("No Data"));
}

TEST_F(BridgeUpgradeTest, ABlockThatNeverReadsBackStopsTheRunBeforeTheHeader) {
    check();
    // The fourth image block: blocks 0 to 2 verify at the first read, and this one is tried five
    // times before the run gives up, eight reads in all.
    memory.corruptReadsOfBlock(kBridgeFirstImageBlock + 3);
    upgradeBridge(view);
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem verifying data.  Upgrade failed."});
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Trouble"));
    EXPECT_EQ(block(kBridgeHeaderBlock), QByteArray(64, '\xFF'));
    EXPECT_EQ(linesStartingWith(QStringLiteral("RESET")), 0);
    EXPECT_EQ(linesStartingWith(QStringLiteral("bre")), 3 + 5)
        << "three good blocks, five reads of the bad one";
    EXPECT_EQ(view.status(), QStringLiteral("Verifying Image"));
}

TEST_F(BridgeUpgradeTest, VerifyOnlyComparesWithoutWritingTheImage) {
    check();
    memory.setBytes(0, kImageStart, image);
    // The tail of the last block is set up too, as an upload would have left it.
    memory.setBytes(0, kImageStart + kImageBytes, QByteArray(16, '\xFF'));
    view.verify = true;
    upgradeBridge(view);
    EXPECT_EQ(memory.blockWrites(), 2) << "only the spare and header blocks are cleared";
    EXPECT_EQ(block(kBridgeHeaderBlock), QByteArray(64, '\xFF'));
    EXPECT_TRUE(env.messages.texts().isEmpty());
    EXPECT_EQ(view.status(), QStringLiteral("Verifying Image"));
    EXPECT_EQ(linesStartingWith(QStringLiteral("RESET")), 0);

    // Offset 100 lies in the second image block, so one wrong byte there must fail the comparison.
    // The second run clears the two blocks again, which brings the writes from 2 to 4.
    memory.setBytes(0, kImageStart + 100, "x");
    upgradeBridge(view);
    EXPECT_EQ(memory.blockWrites(), 4);
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem verifying data.  Upgrade failed."});
}

TEST_F(BridgeUpgradeTest, CancelDuringTheUploadAbortsItWithoutAHeader) {
    check();
    afterBlockWrites(10, [] { bootloader::cancelRequested = true; });
    upgradeBridge(view);
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade aborted"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem uploading data to bridge.  Upgrade failed."});
    // The flag is set while a command is being received, so the block on its way may still be
    // written: ten or eleven writes, not more.
    EXPECT_LE(memory.blockWrites(), 11);
    EXPECT_EQ(block(kBridgeHeaderBlock), QByteArray(64, '\xFF'));
    EXPECT_EQ(linesStartingWith(QStringLiteral("bre")), 0);
}

TEST_F(BridgeUpgradeTest, ALostBridgeStopsTheUploadWithAClearError) {
    check();
    afterBlockWrites(20, [this] {
        // Refusing comes before dropping, otherwise the link could connect again and the upload
        // carry on. The drop itself waits for the event loop because this code runs inside the
        // handling of a received command.
        endpoint.setRefusing(true);
        QTimer::singleShot(0, &endpoint, [this] { endpoint.dropClient(); });
    });
    const qint64 start = env.clock.nowMs();
    upgradeBridge(view);
    EXPECT_EQ(view.status(), QStringLiteral("Upgrade aborted"));
    EXPECT_TRUE(
        env.messages.texts().contains(QStringLiteral("Problem uploading data to bridge.  Upgrade failed.")));
    // Some 1076 image blocks are still unsent at this point, so waiting for a time-out on each
    // would go far past this limit.
    EXPECT_LT(env.clock.nowMs() - start, 120000) << "one failed block, not a wait per block";
    EXPECT_EQ(block(kBridgeHeaderBlock), QByteArray(64, '\xFF'));
    EXPECT_EQ(memory.resets(), 0);
}

TEST_F(BridgeUpgradeTest, ARestartCommandNotTakenIsReported) {
    check();
    // The success message appears after the header is written and before the restart command goes
    // out, so cutting the connection here makes only the restart fail.
    env.messages.onShow = [this](const MessageRequest& request) {
        if (request.title == QStringLiteral("Success!")) {
            // From here on only time-outs are awaited.
            env.clock.setGraceMs(20);
            endpoint.setRefusing(true);
            endpoint.dropClient();
            // The link must have noticed the loss before the message returns, or the restart
            // command could still be sent on a socket that looks connected.
            waitFor([] { return bridgeLink().socketState() != kSocketConnected; }, 5000);
        }
    };
    upgradeBridge(view);
    EXPECT_EQ(memory.resets(), 0);
    EXPECT_EQ(view.status(), QStringLiteral("Bridge Not Restarted"));
    EXPECT_NE(view.status(), QStringLiteral("Upgrade Complete"));
    EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Trouble"));
}

// Cancel clicked in the firmware window says what the bridge holds: part of the image when the upload
// or its verification stops; a click while the header goes out comes too late to stop anything, and
// image and header are then in place.
TEST_F(BridgeUpgradeTest, CancelInTheFirmwareWindowSaysWhatTheBridgeHolds) {
    registerMaintenanceSubsystem();
    const QString file = env.programFolder.filePath(QStringLiteral("bridge.hex"));
    ASSERT_TRUE(writeFile(file, bridgeFirmware(kImageBytes)));
    // Presses a button of the window when a received line satisfies a condition, which is how a
    // click lands at a chosen point of a running upgrade.
    ClickAtLine cancel(sim);
    struct Case {
        const char* when;
        std::function<bool(const QString& line)> clickAt;
        const char* trouble;  // the run's own message, none when it completes
        // Whether the notice about a partly written image must follow the run's own message.
        bool holdsPart;
    };
    int reads = 0;
    int writesBefore = 0;  // the bridge's block writes before the case's run
    // The simulated memory counts over all cases, so each condition looks at the writes since its
    // own run began.
    const auto writes = [&] { return memory.blockWrites() - writesBefore; };
    const Case cases[] = {
        {"during the upload", [&writes](const QString&) { return writes() == 10; },
         "Problem uploading data to bridge.  Upgrade failed.", true},
        {"during the verification",
         [&reads](const QString& line) { return line.startsWith(QLatin1String("bre")) && ++reads == 3; },
         "Problem verifying data.  Upgrade failed.", true},
        // The spare and header blocks cleared and every image block written: the header's own write.
        {"at the header",
         [&writes](const QString& line) {
             // A line is seen before its write is counted: with 2 + 1094 = 1096 writes done, the
             // next write command is the header's.
             return line.startsWith(QLatin1String("BWRI")) && writes() == 2 + kImageBlocks;
         },
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        showFirmwareForBridgeUpgrade(file);
        auto* window = WindowRegistry::loaded<BootloaderWindow>();
        ASSERT_NE(window, nullptr);
        env.messages.clear();
        // The verification case waits for exactly the third read, so a count left from an earlier
        // run would make it miss.
        reads = 0;
        writesBefore = memory.blockWrites();
        // Armed before the start button is pressed, since the upgrade runs to its end inside that
        // click.
        cancel.arm(window->findChild<QPushButton*>(QStringLiteral("Command3")), c.clickAt);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdUpgradeBridge")),
                          Qt::LeftButton);
        // Without this a run in which the cancel click never happened could pass for the header
        // case, which expects completion.
        ASSERT_TRUE(cancel.clicked());
        const QStringList texts = env.messages.texts();
        EXPECT_EQ(texts.contains(kPartialFirmwareNotice), c.holdsPart) << texts.join(u'\n').toStdString();
        if (c.trouble) {
            EXPECT_TRUE(texts.contains(QString::fromLatin1(c.trouble))) << texts.join(u'\n').toStdString();
            EXPECT_EQ(texts.last(), kPartialFirmwareNotice);
        } else {
            EXPECT_EQ(window->statusText(), QStringLiteral("Upgrade Complete"));
            EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Success!"));
        }
    }
}

// The check word is what brings the low 16 bits of the sum to zero: 0x12345 keeps 0x2345, and
// 0x10000 - 0x2345 = 0xDCBB. In the block the length takes bytes 4 to 6 and the check word bytes 7
// and 8, low byte first; the bytes after them stay erased.
TEST(BridgeHeader, HoldsLengthAndCheckWordLittleEndian) {
    EXPECT_EQ(firmwareCheckWord(0), 0) << "a sum that is a multiple of 65536 gives 0, not 65536";
    EXPECT_EQ(firmwareCheckWord(0x30000), 0);
    EXPECT_EQ(firmwareCheckWord(1), 0xFFFF);
    EXPECT_EQ(firmwareCheckWord(0x12345), 0xDCBB);
    const BridgeHeaderBlock header = bridgeHeaderBlock(0x020304, 0xBEEF);
    QByteArray expected(64, '\xFF');
    expected.replace(0, 9, QByteArray::fromHex("FF00FFFF040302EFBE"));
    EXPECT_EQ(blockBytes(header), expected);
}
