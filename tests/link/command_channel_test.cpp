/*
 * Checks the path from send() and sendCommandLine() to whichever link is open. The fixture
 * installs fake USB HID, FTDI and bridge links, each tied to a connected flag, and a log hook that
 * gathers traffic into one byte array. A test sets flags, sends a text and then looks at what the
 * fakes kept and what the log holds.
 */
#include "link/command_channel.h"
#include "link/link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "support/fake_link.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>

using namespace kestal;
using kestal::test::FakeLink;

class CommandChannelTest : public ::testing::Test {
  protected:
    CommandChannelTest() {
        installLink(LinkKind::UsbHid, &usb);
        installLink(LinkKind::Ftdi, &ftdi);
        installLink(LinkKind::Bridge, &bridge);
        linkHooks().writeTrafficLog = [this](const QByteArray& bytes) { log += bytes; };
    }
    // The precedence test installs com, a member of this fixture, so the earlier COM port link
    // goes back before com is destroyed.
    ~CommandChannelTest() override { installLink(LinkKind::ComPort, previousComPort); }

    test::LinkTestEnvironment env;
    Link* previousComPort = installedLink(LinkKind::ComPort);
    FakeLink usb{&gUsbHidConnected, false};
    FakeLink ftdi{&gFtdiConnected};
    FakeLink bridge{&gBridgeConnected, false};
    bool comOpen = false;
    FakeLink com{&comOpen};
    QByteArray log;
};

TEST_F(CommandChannelTest, FirstOpenLinkByPrecedenceCarriesTheText) {
    installLink(LinkKind::ComPort, &com);
    struct Case {
        bool usb, ftdi, bridge, com;
        FakeLink* expected;
    };
    // Each row closes the link that won the row before, so the next in order must take the text:
    // with usb closed, ftdi wins although bridge and com are open too. The last row has nothing
    // open and expects no fake to receive anything.
    const Case cases[] = {
        {true, true, true, true, &usb},        {false, true, true, true, &ftdi},
        {false, false, true, true, &bridge},   {false, false, false, true, &com},
        {false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        gUsbHidConnected = c.usb;
        gFtdiConnected = c.ftdi;
        gBridgeConnected = c.bridge;
        comOpen = c.com;
        for (FakeLink* link : {&usb, &ftdi, &bridge, &com})
            link->sent.clear();
        send(QStringLiteral("ro:7\r"));
        for (FakeLink* link : {&usb, &ftdi, &bridge, &com}) {
            if (link == c.expected)
                EXPECT_EQ(link->sent, QList<QByteArray>{"ro:7\r"});
            else
                EXPECT_TRUE(link->sent.isEmpty());
        }
    }
}

TEST_F(CommandChannelTest, TextGoesOutWholeAndUnchanged) {
    gFtdiConnected = true;
    send(QStringLiteral("ro:12\rch:3\r"));
    // U+00E9 leaves as the single byte E9 and the euro sign as 80, its place in Windows-1252;
    // Latin-1 has no euro sign.
    send(QStringLiteral("caf\u00e9\u20ac"));
    EXPECT_EQ(ftdi.sent, (QList<QByteArray>{"ro:12\rch:3\r", "caf\xe9\x80"}));
}

TEST_F(CommandChannelTest, EmptyTextDoesNothing) {
    gFtdiConnected = true;
    gLoggingOn = true;
    send(QString());
    EXPECT_TRUE(ftdi.sent.isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(CommandChannelTest, LoggingRecordsTheTextBeforeSendingEvenWithoutALink) {
    gLoggingOn = true;
    send(QStringLiteral("VER\r"));
    EXPECT_EQ(log, QByteArray("VER\r"));
    gFtdiConnected = true;
    ftdi.sent.clear();
    send(QStringLiteral("ST\r"));
    EXPECT_EQ(log, QByteArray("VER\rST\r"));
    EXPECT_EQ(ftdi.sent.size(), 1);
    gLoggingOn = false;
    send(QStringLiteral("ST 1\r"));
    EXPECT_EQ(log, QByteArray("VER\rST\r"));
}

TEST_F(CommandChannelTest, CommandLineNeverSplitsIntoSeveralCommands) {
    gFtdiConnected = true;
    // The inner carriage return and the line feed are dropped and one carriage return is added at
    // the end, so "off" becomes part of the same line.
    sendCommandLine(u"ho:12\roff\n");
    EXPECT_EQ(ftdi.sent, QList<QByteArray>{"ho:12off\r"});
}

TEST_F(CommandChannelTest, SendInProgressOnlyWhileALinkTakesTheText) {
    // The flag is sampled from inside sendText(), since it is already false again by the time
    // send() returns.
    struct ObservingLink final : Link {
        bool seen = false;
        bool isConnected() const override { return true; }
        void sendText(const QByteArray&) override { seen = isSendInProgress(); }
        bool collectReceived(QByteArray&) override { return true; }
        bool decodesPartialText() const override { return true; }
    } link;
    installLink(LinkKind::Bridge, &link);
    EXPECT_FALSE(isSendInProgress());
    send(QStringLiteral("X\r"));
    EXPECT_TRUE(link.seen);
    EXPECT_FALSE(isSendInProgress());
}
