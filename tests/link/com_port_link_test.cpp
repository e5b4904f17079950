/*
 * Exercises the COM port link over a pseudo-terminal, with a simulated installation on the far
 * side. The fixture replaces the window and status hooks with ones that record what the link asks
 * for, and message boxes are collected in env. Tests scan for ports, open one through
 * openCommPort() or the openLink helpers, send lines and compare the bytes the simulator received.
 * The later tests pull the cable and plug it back, following the link from lost to reopened. Port
 * table, open flag and port number are globals, so tests that call openCommPort() directly on a
 * fresh link fill the table with a scan first.
 */
#include "common/wait.h"
#include "link/command_channel.h"
#include "link/link_hooks.h"
#include "module_bytes_upload.h"
#include "sim_over_pty.h"
#include "support/child_process.h"

#include <QProcess>
#include <QSerialPort>

using namespace kestal;

class ComPortLinkTest : public test::SimOverPty {
  protected:
    ComPortLinkTest() {
        linkHooks().setStatusPanel = [this](int panel, const QString& text) { panels.append({panel, text}); };
        // openCommPort() returns only after this window has closed, so the hook must also arrange
        // the closing. It does so on the test clock, one second after the window is shown.
        linkHooks().showCommunicationWindow = [this] {
            ++communicationWindowShown;
            communicationWindowVisible = true;
            // The user picks nothing and closes the window a little later.
            env.clock.callAt(env.clock.nowMs() + 1000, nullptr,
                             [this] { communicationWindowVisible = false; });
        };
        linkHooks().isCommunicationWindowVisible = [this] { return communicationWindowVisible; };
        linkHooks().isBridgeEnabled = [this] { return bridgeEnabled; };
    }

    // Another program holds the port: a second process with the port open.
    std::unique_ptr<QProcess> holdPortInAnotherProcess() {
        // Keep the returned pointer for as long as the port is to be held: destroying a QProcess
        // kills its process, which lets the port go.
        auto holder = std::make_unique<QProcess>();
        test::endWithThisProcess(*holder);
        holder->start(QStringLiteral(KIVO_SIM_PROGRAM), {QStringLiteral("--pty"), pty.programSide()});
        holder->waitForStarted();
        // The simulator answers its control commands once its port is open.
        holder->write("received\n");
        holder->waitForReadyRead(5000);
        return holder;
    }

    // A list rather than a map by panel, so a repeated or unexpected status text shows up as an
    // extra element.
    QList<std::pair<int, QString>> panels;
    int communicationWindowShown = 0;
    bool communicationWindowVisible = false;
    bool bridgeEnabled = false;
};

TEST_F(ComPortLinkTest, ScanFindsThePresentPorts) {
    // Gives the one pseudo-terminal a second port number, so the scan has two ports to find.
    env.mapCommPort(5, pty.deviceSide());
    // Indexed by port number, which is why the loop starts at 1 and entry 0 is left out.
    bool available[15] = {};
    ASSERT_TRUE(scanCommPorts(available));
    for (int port = 1; port <= kMaxCommPort; ++port)
        EXPECT_EQ(available[port], port == kPort || port == 5) << port;
}

TEST_F(ComPortLinkTest, ScanWithNoPortLeavesTheArrayAlone) {
    // Points the fixture's port at a path that does not exist, which leaves the scan nothing to
    // find.
    env.mapCommPort(kPort, env.programFolder.filePath(QStringLiteral("gone")));
    bool available[15];
    // Starts from true because an array of false could not show whether the scan had cleared it.
    std::fill(std::begin(available), std::end(available), true);
    EXPECT_FALSE(scanCommPorts(available));
    EXPECT_TRUE(std::all_of(std::begin(available), std::end(available), [](bool b) { return b; }));
}

TEST_F(ComPortLinkTest, ScanCountsAPortHeldByAnotherProgramAsPresent) {
    auto holder = holdPortInAnotherProcess();
    bool available[15] = {};
    EXPECT_TRUE(scanCommPorts(available));
    EXPECT_TRUE(available[kPort]);
    // The scan above filled the local array, so the global table is marked by hand. The refusal
    // that follows then cannot come from the port being listed as absent.
    gCommPortAvailable[kPort] = true;
    EXPECT_FALSE(isCommPortFree(kPort));
}

TEST_F(ComPortLinkTest, OpensAt1200WithStatusText) {
    ASSERT_TRUE(openLink(1200));
    EXPECT_TRUE(gCommPortOpen);
    EXPECT_EQ(gCommPortNumber, kPort);
    EXPECT_EQ(comPortLink().port().baudRate(), 1200);
    EXPECT_EQ(comPortLink().port().flowControl(), QSerialPort::NoFlowControl);
    // The list holds every call, so this also shows that opening wrote no other status.
    EXPECT_EQ(panels, (QList<std::pair<int, QString>>{{1, "COM:3"}}));
    EXPECT_EQ(commSettingsText(1200), "1200,N,8,1");
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(ComPortLinkTest, OpensAt9600) {
    ASSERT_TRUE(openLink(9600));
    EXPECT_EQ(comPortLink().port().baudRate(), 9600);
}

TEST_F(ComPortLinkTest, ReopeningTheOpenPortAsksNothing) {
    ASSERT_TRUE(openLink());
    int port = kPort;
    EXPECT_TRUE(openCommPort(port, 1200));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(comPortLink().port().isOpen());
}

TEST_F(ComPortLinkTest, UnusablePortsAreReportedAndTheCommunicationWindowShown) {
    struct Case {
        int port;
        bool bridge;
        QStringList messages;
    };
    // Port 0 is invalid, while 15 and 4 get the message for a port that is not available. With the
    // bridge enabled its own message comes first, so port 0 then gives two boxes.
    const Case cases[] = {
        {0, false, {"Invalid COM port"}},
        {0, true, {"KIVO Bridge selected", "Invalid COM port"}},
        {15, false, {"COM15 Not Available"}},
        {4, false, {"COM4 Not Available"}},
    };
    gCommPortFound = scanCommPorts(gCommPortAvailable);
    for (const Case& c : cases) {
        env.messages.clear();
        communicationWindowShown = 0;
        bridgeEnabled = c.bridge;
        // A stale number, so that the 0 expected below proves the failed call reset it.
        gCommPortNumber = 9;
        int port = c.port;
        EXPECT_FALSE(openCommPort(port, 1200)) << c.port;
        EXPECT_EQ(env.messages.texts(), c.messages) << c.port;
        for (const MessageRequest& box : env.messages.shown()) {
            EXPECT_EQ(box.icon, MessageIcon::Exclamation);
            EXPECT_EQ(box.title, programTitle());
        }
        EXPECT_EQ(communicationWindowShown, 1);
        EXPECT_FALSE(communicationWindowVisible) << "returns only once the window is closed";
        EXPECT_EQ(gCommPortNumber, 0);
        EXPECT_FALSE(gCommPortOpen);
    }
}

TEST_F(ComPortLinkTest, PortTakenByAnotherProgram) {
    // The table lists COM3 as present, so the refusal comes from the other process holding it. The
    // user reads the same text as for an absent port.
    gCommPortFound = scanCommPorts(gCommPortAvailable);
    auto holder = holdPortInAnotherProcess();
    bridgeEnabled = true;
    int port = kPort;
    EXPECT_FALSE(openCommPort(port, 1200));
    EXPECT_EQ(env.messages.texts(), (QStringList{"KIVO Bridge selected", "COM3 Not Available"}));
    EXPECT_EQ(communicationWindowShown, 1);
}

TEST_F(ComPortLinkTest, UnknownPortWhileAnotherIsOpenFailsAtOnce) {
    // With a link already open, port 15 fails without the message and window it causes when none
    // is open.
    ASSERT_TRUE(openLink());
    int port = 15;
    EXPECT_FALSE(openCommPort(port, 1200));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(communicationWindowShown, 0);
}

TEST_F(ComPortLinkTest, InstallationReceivesExactlyTheBytesSent) {
    ASSERT_TRUE(openLink());
    send(QStringLiteral("ro:12\rch:3\r"));
    send(QStringLiteral("lev: 254\r"));
    const QByteArray expected("ro:12\rch:3\rlev: 254\r");
    // Waits for the length, not for equality, so that wrong bytes end the wait and show up in the
    // comparison.
    EXPECT_TRUE(waitFor([&] { return sim.received().size() >= expected.size(); }, 5000));
    EXPECT_EQ(sim.received(), expected);
}

TEST_F(ComPortLinkTest, NothingIsSentWithNoLinkOpen) {
    ASSERT_TRUE(openLink());
    comPortLink().port().close();
    send(QStringLiteral("off\r"));
    // There is no event to wait for when nothing should arrive, so a stray byte gets a fixed time
    // to show itself.
    pauseFor(100);
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(ComPortLinkTest, RepliesAreDecodedAsSoonAsTheyArrive) {
    ASSERT_TRUE(openLink());
    sendCommandLine(u"ro:12");
    ASSERT_TRUE(waitFor([] { return gReplyReceived; }, 5000));
    // This status is not the answer to a line just sent. The simulator sends 4 and the table must
    // hold 2, so the check covers the decoding as well as the arrival.
    sim.emitStatus(12, 3, 4);
    EXPECT_TRUE(waitFor([] { return gRoomChannelScene[12][3] == 2; }, 5000));
}

TEST_F(ComPortLinkTest, ACablePulledMidTransferIsOpenedAgainByTheNextTransfer) {
    ASSERT_TRUE(openLinkWithPrompt());
    constexpr int kBytes = 16;
    int written = 0;
    QObject::connect(&sim, &sim::SimInstallation::moduleMemoryWritten, &sim, [&] {
        // Pulls the cable at the sixth of sixteen bytes. The count is never reset, so the second
        // upload carries on past 6 and is not interrupted.
        if (++written == 6)
            pullCable();
    });
    test::uploadModuleBytes(kBytes);
    EXPECT_FALSE(gTransferOk);
    // No transfer window runs this upload: the loss is told as well.
    EXPECT_EQ(env.messages.texts(), (QStringList{"Warning: The interface on COM3 has been removed.",
                                                 "Communication Failure.  Check COMM port and try again."}));
    EXPECT_TRUE(comPortLink().isLost());
    EXPECT_FALSE(comPortLink().port().isOpen()) << "the hung-up port is let go";
    // The flag stays true through a loss; isLost() and the port's own state tell that the line is
    // down.
    EXPECT_TRUE(gCommPortOpen);

    // Still away: the next line is refused, told no second time, and the port stays lost.
    const quint64 refused = textsRefused();
    env.messages.clear();
    send(QStringLiteral("ro:9\r"));
    EXPECT_TRUE(comPortLink().isLost());
    EXPECT_EQ(textsRefused(), refused + 1);
    EXPECT_EQ(env.messages.texts(), QStringList());

    ASSERT_TRUE(plugCableBack());
    // Drops what arrived before the loss, so the comparison covers only what follows the
    // reconnection.
    sim.clearReceived();
    test::uploadModuleBytes(kBytes);
    EXPECT_TRUE(gTransferOk);
    EXPECT_EQ(env.messages.texts(), QStringList{"The interface on COM3 has been re initialized."});
    // The address last meant for the interface (the room line refused while the cable was away: what
    // its sender sends next is meant for that room), then the upload whole.
    const QByteArray expected = "\rch:3\rro:9\r" + test::moduleUploadBytes(kBytes);
    EXPECT_TRUE(waitFor([&] { return sim.received().size() >= expected.size(); }, 5000));
    EXPECT_EQ(sim.received(), expected);
    // Reads back the stored values, since the right bytes on the line do not prove that each
    // reached its address.
    for (int address = 0; address < kBytes; ++address)
        EXPECT_EQ(sim.moduleMemory(test::kUploadRoom, test::kUploadChannel, address),
                  test::uploadedValue(address));
    EXPECT_FALSE(comPortLink().isLost());
}

// The adapter pulled while nothing is sent: the user is told at once, and once; what is sent meanwhile
// is refused. Plugged back in, the port is opened again without a text to send, the user is told so,
// and the next text goes out after the address the interface was given last.
TEST_F(ComPortLinkTest, AnAdapterPulledWhileIdleIsToldTriedAgainAndToldBack) {
    ASSERT_TRUE(openLinkWithPrompt());
    send(QStringLiteral("ro:12\rch:3\r"));
    // Both address lines must have arrived before the cable goes, as they are what the link is
    // expected to repeat later.
    ASSERT_TRUE(waitFor([&] { return sim.received().endsWith("ch:3\r"); }, 5000));
    pullCable();
    ASSERT_TRUE(waitFor([&] { return !env.messages.shown().isEmpty(); }, 5000));
    EXPECT_TRUE(comPortLink().isLost());
    EXPECT_EQ(env.messages.texts(), QStringList{"Warning: The interface on COM3 has been removed."});
    EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Information);

    const quint64 refused = textsRefused();
    // This line is refused for good: sc:3 does not appear in the bytes expected after the
    // reconnection.
    sendCommandLine(u"sc:3");
    EXPECT_EQ(textsRefused(), refused + 1);
    EXPECT_EQ(env.messages.shown().size(), 1);

    ASSERT_TRUE(plugCableBack());
    sim.clearReceived();
    EXPECT_TRUE(waitFor([] { return comPortLink().port().isOpen(); }, 5000));
    EXPECT_FALSE(comPortLink().isLost());
    EXPECT_EQ(env.messages.texts(), (QStringList{"Warning: The interface on COM3 has been removed.",
                                                 "The interface on COM3 has been re initialized."}));
    // Reopening by itself sends nothing; the address waits for the next text.
    EXPECT_EQ(sim.received(), QByteArray());

    sendCommandLine(u"sc:4");
    // One carriage return, the room and channel lines in the order they were sent, then the new
    // line: sc:4 goes out as "\rro:12\rch:3\rsc:4\r".
    const QByteArray expected("\rro:12\rch:3\rsc:4\r");
    EXPECT_TRUE(waitFor([&] { return sim.received().size() >= expected.size(); }, 5000));
    EXPECT_EQ(sim.received(), expected);
    // Still one refusal, so sc:4 was accepted at the first try.
    EXPECT_EQ(textsRefused(), refused + 1);
}
