// "Upload" over real links: the simulated remote on the device side of a pty pair behind the COM port
// link, and the kivo-sim program behind the cable link (the fake cable transport on a socat pty), set
// up and read through its standard input as someone checking the program from outside would.
#include "common/settings.h"
#include "common/wait.h"
#include "kvhh_window.h"
#include "link/block_transfer.h"
#include "link/com_port_link.h"
#include "link/ftdi_link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "remote_config_upload.h"
#include "remote_erase_guard.h"
#include "remote_upload_fixture.h"
#include "rooms/channel_window.h"
#include "sim_device_memory.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "sim_remote.h"
#include "support/fake_ftdi_transport.h"
#include "support/kivo_sim_program.h"
#include "support/serial_pair_traffic.h"
#include "support/sim_program_cable_traffic.h"
#include "support/socat_pair.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

namespace kestal::test {
namespace {

const QList<int> kConfirmedBlocks = blockRanges({{0, 2}, {17, 19}, {145, 152}});
const QList<int> kUnconfirmedBlocks = blockRanges({{0, 16}, {81, 144}, {17, 80}, {145, 152}, {442, 505}});

QString blockText(const QList<int>& blocks) {
    QStringList numbers;
    for (const int block : blocks)
        numbers.append(QString::number(block));
    return numbers.join(QLatin1Char(' '));
}

class RemoteUploadOverComPortTest : public RemoteWindowFixture {
  protected:
    static constexpr int kPort = 3;

    void SetUp() override {
        ASSERT_TRUE(pty.isReady());
        ASSERT_TRUE(endpoint.isOpen());
        // Replies are real input through socat: a busy machine may hold one back a while.
        env.clock.setGraceMs(200);
        env.mapCommPort(kPort, pty.programSide());
        openWindow();
        gCommPortFound = scanCommPorts(gCommPortAvailable);
        int port = kPort;
        ASSERT_TRUE(openCommPort(port, 9600));
        sim.emitRaw(">");
        ASSERT_TRUE(waitFor([] { return gReplyReceived; }, 1000));
    }
    void TearDown() override { comPortLink().close(); }

    SocatPair pty;
    sim::SimInstallation sim;
    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
    sim::SimRemote remote{sim, memory, remoteEraseGuard()};
    sim::SimSerialEndpoint endpoint{sim, pty.deviceSide()};
    SerialPairTraffic traffic{env.clock, endpoint.port()};
};

TEST_F(RemoteUploadOverComPortTest, TheBlocksWithAndWithoutTheEraseConfirmed) {
    remoteConfigLists() = listsOfSizes(5, 12, 0, 0);
    setHouseText(QStringLiteral("300"));
    env.messages.clear();
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        memory.clearBlockLog();
        remote.setEraseSilent(!answered);
        upload();
        EXPECT_EQ(memory.blocksWritten(), answered ? kConfirmedBlocks : kUnconfirmedBlocks);
        EXPECT_EQ(remote.block(0).left(3), QByteArray("\x01\x04\x00", 3));
        EXPECT_EQ(remote.block(1).left(8), QByteArray("\x01\x40"
                                                      "Room 1"));
        EXPECT_EQ(remote.block(19).mid(48, 7), QByteArray("\x01\x4C"
                                                          "Ch 11"));
        expectRestored();
    }
    EXPECT_EQ(env.messages.texts(), QStringList{kInvalidHouseText});
    EXPECT_EQ(houseText(), "1");

    // An unreadable header: no erase is sent.
    remote.setHeaderUnreadable(true);
    env.messages.clear();
    sim.clearReceived();
    upload();
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem reading from the device"});
    EXPECT_FALSE(sim.receivedLines().contains(QStringLiteral("FAC 618")));
    EXPECT_EQ(remote.erasures(), 1);
    expectRestored();
}

TEST_F(RemoteUploadOverComPortTest, AfterThePulledCableCameBackTheRemoteIsReadAndWritten) {
    remoteConfigLists() = listsOfSizes(5, 12, 0, 0);
    pty.pull();
    env.messages.clear();
    upload();
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem reading from the device"});
    EXPECT_EQ(remote.erasures(), 0);

    ASSERT_TRUE(plugPairBack(pty, endpoint, traffic));
    env.messages.clear();
    memory.clearBlockLog();
    upload();
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(remote.erasures(), 1);
    EXPECT_EQ(memory.blocksWritten(), kConfirmedBlocks);
    EXPECT_EQ(remote.block(1).left(8), QByteArray("\x01\x40"
                                                  "Room 1"));
    expectRestored();
}

// A room renamed and a channel named in the room editor, typed and not yet left, then the remote's
// window clicked: Get Room Data counts them and the Upload writes them into the remote's memory.
TEST_F(RemoteUploadOverComPortTest, TheNamesTheRoomEditorShowsNotYetLeftReachTheRemote) {
    setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("1, 'Default Room'")});
    rooms::ChannelWindow* editor = rooms::showChannelWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // Each box clicked, its text selected and typed over.
    for (const auto& [box, typed] : {std::pair{"Text4", "Lobby"}, std::pair{"Text1_1", "Chandelier"}}) {
        auto* edit = editor->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(typed));
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdGetRoom")), Qt::LeftButton);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label8_0"))->text(), QStringLiteral("Rooms =  1"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label8_1"))->text(),
              QStringLiteral("Channels =  1"));
    setHouseText(QStringLiteral("9"));
    upload();
    EXPECT_EQ(env.messages.texts(), QStringList());
    const QByteArray remembered = memory.bytes(0, 0, 160 * 64);
    EXPECT_TRUE(remembered.contains("Lobby"));
    EXPECT_TRUE(remembered.contains("Chandelier"));
    EXPECT_FALSE(remembered.contains("Default Room"));
    expectRestored();
}

class RemoteUploadOverCableTest : public RemoteWindowFixture {
  protected:
    // Replies come from another process: while bytes are on their way, only a long real silence counts
    // as a time-out.
    static constexpr int kGraceMs = 1000;
    static constexpr int kGuard = 731;
    static constexpr int kPollMs = 1;

    void SetUp() override {
        ASSERT_TRUE(pty.isReady());
        env.clock.setGraceMs(kGraceMs);
        // The program and the simulated remote read the same erase guard.
        setSetting(QLatin1String(kRemoteEraseGuardKey), kGuard);
        ASSERT_TRUE(simulator.start(QStringLiteral(KIVO_SIM_PROGRAM), pty.deviceSide(),
                                    {QStringLiteral("--remote")}, true));
        openWindow();
        const int cable = ftdi.addCable("KIVO KVH Smart", "1", pty.programSide());
        ASSERT_TRUE(ftdiOpen());
        // The main window polls the cable every 20 ms; polling faster keeps the 231 block writes brief.
        startReceiveTimer(kPollMs);
        simulator.write("line ready");
        ASSERT_TRUE(waitFor([] { return gReplyReceived; }, 5000));
        traffic = std::make_unique<SimProgramCableTraffic>(env.clock, ftdi, cable, simulator);
    }
    void TearDown() override {
        traffic.reset();
        stopReceiveTimer();
        resetFtdiCable();
    }

    QString command(const char* line) { return simulator.command(line); }

    SocatPair pty;
    KivoSimProgram simulator;
    FakeFtdiTransport ftdi;
    std::unique_ptr<SimProgramCableTraffic> traffic;
};

TEST_F(RemoteUploadOverCableTest, TheRemoteHoldsWhatWasUploaded) {
    remoteConfigLists() = listsOfSizes(5, 12, 0, 0);
    setHouseText(QStringLiteral("9"));
    simulator.write("put 0 000000FE0001");
    upload();
    EXPECT_EQ(command("blocks"), blockText(kConfirmedBlocks));
    EXPECT_EQ(command("dump 0 6"), "090400FF0001") << "house 9, room 4, all channels, Last Room, Default";
    EXPECT_EQ(command("dump 40 4"), "0140526F") << "room 1, \"Ro\"...";
    EXPECT_EQ(command("dump 100 4"), "FFFFFFFF") << "block 4 erased";
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(QByteArray::fromHex(command("received").toLatin1()).count("FAC 731\r"), 1);
    expectRestored();
}

TEST_F(RemoteUploadOverCableTest, AnEraseNotTakenHasEveryBlockWritten) {
    remoteConfigLists() = listsOfSizes(5, 12, 0, 0);
    setHouseText(QStringLiteral("9"));
    simulator.write("fault erase-silent");
    upload();
    EXPECT_EQ(command("blocks"), blockText(kUnconfirmedBlocks));
    EXPECT_EQ(command("dump 0 3"), "090400") << "house 9, room 4";
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The erase carried the guard of the setting.
    EXPECT_EQ(QByteArray::fromHex(command("received").toLatin1()).count("FAC 731\r"), 1);
    expectRestored();
}

}  // namespace
}  // namespace kestal::test
