/*
 * Checks the FTDI cable link against a fake transport: choosing and opening a cable, reading and
 * writing, and what happens when the cable is pulled and put back. A write that finds no cable
 * marks the link lost and raises one warning; the next write that finds the cable opens it again,
 * sends a bare carriage return and the address lines, and only then the text. The first fixture
 * looks at the bytes kept by the fake, while the second puts a simulated installation behind a pty
 * pair, so room, channel and module memory can be checked at the far end.
 */
#include "link/ftdi_link.h"

#include "common/wait.h"
#include "link/command_channel.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/reply_wait.h"
#include "module_bytes_upload.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "support/fake_ftdi_transport.h"
#include "support/link_test_environment.h"
#include "support/socat_pair.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

const QString kRemoteRemoved = QStringLiteral("Warning: The KVH Smart Remote has been removed.");
const QString kTimeClockRemoved = QStringLiteral("Warning: The TZ4 USB Interface has been removed.");
const QString kReinitialised = QStringLiteral("The KVH Smart has been re initialized.");

class FtdiLinkTest : public ::testing::Test {
  protected:
    FtdiLinkTest() {
        // The main window's activation sends the current channel and room.
        linkHooks().activateMainWindow = [] {
            // These two lines are what a comeback sends when no address has gone out on the link
            // before; the expected bytes below contain them as ch:3 and ro:12.
            sendCommandLine(u"ch:3");
            sendCommandLine(u"ro:12");
        };
    }
    // Runs before ftdi is destroyed, so the link lets go of its cable while the transport still
    // exists.
    ~FtdiLinkTest() override { resetFtdiCable(); }

    test::LinkTestEnvironment env;
    test::FakeFtdiTransport ftdi;
};

}  // namespace

TEST_F(FtdiLinkTest, OpensTheCableWithItsSerialLine) {
    ftdi.addCable("KIVO KVH Smart Remote", "KV0001");
    ASSERT_TRUE(ftdiOpen());
    EXPECT_TRUE(gFtdiConnected);
    EXPECT_FALSE(gFtdiIsTimeClock);
    EXPECT_EQ(activeLink(), &ftdiLink());
    const auto& s = ftdi.settings;
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_EQ(s.parity, FtdiParity::None);
    EXPECT_TRUE(s.flowControlNone);
    EXPECT_EQ(s.readTimeoutMs, 5000);
    EXPECT_EQ(s.writeTimeoutMs, 0);
    EXPECT_EQ(s.eventCharacter, 126);
    EXPECT_TRUE(s.eventEnabled);
    EXPECT_EQ(s.errorCharacter, 0);
    EXPECT_FALSE(s.errorEnabled);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(FtdiLinkTest, ChoosesTheMatchingCableWithTheLowestIndex) {
    struct Case {
        QList<QByteArray> descriptions;
        int opened;  // -1: none
        bool timeClock;
        QStringList messages;
    };
    // A cable counts only if its description matches in the right case, and the warning needs two
    // that match: FT232R beside one KIVO cable stays silent. The text names the chosen cable, and
    // "Smart Remote Cable" shows there without its last word.
    const QString several = QStringLiteral("Warning:  Several KIVO USB devices detected!  Using '%1'");
    const Case cases[] = {
        {{}, -1, false, {}},
        {{"FT232R USB UART", "kivo kvh lower case"}, -1, false, {}},
        {{"KIVO TZ4 Time Clock"}, 0, true, {}},
        {{"FT232R USB UART", "KIVO KVH"}, 1, false, {}},
        {{"KIVO KVH Smart Remote Cable", "KIVO TZ4 Time Clock"},
         0,
         false,
         {several.arg("KIVO KVH Smart Remote")}},
        {{"FT232R", "KIVO TZ4 Clock", "KIVO TZ4 Clock"}, 1, true, {several.arg("KIVO TZ4 Clock")}},
    };
    for (const Case& c : cases) {
        test::FakeFtdiTransport transport;
        for (const QByteArray& description : c.descriptions)
            transport.addCable(description, "SN" + description.left(3));
        env.messages.clear();
        // Each row starts from an unopened link; without this the cable and flags of the row
        // before would carry over.
        resetFtdiCable();
        gFtdiConnected = gFtdiIsTimeClock = false;
        EXPECT_EQ(ftdiOpen(), c.opened >= 0) << c.descriptions.join('|').toStdString();
        // Exactly the chosen device is opened, not another with the same description.
        EXPECT_EQ(transport.opened, c.opened >= 0 ? QList<int>{c.opened} : QList<int>{});
        EXPECT_EQ(gFtdiIsTimeClock, c.timeClock);
        EXPECT_EQ(env.messages.texts(), c.messages);
        for (const MessageRequest& box : env.messages.shown()) {
            EXPECT_EQ(box.title, "Multiple Devices");
            EXPECT_EQ(box.icon, MessageIcon::Information);
        }
    }
}

TEST_F(FtdiLinkTest, FailuresWhileListingOrOpening) {
    struct Case {
        const char* name;
        std::function<void(test::FakeFtdiTransport&)> arrange;
        bool connectedBefore;
        bool connectedAfter;
    };
    // Failing to list the cables or read their strings leaves gFtdiConnected as it was, so a link
    // marked open stays so. An unusable library or a refused setting clears it.
    const Case cases[] = {
        {"listing fails", [](auto& t) { t.listingFails = true; }, true, true},
        {"strings unreadable", [](auto& t) { t.cables[0].stringsReadable = false; }, true, true},
        {"library unusable", [](auto& t) { t.available = false; }, true, false},
        {"baud rate refused", [](auto& t) { t.failingSetting = 1; }, true, false},
        {"characters refused", [](auto& t) { t.failingSetting = 5; }, true, false},
    };
    for (const Case& c : cases) {
        test::FakeFtdiTransport transport;
        transport.addCable("KIVO KVH", "1");
        c.arrange(transport);
        resetFtdiCable();
        gFtdiConnected = c.connectedBefore;
        EXPECT_FALSE(ftdiOpen()) << c.name;
        EXPECT_EQ(gFtdiConnected, c.connectedAfter) << c.name;
        // A setting is refused after the port was opened, so the port must have been closed again.
        EXPECT_EQ(transport.openPorts, 0) << c.name;
        EXPECT_TRUE(env.messages.shown().isEmpty()) << c.name;
    }
}

TEST_F(FtdiLinkTest, TextsOfAnyLengthGoBothWaysWhole) {
    const int cable = ftdi.addCable("KIVO KVH", "1");
    ASSERT_TRUE(ftdiOpen());
    QByteArray longText;
    for (int i = 0; i < 1000; ++i)
        longText.append(static_cast<char>('A' + i % 26));
    send(QString::fromLatin1(longText));
    EXPECT_EQ(ftdi.cables[cable].written, longText);
    EXPECT_EQ(ftdiRead(), QByteArray()) << "nothing waiting";
    ftdi.cables[cable].incoming = longText + "\r\n>";
    EXPECT_EQ(ftdiRead(), longText + "\r\n>");
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(FtdiLinkTest, ReadingAClosedLinkGivesNothing) {
    const int cable = ftdi.addCable("KIVO KVH", "1");
    ASSERT_TRUE(ftdiOpen());
    ftdi.cables[cable].incoming = "waiting";
    // Only the flag is cleared and the cable stays open, so the bytes left in incoming show that
    // ftdiRead() stops at the flag without touching the cable.
    gFtdiConnected = false;
    EXPECT_EQ(ftdiRead(), QByteArray());
    EXPECT_EQ(ftdi.cables[cable].incoming, "waiting");
}

TEST_F(FtdiLinkTest, UnplugWarnsOnceAndReplugReaddressesTheInstallation) {
    const int cable = ftdi.addCable("KIVO KVH Smart", "1");
    ASSERT_TRUE(ftdiOpen());
    send(QStringLiteral("x\r"));
    ftdi.unplug(cable);
    // textsRefused() is a running count, so the test compares with its value from before the loss.
    const quint64 refused = textsRefused();
    send(QStringLiteral("lost one\r"));
    send(QStringLiteral("lost two\r"));
    EXPECT_EQ(textsRefused(), refused + 2) << "what never reached the cable is refused";
    EXPECT_TRUE(ftdiLink().isLost());
    EXPECT_EQ(ftdiRead(), QByteArray());
    // Two failed writes and a read make one warning, because the link is already marked lost after
    // the first.
    EXPECT_EQ(env.messages.texts(), QStringList{kRemoteRemoved});
    EXPECT_EQ(env.messages.shown()[0].title, programTitle());
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    EXPECT_TRUE(gFtdiConnected) << "every write tries again";

    ftdi.plug(cable);
    send(QStringLiteral("lost three\r"));
    EXPECT_EQ(textsRefused(), refused + 2);
    EXPECT_FALSE(ftdiLink().isLost());
    EXPECT_EQ(env.messages.texts(), (QStringList{kRemoteRemoved, kReinitialised}));
    EXPECT_EQ(env.messages.shown()[1].title, "Disconnection");
    // written also holds what went out before the unplugging: x, then the bare carriage return,
    // the main window's two lines and the text.
    EXPECT_EQ(ftdi.cables[cable].written, "x\r\rch:3\rro:12\rlost three\r")
        << "the text follows the address lines";
    EXPECT_EQ(ftdi.openPorts, 1) << "the stale handle was let go";

    // The warning is armed again.
    ftdi.unplug(cable);
    send(QStringLiteral("y\r"));
    EXPECT_EQ(env.messages.texts().last(), kRemoteRemoved);
    EXPECT_EQ(env.messages.texts().size(), 3);
}

TEST_F(FtdiLinkTest, AReadNoticesTheUnplugFirst) {
    const int cable = ftdi.addCable("KIVO TZ4 Clock", "1");
    ASSERT_TRUE(ftdiOpen());
    ftdi.unplug(cable);
    EXPECT_EQ(ftdiRead(), QByteArray());
    EXPECT_EQ(ftdiRead(), QByteArray());
    EXPECT_EQ(ftdi.openPorts, 0) << "the read let the cable go";
    send(QStringLiteral("z\r"));
    // Both reads and the write met the missing cable, yet the warning came once; the description
    // with TZ4 selects the time clock wording.
    EXPECT_EQ(env.messages.texts(), QStringList{kTimeClockRemoved});

    // Back in: the next text opens it at once, as the first write on it.
    ftdi.plug(cable);
    send(QStringLiteral("w\r"));
    EXPECT_EQ(env.messages.texts(), (QStringList{kTimeClockRemoved, kReinitialised}));
    EXPECT_EQ(ftdi.cables[cable].written, "\rch:3\rro:12\rw\r");
}

TEST_F(FtdiLinkTest, ACableThatFailsAgainWhileBeingReaddressedDoesNotLoop) {
    const int cable = ftdi.addCable("KIVO KVH", "1");
    ASSERT_TRUE(ftdiOpen());
    ftdi.unplug(cable);
    send(QStringLiteral("a\r"));
    ftdi.plug(cable);
    // The cable goes away again as the comeback's first line is written.
    ftdi.beforeWrite = [&](int, const QByteArray& bytes) {
        // A bare carriage return is the first thing the reopened cable is sent, so pulling it here
        // fails the comeback before the address lines and the text.
        if (bytes == "\r")
            ftdi.unplug(cable);
    };
    const quint64 refused = textsRefused();
    send(QStringLiteral("b\r"));
    // The hook refers to the local cable, while ftdi lives on after this body ends.
    ftdi.beforeWrite = nullptr;
    // Gone again: a loss of its own, told once.
    EXPECT_EQ(env.messages.texts(), (QStringList{kRemoteRemoved, kReinitialised, kRemoteRemoved}));
    EXPECT_EQ(textsRefused(), refused + 1);
    EXPECT_TRUE(ftdiLink().isLost());
}

// The simulated installation at the far end of the cable, on a pty pair.
class FtdiLinkOverPty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.isReady());
        ASSERT_TRUE(endpoint.isOpen());
        cable = ftdi.addCable("KIVO KVH Smart", "1", pty.programSide());
        linkHooks().activateMainWindow = [] {
            sendCommandLine(u"ch:3");
            sendCommandLine(u"ro:12");
        };
        ASSERT_TRUE(ftdiOpen());
        startReceiveTimer(20);
    }
    void TearDown() override { resetFtdiCable(); }

    test::LinkTestEnvironment env;
    // The order of these members matters: endpoint is built from installation and the pty's device
    // side, so both must come before it and are destroyed after it.
    test::SocatPair pty;
    sim::SimInstallation installation;
    sim::SimSerialEndpoint endpoint{installation, pty.deviceSide()};
    test::FakeFtdiTransport ftdi;
    int cable = -1;
};

TEST_F(FtdiLinkOverPty, TheSimulatedInstallationAnswersThroughTheCable) {
    EXPECT_TRUE(sendAndWaitForPrompt(QStringLiteral("ro:7\r"), env.clock.nowMs() + kCommandReplyTimeoutMs));
    EXPECT_EQ(installation.receivedLines(), QStringList{"ro:7"});

    ftdi.unplug(cable);
    send(QStringLiteral("ch:1\r"));
    ftdi.plug(cable);
    send(QStringLiteral("ch:2\r"));
    EXPECT_EQ(env.messages.texts(), (QStringList{kRemoteRemoved, kReinitialised}));
    // The cable back, the interface is told the address last meant for it (with the channel line refused
    // while it was away, which what follows it was meant for), not the main window's.
    EXPECT_TRUE(waitFor([&] { return installation.receivedLines().size() >= 5; }, kCommandReplyTimeoutMs));
    // The empty entry is the bare carriage return. ch:1 was refused while the cable was away and
    // is sent again after ro:7, so ch:2 arrives last.
    EXPECT_EQ(installation.receivedLines(), (QStringList{"ro:7", "", "ro:7", "ch:1", "ch:2"}));
    EXPECT_EQ(installation.currentRoom(), 7);
}

TEST_F(FtdiLinkOverPty, BeforeAnyAddressWentOutTheComebackSendsTheMainWindowsAddress) {
    ftdi.unplug(cable);
    send(QStringLiteral("VER\r"));
    ftdi.plug(cable);
    send(QStringLiteral("ST\r"));
    EXPECT_TRUE(waitFor([&] { return installation.receivedLines().size() >= 4; }, kCommandReplyTimeoutMs));
    // VER was refused and is not sent again. No address had gone out yet, so the main window's
    // ch:3 and ro:12 come before ST.
    EXPECT_EQ(installation.receivedLines(), (QStringList{"", "ch:3", "ro:12", "ST"}));
    EXPECT_EQ(installation.currentRoom(), 12);
}

TEST_F(FtdiLinkOverPty, ACablePulledMidTransferIsOpenedAgainByTheNextTransfer) {
    // A prompt from the installation sets gReplyReceived, so the upload starts with an interface
    // known to have answered.
    installation.emitRaw(">");
    ASSERT_TRUE(waitFor([] { return gReplyReceived; }, kCommandReplyTimeoutMs));

    // The cable is polled every 20 ms: a short upload.
    constexpr int kBytes = 6;
    // Counts across both uploads, so the cable is pulled at the third byte written and not again
    // in the second upload.
    int written = 0;
    QObject::connect(&installation, &sim::SimInstallation::moduleMemoryWritten, &installation, [&] {
        if (++written == 3)
            ftdi.unplug(cable);
    });
    test::uploadModuleBytes(kBytes);
    EXPECT_FALSE(gTransferOk);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kRemoteRemoved, "Communication Failure.  Check COMM port and try again."}));

    ftdi.plug(cable);
    // Forgets the bytes of the cut upload, so received() holds just the comeback and the second
    // upload.
    installation.clearReceived();
    env.messages.clear();
    test::uploadModuleBytes(kBytes);
    EXPECT_TRUE(gTransferOk);
    EXPECT_EQ(env.messages.texts(), QStringList{kReinitialised});
    // The address the cut upload gave the interface, then the upload whole.
    const QByteArray expected = "\rro:5\rch:3\r" + test::moduleUploadBytes(kBytes);
    EXPECT_TRUE(
        waitFor([&] { return installation.received().size() >= expected.size(); }, kCommandReplyTimeoutMs));
    EXPECT_EQ(installation.received(), expected);
    for (int address = 0; address < kBytes; ++address) {
        EXPECT_EQ(installation.moduleMemory(test::kUploadRoom, test::kUploadChannel, address),
                  test::uploadedValue(address));
    }
}

// The cable pulled out between a module byte's address line and its data line and plugged back in at
// once, the interface powered through it starting afresh: the data line that finds the cable back
// follows the address the interface was given and its own address line again, so every byte lands where
// an upload without the fault puts it.
TEST_F(FtdiLinkOverPty, ACablePulledBetweenAnAddressAndItsDataLeavesTheMemoryOfAFaultFreeUpload) {
    installation.emitRaw(">");
    ASSERT_TRUE(waitFor([] { return gReplyReceived; }, kCommandReplyTimeoutMs));
    constexpr int kBytes = 6;
    constexpr int kPulledBefore = 3;
    // The pull is tied to the data line of address 3, the fourth byte, since addresses start at 0.
    const QByteArray dataLine = "dat: " + QByteArray::number(test::uploadedValue(kPulledBefore)) + "\r";
    bool pulled = false;
    ftdi.beforeWrite = [&](int, const QByteArray& bytes) {
        // The same data line is written again after the comeback. exchange() runs only on a match
        // and returns true the second time, so the cable is pulled once and the repeat passes.
        if (bytes != dataLine || std::exchange(pulled, true))
            return;
        // All this happens before the pending write reaches the cable, so that write meets the
        // handle of the old pty. The far end has to be reopened once the pty is back.
        pty.pull();
        EXPECT_TRUE(pty.plugBack());
        EXPECT_TRUE(endpoint.reopen());
        installation.startAfresh();
    };
    installation.clearReceived();
    test::uploadModuleBytes(kBytes);
    ftdi.beforeWrite = nullptr;
    EXPECT_TRUE(pulled);
    EXPECT_TRUE(gTransferOk);
    // Back before anything noticed it was gone: the write that found the old handle dead opens the cable
    // again, and there is no loss left to tell.
    EXPECT_EQ(env.messages.texts(), QStringList());

    QByteArray expected = test::moduleUploadBytes(kBytes);
    const QByteArray comeback = "\rro:5\rch:3\radd: " + QByteArray::number(kPulledBefore) + "\r";
    // The comeback goes in just before the data line: "add: 3" was received, then come the bare
    // carriage return, ro:5, ch:3 and "add: 3" again, then the data.
    expected.insert(expected.indexOf(dataLine), comeback);
    EXPECT_TRUE(
        waitFor([&] { return installation.received().size() >= expected.size(); }, kCommandReplyTimeoutMs));
    EXPECT_EQ(installation.received(), expected);
    for (int address = 0; address < kBytes; ++address) {
        EXPECT_EQ(installation.moduleMemory(test::kUploadRoom, test::kUploadChannel, address),
                  test::uploadedValue(address))
            << address;
    }
}
