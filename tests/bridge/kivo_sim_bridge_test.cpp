// The bridge played by the kivo-sim program on a loopback TCP port, set up and read through its
// standard input as someone checking the program from outside would, with the program's bridge window
// driving it.
#include "bridge_holiday_window.h"
#include "bridge_registration.h"
#include "bridge_window.h"
#include "bridge_window_fixture.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database_test_support.h"
#include "holiday_diag_window.h"
#include "link/bridge_connection.h"
#include "link/bridge_settings.h"
#include "link/link_state.h"
#include "maintenance/web_settings.h"
#include "rf_bridge_window.h"
#include "support/child_process.h"
#include "support/stub_windows.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace kestal::test {
namespace {

// Each test gets its own simulator process. Commands go in through its standard input, the
// program's windows drive the bridge over TCP, and dumps read back what reached it. A command that
// prints nothing is sent with simulator.write, and one that prints a line goes through command().
// Mixing them up leaves an unread line behind that the next command() would take as its own reply.
class KivoSimBridgeTest : public MainWindowFixture {
  protected:
    // The order matters: the port is known only once the simulator has announced it, and the
    // settings must hold it before a test calls tcpBridgeInit. A failed ASSERT here skips the test
    // body, but TearDown still runs.
    void SetUp() override {
        env.clock.setGraceMs(1000);
        endWithThisProcess(simulator);
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        simulator.start(QStringLiteral(KIVO_SIM_PROGRAM), {QStringLiteral("--tcp"), QStringLiteral("0")});
        ASSERT_TRUE(simulator.waitForStarted());
        const QString listening = readLine();
        ASSERT_TRUE(listening.startsWith(QLatin1String("listening on 127.0.0.1:")))
            << listening.toStdString();
        resetBridgeConnection();
        setSetting(QString::fromLatin1(kBridgeTcpPortKey), listening.section(QLatin1Char(':'), 1).toInt());
        setSetting(QString::fromLatin1(kWebServerUrlKey), server.baseUrl());
        setConfig(QStringLiteral("config4"), QStringLiteral("127.0.0.1"));
        setConfig(QStringLiteral("config3"), QStringLiteral("1"));
        setConfig(QStringLiteral("HouseId"), 12);
        // Leaves one known room, number 5 named Hall, so the uploaded bytes can be compared
        // exactly.
        runSqliteScript(defaultDatabase(),
                        QStringLiteral("DELETE FROM Rooms; UPDATE KVHH_Audio SET ZoneStatus = 0;"
                                       "INSERT INTO Rooms (RoomNumber, RoomName) VALUES (5, 'Hall');"));
        registerBridgeSubsystem();
    }
    // Windows and connection go first, while the simulator is still there to talk to; only then is
    // it told to quit.
    void TearDown() override {
        unloadAllWindowsAndDisconnect();
        simulator.write("quit\n");
        simulator.waitForFinished(5000);
    }
    void unloadAllWindowsAndDisconnect() {
        for (QWidget* window : WindowRegistry::loadedWindows())
            WindowRegistry::unload(window);
        resetBridgeConnection();
    }
    // Waits for a whole line, since output can arrive in pieces. The five seconds start afresh
    // with each piece, and a timeout or an ended process gives a null string, which then fails the
    // caller's comparison.
    QString readLine() {
        while (!simulator.canReadLine()) {
            if (!simulator.waitForReadyRead(5000))
                return QString();
        }
        return QString::fromLatin1(simulator.readLine()).trimmed();
    }
    // A command on the simulator's standard input and the line it printed for it.
    QString command(const char* line) {
        simulator.write(QByteArray(line) + '\n');
        return readLine();
    }

    QProcess simulator;
    LoopbackHttpServer server;
};

TEST_F(KivoSimBridgeTest, VersionPreloadedBytesRefusedWritesAndDumps) {
    simulator.write("version Kivo V1.02.02 KVNET NOV-BRIDGE\n");
    simulator.write("putblock 1 0 5AFF\n");
    // The two lines before print nothing, so this reply also proves that the simulator has handled
    // them before the program connects.
    EXPECT_EQ(command("dumpblock 1 0 2"), "5AFF");
    tcpBridgeInit();
    ASSERT_TRUE(gBridgeConnected);
    loadMainWindow();
    menuItem(QStringLiteral("mnuCan"))->trigger();
    BridgeWindow* window = WindowRegistry::loaded<BridgeWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("lblVer"))->text(), "Version 1.02.02");

    control<QPushButton>(window, QStringLiteral("cmdUpload"))->click();
    EXPECT_EQ(env.messages.texts(), QStringList());
    // The last argument counts bytes, so 6 gives twelve hex digits. Here 05 is the room number and
    // 48 61 6C 6C is Hall in ASCII.
    EXPECT_EQ(command("dumpblock 0 64 6"), "800548616C6C");
    // The second byte was preloaded as FF, so 00 shows that the upload wrote it.
    EXPECT_EQ(command("dumpblock 1 0 2"), "5A00");
    EXPECT_EQ(command("dumpblock 1 400 4"), "00000000") << "no levels below 1.02.03";

    simulator.write("fault refusewrites\n");
    control<QPushButton>(window, QStringLiteral("cmdUpload"))->click();
    // The first upload showed no message, so the single one here comes from the refused write.
    // ASSERT guards the index on the next line.
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
    EXPECT_EQ(command("dumpblock 1 0 2"), "5A00");
    simulator.write("fault none\n");
}

TEST_F(KivoSimBridgeTest, HolidayMaskAndLogInTheDumpsAndTheWiredVersion) {
    tcpBridgeInit();
    ASSERT_TRUE(gBridgeConnected);
    loadMainWindow();
    menuItem(QStringLiteral("mnuBridgeHoliday"))->trigger();
    auto* holiday = WindowRegistry::loaded<BridgeHolidayWindow>();
    ASSERT_NE(holiday, nullptr);
    holiday->findChild<QComboBox*>(QStringLiteral("cmboRmFrom"))->setCurrentIndex(0);
    control<QPushButton>(holiday, QStringLiteral("CmdExclude"))->click();
    control<QPushButton>(holiday, QStringLiteral("cmdUpload"))->click();
    EXPECT_EQ(env.messages.texts(), QStringList{"Upload Complete"});
    // FE is 1111 1110 in binary: excluding one entry cleared one bit, and the next byte keeps all
    // of its bits.
    EXPECT_EQ(command("dumpblock 0 2368 2"), "FEFF");
    EXPECT_EQ(command("dumpblock 0 2369 1"), "FF");

    showHolidayDiagWindow();
    auto* generator = WindowRegistry::loaded<HolidayDiagWindow>();
    ASSERT_NE(generator, nullptr);
    generator->findChild<QLineEdit*>(QStringLiteral("txtNumber"))->setText(QStringLiteral("2"));
    control<QPushButton>(generator, QStringLiteral("cmdGenerate"))->click();
    // The number 2 gives two records of 16 bytes, one on each row here. They differ in the fifth
    // byte, 00 and 1E, and in the eleventh, 00 and 01.
    EXPECT_EQ(command("dumpblock 0 2560 32"),
              "FD00000100D804003101000000000000"
              "FD0000011ED804003101010000000000");
    EXPECT_EQ(command("blocks"), "2368 2369 2560");

    // Nothing opens the radio-bridge window; a developer makes it.
    simulator.write("wired-version 0200030104\n");
    auto* radio = WindowRegistry::instance<RFBridgeWindow>();
    radio->show();
    control<QPushButton>(radio, QStringLiteral("cmdAYT"))->click();
    // The last three of the five bytes set above, 03 01 04, appear as 3.1.4.
    EXPECT_EQ(control<QLabel>(radio, QStringLiteral("txtStatus"))->text(), "On-Line. Version 3.1.4");
    EXPECT_TRUE(radio->RFBridgeAYT());
    // Five bytes were accepted without a reply, while these ten are turned down with one, so
    // command() has a line to read.
    EXPECT_EQ(command("wired-version 00112233445566778899"), "unknown command");
}

}  // namespace
}  // namespace kestal::test
