// A status report or another device's packet that the interface forwards while it answers one of the
// program's lines, over the pty with the kivo-sim program: such a line comes with a prompt of its own,
// which neither passes for the interface's answer nor hides it.
#include "common/wait.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "shell/command_reply.h"
#include "support/kivo_sim_com_port.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace kestal;

namespace {

const QString kVersion = QStringLiteral("KIVO V1.04 RS232 KVCOM");
const QString kFailure = QStringLiteral("Communication Failure.  Check COMM port and try again.");

struct BesideCase {
    const char* name;
    const char* fault;       // the kivo-sim fault command, or empty for none
    const char* word;        // the command word whose answer it meets
    const char* deviceLine;  // the device's line it brings, or nullptr
    bool answered;           // whether the interface's answer comes at all
};

void PrintTo(const BesideCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceLineBesideAnswerTest : public ::testing::TestWithParam<BesideCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(comPort.open(env, QStringLiteral(KIVO_SIM_PROGRAM))); }
    void TearDown() override { comPort.close(); }

    // Sets the fault with the word the interface's answer belongs to; "received" prints a line, so the
    // simulator has taken the commands before anything is sent.
    void setFault() {
        comPort.simulator.write(QByteArray("version ") + kVersion.toLatin1());
        if (*GetParam().fault)
            comPort.simulator.write(QByteArray(GetParam().fault) + ' ' + GetParam().word);
        comPort.simulator.command("received");
    }
    // Waits until the device's line of the case has come too, so it cannot be late for the check.
    void awaitDeviceLine(quint64 before) {
        if (const char* line = GetParam().deviceLine)
            EXPECT_TRUE(waitFor(
                [before, line] { return lineCompletedSince(before, QString::fromLatin1(line)); }, 5000));
    }

    test::LinkTestEnvironment env;
    test::KivoSimComPort comPort;
};

// Writing one byte of module memory: "add:" then "dat:", each acknowledged by the interface's prompt.
class MemoryWriteBesideDeviceLine : public DeviceLineBesideAnswerTest {};

TEST_P(MemoryWriteBesideDeviceLine, IsAcknowledgedOnlyByTheInterface) {
    setFault();
    const quint64 before = gLinesCompleted;
    gTransferOk = true;
    writeEepromByte(5, 77);
    awaitDeviceLine(before);
    if (GetParam().answered) {
        EXPECT_TRUE(gTransferOk);
        EXPECT_TRUE(env.messages.shown().isEmpty());
    } else {
        EXPECT_FALSE(gTransferOk) << "a status report's prompt passed for the acknowledgement";
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown().front().text, kFailure);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLines, MemoryWriteBesideDeviceLine,
    ::testing::Values(BesideCase{"Quiet", "", "", nullptr, true},
                      BesideCase{"AddressStatusBehind", "fault status-behind", "add", "<51:5:80", true},
                      BesideCase{"AddressStatusAhead", "fault status-ahead", "add", "<51:5:80", true},
                      BesideCase{"DataPacketBehind", "fault packet-behind", "dat", "*4b00703,3,0A0101", true},
                      BesideCase{"DataStatusAhead", "fault status-ahead", "dat", "<51:5:80", true},
                      BesideCase{"AddressStatusInstead", "fault status-instead", "add", "<51:5:80", false},
                      BesideCase{"DataStatusInstead", "fault status-instead", "dat", "<51:5:80", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Asking the interface its version as the main window and the identity query do: the prompt, then the
// interface's line.
class VersionAskBesideDeviceLine : public DeviceLineBesideAnswerTest {};

TEST_P(VersionAskBesideDeviceLine, GetsTheInterfacesOwnLine) {
    setFault();
    const quint64 before = gLinesCompleted;
    const CommandReply reply(u"VER");
    const bool prompted = waitFor([&reply] { return reply.prompted(); }, 10000);
    awaitDeviceLine(before);
    if (GetParam().answered) {
        EXPECT_TRUE(prompted);
        EXPECT_EQ(reply.line(), kVersion);
    } else {
        EXPECT_FALSE(prompted) << "a status report's prompt passed for the answer";
        EXPECT_FALSE(reply.answered());
        EXPECT_EQ(reply.line(), QString()) << "a status report was taken for the answer";
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLines, VersionAskBesideDeviceLine,
    ::testing::Values(BesideCase{"Quiet", "", "", nullptr, true},
                      BesideCase{"StatusBehind", "fault status-behind", "VER", "<51:5:80", true},
                      BesideCase{"StatusAhead", "fault status-ahead", "VER", "<51:5:80", true},
                      BesideCase{"PacketBehind", "fault packet-behind", "VER", "*4b00703,3,0A0101", true},
                      BesideCase{"StatusInstead", "fault status-instead", "VER", "<51:5:80", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
