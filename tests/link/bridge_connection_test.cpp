/*
 * Takes the program's TCP link through finding a bridge, connecting, losing the connection and
 * connecting again, against a simulated bridge on 127.0.0.1. tcpBridgeInit() connects and sends
 * the probing lines; after a loss the next send or exchange reconnects by itself, repeats those
 * lines and the channel and room, and only then sends its own text. The tests steer this by making
 * the endpoint refuse, stall or drop, and read the outcome from the received bytes, the recorded
 * message boxes and the panels. For a reconnection that must not succeed at once, refusal is set
 * before the drop.
 */
#include "bridge_fixture.h"
#include "common/wait.h"
#include "link/block_transfer.h"
#include "link/bridge_link.h"
#include "link/bridge_socket_state.h"
#include "link/bridge_state.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/uploading_dialog.h"
#include "link/wired_bus.h"
#include "sim_device_memory.h"
#include "sim_wired_bus.h"
#include "support/clipped_text.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestal;

namespace {

// Compares the whole box, not just its text. An empty `title` stands for the program's own, so a
// box without a special title is expected under programTitle().
bool sameBox(const MessageRequest& box, const QString& text, const QString& title, MessageIcon icon,
             MessageButtons buttons) {
    const QString expectedTitle = title.isEmpty() ? programTitle() : title;
    return box.text == text && box.title == expectedTitle && box.icon == icon && box.buttons == buttons;
}

// Shown only when the bridge is not back at once; a reconnection that succeeds straight away
// brings no box. The text is compared to the letter, with the two spaces between its sentences.
const QString kReconnectWarning =
    QStringLiteral("Warning: The connection to the Kivo Bridge has been lost.  Attempting to reconnect.");
const QString kLostWarning = QStringLiteral("warning: The connection to the Kivo Bridge has been lost.");

}  // namespace

class BridgeConnectionTest : public test::BridgeFixture {
  protected:
    // Connects to the simulated bridge at the configured address.
    void connectBridge() {
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        tcpBridgeInit();
        ASSERT_TRUE(gBridgeConnected);
        ASSERT_EQ(bridgeLink().socketState(), kSocketConnected);
        // The probing lines and earlier boxes are dropped, so a test sees only what follows.
        sim.clearReceived();
        env.messages.clear();
    }
    // The bridge drops the connection; the program notices it.
    void dropConnection() {
        endpoint.dropClient();
        // The program sees the loss only while events run, hence the wait. Unless gExiting is set,
        // the loss warning is in env.messages by the time this returns.
        ASSERT_TRUE(waitFor([] { return bridgeLink().socketState() != kSocketConnected; }, 5000));
    }
    // Runs `action` once the chooser is up.
    void whenChooserShows(std::function<void(ChooseBridgeWindow*)> action) {
        // Runs inside tcpBridgeInit(), while the chooser waits for the user. The search has 60000
        // ms on the test clock to bring the chooser up, or the assertion fails. `action` is
        // copied, but what it captures by reference must live until it has run.
        env.clock.callAt(env.clock.nowMs() + 60000, nullptr, [action] {
            auto* chooser = WindowRegistry::loaded<ChooseBridgeWindow>();
            ASSERT_TRUE(chooser && chooser->isVisible());
            action(chooser);
        });
    }
};

TEST_F(BridgeConnectionTest, ConfiguredAddressConnectsProbesAndAsksTheVersion) {
    // A marker: connecting to a configured address must leave gBridgeAddress alone, whereas a
    // bridge found by auto-detection sets it.
    gBridgeAddress = QStringLiteral("kept");
    tcpBridgeInit();
    EXPECT_TRUE(gBridgeConnected);
    EXPECT_TRUE(gBridgeConnectTried);
    EXPECT_EQ(bridgeReceived("X\rVER\rST\rST 1\r"), QByteArray("X\rVER\rST\rST 1\r"));
    EXPECT_EQ(panels[1], QStringLiteral("Connected"));
    EXPECT_EQ(panels[2], QStringLiteral("127.0.0.1 (127.0.0.1)"));
    EXPECT_EQ(gBridgeAddress, QStringLiteral("kept"));
    // No search query goes out for a configured address.
    EXPECT_TRUE(responder.received().isEmpty());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // Replies reach the decoder: the last one was the bridge's own address.
    EXPECT_EQ(gLastLine, QString::fromLatin1(sim::kBridgeAddressReply));
}

TEST_F(BridgeConnectionTest, ABridgeSendingEndlessLinesIsCutAndTheLinkGoesOn) {
    QByteArray log;
    linkHooks().writeTrafficLog = [&log](const QByteArray& bytes) { log += bytes; };
    tcpBridgeInit();
    ASSERT_TRUE(gBridgeConnected);
    gLoggingOn = true;
    // Eight lines of 256 KiB make 2 MiB. The bound on the log below allows one of them in full,
    // 262144 bytes, plus a cut line and 100 bytes for each of the eight.
    constexpr int kLines = 8;
    for (int line = 0; line < kLines; ++line)
        sim.emitRaw(QByteArray(256 * 1024, 'x') + "\r\n>");
    // A short line after the flood: it ends the wait below and shows that later replies still get
    // through.
    sim.emitRaw("\r\nOK\r\n>");
    qsizetype longest = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // Sampled during the wait, since a long line is replaced by the next one and would be
            // gone at the end.
            longest = std::max(longest, gLastLine.size());
            return gLastLine == QStringLiteral("OK");
        },
        10000));
    EXPECT_LE(longest, ReceiveDecoder::kMaxLineLength);
    // The first burst follows a prompt on the same line, so it opens no reply line of its own.
    EXPECT_EQ(log.count(cutLineNotice().toLatin1()), kLines - 1);
    EXPECT_LT(log.size(), 256 * 1024 + kLines * (ReceiveDecoder::kMaxLineLength + 100));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(BridgeConnectionTest, OneBridgeAnsweringTwiceIsTakenDirectly) {
    settings = {true, QStringLiteral("configured")};
    // The same bridge answers twice, with blanks behind its name. The name is trimmed and the
    // double dropped, which leaves one bridge, so no chooser opens.
    responder.setReplies({"Bridge-1     \r\nNOV-BRIDGE\r\n", "Bridge-1     \r\nNOV-BRIDGE\r\n"});
    tcpBridgeInit();
    EXPECT_EQ(responder.received(), QList<QByteArray>{"DX"});
    EXPECT_TRUE(gBridgeConnected);
    EXPECT_EQ(settings.address, QStringLiteral("Bridge-1"));
    EXPECT_EQ(gBridgeAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(resultLabel, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(panels[2], QStringLiteral("Bridge-1 (127.0.0.1)"));
    EXPECT_EQ(WindowRegistry::loaded<ChooseBridgeWindow>(), nullptr);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // Auto-detection runs once per run: a reconnection uses the name it stored.
    tcpBridgeInit();
    // Still the one query from the first call.
    EXPECT_EQ(responder.received().size(), 1);
}

TEST_F(BridgeConnectionTest, SeveralBridgesOpenTheChooserWithTheFirstSelected) {
    settings.autoDetect = true;
    resolver.names.insert(QStringLiteral("127.0.0.1"), QStringLiteral("desk"));
    responder.setReplies(
        {"Hall\r\nNOV-BRIDGE\r\n", "Bar\r\nKV-BRIDGE\r\nBUSY@127.0.0.1", "Pool\r\nPLT-BRIDGE\r\n"});
    QStringList lines;
    // Stays -1 if the chooser never came up, and the check for row 0 then fails.
    int selectedRow = -1;
    whenChooserShows([&](ChooseBridgeWindow* chooser) {
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Choose Bridge"));
        EXPECT_EQ(test::clippedTexts(chooser), QStringList());
        for (int row = 0; row < chooser->list()->count(); ++row)
            lines.append(chooser->list()->item(row)->text());
        selectedRow = chooser->list()->currentRow();
        QListWidget* list = chooser->list();
        // The row is read before this click, which moves the selection to the second entry and
        // makes the choice.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    });
    tcpBridgeInit();
    EXPECT_EQ(lines, (QStringList{"Hall  127.0.0.1  NOV-BRIDGE",
                                  "Bar  127.0.0.1  KV-BRIDGE ***IN USE BY : 127.0.0.1 (desk) ***",
                                  "Pool  127.0.0.1  PLT-BRIDGE"}));
    EXPECT_EQ(selectedRow, 0);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(
        sameBox(env.messages.shown()[0],
                QStringLiteral("The chosen bridge is in use by a device at '127.0.0.1 (desk)'. This device "
                               "must be disconnected befor Kestal can connect!"),
                QStringLiteral("Trouble"), MessageIcon::Critical, MessageButtons::Ok));
    // The warning does not stop the connection: the bridge reported as busy is stored and
    // connected all the same.
    EXPECT_EQ(settings.address, QStringLiteral("Bar"));
    EXPECT_TRUE(gBridgeConnected);
}

TEST_F(BridgeConnectionTest, ClosingTheChooserTakesTheFirstBridge) {
    settings.autoDetect = true;
    responder.setReplies({"Hall\r\nNOV-BRIDGE\r\n", "Bar\r\nKV-BRIDGE\r\n", "Pool\r\nPLT-BRIDGE\r\n"});
    // Closing counts as taking the preselected first answer, not as giving up.
    whenChooserShows([](ChooseBridgeWindow* chooser) { chooser->close(); });
    tcpBridgeInit();
    EXPECT_EQ(settings.address, QStringLiteral("Hall"));
    EXPECT_TRUE(gBridgeConnected);
}

TEST_F(BridgeConnectionTest, NoBridgeFoundUsesTheConfiguredAddress) {
    settings.autoDetect = true;
    // A reply without the second line that the other replies carry is not taken for a bridge, so
    // the search ends empty and the stored address is used unchanged.
    responder.setReplies({"Lonely"});
    tcpBridgeInit();
    EXPECT_EQ(resultLabel, QStringLiteral("Auto find failed."));
    EXPECT_EQ(settings.address, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(gBridgeConnected);
}

TEST_F(BridgeConnectionTest, RefusedConnectionFailsAfterTenSecondsWithPausedRetries) {
    endpoint.setRefusing(true);
    // A bridge that comes back just after the failure must not be connected by a late attempt.
    env.messages.onShow = [this](const MessageRequest&) { endpoint.setRefusing(false); };
    const qint64 start = env.clock.nowMs();
    const int attemptsBefore = bridgeLink().attempts();
    tcpBridgeInit();
    const qint64 elapsed = env.clock.nowMs() - start;
    // Bounded on both sides: the connection is not given up early, and the failure comes less than
    // one retry pause late.
    EXPECT_GE(elapsed, kBridgeConnectTimeoutMs);
    EXPECT_LT(elapsed, kBridgeConnectTimeoutMs + kBridgeConnectRetryPauseMs);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(sameBox(env.messages.shown()[0], QStringLiteral("Problem connecting to the KIVO Bridge"),
                        QStringLiteral("Timeout"), MessageIcon::Critical, MessageButtons::Ok));
    EXPECT_EQ(panels[1], QStringLiteral("Disconnected"));
    EXPECT_FALSE(gBridgeConnected);
    const int attempts = bridgeLink().attempts() - attemptsBefore;
    EXPECT_GE(attempts, 2);
    // One attempt at the start and one after each pause within the time; more would mean that the
    // retries are not paced.
    EXPECT_LE(attempts, kBridgeConnectTimeoutMs / kBridgeConnectRetryPauseMs + 1);
    // Time for a late attempt: the bridge accepts connections again by now, so a retry left
    // running would show as an accepted connection.
    pauseFor(1000);
    EXPECT_EQ(endpoint.connectionsAccepted(), 0);
    EXPECT_EQ(bridgeLink().socketState(), kSocketClosed);
}

TEST_F(BridgeConnectionTest, EmptyAddressFailsAtOnce) {
    // Blanks and line ends are trimmed, so this is an empty address and not a name to look up.
    settings.address = QStringLiteral(" \r\n ");
    tcpBridgeInit();
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem connecting to the KIVO Bridge"});
    EXPECT_FALSE(gBridgeConnected);
}

// The loss is told as it happens; the bridge is back by the next send, which connects again without
// another word and goes out after the reconnection's lines.
TEST_F(BridgeConnectionTest, AfterADropTheNextSendReconnectsOnceAndFollowsTheAddressLines) {
    connectBridge();
    dropConnection();
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(sameBox(env.messages.shown()[0], kLostWarning, QString(), MessageIcon::Information,
                        MessageButtons::OkCancel));
    EXPECT_EQ(panels[1], QStringLiteral("Disconnected"));
    env.messages.clear();
    send(QStringLiteral("sc 1\r"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // The order in full: the probing lines, a bare carriage return, channel 3 and room 5, then the
    // text. Sent any earlier, the text would reach the bridge before the channel and room it is
    // meant for.
    EXPECT_EQ(bridgeReceived("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 1\r"),
              QByteArray("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 1\r"));
    // One from connectBridge() and one from the reconnection.
    EXPECT_EQ(endpoint.connectionsAccepted(), 2);
    EXPECT_EQ(panels[1], QStringLiteral("Connected"));
    EXPECT_FALSE(isSendInProgress());
}

// An exchange of the reconnection itself gives up (a version query's answer did not come): the
// connection being made is not reset and made once more; the text that brought the reconnection goes
// out on it after the address lines.
TEST_F(BridgeConnectionTest, AGiveUpDuringAReconnectionLeavesTheNewConnectionAlone) {
    connectBridge();
    dropConnection();
    env.messages.clear();
    // A copy, so that the new hook can call the old one; a reference would make it call itself.
    const auto askVersion = linkHooks().updateVersionInfo;
    int giveUps = 0;
    linkHooks().updateVersionInfo = [&] {
        askVersion();
        ++giveUps;
        // Gives up from inside the reconnection. If this reset the link, the reconnection would
        // run once more: `giveUps` would pass 1 and a third connection be accepted.
        abandonUnansweredLines();
    };
    send(QStringLiteral("sc 1\r"));
    EXPECT_EQ(giveUps, 1);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(endpoint.connectionsAccepted(), 2);
    EXPECT_EQ(bridgeReceived("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 1\r"),
              QByteArray("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 1\r"));
    EXPECT_TRUE(gBridgeConnected);
    EXPECT_FALSE(isSendInProgress());
}

TEST_F(BridgeConnectionTest, EveryKindOfExchangeRunsWholeAfterAReconnection) {
    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
    sim::SimWiredBus bus{sim};
    bus.addDevice(300, 5, 3, 7);
    const QByteArray block = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    const auto buffer = [](int from) {
        return QByteArray(reinterpret_cast<const char*>(gBlockBuffer) + from, 16);
    };
    // Block 9 starts at 576. Page 2 runs from 512 to 767, so the page read finds the same bytes 64
    // into the buffer.
    memory.setBytes(0, 64 * 9, block);
    struct Case {
        const char* name;
        std::function<bool()> exchange;
    };
    const Case cases[] = {
        {"block write",
         [&] {
             std::copy(block.begin(), block.end(), gBlockBuffer);
             return putBlock(21, 1, 16) && memory.bytes(1, 64 * 21, 16) == block;
         }},
        {"block read", [&] { return getBlock64(9, 0, 16) && buffer(0) == block; }},
        {"page read", [&] { return getBlock(2) && buffer(64) == block; }},
        {"module memory write",
         [&] {
             // Set beforehand, because trouble is told by clearing the flag; a false left from
             // earlier would fail the case.
             gTransferOk = true;
             writeEepromByte(40, 77);
             // Room 5 and channel 3 are the ones set before the drop, so the byte has to land in
             // the module that was chosen then.
             return gTransferOk && sim.moduleMemory(5, 3, 40) == 77;
         }},
        {"line and prompt",
         [&] {
             gTransferOk = true;
             sendLineAndWait(u"ro:7");
             return gTransferOk && sim.currentRoom() == 7;
         }},
        {"wired memory write",
         [&] {
             // 0x1234 is stored as two bytes, the low one first, so the memory holds 34 12.
             return canWriteMemory(WiredDevice{5, 3}, 12, 0x1234, 2) &&
                    bus.memory(5, 3, 0, 12, 2) == QByteArray::fromHex("3412");
         }},
    };
    for (const Case& c : cases) {
        // Room and channel are set afresh for each case, since an earlier one may have moved them,
        // as "ro:7" does. The drop comes after them, so that the exchange itself is what meets the
        // dead link.
        connectBridge();
        sendLineAndWait(u"ro:5");
        sendLineAndWait(u"ch:3");
        dropConnection();
        env.messages.clear();
        EXPECT_TRUE(c.exchange()) << c.name;
        EXPECT_EQ(env.messages.texts(), QStringList()) << c.name;
    }
}

TEST_F(BridgeConnectionTest, ACancelDuringTheReconnectionStillEndsTheWaitOfTheTextThatStartedIt) {
    connectBridge();
    // Not back at once: the reconnection says so and tries for its time, in which the bridge comes back.
    endpoint.setRefusing(true);
    dropConnection();
    env.messages.clear();
    auto* uploading = WindowRegistry::instance<UploadingDialog>();
    uploading->show();
    // The user presses Cancel while the reconnection's warning is up, and answers Yes.
    env.messages.answers = {MessageAnswer::Yes};
    env.messages.onShow = [this, uploading](const MessageRequest& box) {
        // The Cancel click below opens a question that comes through here too; without this check
        // it would click again for that box.
        if (box.text != kReconnectWarning)
            return;
        endpoint.setRefusing(false);
        QTest::mouseClick(uploading->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    };
    // The bridge takes the line but never answers it.
    sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("ro:7"));
    gTransferOk = true;
    const qint64 start = env.clock.nowMs();
    sendLineAndWait(u"ro:7");
    EXPECT_FALSE(gTransferOk);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kReconnectWarning, "Cancel Incomplete Upload - Are you sure?"}));
    // A false gTransferOk alone could also come from a reply that never arrived; ending sooner
    // than the time-out shows that the Cancel was kept through the reconnection.
    EXPECT_LT(env.clock.nowMs() - start, kCommandReplyTimeoutMs) << "not waited out";
    uploading->hide();
}

TEST_F(BridgeConnectionTest, ASendDuringTheReconnectionWaitsForIt) {
    connectBridge();
    endpoint.setRefusing(true);
    dropConnection();
    env.messages.clear();
    env.messages.onShow = [this](const MessageRequest& box) {
        if (box.text != kReconnectWarning)
            return;
        endpoint.setRefusing(false);
        // Sent from within the first send, while its reconnection is still under way: it must
        // neither start another one nor overtake "sc 1", so its line comes last.
        send(QStringLiteral("ro:9\r"));
    };
    send(QStringLiteral("sc 1\r"));
    EXPECT_EQ(env.messages.texts(), QStringList{kReconnectWarning});
    EXPECT_EQ(bridgeReceived("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 1\rro:9\r"),
              QByteArray("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 1\rro:9\r"));
}

// A bridge still away when the user's gesture sends: one reconnection with its warning and its failure,
// the text refused. The next gesture finds it back and goes out without a word.
TEST_F(BridgeConnectionTest, FailedReconnectionDropsTheTextAndWarnsAgainForTheNext) {
    connectBridge();
    endpoint.setRefusing(true);
    dropConnection();
    env.messages.clear();
    const quint64 refused = textsRefused();
    QPushButton gesture;
    // The button is connected to nothing; its click only begins a new user gesture, and with it
    // the right to a new attempt.
    QTest::mouseClick(&gesture, Qt::LeftButton);
    send(QStringLiteral("sc 1\r"));
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_TRUE(sameBox(env.messages.shown()[0], kReconnectWarning, QString(), MessageIcon::Information,
                        MessageButtons::Ok));
    EXPECT_EQ(env.messages.texts().value(1), QStringLiteral("Problem connecting to the KIVO Bridge"));
    EXPECT_TRUE(sim.received().isEmpty());
    // Stays true after a failed reconnection, unlike after a failed first connection.
    EXPECT_TRUE(gBridgeConnected);
    // A refused text is counted and dropped, not kept for later: "sc 1" is absent from the bytes
    // the bridge gets once it is back.
    EXPECT_EQ(textsRefused(), refused + 1);
    endpoint.setRefusing(false);
    env.messages.clear();
    QTest::mouseClick(&gesture, Qt::LeftButton);
    send(QStringLiteral("sc 2\r"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(textsRefused(), refused + 1);
    EXPECT_EQ(bridgeReceived("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 2\r"),
              QByteArray("X\rVER\rST\rST 1\r\rch:3\rro:5\rsc 2\r"));
}

// A gesture whose lines find the bridge away (a flag's three lines): one reconnection, one warning and
// one failure for all of them, every line refused; the next gesture tries once again.
TEST_F(BridgeConnectionTest, ALostBridgeCostsOneWaitAndOnePairOfWordsPerGesture) {
    connectBridge();
    endpoint.setRefusing(true);
    dropConnection();
    const QStringList pair{kReconnectWarning, "Problem connecting to the KIVO Bridge"};
    QPushButton flag;
    // Two rounds with the bridge away throughout: the second shows that a new gesture gets its own
    // attempt and its own pair of boxes.
    for (int gesture = 0; gesture < 2; ++gesture) {
        env.messages.clear();
        const quint64 refused = textsRefused();
        const int attempts = bridgeLink().attempts();
        const qint64 start = env.clock.nowMs();
        QTest::mouseClick(&flag, Qt::LeftButton);
        // Only the first line may wait for the reconnection. The other two have to be refused
        // without a new one, or they would add boxes, attempts and time beyond the limits below.
        for (const char* line : {"ADD:24\r", "CHA: 5\r", "DAT: 255\r"})
            send(QString::fromLatin1(line));
        EXPECT_EQ(env.messages.texts(), pair) << gesture;
        EXPECT_EQ(textsRefused(), refused + 3) << gesture;
        // The quiet try, one full connection time and 1000 ms to spare.
        EXPECT_LT(env.clock.nowMs() - start, kBridgeConnectTimeoutMs + kQuietReconnectTimeoutMs + 1000)
            << gesture;
        // One attempt for the quiet try, then one at the start of the full connection time and one
        // after each pause.
        EXPECT_LE(bridgeLink().attempts() - attempts,
                  1 + kBridgeConnectTimeoutMs / kBridgeConnectRetryPauseMs + 1)
            << "one reconnection, with its paced retries";
    }
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(BridgeConnectionTest, LossOfTheConnectionAsksWhetherToExit) {
    // One way of answering the loss: `answers` are given in the order the boxes ask, `boxes` are
    // the texts expected, and `ended` tells whether the program's end was called for.
    struct Case {
        bool exiting;
        QList<MessageAnswer> answers;
        QStringList boxes;
        bool ended;
    };
    // OK goes on without another question. Cancel leads to the question whether to exit, and only
    // Yes there ends the program. While the program is already exiting, no box appears.
    const Case cases[] = {
        {false, {MessageAnswer::Ok}, {kLostWarning}, false},
        {false, {MessageAnswer::Cancel, MessageAnswer::No}, {kLostWarning, "Exit program?"}, false},
        {false, {MessageAnswer::Cancel, MessageAnswer::Yes}, {kLostWarning, "Exit program?"}, true},
        {true, {}, {}, false},
    };
    for (const Case& c : cases) {
        bool ended = false;
        // Put in place anew for each case, as it refers to that round's `ended`. It also stands in
        // for the real ending, so the test process lives on.
        linkHooks().endProgram = [&ended] { ended = true; };
        connectBridge();
        // Set after connecting and reset at the end of the round, so that the flag covers the drop
        // and not the next connection.
        gExiting = c.exiting;
        env.messages.answers = c.answers;
        dropConnection();
        EXPECT_EQ(env.messages.texts(), c.boxes);
        EXPECT_EQ(ended, c.ended);
        if (c.boxes.size() == 2) {
            EXPECT_TRUE(sameBox(env.messages.shown()[1], QStringLiteral("Exit program?"),
                                QStringLiteral("Exit warn"), MessageIcon::Question, MessageButtons::YesNo));
        }
        gExiting = false;
    }
}

TEST_F(BridgeConnectionTest, ClosingTheLinkOurselvesIsNoLoss) {
    connectBridge();
    bridgeLink().close();
    // A loss would be noticed only while events run, so they get 200 ms before the check.
    pauseFor(200);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// The argument asks for the message box, which is shown only when the feature is missing. The
// first two calls stay silent for one reason each: the bridge is capable, or no box was asked for.
TEST_F(BridgeConnectionTest, CapabilityCheck) {
    gBridgeClockCapable = true;
    EXPECT_TRUE(checkBridgeCapable(true));
    gBridgeClockCapable = false;
    EXPECT_FALSE(checkBridgeCapable(false));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_FALSE(checkBridgeCapable(true));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(sameBox(env.messages.shown()[0],
                        QStringLiteral("The connected Bridge does not support this feature."),
                        QStringLiteral("Not capable"), MessageIcon::Information, MessageButtons::Ok));
}

// An exchange given up while the bridge takes no data (a bridge that reads a replaced connection on to
// its end): the connection is reset, so what the program still held of the exchange is dropped, not sent
// on to the bridge once it reads again. Only what the bridge's own system had taken before can reach it.
TEST_F(BridgeConnectionTest, WhatAGivenUpExchangeStillHeldNeverReachesABridgeThatReadsTheOldConnectionOn) {
    connectBridge();
    endpoint.setReadingReplacedConnections(true);
    // The bridge stops reading, so what is sent first fills its system's receive buffer and then
    // piles up on the program's side.
    endpoint.setStalled(true);
    const qint64 readBefore = endpoint.bytesRead();
    const qint64 bridgeHolds = endpoint.receiveBufferBytes();
    ASSERT_GT(bridgeHolds, 0);
    // Must be more than the bridge's system takes in, or nothing would be left on the program's
    // side to drop.
    constexpr qsizetype kBytes = 8 * 1024 * 1024;
    send(QString(kBytes, QLatin1Char('x')));
    // Resets the link and connects again before it returns, while the bridge has yet to read the
    // old connection.
    abandonUnansweredLines();
    ASSERT_EQ(endpoint.connectionsAccepted(), 2);
    ASSERT_TRUE(gBridgeConnected);

    endpoint.setStalled(false);
    // The bridge has to read the old connection to its end first; counting sooner would miss bytes
    // it has still to read.
    EXPECT_TRUE(waitFor([this] { return endpoint.replacedConnectionsOpen() == 0; }, 5000));
    const qint64 reached = endpoint.bytesRead() - readBefore;
    EXPECT_LE(reached, bridgeHolds);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
}
