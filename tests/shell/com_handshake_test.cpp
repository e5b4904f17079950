// The main window's start-up exchange with an interface on a COM port: the simulated installation on
// the device side of a pty pair, the program's COM3 on the other. A pty does not care about the baud
// rate; an interface that answers only at 9600 baud is one that stays silent while the program's port
// is set to another rate.
#include "com_startup_handshake.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/widget_message_boxes.h"
#include "common/window_registry.h"
#include "link/com_port_link.h"
#include "link/link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "main_window_fixture.h"
#include "program_exit.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "sim_interface_identity.h"
#include "support/socat_pair.h"

#include <QApplication>
#include <QMessageBox>
#include <QSerialPort>
#include <QTimer>

using namespace kestal;

namespace {

// The program's COM port link, recording each text the program sends on it as it is sent.
class RecordingComLink final : public Link {
  public:
    bool isConnected() const override { return comPortLink().isConnected(); }
    void sendText(const QByteArray& bytes) override {
        onSend(bytes);
        sentBytes += bytes.size();
        comPortLink().sendText(bytes);
    }
    bool collectReceived(QByteArray& received) override {
        const qsizetype before = received.size();
        const bool ok = comPortLink().collectReceived(received);
        collectedBytes += received.size() - before;
        return ok;
    }
    bool decodesPartialText() const override { return comPortLink().decodesPartialText(); }

    std::function<void(const QByteArray&)> onSend;
    qint64 sentBytes = 0;
    qint64 collectedBytes = 0;
};

const QString kSilenceQuestion = QStringLiteral("Communication Failure.  Check COMM port and try again.");

class ComHandshakeTest : public test::MainWindowFixture {
  protected:
    static constexpr int kPort = 3;
    // Replies are real input through socat: a busy machine may hold one back well beyond the virtual
    // clock's usual idle grace, and it must not be taken for a time-out.
    static constexpr int kGraceMs = 200;
    // A silent interface has nothing to hold back: the clock need not wait long for it.
    static constexpr int kSilentGraceMs = 50;

    // Something the program did, at the program's clock and its port's baud rate.
    struct Event {
        qint64 atMs;
        QString what;
        int baud;
    };

    ComHandshakeTest() {
        env.clock.setGraceMs(kGraceMs);
        // Once every byte sent has reached the installation and every answer was taken, nothing can
        // still arrive: a pause or a silent wait then passes without its real grace.
        QObject::connect(&sim, &sim::SimInstallation::transmit, &sim,
                         [this](const QByteArray& bytes) { transmittedBytes += bytes.size(); });
        env.clock.setQuietWhen([this] {
            return recorder.sentBytes == sim.receivedTotal() && recorder.collectedBytes == transmittedBytes;
        });
        env.mapCommPort(kPort, pty.programSide());
        setConfig(QStringLiteral("commport"), kPort);
        gCommPortFound = scanCommPorts(gCommPortAvailable);
        sim::addInterfaceIdentity(
            sim, {QStringLiteral("KIVO V1.04 RS232 KVCOM"), QStringLiteral("HO:001"), QStringLiteral("OK")});
        const auto panel = linkHooks().setStatusPanel;
        linkHooks().setStatusPanel = [this, panel](int number, const QString& text) {
            record(QStringLiteral("panel %1: %2").arg(number).arg(text));
            panel(number, text);
        };
        env.messages.onShow = [this](const MessageRequest& box) {
            record(QStringLiteral("box: ") + box.text);
        };
        comPortLink();
        recorder.onSend = [this](const QByteArray& bytes) {
            for (const QByteArray& line : bytes.split('\r')) {
                if (!line.isEmpty())
                    record(QStringLiteral("line: ") + QString::fromLatin1(line));
            }
        };
        installLink(LinkKind::ComPort, &recorder);
    }
    ~ComHandshakeTest() override {
        env.clock.setQuietWhen(nullptr);
        closeCommPort();
        installLink(LinkKind::ComPort, &comPortLink());
    }

    void SetUp() override {
        ASSERT_TRUE(pty.isReady());
        ASSERT_TRUE(endpoint.isOpen());
    }

    void record(const QString& what) {
        events.append({kestal::clock().nowMs(), what,
                       comPortLink().port().isOpen() ? comPortLink().port().baudRate() : 0});
    }
    // The installation answers only while the program's port is at 9600 baud.
    void answerOnlyAt9600() {
        sim.addCommandHandler([this](const QString&) -> std::optional<QString> {
            if (comPortLink().port().baudRate() == kHandshakeSecondBaud)
                return std::nullopt;
            sim.replyRaw(QByteArray());
            return QString();
        });
    }
    // Waits until the installation has heard `count` lines.
    bool heardLines(int count) {
        return waitFor([this, count] { return sim.receivedLines().size() >= count; }, 3000);
    }
    QStringList whats() const {
        QStringList list;
        for (const Event& e : events)
            list.append(e.what);
        return list;
    }
    QList<int> bauds() const {
        QList<int> list;
        for (const Event& e : events)
            list.append(e.baud);
        return list;
    }
    // The time between two recorded events.
    qint64 gap(int from, int to) const { return events[to].atMs - events[from].atMs; }
    bool mainWindowVisible() const { return mainWindow() && mainWindow()->isVisible(); }

    RecordingComLink recorder;
    test::SocatPair pty;
    sim::SimInstallation sim;
    sim::SimSerialEndpoint endpoint{sim, pty.deviceSide()};
    QList<Event> events;
    qint64 transmittedBytes = 0;
};

// A pause of `ms`: waits last a little longer than their time.
void expectPause(qint64 gap, qint64 ms) {
    EXPECT_GE(gap, ms);
    EXPECT_LT(gap, ms + 100);
}

TEST_F(ComHandshakeTest, AnInterfaceAnsweringAt1200BaudKeepsThatRate) {
    ASSERT_NE(loadMainWindow(), nullptr);
    ASSERT_TRUE(heardLines(5));
    ASSERT_GE(events.size(), 4);
    EXPECT_EQ(whats().mid(0, 4), (QStringList{"panel 1: COM:3", "line: v", "line: reset", "line: st"}));
    EXPECT_EQ(bauds().mid(0, 4), (QList<int>{1200, 1200, 1200, 1200}));
    expectPause(gap(0, 1), kPortSettleMs);
    expectPause(gap(1, 3), kHandshakePromptWaitMs);
    EXPECT_EQ(sim.receivedLines().mid(0, 5), (QStringList{"v", "reset", "st", "ch:ALL", "ro:4"}));
    EXPECT_FALSE(sim.receivedLines().contains(QStringLiteral("VER")));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(gCommPortOpen);
    EXPECT_EQ(gCommPortNumber, kPort);
    EXPECT_EQ(comPortLink().port().baudRate(), kHandshakeFirstBaud);
    EXPECT_TRUE(isReceiveTimerRunning());
    EXPECT_EQ(receiveTimerPeriodMs(), kComPortPollMs);
    EXPECT_TRUE(mainWindowVisible());
}

TEST_F(ComHandshakeTest, NewRunsTheExchangeAgainOnTheSamePort) {
    ASSERT_NE(loadMainWindow(), nullptr);
    // The exchange, the address, and the address again on the activation.
    ASSERT_TRUE(heardLines(7));
    events.clear();
    sim.clearReceived();
    env.messages.answers = {MessageAnswer::Ok};
    ASSERT_NE(menuItem(QStringLiteral("mnuNew")), nullptr);
    menuItem(QStringLiteral("mnuNew"))->trigger();
    ASSERT_TRUE(heardLines(5));
    EXPECT_EQ(sim.receivedLines().mid(0, 5), (QStringList{"v", "reset", "st", "ch:ALL", "ro:4"}));
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events[1].what, QStringLiteral("panel 1: COM:3"));
    // The factory project names COM1; the port in use is kept.
    EXPECT_EQ(config(QStringLiteral("commport")).toInt(), kPort);
    EXPECT_TRUE(gCommPortOpen);
    EXPECT_EQ(gCommPortNumber, kPort);
    EXPECT_TRUE(isReceiveTimerRunning());
}

TEST_F(ComHandshakeTest, AnInterfaceAnsweringOnlyAt9600BaudIsAskedItsName) {
    answerOnlyAt9600();
    ASSERT_NE(loadMainWindow(), nullptr);
    ASSERT_TRUE(heardLines(9));
    EXPECT_EQ(sim.receivedLines().mid(0, 9),
              (QStringList{"v", "reset", "st", "v", "reset", "st", "VER", "ch:ALL", "ro:4"}));
    ASSERT_GE(events.size(), 10);
    EXPECT_EQ(whats().mid(0, 10),
              (QStringList{"panel 1: COM:3", "line: v", "line: reset", "line: st", "panel 1: COM:3",
                           "line: v", "line: reset", "line: st", "line: VER", "line: ch:ALL"}));
    EXPECT_EQ(bauds().mid(0, 9), (QList<int>{1200, 1200, 1200, 1200, 9600, 9600, 9600, 9600, 9600}));
    expectPause(gap(0, 1), kPortSettleMs);
    expectPause(gap(1, 3), kHandshakePromptWaitMs);
    expectPause(gap(3, 4), kRateSwitchPauseMs);
    expectPause(gap(4, 5), kPortSettleMs);
    expectPause(gap(5, 7), kHandshakePromptWaitMs);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(mainWindow()->statusPanel(2), QStringLiteral("Detected KVCOM"));
    EXPECT_EQ(comPortLink().port().baudRate(), kHandshakeSecondBaud);
    EXPECT_TRUE(isReceiveTimerRunning());
}

TEST_F(ComHandshakeTest, ASilentInterfaceAbortedEndsTheProgram) {
    sim.setFault(sim::Fault::Silence);
    env.clock.setGraceMs(kSilentGraceMs);
    env.messages.answers = {MessageAnswer::Abort};
    loadMainWindow();
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& box = env.messages.shown().constFirst();
    EXPECT_EQ(box.text, kSilenceQuestion);
    EXPECT_EQ(box.title, QStringLiteral("Communication Failure"));
    EXPECT_EQ(box.buttons, MessageButtons::AbortRetryIgnore);
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_TRUE(programExit().isRequested());
    EXPECT_FALSE(mainWindowVisible());
    EXPECT_EQ(whats(), (QStringList{"panel 1: COM:3", "line: v", "line: reset", "line: st", "panel 1: COM:3",
                                    "line: v", "line: reset", "line: st", "box: " + kSilenceQuestion}));
    // The question comes as soon as the wait at 9600 baud has passed.
    EXPECT_EQ(events[8].atMs, events[7].atMs);
}

TEST_F(ComHandshakeTest, ASilentInterfaceRetriedAndIgnoredRunsWithoutALink) {
    sim.setFault(sim::Fault::Silence);
    env.clock.setGraceMs(kSilentGraceMs);
    env.messages.answers = {MessageAnswer::Retry, MessageAnswer::Ignore};
    bool portClosedDuringRetryPause = false;
    env.messages.onShow = [&](const MessageRequest& box) {
        record(QStringLiteral("box: ") + box.text);
        if (env.messages.shown().size() == 1) {
            kestal::clock().callAt(kestal::clock().nowMs() + kRetryPauseMs / 2, nullptr,
                                   [&] { portClosedDuringRetryPause = !comPortLink().port().isOpen(); });
        }
    };
    loadMainWindow();
    const QStringList round{"panel 1: COM:3", "line: v",        "line: reset",
                            "line: st",       "panel 1: COM:3", "line: v",
                            "line: reset",    "line: st",       "box: " + kSilenceQuestion};
    EXPECT_EQ(whats(), round + round);
    EXPECT_EQ(bauds().mid(9, 4), (QList<int>{1200, 1200, 1200, 1200}));
    // Retry starts again at 1200 baud after both pauses, the port closed meanwhile.
    expectPause(gap(8, 9), kRetryPauseMs + kRateSwitchPauseMs + 1);
    EXPECT_TRUE(portClosedDuringRetryPause);
    // Ignore: no link. The name query after it goes nowhere.
    EXPECT_FALSE(gCommPortOpen);
    EXPECT_FALSE(comPortLink().port().isOpen());
    EXPECT_FALSE(isReceiveTimerRunning());
    EXPECT_FALSE(programExit().isRequested());
    EXPECT_TRUE(mainWindowVisible());
    EXPECT_TRUE(heardLines(12));
    EXPECT_EQ(sim.receivedLines().size(), 12);
}

// The program's own box, closed with its close box instead of a button: the program goes on without a
// link, as Ignore does.
TEST_F(ComHandshakeTest, ASilentInterfaceWhoseQuestionIsClosedRunsWithoutALink) {
    sim.setFault(sim::Fault::Silence);
    env.clock.setGraceMs(kSilentGraceMs);
    WidgetMessageBoxes boxes;
    setMessageBoxService(&boxes);
    QString asked;
    QTimer boxUp;
    boxUp.setInterval(1);
    QObject::connect(&boxUp, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxUp.stop();
        asked = box->text();
        box->close();
    });
    boxUp.start();
    loadMainWindow();
    setMessageBoxService(&env.messages);

    EXPECT_EQ(asked, kSilenceQuestion);
    EXPECT_FALSE(programExit().isRequested());
    EXPECT_TRUE(mainWindowVisible());
    EXPECT_FALSE(gCommPortOpen);
    EXPECT_FALSE(comPortLink().port().isOpen());
}

TEST_F(ComHandshakeTest, RetryStartsAgainEvenWhenThePromptCameMeanwhile) {
    sim.setFault(sim::Fault::Silence);
    env.clock.setGraceMs(kSilentGraceMs);
    env.messages.answers = {MessageAnswer::Retry, MessageAnswer::Abort};
    env.messages.onShow = [&](const MessageRequest&) {
        // A late prompt while the question is up.
        if (env.messages.shown().size() == 1)
            gReplyReceived = true;
    };
    loadMainWindow();
    // Not left with the port closed as if the interface had answered: the exchange ran again.
    EXPECT_EQ(env.messages.texts(), (QStringList{kSilenceQuestion, kSilenceQuestion}));
    EXPECT_TRUE(programExit().isRequested());
}

TEST_F(ComHandshakeTest, APortThatCannotBeOpenedIsOfferedAgainOrGivenUp) {
    // Retry once the port is free again, then Cancel when it is taken again after a reload.
    gCommPortAvailable[kPort] = false;
    QStringList communicationWindowShown;
    linkHooks().showCommunicationWindow = [&] { communicationWindowShown.append(QStringLiteral("shown")); };
    linkHooks().isCommunicationWindowVisible = [] { return false; };
    const QString notAvailable = QStringLiteral("COM3 Not Available");
    const QString retryQuestion =
        QStringLiteral("Unable to open COM3.  Retry, or Cancel to go on without a link.");
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Retry};
    env.messages.onShow = [&](const MessageRequest& box) {
        if (box.text == retryQuestion)
            gCommPortAvailable[kPort] = true;
    };
    ASSERT_NE(loadMainWindow(), nullptr);
    EXPECT_EQ(env.messages.texts(), (QStringList{notAvailable, retryQuestion}));
    const MessageRequest& box = env.messages.shown()[1];
    EXPECT_EQ(box.title, QStringLiteral("Communication Failure"));
    EXPECT_EQ(box.buttons, MessageButtons::RetryCancel);
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_EQ(communicationWindowShown.size(), 1);
    EXPECT_TRUE(gCommPortOpen);
    EXPECT_TRUE(isReceiveTimerRunning());

    env.messages.clear();
    env.messages.onShow = nullptr;
    closeCommPort();
    gCommPortAvailable[kPort] = false;
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Cancel};
    reloadMainWindow();
    EXPECT_EQ(env.messages.texts(), (QStringList{notAvailable, retryQuestion}));
    EXPECT_FALSE(gCommPortOpen);
    EXPECT_FALSE(isReceiveTimerRunning());
    EXPECT_TRUE(mainWindowVisible());
}

}  // namespace
