// The time clock played by the kivo-sim program at the far end of a pty pair, set up and read through
// its standard input as someone checking the program from outside would.
#include "clock_event_transfer.h"
#include "clock_fixture.h"
#include "common/wait.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "support/kivo_sim_com_port.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QSerialPort>

using namespace kestal;

class KivoSimClockTest : public ::testing::Test {
  protected:
    // If opening fails, the fatal assertion makes GoogleTest skip the test body, while TearDown
    // still closes the port.
    void SetUp() override {
        ASSERT_TRUE(comPort.open(env, QStringLiteral(KIVO_SIM_PROGRAM), {QStringLiteral("--time-clock")}));
    }
    void TearDown() override { comPort.close(); }

    QString command(const char* line) { return comPort.simulator.command(line); }

    // env has to stay above project: members are built in the order of their declaration, and
    // project needs env.programFolder.
    test::LinkTestEnvironment env;
    test::KivoSimComPort comPort;
    test::ClockProject project{env.programFolder};
    test::RecordingProgress progress;
};

TEST_F(KivoSimClockTest, PutBytesDownloadAndDumpWhatWasUploaded) {
    // Fills the first two 8-byte event slots through the program and not over the link. Addresses
    // are hexadecimal, as in 3f8, but the length of a dump is decimal: 16 bytes give 32 digits.
    comPort.simulator.write("put 0 011E073E04030000");
    comPort.simulator.write("put 8 28CF007F0C307F00");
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
    // Three events take 24 bytes, and the fourth slot must read as erased. QByteArray::toHex gives
    // lower case, hence toUpper.
    EXPECT_EQ(command("dump 0 32"),
              QString::fromLatin1((test::dawnMacroStopSlot() + test::morningSceneSlot() +
                                   test::duskLevelSlot() + QByteArray(8, '\xFF'))
                                      .toHex()
                                      .toUpper()));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(KivoSimClockTest, TheClocksSettingsAnswerAndChange) {
    // A name with = sets a value and the bare name asks for it; LAT and lat are the same setting.
    sendLineAndWait(u"LAT=-34");
    sendLineAndWait(u"lat");
    EXPECT_EQ(gLastLine, QStringLiteral("-34"));
    sendLineAndWait(u"time");
    EXPECT_EQ(gLastLine, QStringLiteral("09:30:07"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}
