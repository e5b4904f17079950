/*
 * Clicks the buttons of the link tools window while a local UDP responder plays the bridge, then
 * checks the datagrams that arrive, the replies shown and the message boxes. The fixture puts its
 * ports into the settings, takes the window from WindowRegistry and unloads it at the end.
 * Datagrams travel through real sockets, so a test waits for each one before the next click, which
 * keeps their order fixed.
 */
#include "link/tools_window.h"
#include "bridge_fixture.h"
#include "common/wait.h"
#include "support/clipped_text.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestal;

class ToolsWindowTest : public test::BridgeFixture {
  protected:
    ToolsWindowTest() {
        // The ports are stored before the window is created, so they hold whether it reads them
        // then or at a click.
        setSetting(QString::fromLatin1(kUdpTestPortKey), responder.port());
        setSetting(QString::fromLatin1(kUdpTestLocalPortRKey), portR);
        setSetting(QString::fromLatin1(kUdpTestLocalPortSKey), portS);
        tools = WindowRegistry::instance<ToolsWindow>();
    }
    ~ToolsWindowTest() override { WindowRegistry::unload(tools); }

    template <class W>
    W* control(const char* name) {
        auto* found = tools->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    // The count is the total since the test began, not the number since the last click.
    bool waitForDatagrams(qsizetype count) {
        return waitFor([this, count] { return responder.received().size() >= count; }, 2000);
    }

    quint16 portR = test::freeUdpPort();
    quint16 portS = test::freeUdpPort();
    ToolsWindow* tools = nullptr;
};

TEST_F(ToolsWindowTest, IsTheHiddenLinkWindowWithItsNamedControls) {
    EXPECT_EQ(tools->objectName(), QStringLiteral("Tools"));
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("This Form is not normally displayed"));
    const std::pair<const char*, const char*> buttons[] = {
        {"cmdFindBridge", "FindBridge"},     {"cmdSendUdp", "sendUDPR"},  {"cmdSendUdpS", "sendUDPS"},
        {"cmdTestUdp", "TestUDP"},           {"Command1", "socket info"}, {"cmdGetUpdate", "get update"},
        {"cmdGetWeb", "Get Latest Version"}, {"cmdUpgrade", "upgrade"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(control<QPushButton>(name)->text(), QString::fromLatin1(caption));
    // The results are dropped on purpose: the lookup itself fails the test when a control is
    // missing or of another type.
    control<QLineEdit>("Text3");
    control<QListWidget>("lstBridges");
    control<QLabel>("lblProgress");
    tools->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
    EXPECT_EQ(test::clippedTexts(tools), QStringList());
}

TEST_F(ToolsWindowTest, TestDatagramsGoToTheConfiguredBridgeFromTheirPorts) {
    control<QLineEdit>("Text2")->setText(QStringLiteral("0102"));
    click("cmdSendUdp");
    ASSERT_TRUE(waitForDatagrams(1));
    click("cmdSendUdpS");
    ASSERT_TRUE(waitForDatagrams(2));
    setSetting(QString::fromLatin1(kUdpTestTextKey), QStringLiteral("ABCDEFGHI"));
    click("cmdTestUdp");
    ASSERT_TRUE(waitForDatagrams(3));
    // The text "0102" is sent as the bytes 01 02, not as characters. The last byte completes a sum
    // of 0x100, over 03+01+02+FA in the first datagram but over 01+02+FD, without the 03, in the
    // second.
    EXPECT_EQ(responder.received(),
              (QList<QByteArray>{"\x52\x03\x01\x02\xFA", "\x53\x03\x01\x02\xFD", "P\xEA\xA6\x70"}));
    EXPECT_EQ(
        responder.senderPorts(),
        (QList<quint16>{portR, portS, static_cast<quint16>(setting(kDiscoveryReplyPortKey, 0).toUInt())}));
}

TEST_F(ToolsWindowTest, TheLastDatagramOnTheTestSocketIsShown) {
    // Sending first opens the test socket on portR; the responder's datagrams need it there to be
    // received.
    click("cmdSendUdp");
    ASSERT_TRUE(waitForDatagrams(1));
    auto* shown = control<QLineEdit>("Text3");
    responder.sendTo("first", portR);
    responder.sendTo("<b>hello</b>", portR);
    EXPECT_TRUE(waitFor([shown] { return shown->text().endsWith(QStringLiteral("hello</b>")); }, 2000));
    // 12 is the length of the text with its tags (3+5+4), which are shown as they came. The second
    // datagram has replaced the first.
    EXPECT_EQ(shown->text(), QStringLiteral("127.0.0.1 12 : <b>hello</b>"));
}

TEST_F(ToolsWindowTest, FindBridgeListsTheReplies) {
    responder.setReplies({"Hall\r\nNOV-BRIDGE\r\n"});
    click("cmdFindBridge");
    auto* list = control<QListWidget>("lstBridges");
    // There is no wait here, so the click must return only after the replies have been listed.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("127.0.0.1\nHall\r\nNOV-BRIDGE\r\n"));
    EXPECT_EQ(responder.received(), QList<QByteArray>{"DX"});
}

TEST_F(ToolsWindowTest, SocketInfoListsTheDownloadSocketsOptions) {
    click("Command1");
    EXPECT_EQ(env.messages.texts(), QStringList{"No Socket"});
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A fresh, unconnected TCP socket is enough to read options from, but it has to stay open
    // until the click has returned.
    linkHooks().downloadSocketHandle = [fd] { return qintptr(fd); };
    env.messages.clear();
    click("Command1");
    ::close(fd);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(
        env.messages.shown()[0].text.startsWith(QStringLiteral("Socket Options:\r\n    SO_DEBUG: 0")));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::None);
    EXPECT_EQ(env.messages.shown()[0].title, programTitle());
}
