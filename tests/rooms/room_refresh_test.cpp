// Refresh Room from the room editor against the simulated installation: the exact lines, captions,
// progress and pauses of a full room, what the modules hold afterwards, Cancel at chosen points and an
// interface that stops answering.
#include "room_refresh.h"
#include "channel_window_fixture.h"
#include "common/clock.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "fade_rates_window.h"
#include "link/bridge_state.h"
#include "link/com_port_link.h"
#include "link/uploading_dialog.h"
#include "room_editor_companions.h"
#include "shell/fader_slider.h"
#include "shell/program_exit.h"
#include "sim_on_com_port.h"
#include "support/clipped_text.h"
#include "support/silence_then_cancel.h"

#include <QAction>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <functional>

using namespace kestal;

namespace {

constexpr int kRoom = 4;
const QString kCommunicationFailure =
    QStringLiteral("Communication Failure.  Check COMM port and try again.");
const QString kCancelQuestion = QStringLiteral("Cancel Incomplete Upload - Are you sure?");
const QString kPartialRoom =
    QStringLiteral("The module holds a partial upload of the room data.  Please repeat the upload.");

// The fixture room, channel by channel (index c - 1).
// Scene 1: 0 %, 10 %, 30 %, 50 %, 100 %, a foreign character (above 100 %), then 70 %.
const QString kScene1 = QStringLiteral(" *>R\u201E\u00C8fffffffff");
constexpr int kScene1Values[15] = {0, 26, 76, 127, 255, 255, 178, 178, 178, 178, 178, 178, 178, 178, 178};
// Scene 2 all 68 %, scene 3 one character short (skipped), scene 4 all 18 %.
constexpr int kScene2Value = 173;
constexpr int kScene4Value = 46;
// The room's rates "1433CF3394"; channel 2 has "FF00FF00FF" of its own.
constexpr int kRoomFades[5] = {21, 40, 43, 43, 31};
constexpr int kChannel2Fades[5] = {255, 0, 53, 1, 53};
constexpr int kFadeAddresses[5] = {34, 36, 50, 48, 40};
// Flags: the whole-room house box checked; channel 3's group box checked, channel 4's a partial mask
// (grayed); channel 5's programming box checked. Ignore masks: house channel 2 "5", group channel 4
// "C", direct channel 1 "~".
const QString kFlags = QStringLiteral("1050000000000000") + QStringLiteral("0001C00000000000") +
                       QStringLiteral("0000010000000000") + QStringLiteral("0~00000000000000");
// Power-up: the room "Per Channel"; channel 1 "Scene 2", 5 "50%", 6 nothing, 9 "Off", 10 "100%", the rest
// "Last Scene".
const QString kPowerUp = QStringLiteral("A20007F009500000");

int houseIgnoreByte(int channel) {
    return channel == 2 ? 130 : 0;
}
int groupIgnoreByte(int channel) {
    return channel == 3 ? 64 : channel == 4 ? 73 : 0;
}
int directIgnoreByte(int channel) {
    return channel == 1 ? 39 : 0;
}
QString powerUpValue(int channel) {
    switch (channel) {
        case 1:
            return QStringLiteral(" 2");
        case 5:
            return QStringLiteral("127");
        case 6:
            return QString();
        case 9:
            return QStringLiteral("0");
        case 10:
            return QStringLiteral("255");
        default:
            return QStringLiteral("5");
    }
}

QString spaced(int n) {
    return QLatin1Char(' ') + QString::number(n);
}

QStringList sceneLines(int channel) {
    QStringList lines;
    const int values[] = {kScene1Values[channel - 1], kScene2Value, kScene4Value};
    const int scenes[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i)
        lines << QStringLiteral("ch ") + spaced(channel) << QStringLiteral("add ") + spaced(scenes[i])
              << QStringLiteral("da ") + spaced(values[i]);
    return lines;
}

QStringList fadeLines(int channel) {
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << QStringLiteral("add:") + spaced(kFadeAddresses[i])
              << QStringLiteral("dat:") + spaced(channel == 2 ? kChannel2Fades[i] : kRoomFades[i]);
    return lines;
}

QStringList flagLines(int channel) {
    return {QStringLiteral("ADD:24"), QStringLiteral("DA:1"),
            QStringLiteral("ADD:23"), channel == 3 ? QStringLiteral("DA:1") : QStringLiteral("DA:0"),
            QStringLiteral("ADD:22"), channel == 5 ? QStringLiteral("DA:1") : QStringLiteral("DA:0")};
}

QStringList ignoreLines(int channel) {
    return {QStringLiteral("CHA:") + spaced(channel),
            QStringLiteral("add: 24"),
            QStringLiteral("dat:") + spaced(houseIgnoreByte(channel)),
            QStringLiteral("add: 23"),
            QStringLiteral("dat:") + spaced(groupIgnoreByte(channel)),
            QStringLiteral("add: 21"),
            QStringLiteral("dat:") + spaced(directIgnoreByte(channel))};
}

QStringList powerUpLines(int channel) {
    QStringList lines{QStringLiteral("ADD:9")};
    if (!powerUpValue(channel).isEmpty())
        lines << QStringLiteral("CHA:") + spaced(channel) << QStringLiteral("DAT:") + powerUpValue(channel);
    return lines;
}

QStringList channelLines(int channel) {
    return sceneLines(channel) + fadeLines(channel) + flagLines(channel) + ignoreLines(channel) +
           powerUpLines(channel);
}

class RoomRefreshTest : public test::ChannelWindowFixture {
  protected:
    struct Seen {
        QString line;
        QString caption;
        int value = 0;
        int maximum = 0;
    };

    void fixtureRoom(const QString& scene3 = QStringLiteral("dddddddddddddd")) {
        setRooms(
            QStringLiteral("RoomNumber, RoomName, dimvals1, dimvals2, dimvals3, dimvals4, Channel0Faderates, "
                           "Channel2Faderates, comment, PowerUp"),
            {QStringLiteral("%1, 'Kitchen', '%2', '%3', '%4', '%5', '1433CF3394', 'FF00FF00FF', '%6', '%7'")
                 .arg(kRoom)
                 .arg(kScene1, QString(15, QLatin1Char('d')), scene3, QString(15, QLatin1Char('2')), kFlags,
                      kPowerUp)});
    }
    // Opens the editor and records, for every line the interface takes, the dialog's caption and bar.
    void openAndWatch() {
        // The simulator answers within the same round of events: time may jump as soon as nothing waits.
        env.clock.setGraceMs(1);
        ASSERT_NE(open(), nullptr);
        watchMainWindow();
        cable.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
            seen.append({line, dialog ? dialog->windowTitle() : QString(),
                         dialog ? dialog->progressBar()->value() : 0,
                         dialog ? dialog->progressBar()->maximum() : 0});
            return std::nullopt;
        });
    }
    // Answers the Cancel question with Yes when the interface takes line `at` (counted from 0).
    void cancelAtLine(int at) {
        cable.sim.addCommandHandler([this, at](const QString&) -> std::optional<QString> {
            if (lineCount++ == at)
                pressCancel();
            return std::nullopt;
        });
    }
    static void pressCancel() {
        QTest::mouseClick(WindowRegistry::loaded<UploadingDialog>()->findChild<QPushButton*>(
                              QStringLiteral("CancelButton")),
                          Qt::LeftButton);
    }
    const Seen* seenLine(const QString& line, int occurrence = 0) const {
        for (const Seen& s : seen) {
            if (s.line == line && occurrence-- == 0)
                return &s;
        }
        return nullptr;
    }
    qint64 timeOf(int index) const { return cable.sim.timedLines().value(index).atMs; }
    void expectEndedCleanly() {
        EXPECT_TRUE(channel()->isEnabled());
        EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
        EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    }

    QList<Seen> seen;
    int lineCount = 0;
};

TEST_F(RoomRefreshTest, AFullRoomGoesOutChannelByChannelAndTheModulesHoldIt) {
    fixtureRoom();
    openAndWatch();
    click(QStringLiteral("Command5"));

    QStringList expected;
    for (int channel = 1; channel <= 15; ++channel)
        expected += channelLines(channel);
    expected << QStringLiteral("ch:all");
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    expectEndedCleanly();

    for (int channel = 1; channel <= 15; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 1), kScene1Values[channel - 1]);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 2), kScene2Value);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 3), 0);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 4), kScene4Value);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, kFadeAddresses[i]),
                      channel == 2 ? kChannel2Fades[i] : kRoomFades[i]);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 24), houseIgnoreByte(channel));
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 23), groupIgnoreByte(channel));
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 22), channel == 5 ? 1 : 0);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 21), directIgnoreByte(channel));
        const QString power = powerUpValue(channel);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 9), power.isEmpty() ? 0 : power.trimmed().toInt());
    }

    // Captions and progress as each line arrived.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first().caption, QStringLiteral("Uploading Room Data (Channel  1  Scene  1)"));
    EXPECT_EQ(seen.first().value, 1);
    EXPECT_EQ(seen.first().maximum, 121);
    const struct {
        QString line;
        int occurrence;
        const char* caption;
        int value;
    } progress[] = {
        {QStringLiteral("add  2"), 0, "Uploading Room Data (Channel  1  Scene  2)", 2},
        {QStringLiteral("add  4"), 0, "Uploading Room Data (Channel  1  Scene  4)", 4},
        {QStringLiteral("ADD:24"), 0, "Uploading Room Data (Channel  1  Options)", 5},
        {QStringLiteral("ADD:22"), 0, "Uploading Room Data (Channel  1  Options)", 7},
        {QStringLiteral("ADD:9"), 0, "Uploading Room Data (Channel  1  Options)", 9},
        {QStringLiteral("ch  12"), 0, "Uploading Room Data (Channel  12  Scene  1)", 89},
        {QStringLiteral("ADD:9"), 14, "Uploading Room Data (Channel  15  Options)", 121},
    };
    for (const auto& step : progress) {
        const Seen* s = seenLine(step.line, step.occurrence);
        ASSERT_NE(s, nullptr) << step.line.toStdString();
        EXPECT_EQ(s->caption, QString::fromLatin1(step.caption)) << step.line.toStdString();
        EXPECT_EQ(s->value, step.value) << step.line.toStdString();
    }

    // A skipped scene pauses 0.5 s; each channel ends with a pause of 1 s.
    const QStringList sent = lines();
    const int scene2Level = sent.indexOf(QStringLiteral("da  173"));
    EXPECT_GE(timeOf(scene2Level + 1) - timeOf(scene2Level), 500);
    EXPECT_LT(timeOf(scene2Level + 1) - timeOf(scene2Level), 600);
    const int channel2 = sent.indexOf(QStringLiteral("ch  2"));
    EXPECT_GE(timeOf(channel2) - timeOf(channel2 - 1), 1000);
    EXPECT_LT(timeOf(channel2) - timeOf(channel2 - 1), 1100);
}

TEST_F(RoomRefreshTest, EditsNotYetSavedAreSent) {
    fixtureRoom();
    openAndWatch();
    // The room's power-up set to "Off" in the editor, not saved.
    choose(QStringLiteral("Combo1_0"), 9);
    clearLines();
    click(QStringLiteral("Command5"));
    const QStringList sent = lines();
    const int power = sent.indexOf(QStringLiteral("ADD:9"));
    ASSERT_GE(power, 0);
    EXPECT_EQ(sent.mid(power, 4), (QStringList{"ADD:9", "CHA: 1", "DAT:0", "ch  2"}));
}

TEST_F(RoomRefreshTest, AChannelWithoutScenesIsAddressedBeforeItsOtherLines) {
    // A room never stored: no scene has its 15 characters.
    setRooms(QStringLiteral("RoomNumber, RoomName, comment, PowerUp"),
             {QStringLiteral("%1, 'Empty', '%2', '0000000000000000'")
                  .arg(kRoom)
                  .arg(QString(64, QLatin1Char('0')))});
    openAndWatch();
    click(QStringLiteral("Command5"));
    const QStringList expectedChannel = {
        QStringLiteral("ch  3"),   QStringLiteral("ADD:24"),  QStringLiteral("DA:0"),
        QStringLiteral("ADD:23"),  QStringLiteral("DA:0"),    QStringLiteral("ADD:22"),
        QStringLiteral("DA:0"),    QStringLiteral("CHA: 3"),  QStringLiteral("add: 24"),
        QStringLiteral("dat: 0"),  QStringLiteral("add: 23"), QStringLiteral("dat: 0"),
        QStringLiteral("add: 21"), QStringLiteral("dat: 0"),  QStringLiteral("ADD:9"),
        QStringLiteral("CHA: 3"),  QStringLiteral("DAT:5")};
    const QStringList sent = lines();
    const int start = sent.indexOf(QStringLiteral("ch  3"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(sent.mid(start, expectedChannel.size()), expectedChannel);
    EXPECT_EQ(sent.last(), QStringLiteral("ch:all"));
    // Four skipped scenes of 0.5 s before the channel line.
    EXPECT_GE(timeOf(start) - timeOf(start - 1), 1000 + 2000);
    EXPECT_EQ(sent.count(QStringLiteral("ch  15")), 1);
}

// Cancel at a chosen line: nothing more of the room goes out, only the closing "ch:all".
struct CancelCase {
    const char* name;
    QString cancelAt;  // the line during whose wait Cancel is pressed
    int occurrence;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class RoomRefreshCancelTest : public RoomRefreshTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(RoomRefreshCancelTest, TheRunStopsAtTheStepInProgress) {
    const CancelCase& c = GetParam();
    fixtureRoom();
    openAndWatch();
    QStringList expected;
    for (int channel = 1; channel <= 15; ++channel)
        expected += channelLines(channel);
    int at = -1;
    for (int i = 0, seenCount = 0; i < expected.size(); ++i) {
        if (expected[i] == c.cancelAt && seenCount++ == c.occurrence) {
            at = i;
            break;
        }
    }
    ASSERT_GE(at, 0);
    cancelAtLine(at);
    click(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), expected.mid(0, at + 1) + QStringList{"ch:all"});
    EXPECT_EQ(env.messages.texts(), (QStringList{kCancelQuestion, kPartialRoom}));
    expectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(AtChosenPoints, RoomRefreshCancelTest,
                         ::testing::Values(
                             // Channel 4, scene 2.
                             CancelCase{"MidScene", QStringLiteral("add  2"), 3},
                             // Channel 2, the group flag.
                             CancelCase{"InAFlagGroup", QStringLiteral("ADD:23"), 1},
                             // Channel 3, a fade rate's memory write: its data line is not sent.
                             CancelCase{"InAFadeRate", QStringLiteral("add: 36"), 2},
                             // Channel 1's power-up.
                             CancelCase{"InThePowerUp", QStringLiteral("ADD:9"), 0}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

// Half a second into channel 1's closing pause: the pause ends, and nothing of channel 2 goes out.
TEST_F(RoomRefreshTest, CancelDuringAChannelPause) {
    fixtureRoom();
    openAndWatch();
    cable.sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("DAT: 2"))
            kestal::clock().callAt(kestal::clock().nowMs() + 500, nullptr, [] { pressCancel(); });
        return std::nullopt;
    });
    click(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), channelLines(1) + QStringList{"ch:all"});
    expectEndedCleanly();
}

// Every answer lost, with silence or with a status report (which comes with a prompt of its own) in its
// place.
class RoomRefreshUnanswered : public RoomRefreshTest, public ::testing::WithParamInterface<sim::Fault> {};

TEST_P(RoomRefreshUnanswered, EndsTheRunWithinOneDeadline) {
    fixtureRoom();
    openAndWatch();
    cable.sim.setFault(GetParam());
    const qint64 start = kestal::clock().nowMs();
    click(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), (QStringList{"ch  1", "ch:all"}));
    EXPECT_EQ(env.messages.texts(), (QStringList{kCommunicationFailure, kPartialRoom}));
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Communication Failure"));
    EXPECT_LE(kestal::clock().nowMs() - start, 10000 + 100);
    expectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(LostAnswers, RoomRefreshUnanswered,
                         ::testing::Values(sim::Fault::Silence, sim::Fault::StatusInstead),
                         [](const auto& info) {
                             return std::string(info.param == sim::Fault::Silence ? "Silence"
                                                                                  : "StatusInstead");
                         });

// The interface falls silent in channel 3 and the user cancels: the run ends at once, and only the
// closing "ch:all" goes out after the Cancel.
TEST_F(RoomRefreshTest, CancelWhileTheInterfaceIsSilentEndsTheRunAtOnce) {
    const struct {
        const char* name;
        QString silentAt;
    } cases[] = {{"a scene's channel line", QStringLiteral("ch  3")},
                 {"a fade rate's memory write", QStringLiteral("add: 34")},
                 {"a flag group", QStringLiteral("ADD:23")}};
    fixtureRoom();
    openAndWatch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLines();
        env.messages.clear();
        int seen = 0;
        test::SilenceThenCancel cancel(
            cable.sim, [&](const QString& line) { return line == c.silentAt && ++seen == 3; }, 2000);
        mainWindowEnabled.clear();
        click(QStringLiteral("Command5"));
        EXPECT_TRUE(cancel.endedWithin(1500, std::string("msFromCancelToEnd ") + c.name));
        EXPECT_EQ(cancel.linesSincePress(), QStringList{"ch:all"});
        EXPECT_EQ(env.messages.texts(), (QStringList{kCancelQuestion, kPartialRoom}));
        expectEndedCleanly();
        cable.sim.clearFaults();
    }
}

TEST_F(RoomRefreshTest, AFailedMemoryWriteStopsTheRunAfterTheChannelsIgnoreStep) {
    fixtureRoom();
    openAndWatch();
    // The module does not answer the first fade write's address line.
    cable.sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("add: 34"));
    click(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), sceneLines(1) + QStringList({"add: 34", "ADD:24", "DA:1", "CHA: 1", "ch:all"}));
    EXPECT_EQ(env.messages.texts(), (QStringList{kCommunicationFailure, kPartialRoom}));
    expectEndedCleanly();
}

TEST_F(RoomRefreshTest, AnInterfaceSilentAfterAFailedWriteShowsTheFailureOnce) {
    fixtureRoom();
    openAndWatch();
    // Channel 1's scenes are answered, then nothing more.
    cable.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("add: 34"))
            cable.sim.setFault(sim::Fault::Silence);
        return std::nullopt;
    });
    click(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), sceneLines(1) + QStringList({"add: 34", "ADD:24", "ch:all"}));
    EXPECT_EQ(env.messages.texts(), (QStringList{kCommunicationFailure, kPartialRoom}));
    expectEndedCleanly();
}

// What a request to close the editor or to end the program made while channel 4's scene 2 waits leaves
// on the wire: the whole room when it is answered No, else what a Cancel there leaves: the run stops at
// once and sends its closing line.
QStringList wholeRoom() {
    QStringList expected;
    for (int channel = 1; channel <= 15; ++channel)
        expected += channelLines(channel);
    return expected << QStringLiteral("ch:all");
}

QStringList cutInChannel4Scene2() {
    const QStringList room = wholeRoom();
    int at = -1;
    for (int i = 0, seen = 0; i < room.size() && at < 0; ++i) {
        if (room[i] == QLatin1String("add  2") && seen++ == 3)
            at = i;
    }
    return room.mid(0, at + 1) << QStringLiteral("ch:all");
}

class RoomRefreshCloseTest : public RoomRefreshTest {
  protected:
    // Runs `request` once, while the interface takes channel 4's "add  2"; `accepted` tells whether the
    // window took the close then.
    void requestDuringTheRun(const std::function<bool()>& request) {
        cable.sim.addCommandHandler(
            [this, request, seenScene2 = 0](const QString& line) mutable -> std::optional<QString> {
                if (line == QLatin1String("add  2") && seenScene2++ == 3)
                    accepted = request();
                return std::nullopt;
            });
    }
    void runRefresh(MessageAnswer answer) {
        fixtureRoom();
        openAndWatch();
        env.messages.answers = {answer};
        click(QStringLiteral("Command5"));
        // What the answer held back comes once the click's handler has returned.
        processPendingEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::optional<bool> accepted;
};

TEST_F(RoomRefreshCloseTest, TheEditorsCloseBoxAsksAndNoLetsTheRunComplete) {
    requestDuringTheRun([this] { return channel()->close(); });
    runRefresh(MessageAnswer::No);
    EXPECT_EQ(accepted, false);
    EXPECT_EQ(lines(), wholeRoom());
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, 15, 4), kScene4Value);
    EXPECT_EQ(env.messages.texts(), QStringList{kCancelQuestion});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Uploading"));
    EXPECT_EQ(env.messages.shown().value(0).buttons, MessageButtons::YesNoCancel);
    ASSERT_NE(channel(), nullptr);
    EXPECT_TRUE(channel()->isVisible());
    expectEndedCleanly();
}

TEST_F(RoomRefreshCloseTest, TheEditorsCloseBoxAnsweredYesStopsTheRunSaysWhatTheModulesHoldAndCloses) {
    QPointer<rooms::ChannelWindow> editor;
    requestDuringTheRun([this, &editor] {
        editor = channel();
        return editor->close();
    });
    runRefresh(MessageAnswer::Yes);
    EXPECT_EQ(accepted, false) << "the window stays until the run has ended";
    EXPECT_EQ(lines(), cutInChannel4Scene2());
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, 5, 1), 0) << "channel 5 untouched";
    EXPECT_EQ(env.messages.texts(), (QStringList{kCancelQuestion, kPartialRoom}));
    EXPECT_EQ(env.messages.shown().value(1).title, QStringLiteral("Incomplete Upload"));
    EXPECT_EQ(env.messages.shown().value(1).icon, MessageIcon::Exclamation);
    EXPECT_TRUE(editor.isNull()) << "closed, and so unloaded, once the run had ended";
    EXPECT_EQ(channel(), nullptr);
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
}

TEST_F(RoomRefreshCloseTest, AnEditorUnloadedDuringTheRunAsksFirst) {
    // The Communication settings window unloads the editor when the port changes: that, too, would cut
    // the run.
    requestDuringTheRun([this] { return WindowRegistry::unload(channel()); });
    runRefresh(MessageAnswer::No);
    EXPECT_EQ(accepted, false);
    EXPECT_EQ(lines(), wholeRoom());
    EXPECT_EQ(env.messages.texts(), QStringList{kCancelQuestion});
    ASSERT_NE(channel(), nullptr);
    EXPECT_TRUE(channel()->testAttribute(Qt::WA_DeleteOnClose)) << "a later close unloads it as before";
    expectEndedCleanly();
}

// Quitting through the main window's close box and through File > Exit.
struct QuitCase {
    const char* name;
    bool closeBox;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class RoomRefreshQuitTest : public RoomRefreshCloseTest, public ::testing::WithParamInterface<QuitCase> {
  protected:
    void quitDuringTheRun() {
        requestDuringTheRun([this] {
            if (GetParam().closeBox)
                return mainWindow()->close();
            menuItem(QStringLiteral("end"))->trigger();
            return false;
        });
    }
};

TEST_P(RoomRefreshQuitTest, AnsweredNoTheRunCompletesAndTheProgramGoesOn) {
    quitDuringTheRun();
    runRefresh(MessageAnswer::No);
    EXPECT_EQ(accepted, false);
    EXPECT_EQ(lines(), wholeRoom());
    EXPECT_EQ(env.messages.texts(), QStringList{kCancelQuestion});
    EXPECT_FALSE(programExit().isRequested());
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(mainWindow()->isEnabled());
    expectEndedCleanly();
}

TEST_P(RoomRefreshQuitTest, AnsweredYesTheRunStopsWithItsClosingLineAndThenTheProgramEnds) {
    quitDuringTheRun();
    runRefresh(MessageAnswer::Yes);
    EXPECT_EQ(accepted, false) << "the main window stays until the run has ended";
    // The closing "ch:all" still reached the interface: the link was closed only after the run.
    EXPECT_EQ(lines(), cutInChannel4Scene2());
    EXPECT_EQ(env.messages.texts(), (QStringList{kCancelQuestion, kPartialRoom}))
        << "the user has answered: the quit question is not asked again";
    EXPECT_TRUE(programExit().isRequested());
    EXPECT_TRUE(gExiting);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_FALSE(mainWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(CloseBoxAndExit, RoomRefreshQuitTest,
                         ::testing::Values(QuitCase{"CloseBox", true}, QuitCase{"FileExit", false}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RoomRefreshTest, OtherModuleWritesWaitUntilTheRunHasEnded) {
    fixtureRoom();
    openAndWatch();
    // The Fade Rates window from the menu stays usable during the run.
    menuItem(QStringLiteral("mnuadcon"))->trigger();
    processPendingEvents();
    auto* fadeRates = WindowRegistry::loaded<rooms::FadeRatesWindow>();
    ASSERT_NE(fadeRates, nullptr);
    activate();
    clearLines();
    int nested = 0;
    cable.sim.addCommandHandler([&nested, fadeRates](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("ADD:9") && nested++ == 0) {
            auto* rate = fadeRates->findChild<FaderSlider*>(QStringLiteral("Slider1"));
            QTest::mouseRelease(rate, Qt::LeftButton);
            rooms::roomEditorCompanions().refreshRoom();
        }
        return std::nullopt;
    });
    click(QStringLiteral("Command5"));
    QStringList expected;
    for (int channel = 1; channel <= 15; ++channel)
        expected += channelLines(channel);
    EXPECT_EQ(lines(), expected + QStringList{"ch:all"});
    expectEndedCleanly();
}

// Refresh Room over the program's COM port, the installation at the far end of a pty.
class RoomRefreshOverPtyTest : public RoomRefreshTest {
  protected:
    // The room editor open over the COM port, and the adapter pulled out: the link knows it is lost.
    void openWithTheAdapterPulled() {
        ASSERT_NE(open(), nullptr);
        gFtdiConnected = false;
        ASSERT_TRUE(comPort.open());
        comPort.pullCable();
        ASSERT_TRUE(waitFor([] { return comPortLink().isLost(); }, 5000));
        processPendingEvents();
        env.messages.clear();
    }

    test::SimOnComPort comPort{env};
};

// The adapter pulled before Refresh Room is clicked: not a byte of it reaches the modules, so it says
// that it failed and nothing of a partial upload.
TEST_F(RoomRefreshOverPtyTest, RefreshRoomWithTheAdapterAlreadyPulledSaysOnlyThatItFailed) {
    fixtureRoom();
    openWithTheAdapterPulled();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray heard = comPort.sim.received();
    click(QStringLiteral("Command5"));
    EXPECT_EQ(env.messages.texts(), QStringList{kCommunicationFailure});
    EXPECT_EQ(comPort.sim.received(), heard);
    EXPECT_EQ(test::clippedTexts(channel()), QStringList());
}

TEST_F(RoomRefreshOverPtyTest, RefreshRoomAfterTheCablePulledMidRunCameBackRunsWhole) {
    fixtureRoom();
    ASSERT_NE(open(), nullptr);
    gFtdiConnected = false;
    ASSERT_TRUE(comPort.open());
    int written = 0;
    QObject::connect(&comPort.sim, &sim::SimInstallation::moduleMemoryWritten, &comPort.sim, [&] {
        if (++written == 20)
            comPort.pullCable();
    });
    click(QStringLiteral("Command5"));
    EXPECT_EQ(env.messages.texts(), (QStringList{kCommunicationFailure, kPartialRoom}));

    ASSERT_TRUE(comPort.plugCableBack());
    comPort.sim.clearReceived();
    env.messages.clear();
    click(QStringLiteral("Command5"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    QStringList expected;
    for (int channel = 1; channel <= 15; ++channel)
        expected += channelLines(channel);
    expected << QStringLiteral("ch:all");
    // The closing line is not waited for.
    waitFor([&] { return comPort.sim.receivedLines().size() >= 3 + expected.size(); }, 2000);
    // A carriage return and the main window's address lines, then the whole room.
    const QStringList sent = comPort.sim.receivedLines();
    EXPECT_EQ(sent.value(0), "");
    EXPECT_EQ(sent.mid(3), expected);
    for (int channel = 1; channel <= 15; ++channel) {
        EXPECT_EQ(comPort.sim.moduleMemory(kRoom, channel, 1), kScene1Values[channel - 1]) << channel;
        EXPECT_EQ(comPort.sim.moduleMemory(kRoom, channel, 21), directIgnoreByte(channel)) << channel;
    }
}

// The adapter pulled during the run's pauses: a room whose scenes hold no levels begins each channel
// with two seconds of them (half a second for each scene). The failure is said within a second of the
// pull, not once the pauses are over, and nothing of the room goes out after.
TEST_F(RoomRefreshOverPtyTest, ACablePulledDuringThePausesOfTheRunIsToldWithinASecond) {
    setRooms(QStringLiteral("RoomNumber, RoomName, comment"),
             {QStringLiteral("%1, 'Kitchen', '%2'").arg(kRoom).arg(kFlags)});
    ASSERT_NE(open(), nullptr);
    gFtdiConnected = false;
    ASSERT_TRUE(comPort.open());
    watchMainWindow();
    const qint64 pulledAt = kestal::clock().nowMs() + 100;
    kestal::clock().callAt(pulledAt, &comPort.sim, [this] { comPort.pullCable(); });
    qint64 saidAt = -1;
    env.messages.onShow = [&saidAt](const MessageRequest& box) {
        if (box.text == kCommunicationFailure && saidAt < 0)
            saidAt = kestal::clock().nowMs();
    };
    const QByteArray heard = comPort.sim.received();
    click(QStringLiteral("Command5"));
    env.messages.onShow = nullptr;
    ASSERT_GE(saidAt, 0) << env.messages.texts().join(u' ').toStdString();
    EXPECT_LT(saidAt - pulledAt, 1000);
    EXPECT_EQ(env.messages.texts().count(kCommunicationFailure), 1);
    EXPECT_FALSE(comPort.sim.receivedLines().contains(QStringLiteral("ch  1")));
    expectEndedCleanly();
}

// Refresh Room clicked with the adapter out, for a room whose scenes hold no levels (the run begins with
// their pauses), and the adapter plugged back in half a second later: the run has failed at once, and
// nothing of it reaches a module after the comeback (the room line it began with never went out, so
// its lines would reach whatever room the interface held).
TEST_F(RoomRefreshOverPtyTest, RefreshRoomClickedWithTheAdapterOutWritesNothingOnceItIsBack) {
    setRooms(QStringLiteral("RoomNumber, RoomName, comment"),
             {QStringLiteral("%1, 'Kitchen', '%2'").arg(kRoom).arg(kFlags)});
    openWithTheAdapterPulled();
    ASSERT_FALSE(HasFatalFailure());
    watchMainWindow();
    int written = 0;
    QObject::connect(&comPort.sim, &sim::SimInstallation::moduleMemoryWritten, &comPort.sim,
                     [&written] { ++written; });
    const qint64 clickedAt = kestal::clock().nowMs();
    kestal::clock().callAt(clickedAt + 500, &comPort.sim, [this] { EXPECT_TRUE(comPort.plugCableBack()); });
    qint64 saidAt = -1;
    env.messages.onShow = [&saidAt](const MessageRequest&) {
        if (saidAt < 0)
            saidAt = kestal::clock().nowMs();
    };
    click(QStringLiteral("Command5"));
    env.messages.onShow = nullptr;
    waitFor([] { return false; }, 3000);
    // The failure; then the port's own retry finds the adapter back and says so, as the loss was told.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kCommunicationFailure,
                           QStringLiteral("The interface on COM3 has been re initialized.")}));
    EXPECT_LT(saidAt - clickedAt, 1000);
    EXPECT_EQ(written, 0) << comPort.sim.receivedLines().join(u' ').toStdString();
    expectEndedCleanly();
}

// The adapter pulled as the interface takes a line of the run chosen at random (fixed seeds; the first
// pulls nothing): the failure is said within a second of the pull, as the link notices it, not at the
// reply's time-out, and the run ends there with the windows given back. Without a pull the run ends
// whole, without a word.
class RoomRefreshPulledAtRandom : public RoomRefreshOverPtyTest,
                                  public ::testing::WithParamInterface<quint32> {};

TEST_P(RoomRefreshPulledAtRandom, TheFailureIsSaidWithinASecondOfThePull) {
    fixtureRoom();
    ASSERT_NE(open(), nullptr);
    gFtdiConnected = false;
    ASSERT_TRUE(comPort.open());
    watchMainWindow();
    QRandomGenerator random(GetParam());
    const int pullAt = GetParam() == 0 ? -1 : int(random.bounded(1, 110));
    SCOPED_TRACE(testing::Message() << "pulled at line " << pullAt);
    int taken = 0;
    qint64 pulledAt = -1;
    qint64 saidAt = -1;
    comPort.sim.addCommandHandler([&](const QString&) -> std::optional<QString> {
        if (++taken == pullAt) {
            pulledAt = kestal::clock().nowMs();
            comPort.pullCable();
        }
        return std::nullopt;
    });
    env.messages.onShow = [&saidAt](const MessageRequest& box) {
        if (box.text == kCommunicationFailure && saidAt < 0)
            saidAt = kestal::clock().nowMs();
    };
    click(QStringLiteral("Command5"));
    env.messages.onShow = nullptr;
    if (pullAt < 0) {
        EXPECT_EQ(env.messages.texts(), QStringList());
    } else {
        ASSERT_GE(pulledAt, 0);
        ASSERT_GE(saidAt, 0) << env.messages.texts().join(u' ').toStdString();
        EXPECT_LT(saidAt - pulledAt, 1000);
        EXPECT_EQ(env.messages.texts().count(kCommunicationFailure), 1);
    }
    expectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoomRefreshPulledAtRandom, ::testing::Values(0u, 5u, 17u, 29u, 61u, 83u));

}  // namespace
