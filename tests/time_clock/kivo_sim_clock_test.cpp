// The time clock played by the kivo-sim program at the far end of a pty pair, set up and read through
// its standard input as someone checking the program from outside would.
#include "clock_event_transfer.h"
#include "clock_fixture.h"
#include "common/wait.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "support/kivo_sim_program.h"
#include "support/link_test_environment.h"
#include "support/socat_pair.h"

#include <gtest/gtest.h>
#include <QSerialPort>

using namespace kestal;

class KivoSimClockTest : public ::testing::Test {
  protected:
    static constexpr int kPort = 3;
    // Replies come from another process: only a long real silence counts as a time-out.
    static constexpr int kGraceMs = 1000;

    void SetUp() override {
        ASSERT_TRUE(pty.isReady());
        env.clock.setGraceMs(kGraceMs);
        for (int port = 1; port <= kMaxCommPort; ++port)
            env.mapCommPort(port, env.programFolder.filePath(QStringLiteral("no-such-port")));
        env.mapCommPort(kPort, pty.programSide());
        ASSERT_TRUE(simulator.start(QStringLiteral(KIVO_SIM_PROGRAM), pty.deviceSide(),
                                    {QStringLiteral("--time-clock")}));
        gCommPortFound = scanCommPorts(gCommPortAvailable);
        int port = kPort;
        ASSERT_TRUE(openCommPort(port, 9600));
        // The interface's prompt: reply lines open only after one.
        simulator.write("line ready");
        ASSERT_TRUE(waitFor([] { return gReplyReceived; }, 5000));
    }
    void TearDown() override { comPortLink().close(); }

    QString command(const char* line) { return simulator.command(line); }

    test::LinkTestEnvironment env;
    test::SocatPair pty;
    test::KivoSimProgram simulator;
    test::ClockProject project{env.programFolder};
    test::RecordingProgress progress;
};

TEST_F(KivoSimClockTest, PutBytesDownloadAndDumpWhatWasUploaded) {
    simulator.write("put 0 011E073E04030000");
    simulator.write("put 8 28CF007F0C307F00");
    EXPECT_EQ(command("dump 0 16"), QStringLiteral("011E073E0403000028CF007F0C307F00"));
    EXPECT_EQ(command("dump 3f8 8"), QStringLiteral("FFFFFFFFFFFFFFFF")) << "erased where nothing was put";
    ASSERT_EQ(downloadEvents(project.database(), progress), TransferOutcome::Done);
    const QList<EventRow> rows = project.storedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].stored(EventField::Minute), 30);
    EXPECT_EQ(rows[1].stored(EventField::DDOffset), -15);

    test::storeEventRows(project.database(),
                         {test::dawnMacroStop(), test::morningScene(), test::duskLevel()});
    ASSERT_EQ(uploadEvents(project.database(), progress), TransferOutcome::Done);
    EXPECT_EQ(command("dump 0 32"),
              QString::fromLatin1((test::dawnMacroStopSlot() + test::morningSceneSlot() +
                                   test::duskLevelSlot() + QByteArray(8, '\xFF'))
                                      .toHex()
                                      .toUpper()));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(KivoSimClockTest, TheClocksSettingsAnswerAndChange) {
    sendLineAndWait(u"LAT=-34");
    sendLineAndWait(u"lat");
    EXPECT_EQ(gLastLine, QStringLiteral("-34"));
    sendLineAndWait(u"time");
    EXPECT_EQ(gLastLine, QStringLiteral("09:30:07"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}
