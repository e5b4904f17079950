/*
 * Feeds command bytes to a simulated installation and checks the framed bytes it transmits and the
 * room, channel, house, module memory, levels and scenes it holds afterwards. The fixture appends
 * each transmission to one buffer, so a test that sends more than once compares the accumulated
 * answers unless it clears the buffer in between. Results are compared right after receive()
 * returns, which works because these answers are sent within that call.
 */
#include "sim_installation.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

using namespace kestal::sim;

class SimInstallationTest : public ::testing::Test {
  protected:
    SimInstallationTest() {
        QObject::connect(&sim, &SimInstallation::transmit,
                         [this](const QByteArray& bytes) { sent += bytes; });
    }
    SimInstallation sim;
    QByteArray sent;
};

TEST_F(SimInstallationTest, AnswersEachCommandLineWithItsFrameAndPrompt) {
    // The third command is cut after "ad" and stays buffered without an answer, so just two
    // prompts come back. The next call completes it to "add: 7".
    sim.receive("ro:5\rch:2\rad");
    EXPECT_EQ(sent, QByteArray("\r\n\r\n>\r\n\r\n>"));
    sim.receive("d: 7\rdat: 99\r");
    EXPECT_EQ(sim.moduleMemory(5, 2, 7), 99);
    EXPECT_EQ(sim.received(), QByteArray("ro:5\rch:2\radd: 7\rdat: 99\r"));
    EXPECT_EQ(sim.receivedLines(), (QStringList{"ro:5", "ch:2", "add: 7", "dat: 99"}));
}

// The relay and curtain modules' lines: both forms of the memory address line, the relay state kept per
// module (a room-wide "lev:" reaching every module), and "SUBC" lines with CR LF answered by a prompt.
TEST_F(SimInstallationTest, KeepsRelayStatesAndModuleWritesAndPromptsSubcLines) {
    // Each "DA" goes to the address picked last: 26 to address 33, then 120 to address 28.
    sim.receive("ro: 4\rch: 2\rADD:33\rDA: 26\rADD: 28\rDA: 120\rlev: 192\r");
    EXPECT_EQ(sim.moduleMemory(4, 2, 33), 26);
    EXPECT_EQ(sim.moduleMemory(4, 2, 28), 120);
    EXPECT_EQ(sim.moduleLevel(4, 2), 192);
    // Channel 3 was never addressed, and -1 tells that apart from a level of 0.
    EXPECT_EQ(sim.moduleLevel(4, 3), -1);
    // Room 4 is still selected, so 64 replaces the 192 at channel 2 and also reaches channel 15,
    // the last of the room.
    sim.receive("ch:ALL\rlev: 64\r");
    EXPECT_EQ(sim.moduleLevel(4, 2), 64);
    EXPECT_EQ(sim.moduleLevel(4, 15), 64);
    sent.clear();
    sim.receive("SUBC 32,6\r\n");
    // The line feed behind the carriage return brings no second prompt, although it stays among
    // the received bytes.
    EXPECT_EQ(sent, QByteArray("\r\n\r\n>"));
    EXPECT_TRUE(sim.received().endsWith("SUBC 32,6\r\n"));
}

// The scene each module was last told: to the channel addressed, or to every module of the room.
TEST_F(SimInstallationTest, KeepsTheSceneRecalledAtEachModule) {
    sim.receive("ro 4\rch:2\rsc:3\rro:5\rch:ALL\rsc 1\r");
    EXPECT_EQ(sim.moduleScene(4, 2), 3);
    EXPECT_EQ(sim.moduleScene(4, 3), -1);
    EXPECT_EQ(sim.moduleScene(5, 7), 1);
    // Room 5 is still selected. "off" is kept as scene 0 at channel 7 alone, while channel 6 keeps
    // scene 1 from the room-wide line.
    sim.receive("ch:7\roff\r");
    EXPECT_EQ(sim.moduleScene(5, 7), 0);
    EXPECT_EQ(sim.moduleScene(5, 6), 1);
    // Six lines in the first call and two in the second, each answered by an empty reply.
    EXPECT_EQ(sent, QByteArray("\r\n\r\n>").repeated(8));
}

TEST_F(SimInstallationTest, HandlersAnswerBeforeTheBuiltInCommands) {
    sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("VER"))
            return QStringLiteral("KIVO V1.02");
        return std::nullopt;
    });
    sim.receive("VER\r");
    EXPECT_EQ(sent, QByteArray("\r\nKIVO V1.02\r\n>"));
}

TEST_F(SimInstallationTest, FaultsApplyToTheirLinesAndCount) {
    int drops = 0;
    QObject::connect(&sim, &SimInstallation::dropRequested, [&] { ++drops; });
    // Both rules have a count of 1 and their own prefix: the first "add:" line uses up the
    // silence, the second is answered normally, and the "off" rule waits untouched.
    sim.setFault(Fault::Silence, 0, 1, QStringLiteral("add:"));
    sim.setFault(Fault::DropConnection, 0, 1, QStringLiteral("off"));
    sim.receive("add: 1\r");
    EXPECT_TRUE(sent.isEmpty());
    sim.receive("add: 1\r");
    EXPECT_EQ(sent, QByteArray("\r\n\r\n>"));
    sim.receive("off\r");
    EXPECT_EQ(drops, 1);
}

TEST_F(SimInstallationTest, UnsolicitedLines) {
    sim.emitStatus(12, 3, 4);
    sim.emitPacket(0x3FF05, QByteArray::fromHex("FA0102"));
    // The address is lower-case hex without padding, the length is decimal and the data upper-case
    // hex.
    EXPECT_EQ(sent, QByteArray("\r\n<12:3:4\r\n>\r\n*3ff05,3,FA0102\r\n>"));
}

TEST_F(SimInstallationTest, AnswersTheHouseCodeInThreeDigits) {
    sim.receive("HO:1\rho:12\r");
    EXPECT_EQ(sent, QByteArray("\r\nHO:001\r\n>\r\nHO:012\r\n>"));
    EXPECT_EQ(sim.currentHouse(), 12);
}

TEST_F(SimInstallationTest, AddressingFormsOfTheRoomEditor) {
    struct Case {
        const char* line;
        int room;
        int channel;
    };
    // The rows share one installation and build on each other, so their order matters: the channel
    // rows expect the room 1000 left by the last room row. Two-part rooms are low byte first, 44 +
    // 1 * 256 = 300 and 232 + 3 * 256 = 1000. "cha:9" stands between the "all" forms so that the
    // next one has a channel to reset.
    const Case cases[] = {
        {"ro:12", 12, 0},    {"RO 7", 7, 0},     {"ro  44, 1", 300, 0}, {"ro: 232, 3", 1000, 0},
        {"ch:3", 1000, 3},   {"ch  4", 1000, 4}, {"cha: 5", 1000, 5},   {"CHA:6", 1000, 6},
        {"ch:ALL", 1000, 0}, {"cha:9", 1000, 9}, {"cha:all", 1000, 0},  {"CH:All", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        sim.receive(QByteArray(c.line) + '\r');
        EXPECT_EQ(sim.currentRoom(), c.room);
        EXPECT_EQ(sim.currentChannel(), c.channel);
    }
}

TEST_F(SimInstallationTest, MemoryLinesInEveryCaseAndChannelZeroReachesTheWholeRoom) {
    sim.receive(
        "ro 4\rch  2\radd  1\rda  127\rADD:24\rDA:1\rCHA: 3\rAdd: 9\rDAT:191\rcha: 0\radd:36\rdat: 40\r");
    EXPECT_EQ(sim.moduleMemory(4, 2, 1), 127);
    EXPECT_EQ(sim.moduleMemory(4, 2, 24), 1);
    EXPECT_EQ(sim.moduleMemory(4, 3, 9), 191);
    for (int channel = 0; channel <= 15; ++channel)
        EXPECT_EQ(sim.moduleMemory(4, channel, 36), 40) << channel;
    // The room-wide write stays within room 4; memory that was never written reads 0.
    EXPECT_EQ(sim.moduleMemory(5, 2, 36), 0);
}

TEST_F(SimInstallationTest, EachLineKeepsTheTimeItArrived) {
    // The clock is created before the first line arrives, and only the difference of the two times
    // is compared, so its starting value does not matter.
    kestal::test::VirtualClock clock;
    sim.receive("ch 1\r");
    clock.advance(500);
    sim.receive("ch 2\r");
    ASSERT_EQ(sim.timedLines().size(), 2);
    EXPECT_EQ(sim.timedLines()[0].line, QStringLiteral("ch 1"));
    EXPECT_EQ(sim.timedLines()[1].atMs - sim.timedLines()[0].atMs, 500);
    sim.clearReceived();
    EXPECT_TRUE(sim.timedLines().isEmpty());
}
