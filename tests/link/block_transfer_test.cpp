/*
 * Runs block and page transfers between the global block buffer and a simulated device's memory,
 * and checks the lines sent, the bytes moved, the retries and the time spent. A write goes out as
 * page select, offset, write command and a line of hex data, whose echo is compared; a read goes
 * out as page select, offset and read command. The buffer outlives a single test, so the two main
 * fixtures fill it with 0xEE, which later shows whether a failed read touched it. Tests of
 * time-outs use the in-process simulator and compare elapsed clock time exactly.
 */
#include "link/block_transfer.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "common/wait.h"
#include "link/command_channel.h"
#include "link/owed_replies.h"
#include "link/wired_bus.h"
#include "sim_device_memory.h"
#include "sim_in_process.h"
#include "sim_over_pty.h"

#include <QTimer>
#include <algorithm>
#include <functional>

using namespace kestal;

namespace {

// Steps of 13, an odd number, keep the bytes distinct over a whole page of 256, so a shifted or
// swapped byte is noticed; the seed tells one block's data from another's. pattern(1, 4) gives 8,
// 21, 34, 47, which hexOf() turns into "0815222F".
QByteArray pattern(int seed, int count) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((seed * 7 + i * 13 + 1) & 0xFF);
    return bytes;
}

// Copies without a length check: `bytes` must not be longer than gBlockBuffer.
void fillBuffer(const QByteArray& bytes) {
    std::copy(bytes.begin(), bytes.end(), gBlockBuffer);
}

// Takes a copy, so the result keeps its bytes when the buffer is refilled; `count` may go up to
// kBlockBufferSize.
QByteArray bufferBytes(int count) {
    return QByteArray(reinterpret_cast<const char*>(gBlockBuffer), count);
}

// Upper case, as the data line is sent; the comparisons are case-sensitive.
QString hexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Matches at the start of a line only, so "add" does not count the "eadd" lines, while "bre"
// counts both a bare "bre" and "bre  64".
int countLinesStartingWith(const sim::SimInstallation& sim, const QString& prefix) {
    const QStringList lines = sim.receivedLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const QString& line) { return line.startsWith(prefix); }));
}

}  // namespace

class BlockTransferTest : public test::SimOverPty {
  protected:
    void SetUp() override {
        SimOverPty::SetUp();
        ASSERT_TRUE(openLinkWithPrompt(9600));
        // The lines that opened the link are dropped, so a test's expected list begins with its
        // own. If the link did not open, the fatal failure above keeps the test's body from
        // running.
        sim.clearReceived();
        std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0xEE);
    }
    qint64 elapsedSince(qint64 start) const { return env.clock.nowMs() - start; }
    int linesStartingWith(const QString& prefix) const { return countLinesStartingWith(sim, prefix); }

    // Belongs to the derived class, so it is built after the inherited simulator it refers to and
    // destroyed before it.
    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
};

// The same device memory in this process: time-outs and re-entry, where only the program's own timing
// matters.
class BlockTransferInProcessTest : public test::SimInProcess {
  protected:
    // Gives a start-up reply up to 1000 ms to come in before the record is cleared, so that a test
    // starts from a quiet link.
    BlockTransferInProcessTest() {
        std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0xEE);
        waitFor([] { return gReplyReceived; }, 1000);
        sim.clearReceived();
    }
    qint64 elapsedSince(qint64 start) const { return env.clock.nowMs() - start; }
    int linesStartingWith(const QString& prefix) const { return countLinesStartingWith(sim, prefix); }

    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
};

// One block with the lines its transfer must produce. A page is four blocks of 64 bytes: block
// 1029 is block 1 of page 257, so the offset is 64, and the page goes out as its low byte 1
// followed by 257 / 256 = 1, giving "eadd  1, 1". The second number is left out while it is 0, as
// for block 1023 on page 255. Area 0 is likewise left out of the write and read lines.
struct BlockCase {
    qint32 block;
    qint16 bank;
    qint16 length;
    const char* pageLine;
    const char* offsetLine;
    const char* writeLine;
    const char* readLine;
    int storedBank;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of BlockCase; a
// failure then names the block instead of dumping raw bytes.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << "block " << c.block << " area " << c.bank << " length " << c.length;
}

class BlockRoundTripTest : public BlockTransferTest, public ::testing::WithParamInterface<BlockCase> {};

// Writes a block and reads it back, both times against the complete list of lines, so an extra
// line or a silent retry fails as well.
TEST_P(BlockRoundTripTest, WritesAndReadsBackWithTheExactLines) {
    const BlockCase c = GetParam();
    const QByteArray data = pattern(c.block, c.length);
    fillBuffer(data);
    EXPECT_TRUE(putBlock(c.block, c.bank, c.length));
    EXPECT_EQ(sim.receivedLines(), (QStringList{c.pageLine, c.offsetLine, c.writeLine, hexOf(data)}));
    // Device addresses run on across pages: block 1029 starts at 1029 * 64 = 65856.
    EXPECT_EQ(memory.bytes(c.storedBank, qint64(c.block) * 64, c.length), data);

    sim.clearReceived();
    // Zeroed so that the bytes just written cannot pass for bytes read; a 0 left right after the
    // length then shows that the read stopped there.
    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0);
    EXPECT_TRUE(getBlock64(c.block, c.bank, c.length));
    EXPECT_EQ(sim.receivedLines(), (QStringList{c.pageLine, c.offsetLine, c.readLine}));
    EXPECT_EQ(bufferBytes(c.length), data);
    EXPECT_EQ(gBlockBuffer[c.length], 0) << "nothing past the length is written";
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// Blocks 1020 and 1023 lie on page 255, the last one with a single page number. Block 1024 opens
// page 256, and 30720 is on page 7680 = 30 * 256, which leaves a low byte of 0. Lengths 17 and 1
// cover parts of a block.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockRoundTripTest,
    ::testing::Values(BlockCase{0, 0, 64, "eadd  0", "add  0", "BWRI 47", "bre  64", 0},
                      BlockCase{1020, 0, 64, "eadd  255", "add  0", "BWRI 47", "bre  64", 0},
                      BlockCase{1023, 1, 17, "eadd  255", "add  192", "BWRI 47,1", "bre  17,1", 1},
                      BlockCase{1024, 0, 64, "eadd  0, 1", "add  0", "BWRI 47", "bre  64", 0},
                      BlockCase{1029, 1, 1, "eadd  1, 1", "add  64", "BWRI 47,1", "bre  1,1", 1},
                      BlockCase{30720, 0, 64, "eadd  0, 30", "add  0", "BWRI 47", "bre  64", 0}));

// Different seeds in areas 3 and 0 at the same address, 5 * 64 = 320, tell which area answered:
// the read line names no area and brings the bytes of area 0.
TEST_F(BlockTransferTest, AreaThreeIsWrittenButReadsFromTheDefaultArea) {
    fillBuffer(pattern(3, 8));
    EXPECT_TRUE(putBlock(5, 3, 8));
    EXPECT_EQ(sim.receivedLines().value(2), QStringLiteral("BWRI 47,3"));
    EXPECT_EQ(memory.bytes(3, 320, 8), pattern(3, 8));

    memory.setBytes(0, 320, pattern(9, 8));
    sim.clearReceived();
    EXPECT_TRUE(getBlock64(5, 3, 8));
    EXPECT_EQ(sim.receivedLines().value(2), QStringLiteral("bre  8"));
    EXPECT_EQ(bufferBytes(8), pattern(9, 8));
}

// A one-digit number falls back to the default, while a two-digit text is taken. The changed
// setting counts for the next write without reopening the link.
TEST_F(BlockTransferTest, WriteGuardComesFromTheSettingsWhenItIsTwoDigits) {
    setSetting(QStringLiteral("Devices/WriteGuard"), 7);
    EXPECT_EQ(blockWriteGuard(), kDefaultWriteGuard);
    setSetting(QStringLiteral("Devices/WriteGuard"), QStringLiteral("12"));
    EXPECT_EQ(blockWriteGuard(), 12);
    // The device expects another guard: it refuses the write command, and nothing more is sent.
    fillBuffer(pattern(1, 4));
    EXPECT_FALSE(putBlock(2, 0, 4));
    // Block 2 is still on page 0, at 2 * 64 = 128. The hex data line is absent because it follows
    // only an accepted write command.
    EXPECT_EQ(sim.receivedLines(), (QStringList{"eadd  0", "add  128", "BWRI 12"}));
    EXPECT_EQ(memory.blockWrites(), 0);
}

TEST_F(BlockTransferTest, WrongLengthIsRefusedWithItsMessageAndSendsNothing) {
    for (const qint16 length : {0, 65, -1}) {
        // Cleared for each length, so the count of one below belongs to a single call. The last
        // length's message stays in place: the final count of one shows that the refused reads and
        // the negative block number added none.
        env.messages.clear();
        EXPECT_FALSE(putBlock(1, 0, length));
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Warning: Data not written to device."));
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Wrong Length"));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    }
    // Reads refuse a length that would run past the buffer, silently.
    EXPECT_FALSE(getBlock64(1, 0, 0));
    EXPECT_FALSE(getBlock64(1, 0, 65));
    EXPECT_FALSE(putBlock(-1, 0, 4));
    processPendingEvents();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(env.messages.shown().size(), 1);
}

// An attempt starts over from the page select, not from the write command: two bad echoes cost two
// whole attempts and the third succeeds, so each of the three commands is counted three times.
// With five bad echoes the write fails and says so by its result alone, without a message.
TEST_F(BlockTransferTest, WrongEchoesAreRetriedUpToFiveAttempts) {
    fillBuffer(pattern(4, 64));
    memory.corruptEchoes(2);
    EXPECT_TRUE(putBlock(4, 0, 64));
    EXPECT_EQ(linesStartingWith("eadd"), 3);
    EXPECT_EQ(linesStartingWith("add"), 3);
    EXPECT_EQ(linesStartingWith("BWRI"), 3);

    sim.clearReceived();
    memory.corruptEchoes(5);
    EXPECT_FALSE(putBlock(4, 0, 64));
    EXPECT_EQ(linesStartingWith("BWRI"), 5);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// A device's status report or packet right behind (or ahead of) the interface's answer to one line of
// each attempt, in the same read: the answer still counts, so the block is written and read back in one
// attempt each.
struct LineBehindCase {
    // Becomes part of the test's name, so it has to be unique within the list and hold no blanks
    // or punctuation.
    const char* name;
    const char* line;  // "data": the data line of the write
    sim::Fault fault;
};

void PrintTo(const LineBehindCase& c, std::ostream* out) {
    *out << c.name;
}

class LineBehindAnswerTest : public BlockTransferTest,
                             public ::testing::WithParamInterface<LineBehindCase> {};

TEST_P(LineBehindAnswerTest, TheAnswerStillCounts) {
    const QByteArray data = pattern(9, 64);
    const QString line = QString::fromLatin1(GetParam().line);
    // The data line has no fixed text, so "data" is replaced by the hex of this block. The count
    // of -1 keeps the fault in force for the whole test, reads included.
    sim.setFault(GetParam().fault, 0, -1, line == QLatin1String("data") ? hexOf(data) : line);
    fillBuffer(data);
    EXPECT_TRUE(putBlock(1024, 0, 64));
    EXPECT_EQ(memory.bytes(0, 64 * 1024, 64), data);
    EXPECT_EQ(linesStartingWith("BWRI"), 1);
    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0);
    EXPECT_TRUE(getBlock64(1024, 0, 64));
    EXPECT_EQ(bufferBytes(64), data);
    EXPECT_EQ(linesStartingWith("bre"), 1);
    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0);
    // Nothing was stored on page 0 by this test; only the result and the number of attempts matter
    // here.
    EXPECT_TRUE(getWholePage(0));
    // Two in total: the record was not cleared after the block read, and the page read adds one.
    EXPECT_EQ(linesStartingWith("bre"), 2);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    , LineBehindAnswerTest,
    ::testing::Values(LineBehindCase{"StatusBehindPageSelect", "eadd", sim::Fault::StatusBehind},
                      LineBehindCase{"PacketBehindPageSelect", "eadd", sim::Fault::PacketBehind},
                      LineBehindCase{"StatusBehindOffset", "add", sim::Fault::StatusBehind},
                      LineBehindCase{"StatusBehindDataLine", "data", sim::Fault::StatusBehind},
                      LineBehindCase{"PacketBehindDataLine", "data", sim::Fault::PacketBehind},
                      LineBehindCase{"StatusBehindReadReply", "bre", sim::Fault::StatusBehind},
                      LineBehindCase{"StatusAheadOfWriteReply", "BWRI", sim::Fault::StatusAhead},
                      LineBehindCase{"StatusAheadOfPageSelectsOk", "eadd", sim::Fault::StatusAhead}),
    [](const auto& info) { return std::string(info.param.name); });

// The shortened replies are used up by the attempts of the first read, so the second read gets a
// full one. The 0xEE across the whole buffer shows that no part of a short reply is left behind.
TEST_F(BlockTransferTest, ShortReadReplyFailsCleanly) {
    memory.setBytes(0, 64 * 1024, pattern(2, 64));
    memory.shortenReads(kBlockAttempts);
    EXPECT_FALSE(getBlock64(1024, 0, 64));
    EXPECT_EQ(linesStartingWith("bre"), kBlockAttempts);
    EXPECT_EQ(bufferBytes(kBlockBufferSize), QByteArray(kBlockBufferSize, '\xEE'));
    EXPECT_TRUE(getBlock64(1024, 0, 64)) << "the next read is not disturbed";
    EXPECT_EQ(bufferBytes(64), pattern(2, 64));
}

TEST_F(BlockTransferInProcessTest, OnlyAReplyToThisStepCounts) {
    // A ready "OK" left from before must not pass for the answer of a silent device.
    gLastLine = QStringLiteral("OK");
    gLineReady = true;
    sim.setFault(sim::Fault::Silence);
    const qint64 start = env.clock.nowMs();
    fillBuffer(pattern(1, 4));
    EXPECT_FALSE(putBlock(1, 0, 4));
    // A page select without an answer ends the write after one step time-out; it is not retried,
    // unlike a bad echo.
    EXPECT_EQ(elapsedSince(start), kBlockStepTimeoutMs);
    EXPECT_EQ(sim.receivedLines(), QStringList{"eadd  0"});
}

// The main window sends its channel and room lines without waiting for their answers. A transfer begun
// at once must not take a late one of them for its own reply: here the interface, busy on the radio,
// answers them while the page select's own answer is still on its way.
struct LateAnswerCase {
    const char* name;
    std::function<bool()> transfer;
    QStringList lines;
    // What the transfer moved: the bytes written to the device or read into the buffer.
    std::function<QByteArray(const sim::SimDeviceMemory&)> moved;
    QByteArray expected;
};

void PrintTo(const LateAnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class LateAnswerTest : public BlockTransferInProcessTest,
                       public ::testing::WithParamInterface<LateAnswerCase> {
  protected:
    // The earlier answers come at 300 ms, before the page select's own, which takes 600. A
    // transfer that sent its page select at once would meet them first and go on too early. The
    // page delay must also stay below kBlockStepTimeoutMs, or the transfer gives up.
    static constexpr int kStartUpAnswerDelayMs = 300;
    static constexpr int kPageAnswerDelayMs = 600;
};

TEST_P(LateAnswerTest, ToAnEarlierLineIsNotTakenForTheTransfersReply) {
    const LateAnswerCase& c = GetParam();
    // Block 5 lies at 320 to 383 and page 3 at 768 to 1023, so the two patterns do not overlap.
    memory.setBytes(0, 5 * 64, pattern(5, 64));
    memory.setBytes(0, 3 * 256, pattern(3, 256));
    fillBuffer(QByteArray("\x0A\x0B\x0C\x0D", 4));
    // The count of 2 covers the two lines sent below; the next fault is tied to the page select.
    sim.setFault(sim::Fault::LatePrompt, kStartUpAnswerDelayMs, 2);
    sim.setFault(sim::Fault::LatePrompt, kPageAnswerDelayMs, 1, QStringLiteral("eadd"));
    const qint64 start = env.clock.nowMs();
    sendCommandLine(u"ch:ALL");
    sendCommandLine(u"ro:4");
    EXPECT_TRUE(c.transfer());
    EXPECT_EQ(sim.receivedLines(), (QStringList{"ch:ALL", "ro:4"} + c.lines));
    EXPECT_EQ(c.moved(memory), c.expected);
    // The transfer began once the earlier answers were in.
    ASSERT_GE(sim.timedLines().size(), 3);
    // Index 2 is the transfer's page select, behind the two earlier lines.
    EXPECT_EQ(sim.timedLines()[2].atMs, start + kStartUpAnswerDelayMs);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// Block 6 is block 2 of page 1, hence offset 128. The page read has lines of its own: getBlock()
// sends "add 0" with one space and "bre" without a length, where getBlock64() sends two spaces and
// the length.
INSTANTIATE_TEST_SUITE_P(
    Transfers, LateAnswerTest,
    ::testing::Values(LateAnswerCase{
                          "Write",
                          [] { return putBlock(6, 0, 4); },
                          {"eadd  1", "add  128", "BWRI 47", "0A0B0C0D"},
                          [](const sim::SimDeviceMemory& memory) { return memory.bytes(0, 6 * 64, 4); },
                          QByteArray("\x0A\x0B\x0C\x0D", 4)},
                      LateAnswerCase{"BlockRead",
                                     [] { return getBlock64(5, 0, 64); },
                                     {"eadd  1", "add  64", "bre  64"},
                                     [](const sim::SimDeviceMemory&) { return bufferBytes(64); },
                                     pattern(5, 64)},
                      LateAnswerCase{"PageRead",
                                     [] { return getBlock(3); },
                                     {"eadd  3", "add 0", "bre"},
                                     [](const sim::SimDeviceMemory&) { return bufferBytes(256); },
                                     pattern(3, 256)}),
    [](const auto& info) { return std::string(info.param.name); });

// An earlier line that is never answered holds a transfer back only for a while after it was sent.
TEST_F(BlockTransferInProcessTest, AnUnansweredEarlierLineDelaysATransferOnlyUntilItsTime) {
    memory.setBytes(0, 5 * 64, pattern(5, 64));
    sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("st"));
    const qint64 start = env.clock.nowMs();
    sendCommandLine(u"st");
    EXPECT_TRUE(getBlock64(5, 0, 64));
    EXPECT_EQ(bufferBytes(64), pattern(5, 64));
    // Index 1 is the page select, the first line after "st"; its time shows that the transfer
    // waited out the owed reply and then went ahead.
    EXPECT_EQ(sim.timedLines().value(1).atMs, start + kOwedReplyTimeoutMs);
    // Once given up, it does not hold back the next one.
    const qint64 next = env.clock.nowMs();
    EXPECT_TRUE(getBlock64(5, 0, 64));
    // The in-process device answers without moving the clock, so a wait here could only come from
    // the owed line.
    EXPECT_EQ(elapsedSince(next), 0);
}

// The device takes the hex line but sends no echo. Unlike an unanswered page select this is
// retried, and the total is exactly the attempts times the echo time-out, so the other steps must
// cost no clock time.
TEST_F(BlockTransferInProcessTest, SilentEchoEndsEachAttemptAtItsDeadline) {
    fillBuffer(pattern(1, 4));
    sim.setFault(sim::Fault::Silence, 0, -1, hexOf(pattern(1, 4)));
    const qint64 start = env.clock.nowMs();
    EXPECT_FALSE(putBlock(1, 0, 4));
    EXPECT_EQ(elapsedSince(start), kBlockAttempts * kBlockEchoTimeoutMs);
    EXPECT_EQ(linesStartingWith("BWRI"), kBlockAttempts);
}

// A status report the interface forwards brings a prompt of its own: that prompt answers no line of
// the program's, so a line whose answer was lost stays owed.
TEST_F(BlockTransferInProcessTest, AStatusReportInPlaceOfAnAnswerLeavesTheLineOwed) {
    // The fault replaces the answer to the first "st" only, so the first wait gives up with false.
    // The second "st" is answered, and the same wait succeeds.
    sim.setFault(sim::Fault::StatusInstead, 0, 1, QStringLiteral("st"));
    sendCommandLine(u"st");
    EXPECT_FALSE(awaitOwedReplies());
    sendCommandLine(u"st");
    EXPECT_TRUE(awaitOwedReplies());
}

// One way to spoil read replies, held as a pointer to the SimDeviceMemory method that arms it; the
// method's argument is the number of replies to spoil.
struct BadReadCase {
    const char* name;
    void (sim::SimDeviceMemory::*fault)(int);
};

void PrintTo(const BadReadCase& c, std::ostream* out) {
    *out << c.name;
}

class BadReadReplyTest : public BlockTransferInProcessTest,
                         public ::testing::WithParamInterface<BadReadCase> {};

// One bad reply costs one more attempt, hence two "bre" lines and the right data. That good read
// fills the buffer, so it is set back to 0xEE before five bad replies use up the attempts.
TEST_P(BadReadReplyTest, IsRetriedAndAfterFiveFailsWithTheBufferUntouched) {
    const auto fault = GetParam().fault;
    memory.setBytes(0, 64 * 1024, pattern(2, 64));
    (memory.*fault)(1);
    EXPECT_TRUE(getBlock64(1024, 0, 64));
    EXPECT_EQ(bufferBytes(64), pattern(2, 64));
    EXPECT_EQ(linesStartingWith("bre"), 2);

    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0xEE);
    sim.clearReceived();
    (memory.*fault)(5);
    EXPECT_FALSE(getBlock64(1024, 0, 64));
    EXPECT_EQ(linesStartingWith("bre"), 5);
    EXPECT_EQ(bufferBytes(kBlockBufferSize), QByteArray(kBlockBufferSize, '\xEE'));
}

INSTANTIATE_TEST_SUITE_P(Faults, BadReadReplyTest,
                         ::testing::Values(BadReadCase{"Short", &sim::SimDeviceMemory::shortenReads},
                                           BadReadCase{"Long", &sim::SimDeviceMemory::lengthenReads},
                                           BadReadCase{"NotHex", &sim::SimDeviceMemory::garbleReads}),
                         [](const auto& info) { return std::string(info.param.name); });

// The time spent depends on which step is silent. With only "bre" unanswered, a block read and a
// page read last kBlockAttempts times their own read time-out. With nothing answered, the page
// select ends the read after a single step time-out and no "bre" is sent.
TEST_F(BlockTransferInProcessTest, SilentDeviceNeverHangsAReadOrAWrite) {
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("bre"));
    qint64 start = env.clock.nowMs();
    EXPECT_FALSE(getBlock64(8, 0, 64));
    EXPECT_EQ(elapsedSince(start), kBlockAttempts * kBlockReadTimeoutMs);
    start = env.clock.nowMs();
    EXPECT_FALSE(getBlock(2));
    EXPECT_EQ(elapsedSince(start), kBlockAttempts * kPageReadTimeoutMs);

    sim.clearFaults();
    sim.setFault(sim::Fault::Silence);
    sim.clearReceived();
    start = env.clock.nowMs();
    EXPECT_FALSE(getBlock64(8, 0, 64));
    EXPECT_EQ(elapsedSince(start), kBlockStepTimeoutMs) << "an unanswered page select ends the read";
    EXPECT_EQ(sim.receivedLines(), QStringList{"eadd  2"});
}

TEST_F(BlockTransferTest, PageReadTakesAWholePageOrOneBlock) {
    memory.setBytes(0, 3 * 256, pattern(5, 256));
    EXPECT_TRUE(getBlock(3));
    EXPECT_EQ(sim.receivedLines(), (QStringList{"eadd  3", "add 0", "bre"}));
    EXPECT_EQ(bufferBytes(256), pattern(5, 256));

    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0xEE);
    // The device now answers a page read with 64 bytes. getBlock() accepts that and leaves the
    // rest of the buffer alone, so its true result does not tell which of the two sizes came.
    memory.setOneBlockPages(true);
    EXPECT_TRUE(getBlock(3));
    EXPECT_EQ(bufferBytes(64), pattern(5, 64));
    EXPECT_EQ(bufferBytes(kBlockBufferSize).mid(64), QByteArray(kBlockBufferSize - 64, '\xEE'));
}

// Stricter than getBlock(): here 64 bytes count as a bad reply, which is retried until the
// attempts are used up and leaves nothing in the buffer.
TEST_F(BlockTransferInProcessTest, WholePageReadRefusesOneBlock) {
    memory.setBytes(0, 3 * 256, pattern(5, 256));
    EXPECT_TRUE(getWholePage(3));
    EXPECT_EQ(bufferBytes(256), pattern(5, 256));

    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0xEE);
    memory.setOneBlockPages(true);
    sim.clearReceived();
    EXPECT_FALSE(getWholePage(3));
    EXPECT_EQ(linesStartingWith(QStringLiteral("bre")), kBlockAttempts);
    EXPECT_EQ(bufferBytes(kBlockBufferSize), QByteArray(kBlockBufferSize, '\xEE'));
}

TEST_F(BlockTransferInProcessTest, ASecondTransferIsRefusedWhileOneRuns) {
    fillBuffer(pattern(6, 64));
    bool nestedRan = false;
    // A handler that runs inside the transfer's first wait, as a timer or window event would.
    QTimer::singleShot(0, [&] {
        nestedRan = true;
        EXPECT_FALSE(getBlock64(9, 0, 64));
        EXPECT_FALSE(putBlock(9, 0, 64));
        EXPECT_FALSE(getBlock(9));
        gRawTxBytes[0] = 0xFB;
        EXPECT_FALSE(canSendRaw(1));
    });
    EXPECT_TRUE(putBlock(6, 0, 64));
    // A handler that never ran would leave the refusals above unchecked.
    EXPECT_TRUE(nestedRan);
    // The four lines of block 6 alone: the refused calls for block 9 sent nothing and left the
    // data being written as it was.
    EXPECT_EQ(sim.receivedLines(), (QStringList{"eadd  1", "add  128", "BWRI 47", hexOf(pattern(6, 64))}));
    // Once it is over, the next one runs.
    EXPECT_TRUE(getBlock64(6, 0, 64));
}

// The USB-HID interface delivers at most 7 characters per report; the decoder sees the echo and the
// "OK" after it in separate runs. The echo must still be compared with the whole line.
class HidSplitEchoTest : public test::SimInProcess, public ::testing::WithParamInterface<int> {
  protected:
    HidSplitEchoTest() : SimInProcess(LinkKind::UsbHid, kHidReportCharacters) {}

    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
};

// An echo is two hex digits per byte and a carriage return: 3 bytes make 7 characters, one full
// report, 10 make 21 and 59 make 119, which are multiples of 7, so the "OK" comes in a later
// report. 64 bytes make 129 characters and end inside the nineteenth report.
TEST_P(HidSplitEchoTest, EchoIsComparedOnceTheLineAfterItIsIn) {
    const int length = GetParam();
    const QByteArray data = pattern(length, length);
    fillBuffer(data);
    EXPECT_TRUE(putBlock(1024, 0, static_cast<qint16>(length)));
    EXPECT_EQ(memory.blockWrites(), 1) << "a matching echo is not retried";
    EXPECT_EQ(memory.bytes(0, 64 * 1024, length), data);

    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0);
    EXPECT_TRUE(getBlock64(1024, 0, static_cast<qint16>(length)));
    EXPECT_EQ(bufferBytes(length), data);
}

// 3, 10 and 59 bytes end a report exactly at the echo's carriage return.
INSTANTIATE_TEST_SUITE_P(Lengths, HidSplitEchoTest, ::testing::Values(3, 10, 59, 64));
