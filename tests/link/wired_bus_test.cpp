/*
 * Runs the wired-bus calls for writing, uploading, reading, raw sending and presence checks
 * against a simulated interface with a simulated device behind it, then compares the lines on the
 * wire, the device memory and the messages shown. Requests travel as hex text, each after a "tcan"
 * line. Uploads take their bytes from gWiredMemoryImage and reads put theirs there, starting at
 * index 0 whatever the device address is. The fixture selects room and device first and then
 * clears the record, so a test sees only its own lines. The last test repeats an upload and a read
 * over a pseudo-terminal.
 */
#include "link/wired_bus.h"
#include "common/design_font.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/block_transfer.h"
#include "link/hex_dump_window.h"
#include "link/link_hooks.h"
#include "link/reply_wait.h"
#include "link/uploading_dialog.h"
#include "sim_in_process.h"
#include "sim_over_pty.h"
#include "sim_wired_bus.h"
#include "support/clipped_text.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

using namespace kestal;

namespace {

// Room and device also stand as text in the ro: and ch: lines of selectDevice, so they must change
// together. As a packet address they read 0xC03.
constexpr int kRoom = 12;
constexpr int kDevice = 3;
const WiredDevice kAsked{kRoom, kDevice};

// Neighbouring bytes differ by 11 modulo 256 and the seed moves the start, so a shifted or stale
// chunk fails a comparison. pattern(1, 3) gives 8, 19, 30.
QByteArray pattern(int seed, int count) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((seed * 5 + i * 11 + 3) & 0xFF);
    return bytes;
}

// Returns a copy, so a later fill of the image does not alter bytes already taken.
QByteArray imageBytes(int from, int count) {
    return QByteArray(reinterpret_cast<const char*>(gWiredMemoryImage) + from, count);
}

const QString kTrouble = QStringLiteral("Trouble");

}  // namespace

// Selects the wired device as the wired windows do before their messages.
void selectDevice() {
    // Raised before the lines go out, so that the caller can read afterwards whether the selection
    // left it standing.
    gTransferOk = true;
    sendLineAndWait(u"ro:12");
    sendLineAndWait(u"ch:3");
}

class WiredBusTest : public test::SimInProcess {
  protected:
    void SetUp() override {
        // The selection lines go out only once the link has its reply; otherwise the first of them
        // could meet an exchange still open.
        ASSERT_TRUE(waitFor([] { return gReplyReceived; }, 1000));
        selectDevice();
        ASSERT_TRUE(gTransferOk);
        ASSERT_EQ(sim.currentChannel(), kDevice);
        // Drops the two selection lines, so the expected lists in the tests start at the first
        // line of the call under test.
        sim.clearReceived();
        // 0xEE marks bytes that no read has touched; the tests look for it behind and inside
        // failed chunks.
        std::fill(std::begin(gWiredMemoryImage), std::end(gWiredMemoryImage), 0xEE);
        // Both hooks hold this and write into fixture members, so they may run only while the
        // fixture lives.
        linkHooks().setMainWindowEnabled = [this](bool enabled) { mainWindowEnabled.append(enabled); };
        linkHooks().untickWiredPirAutoUpdate = [this] { ++autoUpdateUnticks; };
    }
    void TearDown() override {
        // loaded() gives null when the test never brought the window up, so nothing is created
        // just to be hidden.
        if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
            dialog->hide();
        if (auto* dump = WindowRegistry::loaded<HexDumpWindow>())
            dump->hide();
    }
    qint64 elapsedSince(qint64 start) const { return env.clock.nowMs() - start; }
    // Lines that need no answer may still be on their way to the device when the call returns.
    bool waitForLines(int count) {
        return waitFor([this, count] { return sim.receivedLines().size() >= count; }, 1000);
    }
    // Leaves the hex messages alone, for tests that count requests or attempts and do not care
    // about the prompts between them.
    QStringList requestLines() const {
        QStringList lines = sim.receivedLines();
        lines.removeAll(QStringLiteral("tcan"));
        return lines;
    }
    // The ASSERT leaves only this helper, not the calling test; it keeps the index 0 below from
    // being read on an empty list.
    void expectOnlyMessage(const QString& text) {
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, text);
        EXPECT_EQ(env.messages.shown()[0].title, kTrouble);
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    }

    // Built after the inherited sim it refers to and destroyed before it.
    sim::SimWiredBus bus{sim};
    // Takes each value passed to the hook in call order, so {false, true} means locked and then
    // released.
    QList<bool> mainWindowEnabled;
    int autoUpdateUnticks = 0;
};

// Addresses and values go out low byte first: address 1 is 0100 and 300, which is 0x012C, is 2C01.
// The second write sends only 2C, so the 01 stored by the first is still there at address 2.
TEST_F(WiredBusTest, WriteMemorySendsOneOrTwoValueBytes) {
    EXPECT_TRUE(canWriteMemory(kAsked, 1, 300, 2));
    EXPECT_TRUE(canWriteMemory(kAsked, 1, 300, 1));
    EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "2201002C01", "tcan", "2201002C"}));
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 1, 2), QByteArray::fromHex("2C01"));
}

TEST_F(WiredBusTest, WriteMemoryEndsAtItsDeadlineWhenNothingAnswers) {
    sim.setFault(sim::Fault::Silence);
    const qint64 start = env.clock.nowMs();
    EXPECT_FALSE(canWriteMemory(kAsked, 7, 1, 1));
    // The time is the sum of both waits: the missing prompt is waited out, the message is sent all
    // the same, and then its acknowledgement is waited out. There is no second attempt and no
    // message box.
    EXPECT_EQ(elapsedSince(start), kWriteDataPromptTimeoutMs + kAcknowledgeTimeoutMs);
    EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "22070001"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// On a busy bus another device's packet follows the interface's "OK" in the same read: the write and
// the upload still take that "OK" for the answer to their message.
TEST_F(WiredBusTest, AnOkFollowedByAnotherDevicesPacketAcknowledgesTheWrite) {
    // The foreign packet comes from device 9 in the same room, so its address differs from the
    // asked one only in the low byte.
    bus.followEveryOkWith(kRoom << 8 | 9, QByteArray::fromHex("0105"));
    const QByteArray data = pattern(4, 12);
    std::copy(data.begin(), data.end(), gWiredMemoryImage);
    const qint64 start = env.clock.nowMs();
    EXPECT_TRUE(canWriteMemory(kAsked, 1, 300, 2));
    EXPECT_TRUE(canUploadBlock(kAsked, 16, 12));
    EXPECT_EQ(elapsedSince(start), 0);
    // One message for the write and three for the upload, as 12 bytes split into 5, 5 and 2.
    EXPECT_EQ(requestLines().size(), 4) << "one message each, no second attempt";
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 16, 12), data);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// 1008 is 0x03F0, sent as F003, and each message moves on by 5 to 0x3F5, 0x3FA and 0x3FF. The
// sixteenth byte is left for a message of its own, so the last chunk may be shorter than five.
TEST_F(WiredBusTest, UploadSendsFiveBytesPerMessageFromTheImage) {
    const QByteArray data = pattern(1, 16);
    std::copy(data.begin(), data.end(), gWiredMemoryImage);
    EXPECT_TRUE(canUploadBlock(kAsked, 1008, 16));
    EXPECT_EQ(requestLines(), (QStringList{"22F003" + data.mid(0, 5).toHex().toUpper(),
                                           "22F503" + data.mid(5, 5).toHex().toUpper(),
                                           "22FA03" + data.mid(10, 5).toHex().toUpper(),
                                           "22FF03" + data.mid(15, 1).toHex().toUpper()}));
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 1008, 16), data);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(WiredBusTest, UploadRetriesAMessageUpToFiveAttempts) {
    const QByteArray data = pattern(2, 8);
    std::copy(data.begin(), data.end(), gWiredMemoryImage);
    // The fault is tied to this exact text, so prompts and the second message are still answered.
    const QString first = QStringLiteral("22") + "0000" + data.left(5).toHex().toUpper();
    // Four silences leave the fifth attempt to succeed; the five silences further down use up all
    // attempts.
    sim.setFault(sim::Fault::Silence, 0, 4, first);
    EXPECT_TRUE(canUploadBlock(kAsked, 0, 8));
    EXPECT_EQ(requestLines().count(first), 5);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 0, 8), data);

    sim.clearReceived();
    sim.setFault(sim::Fault::Silence, 0, 5, first);
    const qint64 start = env.clock.nowMs();
    EXPECT_FALSE(canUploadBlock(kAsked, 0, 8));
    // Only the acknowledgement waits add up, one per attempt, because the prompt before each
    // attempt is answered at once.
    EXPECT_EQ(elapsedSince(start), kWiredUploadAttempts * kAcknowledgeTimeoutMs);
    EXPECT_EQ(requestLines(), QStringList(5, first)) << "nothing after the failed message";
    expectOnlyMessage(QStringLiteral("Error uploading."));
}

// 480 bytes make 68 requests of 7 and one of 4. A request is 24, three address bytes low byte
// first, the source and the count. The last one starts at 256 + 476 = 732, or 0x0002DC, which
// gives DC0200, 00 and 04.
TEST_F(WiredBusTest, ReadFillsTheImageInSevenByteRequests) {
    const QByteArray data = pattern(3, 480);
    bus.setMemory(kRoom, kDevice, 0, 256, data);
    EXPECT_TRUE(canReadMemory(kAsked, 0, 256, 480, false, false));
    const QStringList requests = requestLines();
    ASSERT_EQ(requests.size(), 69);
    EXPECT_EQ(requests.first(), QStringLiteral("240001000007"));
    EXPECT_EQ(requests[1], QStringLiteral("240701000007"));
    EXPECT_EQ(requests.last(), QStringLiteral("24DC02000004"));
    EXPECT_EQ(imageBytes(0, 480), data);
    // The byte right behind the requested range must still hold the fill value.
    EXPECT_EQ(gWiredMemoryImage[480], 0xEE);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // Without progress the main window is still enabled at the end.
    EXPECT_EQ(mainWindowEnabled, QList<bool>{true});
}

TEST_F(WiredBusTest, ReadAddressesAreNotLimitedToSixteenBits) {
    const QByteArray data = pattern(4, 10);
    // 40000 is 0x9C40, above what a signed 16-bit number holds. It goes out as 409C00, and the
    // second request starts 7 higher at 479C00.
    bus.setMemory(kRoom, kDevice, 1, 40000, data);
    EXPECT_TRUE(canReadMemory(kAsked, 1, 40000, 10, false, false));
    EXPECT_EQ(requestLines(), (QStringList{"24409C000107", "24479C000103"}));
    EXPECT_EQ(imageBytes(0, 10), data);
}

TEST_F(WiredBusTest, ReadShowsProgressAndTheHexDump) {
    bus.setMemory(kRoom, kDevice, 2, 0, pattern(5, 1024));
    bool shownWhileReading = false;
    // The timer can fire only while the read is processing events, so the flag proves that the
    // dialog was up during the read and not just before or after it.
    QTimer::singleShot(0, [&] {
        auto* dialog = WindowRegistry::loaded<UploadingDialog>();
        shownWhileReading =
            dialog && dialog->isVisible() && dialog->windowTitle() == QStringLiteral("Reading..");
    });
    // The fifth argument asks for the hex dump and the sixth for the progress dialog with the main
    // window locked.
    EXPECT_TRUE(canReadMemory(kAsked, 2, 0, 1024, true, true));
    EXPECT_TRUE(shownWhileReading);
    auto* dialog = WindowRegistry::loaded<UploadingDialog>();
    EXPECT_FALSE(dialog->isVisible());
    // The bar ends one step past the start of the last request: 146 requests of 7 cover 1022
    // bytes, the last one fetches 2, and the bar stands at 1022 + 1.
    EXPECT_EQ(dialog->progressBar()->maximum(), 1025);
    EXPECT_EQ(dialog->progressBar()->value(), 1023) << "the last request starts at byte 1022";
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));

    auto* dump = WindowRegistry::loaded<HexDumpWindow>();
    ASSERT_NE(dump, nullptr);
    EXPECT_TRUE(dump->isVisible());
    EXPECT_EQ(dump->objectName(), QStringLiteral("frmHexEdit"));
    EXPECT_EQ(unevenCharacters(dump->text()->font(), dump->text()->toPlainText()), QString());
    EXPECT_EQ(test::clippedTexts(dump), QStringList());
    const QStringList lines = dump->text()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 1024 bytes at 16 to a line give 64 lines, the last labelled with its start 1008, or 3F0.
    ASSERT_EQ(lines.size(), 64);
    const QByteArray first = pattern(5, 16);
    QString firstLine = QStringLiteral("000:  ");
    // Each byte is converted alone, which keeps the leading zero and puts a blank after every
    // pair, the last one included.
    for (const char byte : first)
        firstLine += QString::fromLatin1(QByteArray(1, byte).toHex().toUpper()) + QLatin1Char(' ');
    EXPECT_EQ(lines.first(), firstLine);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("3F0:  ")));
}

TEST_F(WiredBusTest, DataReplyTimeOutGivesMessageTwoAndStopsTheAutoUpdate) {
    bus.setMemory(kRoom, kDevice, 0, 0, pattern(6, 14));
    // Only one reply is withheld. A retry or a second request would be answered, so the single
    // request line shows that the read gives up at the first timeout.
    bus.silenceDevice(1);
    const qint64 start = env.clock.nowMs();
    EXPECT_FALSE(canReadMemory(kAsked, 0, 0, 14, false, true));
    EXPECT_EQ(elapsedSince(start), kWiredDataReplyTimeoutMs);
    expectOnlyMessage(QStringLiteral("Error communicating with the device (2)."));
    EXPECT_EQ(autoUpdateUnticks, 1);
    // The main window must be released on the failing path too, or it would stay locked after the
    // error.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    EXPECT_EQ(requestLines(), QStringList{"240000000007"}) << "the read ends at the failure";
}

TEST_F(WiredBusTest, ReplyOfAnotherCountFailsWithoutWritingPastItsChunk) {
    const QByteArray data = pattern(7, 10);
    // The device holds real bytes behind the ten requested, so an overlong reply carries a value
    // other than 0xEE and would be seen in the image.
    bus.setMemory(kRoom, kDevice, 0, 0, data + pattern(8, 4));
    // The second request asks for 3 bytes and gets 4.
    bus.lengthenReplies(1, 1);
    EXPECT_FALSE(canReadMemory(kAsked, 0, 0, 10, false, false));
    EXPECT_EQ(imageBytes(0, 7), data.left(7)) << "the first reply is kept";
    // Covers indexes 7 to 16: a reply with the wrong count is dropped whole, neither cut to its
    // three bytes nor written beyond them.
    EXPECT_EQ(imageBytes(7, 10), QByteArray(10, '\xEE'));
    expectOnlyMessage(QStringLiteral("Error communicating with the device (2)."));

    env.messages.clear();
    // The first read left seven good bytes in the image; without the refill they would hide
    // whether the short reply was stored.
    std::fill(std::begin(gWiredMemoryImage), std::end(gWiredMemoryImage), 0xEE);
    bus.shortenReplies(1);
    EXPECT_FALSE(canReadMemory(kAsked, 0, 0, 10, false, false));
    EXPECT_EQ(imageBytes(0, 11), QByteArray(11, '\xEE'));
    expectOnlyMessage(QStringLiteral("Error communicating with the device (2)."));
}

TEST_F(WiredBusTest, InvalidSourceOrRangeSendsNothing) {
    // A bad source is reported with its number, while the bad ranges below fail silently.
    EXPECT_FALSE(canReadMemory(kAsked, 3, 0, 7, true, true));
    expectOnlyMessage(QStringLiteral("Error trying to read from invalid source '3'"));
    env.messages.clear();
    EXPECT_FALSE(canReadMemory(kAsked, 0, 0, kWiredImageSize + 1, false, false));
    EXPECT_FALSE(canReadMemory(kAsked, 0, 0, 0, false, false));
    EXPECT_FALSE(canReadMemory(kAsked, 0, -1, 7, false, false));
    // The second byte would lie at 0x1000000, which three address bytes cannot hold. The upload
    // below fails in the same way at 0x10000, as its messages carry two address bytes.
    EXPECT_FALSE(canReadMemory(kAsked, 0, 0xFFFFFF, 2, false, false));
    EXPECT_FALSE(canUploadBlock(kAsked, 0xFFFF, 2));
    EXPECT_FALSE(canUploadBlock(kAsked, 0, kWiredImageSize + 1));
    EXPECT_FALSE(canWriteMemory(kAsked, -1, 0, 1));
    EXPECT_FALSE(canWriteMemory(kAsked, 0x10000, 0, 1));
    // Lets bytes still queued reach the simulator, so that an unwanted line could not slip past
    // the check.
    processPendingEvents();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// Nine bytes are cut to F0 to F7. Counts of 0 and -1 still send the prompt and an empty line and
// still return true, so the three calls make six lines.
TEST_F(WiredBusTest, RawMessageIsLimitedToEightBytes) {
    for (int i = 0; i < 9; ++i)
        gRawTxBytes[i] = static_cast<uint8_t>(0xF0 + i);
    EXPECT_TRUE(canSendRaw(9));
    EXPECT_TRUE(canSendRaw(0));
    EXPECT_TRUE(canSendRaw(-1));
    ASSERT_TRUE(waitForLines(6));
    EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "F0F1F2F3F4F5F6F7", "tcan", "", "tcan", ""}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(WiredBusTest, AreYouThereReturnsAsSoonAsTheVersionComes) {
    bus.setVersion(QByteArray::fromHex("0207"));
    const qint64 start = env.clock.nowMs();
    EXPECT_TRUE(canAreYouThere());
    // An answer ends the wait early, whereas the silent case below takes the prompt minimum plus
    // the full wait.
    EXPECT_LT(elapsedSince(start), kAreYouThereWaitMs);
    EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "FB"}));
    EXPECT_EQ(gDataReplyBytes[0], 0xFD);
    EXPECT_EQ(gDataReplyBytes[1], 0x02);
    EXPECT_EQ(gDataReplyBytes[2], 0x07);

    bus.silenceDevice(1);
    const qint64 silentStart = env.clock.nowMs();
    EXPECT_FALSE(canAreYouThere());
    EXPECT_EQ(elapsedSince(silentStart), kRawDataPromptMinimumMs + kAreYouThereWaitMs);
}

// The read and the presence check fail at their deadlines, while sendCan returns true because it
// waits for no answer. Only the read puts up a message.
TEST_F(WiredBusTest, SilentInterfaceNeverHangsAnyOperation) {
    sim.setFault(sim::Fault::Silence);
    const qint64 start = env.clock.nowMs();
    EXPECT_FALSE(canReadMemory(kAsked, 0, 0, 7, false, false));
    EXPECT_FALSE(canAreYouThere());
    EXPECT_TRUE(sendCan());
    EXPECT_LT(elapsedSince(start), 60000);
    EXPECT_EQ(env.messages.texts(), QStringList{"Error communicating with the device (2)."});
}

TEST_F(WiredBusTest, SendCanSendsElementsOneToTheCount) {
    // Element 0 is filled with a value that must not appear on the wire, since the bytes to send
    // start at element 1.
    gWiredTxBytes[0] = 0x99;
    gWiredTxBytes[1] = 0x25;
    gWiredTxCount = 1;
    EXPECT_TRUE(sendCan());
    gWiredTxCount = 12;
    EXPECT_TRUE(sendCan());
    ASSERT_TRUE(waitForLines(4));
    EXPECT_EQ(sim.receivedLines().mid(0, 3), (QStringList{"tcan", "25", "tcan"}));
    // Only the length is compared, because this test gives no values to the elements above 1.
    EXPECT_EQ(sim.receivedLines()[3].size(), 16) << "at most 8 bytes";
}

TEST_F(WiredBusTest, UnknownDeviceInSetupIsAnsweredThroughTheRealSender) {
    // Replaces the recording hooks of SetUp with default ones, so nothing stands between the
    // packet and the link.
    linkHooks() = LinkHooks();
    // A device of type 4 announces setup mode: nobody sets it up, so it is told to leave it.
    sim.emitPacket(0x00C03, QByteArray::fromHex("200401"));
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "20"}));
    EXPECT_EQ(env.messages.texts(), QStringList{"Unknown device in setup.  Check for upgrades."});
}

TEST_F(WiredBusTest, AnExchangeIsRefusedWhileAnotherRuns) {
    bus.setMemory(kRoom, kDevice, 0, 0, pattern(9, 7));
    QList<bool> nested;
    // Fires while the outer read waits for its reply. Eight calls give eight refusals, and the
    // wire shows only the outer request. Had the timer not fired, the list would be empty and the
    // comparison would fail.
    QTimer::singleShot(0, [&] {
        nested = {canWriteMemory(kAsked, 0, 1, 1),
                  canUploadBlock(kAsked, 0, 1),
                  canReadMemory(kAsked, 0, 0, 1, false, false),
                  canSendRaw(1),
                  canAreYouThere(),
                  sendCan(),
                  putBlock(0, 0, 1),
                  getBlock(0)};
    });
    EXPECT_TRUE(canReadMemory(kAsked, 0, 0, 7, false, false));
    EXPECT_EQ(nested, QList<bool>(8, false));
    EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "240000000007"}));
}

// Uses an opened serial link in place of the in-process one; image and hooks are not prepared
// here.
class WiredBusOverPtyTest : public test::SimOverPty {
  protected:
    void SetUp() override {
        SimOverPty::SetUp();
        ASSERT_TRUE(openLinkWithPrompt(9600));
        selectDevice();
        ASSERT_TRUE(gTransferOk);
        sim.clearReceived();
    }
    sim::SimWiredBus bus{sim};
};

TEST_F(WiredBusOverPtyTest, UploadAndReadBackThroughTheSerialLink) {
    const QByteArray data = pattern(10, 12);
    std::copy(data.begin(), data.end(), gWiredMemoryImage);
    EXPECT_TRUE(canUploadBlock(kAsked, 0x1F0, 12));
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 0x1F0, 12), data);
    // Wiped between upload and read, so the comparison cannot pass on the bytes left from the
    // upload.
    std::fill(std::begin(gWiredMemoryImage), std::end(gWiredMemoryImage), 0);
    EXPECT_TRUE(canReadMemory(kAsked, 0, 0x1F0, 12, false, false));
    EXPECT_EQ(imageBytes(0, 12), data);
    // The upload splits 12 bytes into 5, 5 and 2, the read into 7 and 5, so the second read
    // request starts at 0x1F7.
    EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "22F001" + data.mid(0, 5).toHex().toUpper(), "tcan",
                                                "22F501" + data.mid(5, 5).toHex().toUpper(), "tcan",
                                                "22FA01" + data.mid(10, 2).toHex().toUpper(), "tcan",
                                                "24F001000007", "tcan", "24F701000005"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}
