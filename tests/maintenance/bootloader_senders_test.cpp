/*
 * Checks the two ways the boot loader code sends: command lines over the bridge link, which give
 * up with a message after a time limit, and raw bytes, which go to the cable if one is connected
 * and otherwise to the COM port. Raw sending pauses according to the shared blockByteCount, which
 * sendRawPaused sets before each byte. Fake links are locals of the tests, so the fixture
 * withdraws them from the global link table afterwards.
 */
#include "bootloader_senders.h"

#include "bootloader_state.h"
#include "link/ftdi_link.h"
#include "link/link.h"
#include "link/sim_over_pty.h"
#include "support/fake_ftdi_transport.h"
#include "support/fake_link.h"

using namespace kestal;

namespace {

class BootloaderSendersTest : public test::SimOverPty {
  protected:
    ~BootloaderSendersTest() override {
        // Takes out the pointer to a test's local link, so that no later test sends through it.
        installLink(LinkKind::Bridge, nullptr);
        resetFtdiCable();
        bootloader::blockByteCount = 0;
    }

    // Sends one raw byte with the block count at `count`; true when the call paused.
    bool sendRawPaused(int count, char byte) {
        // The sender decides on the pause from this count, so it has to be set before the call.
        bootloader::blockByteCount = count;
        const qint64 before = env.clock.nowMs();
        bootloader::sendRaw(QByteArray(1, byte));
        const qint64 paused = env.clock.nowMs() - before;
        // A pause is all or nothing: a wait shorter than kRawPauseMs counts as an error.
        EXPECT_TRUE(paused == 0 || paused >= bootloader::kRawPauseMs) << paused;
        return paused > 0;
    }

    // Takes 0 and both sides of a multiple of eight. 0 pauses too, since 0 % 8 is 0.
    static constexpr int kCounts[] = {0, 1, 7, 8, 9, 16, 63, 64};
};

}  // namespace

TEST_F(BootloaderSendersTest, ACommandLineTakenReturnsAtOnce) {
    test::FakeLink link(&gBridgeConnected);
    gBridgeConnected = true;
    installLink(LinkKind::Bridge, &link);
    EXPECT_TRUE(bootloader::sendCommandLine(u"VER"));
    // The sender adds the carriage return itself.
    EXPECT_EQ(link.sent, QList<QByteArray>{"VER\r"});
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(BootloaderSendersTest, ALineNotTakenIn4SecondsIsReportedOnce) {
    // A line sent while another send is still in progress is not taken until that one ends.
    test::FakeLink link(&gBridgeConnected);
    gBridgeConnected = true;
    installLink(LinkKind::Bridge, &link);
    // Stays empty if the inner call never ran, which a plain bool could not tell from a refusal.
    std::optional<bool> innerTaken;
    qint64 innerWaitedMs = 0;
    bool nested = false;
    link.onSend = [&](const QByteArray&) {
        // Only the first send starts an inner line; without this guard an inner line that did get
        // through would start another one.
        if (std::exchange(nested, true))
            return;
        const qint64 start = env.clock.nowMs();
        innerTaken = bootloader::sendCommandLine(u"inner");
        innerWaitedMs = env.clock.nowMs() - start;
    };
    EXPECT_TRUE(bootloader::sendCommandLine(u"outer"));
    ASSERT_TRUE(innerTaken.has_value());
    EXPECT_FALSE(*innerTaken);
    EXPECT_GE(innerWaitedMs, bootloader::kCommandLineTimeoutMs);
    // The outer line is taken, so the single message belongs to the inner one.
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& message = env.messages.shown().first();
    EXPECT_EQ(message.text, QStringLiteral("Error communicating with the device (1)."));
    EXPECT_EQ(message.title, QStringLiteral("Trouble"));
    EXPECT_EQ(message.icon, MessageIcon::Critical);
}

TEST_F(BootloaderSendersTest, RawBytesGoToTheComPortAndPauseAfterEveryEighth) {
    ASSERT_TRUE(openLink(9600));
    QByteArray sent;
    for (const int count : kCounts) {
        // Sets the top bit, giving 0x80 up to 0xC0, to show that bytes outside ASCII arrive
        // unchanged.
        const char byte = static_cast<char>(0x80 + count);
        EXPECT_EQ(sendRawPaused(count, byte), count % 8 == 0) << count;
        sent.append(byte);
    }
    // The bytes cross the pseudo-terminal after the calls return, hence the wait.
    EXPECT_TRUE(waitFor([&] { return sim.received() == sent; }, 2000)) << sim.received().toHex().data();
}

TEST_F(BootloaderSendersTest, RawBytesGoToTheCableWhenOneIsConnected) {
    // The COM port is open as well, so the test shows that the cable takes precedence.
    ASSERT_TRUE(openLink(9600));
    test::FakeFtdiTransport ftdi;
    ftdi.addCable("KIVO TZ4 Time Clock", "TZ0001");
    ASSERT_TRUE(ftdiOpen());
    QByteArray sent;
    for (const int count : kCounts) {
        const char byte = static_cast<char>(count);
        EXPECT_EQ(sendRawPaused(count, byte), count % 8 == 0) << count;
        sent.append(byte);
    }
    EXPECT_EQ(ftdi.cables[0].written, sent);
    // Gives stray bytes a chance to arrive before the port is declared silent.
    processPendingEvents();
    EXPECT_TRUE(sim.received().isEmpty());
    // The fake transport is a local and ends with this body, before the fixture's destructor, so
    // the cable is let go here.
    resetFtdiCable();
}
