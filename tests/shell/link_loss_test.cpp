// What the user's gestures meet when the installation's link goes away under them and comes back: the
// COM adapter pulled out and plugged in again (a socat pty pair that goes away), the bridge dropping
// its connection and refusing new ones until it is back (its loopback TCP port). Receiver Mapping's
// Upload All after the adapter is back, a room editor's flag over a link that is gone or goes during
// its lines, and a house change whose answer never comes.
#include "../database/database_test_support.h"
#include "common/wait.h"
#include "link/bridge_connection.h"
#include "link/com_port_link.h"
#include "main_window_fixture.h"
#include "program_subsystems.h"
#include "pullable_installation.h"
#include "support/clipped_text.h"
#include "transfer_recording.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>
#include <functional>
#include <optional>
#include <sstream>

using namespace kestal;

namespace {

constexpr int kRoom = 4;
constexpr int kFlagChannel = 5;
constexpr int kHouseFlagAddress = 24;

const QString kRemoved = QStringLiteral("Warning: The interface on COM3 has been removed.");
const QString kBack = QStringLiteral("The interface on COM3 has been re initialized.");
const QString kFailure = QStringLiteral("Communication Failure.  Check COMM port and try again.");
const QString kPartialMapping =
    QStringLiteral("The module holds a partial upload of the receiver mapping.  Please repeat the upload.");
const QString kBridgeLost = QStringLiteral("warning: The connection to the Kivo Bridge has been lost.");
const QString kBridgeReconnecting =
    QStringLiteral("Warning: The connection to the Kivo Bridge has been lost.  Attempting to reconnect.");
const QString kBridgeUnreachable = QStringLiteral("Problem connecting to the KIVO Bridge");

using test::clickButtonOf;
using test::controlOf;
using test::loadedWindow;

// A click on a button of a window that is not the active one, as the window system delivers it: the
// press makes the window the active one first (its activation runs), and a box that waits, brought up
// by that activation, takes the press and the release while it is up: the button is never clicked.
void clickInInactiveWindow(const test::RecordingMessageBoxes& messages, const QString& windowName,
                           const QString& button) {
    const int waited = messages.boxesWaitedOn();
    test::activateWindowNamed(windowName);
    if (messages.boxesWaitedOn() == waited)
        clickButtonOf(windowName, button);
}

// Lets the lines and answers on their way arrive; `ms` of quiet on the program's clock.
void settle(qint64 ms = 3000) {
    waitFor([] { return false; }, ms);
}

class LinkLossTest : public test::MainWindowFixture {
  protected:
    LinkLossTest() { registerProgramSubsystems(); }

    // The main window and the window of `menu` over `link`, the latter made the active one.
    void openWindows(test::PullableInstallation& link, const QString& menu, const QString& name) {
        setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("%1, 'Kitchen'").arg(kRoom)});
        if (link.link() == test::PulledLink::Bridge) {
            for (const auto& [column, value] : test::PullableInstallation::bridgeConfig())
                setConfig(column, value);
        }
        ASSERT_NE(loadMainWindow(), nullptr);
        QAction* item = menuItem(menu);
        ASSERT_NE(item, nullptr) << menu.toStdString();
        item->trigger();
        processPendingEvents();
        ASSERT_TRUE(link.open());
        test::activateWindowNamed(QStringLiteral("KIVO"));
        test::activateWindowNamed(name);
        settle();
        link.sim().clearReceived();
        env.messages.clear();
    }

    // What a gesture brings up: the words, and whether any of them is a box the program waits on (a box
    // that waits takes the user's input: a click or key made while it is up reaches no other window).
    struct Said {
        QStringList words;
        bool waitedOnABox = false;
    };
    Said saidBy(const std::function<void()>& gesture) {
        env.messages.clear();
        const int waited = env.messages.boxesWaitedOn();
        gesture();
        return {env.messages.texts(), env.messages.boxesWaitedOn() != waited};
    }
};

// ---- Receiver Mapping's Upload All after the COM adapter is back ----

const char* const kMapping = R"(
DELETE FROM MapData;
INSERT INTO MapData (ReceiverRoom, ReceiverChannel, Active, Room, Channel, BoxAddress, BoxChannel, Profile, Comment)
VALUES (200, 3, 1, 12, 3, 2, 6, 0, 'Hall'), (200, 3, 0, 13, 1, 2, 3, 0, NULL),
       (100, 1, 1, 1, 2, 0, 1, 0, 'Porch'), (200, 3, 1, 14, 15, 2, 3, 0, '');
)";

// How the user lives the pull: the memory write of Upload All at which the adapter comes out (0: it
// never does), how long the user reads the loss words with the adapter already plugged back in (-1: the
// adapter goes back only once the failure was said, whatever was said), and how long after that the
// same Upload All is clicked.
struct Comeback {
    const char* name;
    int pullAtWrite;
    qint64 readsLossWordsMs;
    qint64 clickAfterMs;
};

void PrintTo(const Comeback& c, std::ostream* os) {
    *os << c.name;
}

class UploadAllComebackTest : public LinkLossTest {
  protected:
    // Upload All cut by the pull (the main window the active one afterwards), the adapter back as `c`
    // tells, then Upload All again, clicked from the main window. What that last gesture said, and whether
    // every byte of a whole upload went out with it.
    void live(const Comeback& c) {
        test::runSqliteScript(defaultDatabase(), QString::fromLatin1(kMapping));
        openWindows(link, QStringLiteral("mnuMapping"), QStringLiteral("Mapping"));
        clickButtonOf(QStringLiteral("Mapping"), QStringLiteral("Command2"));
        settle();
        whole = link.sim().received();
        ASSERT_FALSE(whole.isEmpty());
        ASSERT_EQ(env.messages.texts(), QStringList());

        bool pluggedBack = c.pullAtWrite == 0;
        const auto plugBackAndRead = [&](qint64 readMs) {
            if (std::exchange(pluggedBack, true))
                return;
            EXPECT_TRUE(link.plugBack());
            settle(readMs);
            // The port's own retry (each second) does not wait for the words to be closed.
            if (readMs > 1100)
                reopenedWhileReading = comPortLink().port().isOpen();
        };
        if (c.pullAtWrite > 0) {
            int written = 0;
            QObject::connect(&link.sim(), &sim::SimInstallation::moduleMemoryWritten, &link.sim(), [&] {
                if (++written == c.pullAtWrite)
                    link.pull();
            });
            // The user plugs the adapter back in as the loss is said, and reads the words meanwhile.
            if (c.readsLossWordsMs >= 0) {
                env.messages.onShow = [&](const MessageRequest& box) {
                    if (box.text == kRemoved)
                        plugBackAndRead(c.readsLossWordsMs);
                };
            }
            clickButtonOf(QStringLiteral("Mapping"), QStringLiteral("Command2"));
            settle();
            // The windows come back to the user, who looks at the main window (which addresses the
            // interface as it becomes the active one).
            test::activateWindowNamed(QStringLiteral("KIVO"));
            settle(100);
            lossWords = env.messages.texts().count(kRemoved);
            if (c.readsLossWordsMs >= 0 && lossWords > 0)
                plugBackAndRead(c.readsLossWordsMs);
            plugBackAndRead(0);
            env.messages.onShow = nullptr;
            QObject::disconnect(&link.sim(), &sim::SimInstallation::moduleMemoryWritten, nullptr, nullptr);
        }
        if (c.pullAtWrite == 0)
            test::activateWindowNamed(QStringLiteral("KIVO"));
        settle(c.clickAfterMs);
        link.sim().clearReceived();
        // Upload All clicked in the mapping window, from the main window.
        again = saidBy([this] {
            clickInInactiveWindow(env.messages, QStringLiteral("Mapping"), QStringLiteral("Command2"));
            settle();
        });
    }

    // Nothing of a loss; a comeback found by the click's first line may be told, as a notice that
    // nothing of the click waits on.
    void expectNoLossWords() const {
        EXPECT_TRUE(again.words.isEmpty() || again.words == QStringList{kBack})
            << again.words.join(u' ').toStdString();
        EXPECT_FALSE(again.waitedOnABox);
    }
    // The whole upload, after the address lines the mapping window's activation sends (and a carriage
    // return and the address the interface was last given, when the link came back).
    void expectWholeUpload() {
        const QByteArray received = link.sim().received();
        ASSERT_TRUE(received.endsWith(whole)) << received.size() << " bytes of " << whole.size();
        const QByteArray lead = received.left(received.size() - whole.size());
        static const QRegularExpression comeback(QStringLiteral("^\r?((ro|ch)[: ][^\r]*\r)+$"));
        EXPECT_TRUE(lead.isEmpty() || comeback.match(QString::fromLatin1(lead)).hasMatch())
            << lead.toStdString();
    }

    test::PullableInstallation link{test::PulledLink::ComPort, env};
    QByteArray whole;
    int lossWords = 0;
    std::optional<bool> reopenedWhileReading;
    Said again;
};

class UploadAllAfterTheCableIsBack : public UploadAllComebackTest,
                                     public ::testing::WithParamInterface<Comeback> {};

// However the user lived the pull, the first Upload All after the adapter is back sends every byte, and
// says nothing of a loss; the loss was said once, when it happened.
TEST_P(UploadAllAfterTheCableIsBack, SendsEveryByteWithNoLossWords) {
    const Comeback& c = GetParam();
    live(c);
    expectNoLossWords();
    expectWholeUpload();
    EXPECT_LE(lossWords, 1);
    EXPECT_NE(reopenedWhileReading, false);
    EXPECT_EQ(test::clippedTexts(loadedWindow(QStringLiteral("Mapping"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Pulls, UploadAllAfterTheCableIsBack,
                         ::testing::Values(Comeback{"NoPull", 0, -1, 0},
                                           Comeback{"BackWhileTheLossWordsAreUp", 5, 1500, 0},
                                           Comeback{"BackJustBeforeTheClick", 5, -1, 0},
                                           Comeback{"BackWellBeforeTheClick", 5, -1, 1500}),
                         [](const ::testing::TestParamInfo<Comeback>& info) {
                             return std::string(info.param.name);
                         });

// The pull at a random write, the adapter back while the words are read or after them, the click a
// random while later: fixed seeds, each a case of the rule above.
class UploadAllComebackAtRandom : public UploadAllComebackTest,
                                  public ::testing::WithParamInterface<quint32> {};

TEST_P(UploadAllComebackAtRandom, SendsEveryByteWithNoLossWords) {
    QRandomGenerator random(GetParam());
    const Comeback c{"random", int(random.bounded(1, 40)),
                     random.bounded(2) ? qint64(random.bounded(0, 3000)) : qint64(-1),
                     qint64(random.bounded(0, 2500))};
    SCOPED_TRACE(testing::Message() << "pull at write " << c.pullAtWrite << ", reads " << c.readsLossWordsMs
                                    << " ms, clicks after " << c.clickAfterMs << " ms");
    live(c);
    expectNoLossWords();
    expectWholeUpload();
    EXPECT_LE(lossWords, 1);
    EXPECT_NE(reopenedWhileReading, false);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UploadAllComebackAtRandom, ::testing::Values(11u, 23u, 37u, 41u, 59u, 73u));

// ---- A room editor's flag over a bridge that is gone, or goes during its lines ----

// When the link goes: before the click (and the loss was told), or as the installation takes the flag's
// first line. Never: the fault-free control.
enum class Goes { Never, BeforeTheClick, AfterItsAddressLine };

struct FlagCase {
    const char* name;
    Goes goes;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

class FlagWhileTheBridgeIsGone : public LinkLossTest, public ::testing::WithParamInterface<FlagCase> {
  protected:
    QCheckBox* flag() const {
        return controlOf<QCheckBox>(QStringLiteral("Channel"), QStringLiteral("Check1_5"));
    }
    QString storedFlags() const {
        auto* box = controlOf<QLineEdit>(QStringLiteral("Channel"), QStringLiteral("Text2"));
        return box ? box->text() : QString();
    }
    test::PullableInstallation link{test::PulledLink::Bridge, env};
};

const QStringList kFlagLines{"ADD:24", "CHA: 5", "DAT: 255"};

// The flag ticked while the bridge is gone is told and springs back: the room's row keeps what the module
// still has, and the lost bridge costs one wait and one pair of words, not one for each of the flag's
// lines. Once the bridge is back, the same click goes out whole and is kept. (The COM port's case is
// the write target tests' ChangeWhileTheAdapterIsOut.)
TEST_P(FlagWhileTheBridgeIsGone, IsToldAndNotKeptAndGoesOutOnceTheLinkIsBack) {
    const FlagCase& c = GetParam();
    openWindows(link, QStringLiteral("mnuChannelControls"), QStringLiteral("Channel"));
    ASSERT_NE(flag(), nullptr);
    const bool before = flag()->isChecked();
    const QString storedBefore = storedFlags();

    if (c.goes != Goes::Never) {
        if (c.goes == Goes::BeforeTheClick) {
            link.pull();
            ASSERT_TRUE(waitFor([&] { return !env.messages.texts().isEmpty(); }, 5000));
            EXPECT_EQ(env.messages.texts(), QStringList{kBridgeLost});
        } else {
            link.pullOnLine([](const QString& line) { return line == QStringLiteral("ADD:24"); });
        }
        const qint64 start = kestal::clock().nowMs();
        const Said said = saidBy([this] {
            QTest::mouseClick(flag(), Qt::LeftButton);
            settle();
        });
        const qint64 cost = kestal::clock().nowMs() - start - 3000;
        EXPECT_EQ(flag()->isChecked(), before);
        EXPECT_EQ(storedFlags(), storedBefore);
        EXPECT_FALSE(link.sim().receivedLines().contains(QStringLiteral("DAT: 255")));
        // Gone before the click: the loss was told, the click tries once to reconnect and says so. Gone
        // behind the address line: the loss is told as it happens, and the next line finds the
        // connection ended, or (when the socket had taken that line before it saw the end) tries once.
        const QStringList pair{kBridgeReconnecting, kBridgeUnreachable};
        if (c.goes == Goes::BeforeTheClick)
            EXPECT_EQ(said.words, pair);
        else
            EXPECT_TRUE(said.words == QStringList{kBridgeLost} ||
                        said.words == QStringList{kBridgeLost} + pair)
                << said.words.join(u' ').toStdString();
        // One reconnection's time at most: its deadline and the quick try before it.
        EXPECT_LT(cost, kBridgeConnectTimeoutMs + kQuietReconnectTimeoutMs + 1000);

        ASSERT_TRUE(link.plugBack());
        settle();
        link.sim().clearReceived();
    }
    const Said said = saidBy([this] {
        QTest::mouseClick(flag(), Qt::LeftButton);
        settle();
    });
    const QStringList lines = link.sim().receivedLines();
    EXPECT_EQ(lines.mid(lines.size() - kFlagLines.size()), kFlagLines) << lines.join(u' ').toStdString();
    EXPECT_EQ(link.sim().moduleMemory(kRoom, kFlagChannel, kHouseFlagAddress), 255);
    EXPECT_NE(flag()->isChecked(), before);
    EXPECT_NE(storedFlags(), storedBefore);
    // A comeback the user was told of is told back, as a notice: nothing of the click waits on it.
    EXPECT_TRUE(said.words.isEmpty() || said.words == QStringList{kBack})
        << said.words.join(u' ').toStdString();
    EXPECT_FALSE(said.waitedOnABox);
    EXPECT_EQ(test::clippedTexts(loadedWindow(QStringLiteral("Channel"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Links, FlagWhileTheBridgeIsGone,
                         ::testing::Values(FlagCase{"FaultFree", Goes::Never},
                                           FlagCase{"GoneBeforeTheClick", Goes::BeforeTheClick},
                                           FlagCase{"GoneAfterTheAddressLine", Goes::AfterItsAddressLine}),
                         [](const ::testing::TestParamInfo<FlagCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- A house change whose answer never comes ----

enum class LostAnswer { None, StatusReportInstead, AdapterPulledBehindTheLine };

void PrintTo(LostAnswer lost, std::ostream* os) {
    *os << (lost == LostAnswer::None                  ? "None"
            : lost == LostAnswer::StatusReportInstead ? "StatusReportInstead"
                                                      : "AdapterPulled");
}

class HouseChangeTest : public LinkLossTest {
  protected:
    // The main window's house box, the window open over the COM port.
    QLineEdit* openHouseBox() {
        openWindows(link, QStringLiteral("mnuChannelControls"), QStringLiteral("KIVO"));
        return controlOf<QLineEdit>(QStringLiteral("KIVO"), QStringLiteral("Text5"));
    }
    // A house typed into the box and Enter, as the user changes it; its lines and answers let arrive.
    static void changeHouse(QLineEdit* house, const QString& text) {
        house->setFocus();
        processPendingEvents();
        house->selectAll();
        QTest::keyClicks(house, text);
        QTest::keyClick(house, Qt::Key_Return);
        settle();
    }

    test::PullableInstallation link{test::PulledLink::ComPort, env};
};

class HouseChangeAnswerLost : public HouseChangeTest, public ::testing::WithParamInterface<LostAnswer> {};

// House 12 changed to 13 and the interface's answer lost (every answer to "ho:" replaced by a status
// report, or the adapter pulled right behind the line): the failure is said within a second of the loss
// and the program keeps house 12, and so does the interface: given house 12 again at once, or by the
// comeback before anything else once the adapter is back. Answered, the interface and the program
// both go to house 13.
TEST_P(HouseChangeAnswerLost, LeavesTheInterfaceAndTheProgramInOneHouse) {
    const LostAnswer lost = GetParam();
    QLineEdit* house = openHouseBox();
    ASSERT_NE(house, nullptr);
    // A first change, answered: both hold house 12.
    changeHouse(house, QStringLiteral("12"));
    ASSERT_EQ(link.sim().currentHouse(), 12);
    ASSERT_EQ(config(QStringLiteral("HouseId")).toInt(), 12);
    link.sim().clearReceived();
    env.messages.clear();
    qint64 lostAt = -1;
    if (lost == LostAnswer::StatusReportInstead) {
        link.sim().setFault(sim::Fault::StatusInstead, 0, -1, QStringLiteral("ho:"));
    } else if (lost == LostAnswer::AdapterPulledBehindTheLine) {
        link.pullOnLine([&lostAt](const QString& line) {
            lostAt = kestal::clock().nowMs();
            return line == QStringLiteral("ho:13");
        });
    }
    qint64 failureSaidAt = -1;
    env.messages.onShow = [&failureSaidAt](const MessageRequest& box) {
        if (box.text == kFailure && failureSaidAt < 0)
            failureSaidAt = kestal::clock().nowMs();
    };
    changeHouse(house, QStringLiteral("13"));
    env.messages.onShow = nullptr;

    const int kept = lost == LostAnswer::None ? 13 : 12;
    EXPECT_EQ(house->text(), QString::number(kept));
    EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), kept);
    if (lost == LostAnswer::None) {
        EXPECT_EQ(env.messages.texts(), QStringList{"Do you really want to change the house code?"});
    } else {
        EXPECT_EQ(env.messages.texts().count(kFailure), 1);
    }
    if (lost == LostAnswer::AdapterPulledBehindTheLine) {
        EXPECT_LT(failureSaidAt - lostAt, 1000) << "said as the loss is noticed, not at the time-out";
        ASSERT_TRUE(link.plugBack());
        settle();
        link.sim().clearReceived();
        clickButtonOf(QStringLiteral("KIVO"), QStringLiteral("Command1"));
        settle();
        const QStringList lines = link.sim().receivedLines();
        ASSERT_GE(lines.size(), 3) << lines.join(u' ').toStdString();
        EXPECT_EQ(lines.mid(0, 2), (QStringList{"", "ho:12"})) << lines.join(u' ').toStdString();
        EXPECT_EQ(lines.constLast(), QStringLiteral("sc 1"));
    }
    EXPECT_EQ(link.sim().currentHouse(), kept);
    EXPECT_EQ(test::clippedTexts(loadedWindow(QStringLiteral("KIVO"))), QStringList());
}

// House 12 changed to 13, the interface's answer two seconds late; meanwhile the user types 14 into the
// house box and Enter, which starts no second change while the first waits. The interface takes 13, and
// the program keeps and shows 13 too, not the 14 typed while the change was under way.
TEST_F(HouseChangeTest, AHouseTypedWhileTheChangeWaitsLeavesTheInterfaceAndTheProgramInOneHouse) {
    QLineEdit* house = openHouseBox();
    ASSERT_NE(house, nullptr);
    changeHouse(house, QStringLiteral("12"));
    ASSERT_EQ(link.sim().currentHouse(), 12);
    link.sim().setFault(sim::Fault::LatePrompt, 2000, 1, QStringLiteral("ho:"));
    bool typed = false;
    link.sim().addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("ho:13"))
            kestal::clock().callAt(kestal::clock().nowMs() + 500, house, [&typed, house] {
                QTest::keyClick(house, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(house, QStringLiteral("14"));
                QTest::keyClick(house, Qt::Key_Return);
                typed = true;
            });
        return std::nullopt;
    });
    env.messages.clear();
    changeHouse(house, QStringLiteral("13"));

    EXPECT_TRUE(typed);
    EXPECT_EQ(env.messages.texts(), QStringList{"Do you really want to change the house code?"});
    EXPECT_EQ(link.sim().currentHouse(), 13);
    EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), 13);
    EXPECT_EQ(house->text(), QStringLiteral("13"));
}

INSTANTIATE_TEST_SUITE_P(Answers, HouseChangeAnswerLost,
                         ::testing::Values(LostAnswer::None, LostAnswer::StatusReportInstead,
                                           LostAnswer::AdapterPulledBehindTheLine),
                         [](const ::testing::TestParamInfo<LostAnswer>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// ---- The connection's questions to the interface ----

// The bridge gone as the connection asks the interface its version: the connection's questions end as
// the loss is noticed, not one time-out after another (some 15 s in all).
TEST_F(LinkLossTest, TheConnectionsQuestionsEndWithinASecondOfALostBridge) {
    test::PullableInstallation link{test::PulledLink::Bridge, env};
    setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("%1, 'Kitchen'").arg(kRoom)});
    for (const auto& [column, value] : test::PullableInstallation::bridgeConfig())
        setConfig(column, value);
    ASSERT_NE(loadMainWindow(), nullptr);
    qint64 pulledAtMs = -1;
    link.pullOnLine([&pulledAtMs](const QString& line) {
        if (line != QStringLiteral("VER"))
            return false;
        pulledAtMs = kestal::clock().nowMs();
        return true;
    });
    link.open();
    ASSERT_GE(pulledAtMs, 0) << "the connection asked no version";
    EXPECT_LT(kestal::clock().nowMs() - pulledAtMs, 1000);
}

}  // namespace
