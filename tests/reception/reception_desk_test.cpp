// The desk on the wire, its highlight, its channel list, its menus and its close.
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "control_panel.h"
#include "desk_controls.h"
#include "desk_fixture.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "link/usb_hid_link.h"
#include "program_exit.h"
#include "reception_mode.h"
#include "reception_registration.h"
#include "shell/fader_slider.h"
#include "support/clipped_text.h"
#include "support/stub_windows.h"
#include "support/user_gestures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace kestal::test {
namespace {

// Two lighting rooms with named channels; the desk opens on the first by name.
const QString kRoomColumns = QStringLiteral(
    "RoomNumber, RoomName, Channel1Description, Channel2Description, Channel3Description, "
    "Channel4Description, ChannelEnable, RoomType, dimvals2");
// Each entry is one row's SQL value list in the order of kRoomColumns, so texts carry their own
// quotes and NULL stands bare. The desk lists rooms by name: Bar (room 1) is row 0 and Office
// (room 12) is row 1. chooseRoom takes that row, not the room number, so renaming a room here can
// change which one the tests choose.
const QStringList kTwoRooms = {
    QStringLiteral("'1', 'Bar', 'Lamp', 'Spot', NULL, NULL, '0', '0', NULL"),
    // Channel 2 is switched off; scene 3's levels: channel c at 10 × c percent, up to 100.
    QStringLiteral("'12', 'Office', 'Desk', 'Door', 'Wall', 'Ceiling', '2', '0', "
                   "'*4>HR\\fpz' || char(8222) || char(8222) || char(8222) || char(8222) || char(8222) || "
                   "char(8222)"),
};

// Each test of this suite runs once per DeskLink it is instantiated with, so the expected lines
// have to hold for the COM port and for USB HID alike. A test that depends on one link belongs in
// a fixture without the parameter, such as DeskTest.
class DeskWireTest : public DeskFixture, public ::testing::WithParamInterface<DeskLink> {
  protected:
    void SetUp() override {
        // Rooms and options are stored before a test opens its desk. In ChannelOptions 16 brings
        // the sliders, 4 drops channels without a description and 2 drops those switched off in
        // ChannelEnable, as the cases of TheChannelListFollowsTheRoomAndTheOptions show. The value
        // 23 contains all three.
        setRooms(kRoomColumns, kTwoRooms);
        // The channel list with only enabled and described channels, and sliders.
        setReception(QStringLiteral("ChannelOptions"), QStringLiteral("'23'"));
    }
    // The lines a user's action sends, once they all arrived.
    QStringList linesOf(const std::function<void()>& action, int count) {
        // Lines still under way from an earlier step must arrive before the list is cleared, or
        // they would be counted as this action's.
        settle();
        clearLines();
        action();
        // This expectation does not end the helper: when lines are missing, the caller still
        // compares and prints what did arrive. Events are processed once more afterwards, so that
        // a line beyond the expected count can show up in the result too.
        EXPECT_TRUE(waitForLines(count));
        processPendingEvents();
        return lines();
    }
    FadeButton* upButton() { return control<FadeButton>(QStringLiteral("Command1_0")); }
};

TEST_P(DeskWireTest, ChoosingARoomAddressesItAndAllItsChannels) {
    ReceptionDesk* shown = openDesk(GetParam());
    EXPECT_EQ(gCurrentRoom, 1);
    // The desk's own line, the main window's, then all channels of the rebuilt list.
    EXPECT_EQ(linesOf([this] { chooseRoom(1); }, 3),
              (QStringList{QStringLiteral("ro 12"), QStringLiteral("ro:12"), QStringLiteral("ch:0")}));
    // The room is held in three places that have to agree after a choice: the program's global,
    // the main window's room box and the simulated installation, which knows only what came over
    // the wire.
    EXPECT_EQ(gCurrentRoom, 12);
    EXPECT_EQ(loadedControlPanel()->roomText(), "12");
    EXPECT_EQ(installation().currentRoom(), 12);
    // Channel 2 is off: the third entry is channel 4.
    EXPECT_EQ(linesOf([this] { chooseChannel(3); }, 1), QStringList{QStringLiteral("ch:4")});
    // channelCount leaves out the "All Channels" entry in row 0. Room 12 has four described
    // channels with channel 2 off, so rows 1 to 3 stand for channels 1, 3 and 4.
    EXPECT_EQ(shown->channelCount(), 3);
    EXPECT_TRUE(clippedTexts(shown).isEmpty()) << clippedTexts(shown).join(u'\n').toStdString();
}

TEST_P(DeskWireTest, OffAndScenesWithAndWithoutAllChannels) {
    openDesk(GetParam());
    chooseRoom(1);
    // A single channel is chosen on purpose: the "ch:0" lines further down can then come only from
    // the option that lets scenes control all channels.
    chooseChannel(1);
    EXPECT_EQ(linesOf([this] { click(QStringLiteral("Command3_3")); }, 1),
              QStringList{QStringLiteral("sc:3")});
    // Scene 3's levels reach the listed channels' sliders: channels 1, 3 and 4.
    const QList<int> levels = {control<FaderSlider>(QStringLiteral("Slider1_1"))->value(),
                               control<FaderSlider>(QStringLiteral("Slider1_2"))->value(),
                               control<FaderSlider>(QStringLiteral("Slider1_3"))->value(),
                               control<FaderSlider>(QStringLiteral("Slider1_4"))->value()};
    // Slider k follows list entry k and not channel k. Slider 2 shows channel 3's 30 percent,
    // slider 3 shows channel 4's 40, and slider 4 has no entry behind it and stays at 0.
    EXPECT_EQ(levels, (QList<int>{10, 30, 40, 0}));
    EXPECT_EQ(linesOf([this] { click(QStringLiteral("Command3_0")); }, 1),
              QStringList{QStringLiteral("off")});
    EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_1"))->value(), 0);

    // The option is switched while the desk is open and has to work from the next click on,
    // without opening the desk again. Each scene and Off then address all channels first, even
    // though channel 1 is still chosen in the list.
    receptionSettings().setChannelOption(ChannelOption::ScenesControlAllChannels, true);
    EXPECT_EQ(linesOf([this] { click(QStringLiteral("Command3_2")); }, 2),
              (QStringList{QStringLiteral("ch:0"), QStringLiteral("sc:2")}));
    EXPECT_EQ(linesOf([this] { click(QStringLiteral("Command3_0")); }, 2),
              (QStringList{QStringLiteral("ch:0"), QStringLiteral("off")}));
    EXPECT_EQ(gCurrentScene, 0);
    // Stored scenes are indexed by room and then channel, with channel 0 for all channels. Off is
    // stored as scene 0, replacing the scene 2 recalled just before.
    EXPECT_EQ(gRoomChannelScene[12][0], 0);
}

// The fade buttons act on both halves of a click: the press starts the fade with "com 1" or "com
// 2", and the release sends the common stop "com 15". Press and release are checked apart to show
// that neither line waits for the other half.
TEST_P(DeskWireTest, UpAndDownFadeWhileHeldAndStopOnRelease) {
    openDesk(GetParam());
    FadeButton* up = upButton();
    EXPECT_EQ(linesOf([up] { QTest::mousePress(up, Qt::LeftButton); }, 1),
              QStringList{QStringLiteral("com 1")});
    EXPECT_EQ(linesOf([up] { QTest::mouseRelease(up, Qt::LeftButton); }, 1),
              QStringList{QStringLiteral("com 15")});
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The button is disabled while the stop waits for its prompt, as DeskFadeStopTest checks; here
    // the prompt came, so it must be usable again.
    EXPECT_TRUE(up->isEnabled());

    // The space bar held down: the first press and every repeat fade, letting go stops.
    FadeButton* down = control<FadeButton>(QStringLiteral("Command1_1"));
    down->setFocus();
    const QStringList held = linesOf(
        [down] {
            // The flag becomes the event's auto-repeat mark: one real press and two repeats give
            // three "com 2" lines. With the single release's "com 15" that makes the four lines
            // waited for.
            for (bool repeat : {false, true, true}) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
                QCoreApplication::sendEvent(down, &press);
            }
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(down, &release);
        },
        4);
    EXPECT_EQ(held, (QStringList{QStringLiteral("com 2"), QStringLiteral("com 2"), QStringLiteral("com 2"),
                                 QStringLiteral("com 15")}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_P(DeskWireTest, SlidersAddressTheirChannelAndSendTheLevel) {
    ReceptionDesk* shown = openDesk(GetParam());
    chooseRoom(1);
    EXPECT_EQ(shown->channelMap()[3], 4);
    EXPECT_EQ(linesOf([this] { dragSlider(3, 50); }, 2),
              (QStringList{QStringLiteral("ch:4"), QStringLiteral("lev:127")}));
    // The expected levels fit percent × 255 / 100 with the fraction dropped and 254 as the
    // ceiling: 99 gives 252.45 and so 252, while 100 gives 255 and is held at 254. The order
    // matters: neighbouring values differ, because a drag that changes nothing sends nothing, and
    // the list ends with 100 for the check of the other sliders below.
    const QList<std::pair<int, const char*>> levels = {
        {1, "lev:2"}, {50, "lev:127"}, {99, "lev:252"}, {0, "lev:0"}, {100, "lev:254"}};
    for (const auto& [value, line] : levels) {
        // The init-capture copies the value under a new name, since a structured binding cannot be
        // captured directly before C++20. Slider 0 is the master and addresses channel 0, that is
        // all channels.
        EXPECT_EQ(linesOf([this, level = value] { dragSlider(0, level); }, 2),
                  (QStringList{QStringLiteral("ch:0"), QString::fromLatin1(line)}))
            << value;
    }
    // The master moved every channel slider with it, sending nothing more.
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_%1").arg(k))->value(), 100) << k;
    // A slider beyond the list's entries addresses nothing; its level still goes.
    EXPECT_EQ(linesOf([this] { dragSlider(7, 30); }, 1), QStringList{QStringLiteral("lev:76")});
    // A drag that leaves a slider where it found it moves no level: nothing is addressed or sent.
    settle();
    // linesOf waits for a number of lines to come, which cannot prove that none does. Settling
    // after the drag gives a wrongly sent line the time to arrive before the list is compared.
    clearLines();
    dragSlider(3, control<FaderSlider>(QStringLiteral("Slider1_3"))->value());
    settle();
    EXPECT_EQ(lines(), QStringList());
}

// The desk shows room 12 while the main window's room box is retyped to room 1, which moves the
// interface there: each of the desk's controls (a scene, Off, a level, a fade) addresses room 12 and the
// desk's channel again before its own line, and the scene lit is room 12's.
TEST_P(DeskWireTest, ItsControlsActOnTheRoomItShowsAfterAnotherWindowMovedTheInterface) {
    openDesk(GetParam());
    chooseRoom(1);
    chooseChannel(1);
    auto* mainRoom = mainWindow()->findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_NE(mainRoom, nullptr);
    // The lines are the whole traffic expected from one action, the renewed addressing included.
    // Their number is also the count that linesOf waits for.
    struct Action {
        const char* name;
        std::function<void()> act;
        QStringList lines;
    };
    // The addressing is expected once per action: the slider does not repeat the "ch:1" for
    // itself, and the fade's stop goes out without addressing again after "com 1". The order also
    // matters to the level: Off has put the sliders to 0 just before, so dragging slider 1 to 50
    // is a real change.
    const QList<Action> actions = {
        {"scene", [this] { click(QStringLiteral("Command3_3")); }, {"ro 12", "ch:1", "sc:3"}},
        {"off", [this] { click(QStringLiteral("Command3_0")); }, {"ro 12", "ch:1", "off"}},
        {"level", [this] { dragSlider(1, 50); }, {"ro 12", "ch:1", "lev:127"}},
        {"fade",
         [this] { QTest::mouseClick(upButton(), Qt::LeftButton); },
         {"ro 12", "ch:1", "com 1", "com 15"}},
    };
    for (const Action& action : actions) {
        settle();
        clearLines();
        // The interface is moved away again in each round, because the action of the round before
        // brought it back to room 12.
        test::retypeBox(mainRoom, QStringLiteral("1"));
        // Waiting for the installation itself to reach room 1 makes sure that the action starts
        // with the interface elsewhere. Without that the missing "ro 12" line could be mistaken
        // for a fault of the desk.
        ASSERT_TRUE(waitFor([this] { return installation().currentRoom() == 1; }, 5000)) << action.name;
        EXPECT_EQ(linesOf(action.act, int(action.lines.size())), action.lines) << action.name;
        // The action has to leave the interface on the desk's room and channel, and not merely
        // send the right texts.
        EXPECT_EQ(installation().currentRoom(), 12) << action.name;
        EXPECT_EQ(installation().currentChannel(), 1) << action.name;
    }
    click(QStringLiteral("Command3_3"));
    test::retypeBox(mainRoom, QStringLiteral("1"));
    settle();
    // Scene 3 was recalled in room 12. Moving the main window to room 1 afterwards must not
    // repaint the desk, which still shows room 12.
    EXPECT_EQ(buttonColour(3), QColor(255, 0, 0));
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(clippedTexts(desk()).isEmpty()) << clippedTexts(desk()).join(u'\n').toStdString();
}

// The generator gives the tests readable endings in place of numbers. GoogleTest wants these names
// to be unique, so a third link added to the values also needs its own branch here, as it would
// otherwise be called UsbHid as well.
INSTANTIATE_TEST_SUITE_P(Links, DeskWireTest, ::testing::Values(DeskLink::ComPort, DeskLink::UsbHid),
                         [](const auto& info) {
                             return std::string(info.param == DeskLink::ComPort ? "ComPort" : "UsbHid");
                         });

// Deriving takes over the rooms, the options and the helpers of DeskWireTest but not its tests,
// which stay registered under their own suite. For the same reason this suite needs its own
// instantiation below.
class DeskFadeStopTest : public DeskWireTest {};

TEST_P(DeskFadeStopTest, AStopWithoutAPromptWithinFiveSecondsIsAFailure) {
    openDesk(GetParam());
    // Silent to the press as well: a late prompt to "com 1" would end the stop's wait.
    installation().setFault(sim::Fault::Silence);
    settle();
    FadeButton* up = upButton();
    // Starts as true so that the test also fails when "com 15" never reaches the handler.
    bool enabledDuringWait = true;
    // The handler runs when the installation receives the stop, while the desk is still inside its
    // release handler waiting for the prompt. That is the one moment at which the button's
    // disabled state can be seen from here.
    installation().addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("com 15"))
            enabledDuringWait = up->isEnabled();
        return std::nullopt;
    });
    // Set to true first, so that the false found at the end can only come from the failed stop.
    gTransferOk = true;
    const qint64 start = env.clock.nowMs();
    QTest::mouseClick(up, Qt::LeftButton);
    // The click comes back only after the release handler has waited out its time, so the
    // difference taken right after it covers the whole wait.
    EXPECT_GE(env.clock.nowMs() - start, kDeskFadeStopTimeoutMs);
    EXPECT_FALSE(enabledDuringWait);
    // One message means that the unanswered press raised none of its own. The assertion also keeps
    // constFirst below from being called on an empty list.
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& failure = env.messages.shown().constFirst();
    EXPECT_EQ(failure.text, "Communication Failure.  Check COMM port and try again.");
    EXPECT_EQ(failure.title, "Communication Failure");
    EXPECT_EQ(failure.icon, MessageIcon::Critical);
    EXPECT_FALSE(gTransferOk);
    EXPECT_TRUE(up->isEnabled());
}

// A status report the interface forwards in place of the stop's answer brings a prompt of its own,
// which answers nothing the desk sent.
TEST_P(DeskFadeStopTest, AStopAnsweredOnlyByAStatusReportIsAFailure) {
    openDesk(GetParam());
    settle();
    // The fault is tied to "com 15", which leaves the press and its "com 1" to be answered as
    // usual.
    installation().setFault(sim::Fault::StatusInstead, 0, -1, QStringLiteral("com 15"));
    FadeButton* up = upButton();
    QTest::mousePress(up, Qt::LeftButton);
    // The prompt to "com 1" must be in before the release. Arriving later, it would end the stop's
    // wait and the failure would go unseen.
    settle();
    gTransferOk = true;
    QTest::mouseRelease(up, Qt::LeftButton);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().constFirst().text,
              "Communication Failure.  Check COMM port and try again.");
    EXPECT_FALSE(gTransferOk);
}

// The link's device gone just as the stop goes out (the COM adapter pulled, the USB interface removed):
// the failure is said as soon as the link notices, not at the stop's time-out.
TEST_P(DeskFadeStopTest, AStopWhoseLinkGoesIsAFailureSaidWithinASecond) {
    openDesk(GetParam());
    settle();
    FadeButton* up = upButton();
    QTest::mousePress(up, Qt::LeftButton);
    settle();
    // Both times use -1 for "not happened yet", which also lets each be recorded only the first
    // time.
    qint64 goneAt = -1;
    installation().addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line != QLatin1String("com 15") || goneAt >= 0)
            return std::nullopt;
        goneAt = env.clock.nowMs();
        // Only the object of the link under test is set, so the check picks the matching way to
        // lose the device. It happens as the stop is received, when the desk has begun to wait for
        // the answer.
        if (comPort)
            comPort->pullCable();
        else
            usbHid->hid.removed = true;
        return std::nullopt;
    });
    qint64 saidAt = -1;
    env.messages.onShow = [&](const MessageRequest& box) {
        if (box.text.startsWith(QLatin1String("Communication Failure")) && saidAt < 0)
            saidAt = env.clock.nowMs();
    };
    gTransferOk = true;
    QTest::mouseRelease(up, Qt::LeftButton);
    settle();
    // The callback refers to local variables of this test and must not outlive them.
    env.messages.onShow = nullptr;
    ASSERT_GE(goneAt, 0);
    // Both times must have been recorded before they are subtracted: a message never shown would
    // leave -1 here, and the difference would pass the limit below without proving anything.
    ASSERT_GE(saidAt, 0) << env.messages.texts().join(u' ').toStdString();
    // The limit lies well under the stop's own time-out, so a failure reported only when that
    // time-out ends does not pass.
    EXPECT_LT(saidAt - goneAt, 1000);
    EXPECT_FALSE(gTransferOk);
}

INSTANTIATE_TEST_SUITE_P(Links, DeskFadeStopTest, ::testing::Values(DeskLink::ComPort, DeskLink::UsbHid),
                         [](const auto& info) {
                             return std::string(info.param == DeskLink::ComPort ? "ComPort" : "UsbHid");
                         });

// The tests here do not depend on the kind of link and mostly open the desk on the default one.
// The two rooms are only a starting point, which several tests replace before they open the desk.
class DeskTest : public DeskFixture {
  protected:
    void SetUp() override { setRooms(kRoomColumns, kTwoRooms); }
    // The result keeps the order of the names given, so expected lists have to follow that order
    // too. Each name must exist on the desk, and because isVisible also depends on the parents,
    // the desk itself has to be shown.
    QStringList visibleOf(const QStringList& names) const {
        QStringList visible;
        for (const QString& name : names) {
            if (desk()->findChild<QWidget*>(name)->isVisible())
                visible.append(name);
        }
        return visible;
    }
};

TEST_F(DeskTest, OnACableTheStopDoesNotWait) {
    openDesk(DeskLink::Cable);
    // With nothing answering, a stop that waited on the cable would need its full time-out, and
    // the elapsed time would show it.
    installation().setFault(sim::Fault::Silence);
    const qint64 start = env.clock.nowMs();
    click(QStringLiteral("Command1_1"));
    EXPECT_LT(env.clock.nowMs() - start, kDeskFadeStopTimeoutMs);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("Command1_1"))->isEnabled());
}

TEST_F(DeskTest, PicturesRecallOnThePressAndStopOnTheRelease) {
    // Each file is one plain colour, so a single pixel tells which of them a button is showing.
    // Scene 2 gets both looks, while the up button gets only its pressed one.
    putPicture(QStringLiteral("button_2_down.gif"), Qt::green);
    putPicture(QStringLiteral("button_2_up.gif"), Qt::blue);
    putPicture(QStringLiteral("button_up_down.gif"), Qt::yellow);
    // 127 is the usual 63 plus 64, the part of BtnControl that puts pictures in place of the push
    // buttons.
    setReception(QStringLiteral("BtnControl"), QStringLiteral("'127'"));
    openDesk();
    const auto colour = [](const PictureButton* picture) {
        return picture->pixmap().toImage().pixelColor(1, 1);
    };
    auto* scene2 = control<PictureButton>(QStringLiteral("Image3_2"));
    EXPECT_EQ(colour(scene2), QColor(Qt::blue));
    QTest::mousePress(scene2, Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("sc:2")});
    EXPECT_EQ(colour(scene2), QColor(Qt::green));
    QTest::mouseRelease(scene2, Qt::LeftButton);
    EXPECT_EQ(colour(scene2), QColor(Qt::blue));
    // The list still holds the one line from the press: a scene has nothing to stop, so its
    // release changes only the picture. The up picture below sends on both.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("sc:2")});

    clearLines();
    auto* up = control<PictureButton>(QStringLiteral("Image2_0"));
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(colour(up), QColor(Qt::yellow));
    // The up picture's released look is missing: it keeps the pressed one.
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(colour(up), QColor(Qt::yellow));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("com 1"), QStringLiteral("com 15")}));
}

TEST_F(DeskTest, StatusLinesMoveTheHighlightOfTheDesksRoomOnly) {
    ReceptionDesk* shown = openDesk();
    const QColor red(255, 0, 0);
    const QColor grey(0xC0, 0xC0, 0xC0);
    // Collects each red button instead of looking for the first, so that an old highlight left on
    // beside the new one would be noticed.
    const auto highlighted = [this, red] {
        QList<int> buttons;
        for (int i = 0; i < 5; ++i) {
            if (buttonColour(i) == red)
                buttons.append(i);
        }
        return buttons;
    };
    struct Case {
        int room;
        int value;
        QList<int> highlighted;
    };
    // The desk is on room 1. Values 3 to 6 are scenes 1 to 4, 0 is Off; others carry no scene.
    const Case cases[] = {
        {1, 5, {3}}, {1, 0, {0}}, {1, 6, {4}}, {1, 2, {4}}, {12, 3, {4}}, {1, 3, {1}},
    };
    // The cases run on one desk and build on each other, so their order counts. Value 2 carries no
    // scene and the report for room 12 is not for the room shown, so both expect button 4 to stay
    // lit from the {1, 6} case before them.
    for (const Case& c : cases) {
        installation().emitStatus(c.room, 0, c.value);
        processPendingEvents();
        EXPECT_EQ(highlighted(), c.highlighted) << c.room << " " << c.value;
    }
    EXPECT_EQ(buttonColour(0), grey);
    // Hidden, the desk paints nothing; shown again, it shows the stored scene at once.
    shown->hide();
    installation().emitStatus(1, 0, 4);
    processPendingEvents();
    EXPECT_EQ(highlighted(), QList<int>{1});
    shown->show();
    EXPECT_EQ(highlighted(), QList<int>{2});
    // The other room shows its own stored scene when chosen.
    chooseRoom(1);
    // Room 12 received scene 1 in the {12, 3} case while the desk showed room 1. That report lit
    // nothing then but was stored, and it appears now.
    EXPECT_EQ(highlighted(), QList<int>{1});
}

TEST_F(DeskTest, ARoomOutsideTheTableIsNeitherStoredNorHighlighted) {
    openDesk();
    click(QStringLiteral("Command3_2"));
    ASSERT_EQ(buttonColour(2), QColor(255, 0, 0));
    // Changing the room in the main window moves the program's current room to 300 while the desk
    // stays on room 1, so the two disagree for the rest of the test.
    loadedControlPanel()->setRoomText(QStringLiteral("300"));
    ASSERT_EQ(gCurrentRoom, 300);
    clearLines();
    // The desk still shows room 1: its scene goes there, addressed again, and is room 1's to show.
    click(QStringLiteral("Command3_3"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("ro 1"), QStringLiteral("ch:0"), QStringLiteral("sc:3")}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(buttonColour(i), i == 3 ? QColor(255, 0, 0) : QColor(0xC0, 0xC0, 0xC0)) << i;
    // 300 % 256 is 44, the entry a wrapped room number would fall on. It must stay untouched,
    // while room 1 gets scene 3.
    EXPECT_EQ(gRoomChannelScene[300 % 256][0], 0);
    EXPECT_EQ(gRoomChannelScene[1][0], 3);
}

// By name the rooms stand in the order 7, 300 and the one without a number, so rows 1 and 2 are
// the ones the desk cannot address. The danger is that the interface still stands on room 7: a
// line sent from such a row would act in the wrong room.
TEST_F(DeskTest, ARoomTheDeskCannotAddressLeavesNothingGoingToTheRoomBefore) {
    setRooms(QStringLiteral("RoomNumber, RoomName, Channel1Description"),
             {QStringLiteral("7, 'A Seven', 'Lamp'"), QStringLiteral("300, 'B Big', 'Hall'"),
              QStringLiteral("NULL, 'C None', 'Spot'")});
    openDesk();
    ASSERT_EQ(gCurrentRoom, 7);
    const QStringList controls = {QStringLiteral("Command3_0"), QStringLiteral("Command3_1"),
                                  QStringLiteral("Command1_0"), QStringLiteral("Image3_1"),
                                  QStringLiteral("Image2_0"),   QStringLiteral("Slider1_0"),
                                  QStringLiteral("Slider1_1"),  QStringLiteral("LstChannel")};
    // Returns the names in the order of the list above, which lets the test compare the result
    // with the whole list once room 7 is back. Being enabled does not depend on being visible, so
    // controls hidden by the options count as well.
    const auto enabled = [&] {
        QStringList names;
        for (const QString& name : controls)
            if (control<QWidget>(name)->isEnabled())
                names << name;
        return names;
    };
    // Room 300 is beyond the desk's "ro" line; the third room has no number at all.
    for (const int row : {1, 2}) {
        clearLines();
        chooseRoom(row);
        click(QStringLiteral("Command3_1"));
        click(QStringLiteral("Command3_0"));
        QTest::mouseClick(control<QWidget>(QStringLiteral("Command1_0")), Qt::LeftButton);
        processPendingEvents();
        // The choice of the room is covered too: nothing may go out for it, nor for the scene, Off
        // and fade clicks that follow.
        EXPECT_EQ(lines(), QStringList()) << row;
        EXPECT_EQ(gCurrentRoom, 7) << row;
        EXPECT_EQ(installation().currentRoom(), 7) << row;
        EXPECT_EQ(enabled(), QStringList()) << row;
        EXPECT_EQ(control<QListWidget>(QStringLiteral("LstChannel"))->count(), 0) << row;
        // Off is scene 0 and lit for a room with that stored scene. Room 7 still has it, so a lit
        // Off button here would mean that the desk painted the room before.
        EXPECT_EQ(gRoomChannelScene[7][0], 0) << row;
        EXPECT_EQ(buttonColour(0), QColor(0xC0, 0xC0, 0xC0)) << "room 7's scene is not this room's";
    }

    // The main window's box still holds 7: only the desk's own line and its channel list's go out.
    clearLines();
    chooseRoom(0);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("ro 7"), QStringLiteral("ch:0")}));
    EXPECT_EQ(enabled(), controls);
    clearLines();
    click(QStringLiteral("Command3_1"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("sc:1")});

    // The main window addresses room 300; the desk's room chosen again is addressed again.
    loadedControlPanel()->setRoomText(QStringLiteral("300"));
    ASSERT_EQ(gCurrentRoom, 300);
    clearLines();
    chooseRoom(0);
    // This time the main window's box changes, from 300 back to 7, so its own "ro:7" goes out
    // between the desk's line and the channel list's. In the earlier return to room 7 the box had
    // not changed and that line was absent.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("ro 7"), QStringLiteral("ro:7"), QStringLiteral("ch:0")}));
    EXPECT_EQ(gCurrentRoom, 7);
    EXPECT_EQ(loadedControlPanel()->roomText(), QStringLiteral("7"));
}

// The channel list and the room's face, for one room with settings and options.
struct ChannelListCase {
    const char* name;
    QString roomValues;  // RoomNumber .. RoomType, Scene1Name, Scene4Name
    QString buttonOptions;
    QString channelOptions;
    // The texts as listed, beginning with "All Channels", which stays even when the room has no
    // channel to offer.
    QStringList entries;
    // The channel behind each list row, with 0 for all channels. It has one element per entry, row
    // 0 included.
    QList<int> channelMap;
    QStringList visible;  // of the buttons, labels and sliders below
};

const QString kCaseColumns = QStringLiteral(
    "RoomNumber, RoomName, Channel1Description, Channel2Description, Channel3Description, "
    "Channel4Description, Channel5Description, ChannelEnable, RoomType, Scene1Name, Scene4Name");

// The order is part of the tests: visibleOf returns its names in this order, and the first seven
// are taken as the plain buttons. A control added among them also changes what allButtons means.
const QStringList kFaceControls = {
    QStringLiteral("Command3_0"), QStringLiteral("Command3_1"), QStringLiteral("Command3_2"),
    QStringLiteral("Command3_3"), QStringLiteral("Command3_4"), QStringLiteral("Command1_0"),
    QStringLiteral("Command1_1"), QStringLiteral("Image3_0"),   QStringLiteral("Image2_0"),
    QStringLiteral("lblScene_1"), QStringLiteral("lblScene_4"), QStringLiteral("Slider1_0"),
    QStringLiteral("Slider1_1"),  QStringLiteral("Slider1_5"),  QStringLiteral("Slider1_6"),
};

TEST_F(DeskTest, TheChannelListFollowsTheRoomAndTheOptions) {
    const QStringList allButtons = kFaceControls.mid(0, 7);
    const QStringList allChannels = {
        "All Channels", "A",          "B",          "C",         "D",          "E",
        "Channel 6",    "Channel 7",  "Channel 8",  "Channel 9", "Channel 10", "Channel 11",
        "Channel 12",   "Channel 13", "Channel 14", "Channel 15"};
    QList<int> everyChannel;
    for (int c = 0; c <= 15; ++c)
        everyChannel.append(c);
    // In ChannelEnable channel c is switched off by the value 2 to the power c - 1: 6 is 2 + 4 and
    // takes out channels 2 and 3, leaving 1, 4 and 5 in the map. 32768 keeps the whole room off
    // the remote, and only "All Channels" and the master slider remain. An empty text, a blank and
    // NULL all count as no description. Sliders appear for room type 0 only, as the switch room
    // shows.
    const ChannelListCase cases[] = {
        {"no options", "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '0', '0', NULL, NULL", "63", "0", allChannels,
         everyChannel, allButtons},
        {"sliders in a lighting room", "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '0', '0', NULL, NULL", "63",
         "16", allChannels, everyChannel,
         allButtons + QStringList{"Slider1_0", "Slider1_1", "Slider1_5", "Slider1_6"}},
        {"sliders in a switch room", "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '0', '2', NULL, NULL", "63", "16",
         allChannels, everyChannel, allButtons},
        {"only enabled and described channels",
         "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '6', '0', NULL, NULL",
         "63",
         "6",
         {"All Channels", "A", "D", "E"},
         {0, 1, 4, 5},
         allButtons},
        {"blank descriptions left out",
         "'5', 'Hall', 'A', '', ' ', NULL, 'E', '0', '0', NULL, NULL",
         "63",
         "4",
         {"All Channels", "A", "E"},
         {0, 1, 5},
         allButtons},
        {"kept off the remote",
         "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '32768', '0', NULL, NULL",
         "63",
         "16",
         {"All Channels"},
         {0},
         allButtons + QStringList{"Slider1_0"}},
        {"curtains, two buttons",
         "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '0', '1', NULL, NULL",
         "2111",
         "16",
         allChannels,
         everyChannel,
         {"Command1_0", "Command1_1"}},
        {"curtains",
         "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '0', '1', NULL, NULL",
         "1087",
         "0",
         allChannels,
         everyChannel,
         {"Command3_2", "Command3_3", "Command3_4", "lblScene_4"}},
        {"pictures with scene labels",
         "'5', 'Hall', 'A', 'B', 'C', 'D', 'E', '0', '0', NULL, NULL",
         "1137",
         "0",
         allChannels,
         everyChannel,
         {"Image3_0", "Image2_0", "lblScene_4"}},
        {"the number stored with a blank",
         "' 5', 'Hall', 'A', NULL, NULL, NULL, NULL, '0', '0', NULL, NULL",
         "63",
         "2",
         {"All Channels", "A", "Channel 2", "Channel 3", "Channel 4", "Channel 5", "Channel 6", "Channel 7",
          "Channel 8", "Channel 9", "Channel 10", "Channel 11", "Channel 12", "Channel 13", "Channel 14",
          "Channel 15"},
         everyChannel,
         allButtons},
    };
    for (const ChannelListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Room and options are written before the desk is opened, so each case checks how a desk
        // is built up and not how an open one is refreshed.
        setRoomsAndReception(
            kCaseColumns, {c.roomValues},
            {{QStringLiteral("BtnControl"), QStringLiteral("'%1'").arg(c.buttonOptions)},
             {QStringLiteral("ChannelOptions"), QStringLiteral("'%1'").arg(c.channelOptions)}});
        ReceptionDesk* shown = openDesk();
        auto* list = control<QListWidget>(QStringLiteral("LstChannel"));
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries.append(list->item(i)->text());
        EXPECT_EQ(entries, c.entries);
        QList<int> map;
        // The count leaves out row 0, so the last valid index is the count itself.
        for (int k = 0; k <= shown->channelCount(); ++k)
            map.append(shown->channelMap()[k]);
        EXPECT_EQ(map, c.channelMap);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(visibleOf(kFaceControls), c.visible);
        // The tooltip is the description of the channel behind the slider. It is checked only
        // where slider 5 is shown, and there entry 5 is channel 5 with the text "E".
        if (c.visible.contains(QStringLiteral("Slider1_5"))) {
            EXPECT_EQ(control<QWidget>(QStringLiteral("Slider1_5"))->toolTip(), "E");
        }
        restoreProject();
    }
}

// The room's scene names run against the scene numbers: Scene1Name captions scene 4 and Scene4Name
// captions scene 1. So "Party" lands on the fourth button, and the NULL in Scene4Name leaves scene
// 1 with its custom text.
TEST_F(DeskTest, SceneCaptionsComeFromTheRoomOrTheCustomTexts) {
    const QString roomColumns = QStringLiteral("RoomNumber, RoomName, Scene1Name, Scene4Name, ChannelEnable");
    struct Case {
        const char* name;
        QString room;
        bool roomNames;
        QString customScene1;
        QStringList buttons;  // Command3_1 .. Command3_4
        QStringList labels;   // lblScene_1 .. lblScene_4
    };
    // An empty custom text shows differently in the two places: the button keeps "SC1" while the
    // label falls back to "Scene 1". For a room kept off the remote the room's names are ignored
    // even with the option on, and the four labels show the standard texts.
    const Case cases[] = {
        {"room names used",
         "'5', 'Hall', 'Party', NULL, '0'",
         true,
         "'SC1'",
         {"SC1", "SC2", "SC3", "Party"},
         {"SC1", "SC2", "SC3", "Party"}},
        {"no custom text",
         "'5', 'Hall', 'Party', NULL, '0'",
         true,
         "''",
         {"SC1", "SC2", "SC3", "Party"},
         {"Scene 1", "SC2", "SC3", "Party"}},
        {"room names ignored",
         "'5', 'Hall', 'Party', 'Dinner', '0'",
         false,
         "''",
         {"SC1", "SC2", "SC3", "SC4"},
         {"Scene 1", "SC2", "SC3", "SC4"}},
        {"kept off the remote",
         "'5', 'Hall', 'Party', 'Dinner', '32768'",
         true,
         "'SC1'",
         {"SC1", "SC2", "SC3", "SC4"},
         {"Scene 1", "Scene 2", "Scene 3", "Scene 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRooms(roomColumns, {c.room});
        // 575 is 63 plus 512, the part of BtnControl that stands for using the room's scene names.
        setReception(QStringLiteral("BtnControl"),
                     c.roomNames ? QStringLiteral("'575'") : QStringLiteral("'63'"));
        setReception(QStringLiteral("sc1txt"), c.customScene1);
        openDesk();
        QStringList buttons;
        QStringList labels;
        for (int i = 1; i <= 4; ++i) {
            buttons.append(control<QPushButton>(QStringLiteral("Command3_%1").arg(i))->text());
            labels.append(control<QLabel>(QStringLiteral("lblScene_%1").arg(i))->text());
        }
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(labels, c.labels);
        restoreProject();
    }
}

TEST_F(DeskTest, OfTwoRoomsWithOneNumberTheFirstByNameCounts) {
    // The rows are stored in another order than their names, Attic, Barn, Zoo, to show that the
    // name decides and not the place in the table.
    setRooms(QStringLiteral("RoomNumber, RoomName, Channel1Description"),
             {QStringLiteral("'7', 'Zoo', 'Zebra'"), QStringLiteral("'7', 'Attic', 'Ant'"),
              QStringLiteral("'7.0', 'Barn', 'Bee'")});
    openDesk();
    // "7.0" is room 7 too.
    chooseRoom(1);
    // The grid stays on the row chosen, Barn, yet the channels come from Attic, the first by name
    // of the rooms numbered 7. Item 1 is the first entry after "All Channels".
    EXPECT_EQ(control<QTableView>(QStringLiteral("DBGrid1Rows"))->currentIndex().row(), 1);
    EXPECT_EQ(control<QListWidget>(QStringLiteral("LstChannel"))->item(1)->text(), "Ant");
}

// A level text needs one character for each of the 15 channels, and a shorter one is ignored as a
// whole instead of being used for the first channels. The columns run against the scene numbers:
// dimvals3 belongs to scene 2 and is one character short, dimvals2 belongs to scene 3 and is
// complete.
TEST_F(DeskTest, AFourteenCharacterSceneSetsNoLevels) {
    setRooms(QStringLiteral("RoomNumber, RoomName, dimvals3, dimvals2"),
             {QStringLiteral("'3', 'Den', '~~~~~~~~~~~~~~', '~~~~~~~~~~~~~~~'")});
    setReception(QStringLiteral("ChannelOptions"), QStringLiteral("'16'"));
    openDesk();
    click(QStringLiteral("Command3_2"));
    EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_1"))->value(), 0);
    click(QStringLiteral("Command3_3"));
    // The last slider is checked, which shows that the text was used to its end.
    EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_15"))->value(), 94);
}

TEST_F(DeskTest, MenusShowAboutContactAndUnlock) {
    setReception(QStringLiteral("Contact"),
                 QStringLiteral("'Kivo Support' || char(13) || char(10) || '0123'"));
    openDesk();
    // The main window is hidden so that the unlock step can prove that it brings the window back.
    mainWindow()->hide();
    const auto trigger = [this](const char* name) {
        desk()->findChild<QAction*>(QString::fromLatin1(name))->trigger();
        processPendingEvents();
    };
    trigger("mnuAbout");
    ASSERT_NE(WindowRegistry::byName(QStringLiteral("frmSplash")), nullptr);
    EXPECT_TRUE(WindowRegistry::byName(QStringLiteral("frmSplash"))->isVisible());

    trigger("mnuContact");
    QWidget* contact = WindowRegistry::byName(QStringLiteral("frmContact"));
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(contact->isVisible());
    EXPECT_EQ(contact->windowTitle(), "Contact Information");
    EXPECT_EQ(contact->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(),
              "Kivo Support\n0123");
    EXPECT_TRUE(clippedTexts(contact).isEmpty());

    trigger("mnuUnlock");
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(WindowRegistry::loaded<ReceptionMode>()->isVisible());
    // Without password protection the unlock leads straight to the main window and the settings,
    // and no password window may be left loaded.
    EXPECT_EQ(WindowRegistry::byName(QStringLiteral("frmUnlock")), nullptr);

    // Both windows are hidden again, otherwise they would still be visible from the first unlock
    // and the second could prove nothing.
    mainWindow()->hide();
    WindowRegistry::loaded<ReceptionMode>()->hide();
    receptionSettings().setPasswordProtected(true);
    trigger("mnuUnlock");
    ASSERT_NE(WindowRegistry::byName(QStringLiteral("frmUnlock")), nullptr);
    EXPECT_TRUE(WindowRegistry::byName(QStringLiteral("frmUnlock"))->isVisible());
    // With protection on, the menu only opens the password window: the main window stays hidden
    // and the desk stays in use.
    EXPECT_FALSE(mainWindow()->isVisible());
    EXPECT_TRUE(desk()->isVisible());
}

TEST_F(DeskTest, TheSettingsWindowsPanelButtonShowsAndUpdatesTheDesk) {
    setRooms(QStringLiteral("RoomNumber, RoomName, Scene4Name"), {QStringLiteral("'4', 'Lab', 'Bright'")});
    loadMainWindow();
    // openDesk is not used here, because the settings window's button has to create the desk. The
    // main window and the cable are therefore set up by hand.
    cable = std::make_unique<SimulatedCable>();
    showReceptionMode();
    ReceptionMode* settingsWindow = WindowRegistry::loaded<ReceptionMode>();
    // The title and the option are changed after the settings window is open, so the button must
    // bring a desk with the present settings and not with those from the time the window was
    // loaded.
    receptionSettings().setText(QStringLiteral("FormTitle"), QStringLiteral("Front Desk"));
    receptionSettings().setButtonOption(ButtonOption::UseRoomSceneNames, true);
    settingsWindow->command1Click();
    ASSERT_NE(desk(), nullptr);
    EXPECT_TRUE(desk()->isVisible());
    EXPECT_EQ(desk()->windowTitle(), "Front Desk");
    // The room's Scene4Name captions the button of scene 1, the reversed order that
    // SceneCaptionsComeFromTheRoomOrTheCustomTexts describes.
    EXPECT_EQ(control<QPushButton>(QStringLiteral("Command3_1"))->text(), "Bright");
    EXPECT_EQ(cable->sim.receivedLines().constLast(), "ch:0");
}

TEST_F(DeskTest, TheStartUpSeamReadsEnableAndLaysTheDeskOut) {
    // The program starts in the desk for values above zero only: 2 counts like 1, and -1 counts as
    // off.
    const QList<std::pair<const char*, bool>> cases = {{"0", false}, {"1", true}, {"2", true}, {"-1", false}};
    for (const auto& [enable, starts] : cases) {
        setReception(QStringLiteral("Enable"), QString::fromLatin1(enable));
        EXPECT_EQ(receptionDeskStartupSeam().startsInReceptionDesk(), starts) << enable;
        // The windows are unloaded between the cases so that each value is read afresh.
        unloadAllWindows();
    }
    loadMainWindow();
    const ReceptionDeskSeam seam = receptionDeskStartupSeam();
    seam.show();
    ASSERT_NE(desk(), nullptr);
    EXPECT_TRUE(desk()->isVisible());
    receptionSettings().setText(QStringLiteral("FormTitle"), QStringLiteral("Lobby"));
    // The new title reaches the desk that is already open; no second show is needed.
    seam.refreshOptions();
    EXPECT_EQ(desk()->windowTitle(), "Lobby");
}

TEST_F(DeskTest, ClosingTheStartUpDeskIsQuittingWithTheLinkClosed) {
    openDesk();
    // The cable of openDesk goes first, so that the USB interface connected next is the only link
    // for the closing steps.
    cable.reset();
    FakeHidTransport hid;
    hid.devices.push_back(FakeHidTransport::kivoInterface());
    ASSERT_TRUE(connectUsbHid());
    // With the main window hidden the desk is the last way into the program, so closing it means
    // quitting. The next test keeps the main window and is asked nothing.
    mainWindow()->hide();
    env.messages.answers = {MessageAnswer::No};
    desk()->close();
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& question = env.messages.shown().constFirst();
    EXPECT_EQ(question.text, "Do you really want to quit?");
    EXPECT_EQ(question.title, "Quit");
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_TRUE(desk()->isVisible());
    EXPECT_FALSE(programExit().isRequested());
    // After No there must be no trace of the attempt: the desk stays, no exit is requested and
    // nothing was written to the device.
    EXPECT_TRUE(hid.written.isEmpty());

    env.messages.answers = {MessageAnswer::Yes};
    desk()->close();
    EXPECT_FALSE(desk()->isVisible());
    EXPECT_TRUE(programExit().isRequested());
    ASSERT_FALSE(hid.written.isEmpty());
    // The stop report has to be the last one written before the device is closed, and the check
    // below confirms that no device stays open.
    EXPECT_EQ(hid.written.constLast().report, kStopReportBytes);
    EXPECT_EQ(hid.openDevices, 0);
}

TEST_F(DeskTest, ClosingTheDeskBesideTheMainWindowAsksNothing) {
    openDesk();
    desk()->close();
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_FALSE(desk()->isVisible());
    EXPECT_FALSE(programExit().isRequested());
}

// A module upload while the desk is open (its waits let the desk's handlers run), and the desk's Up and a
// scene pressed in the very moment one of the upload's prompts has arrived: the stop clears the prompt
// flag before its own line and clears gTransferOk when its own wait ends unanswered. Nothing goes into
// the upload, the upload runs as if nobody had touched the desk, and the user is told once per press.
class DeskDuringATransferTest : public DeskFixture {
  protected:
    // Each byte takes two lines on the wire, so an undisturbed upload of six bytes makes twelve.
    static constexpr int kBytes = 6;

    // The upload, as the module uploads make it, with the desk's presses made right after the answers to
    // the data lines in `pressesAt` (counted from 1) have been handed to the program.
    QStringList upload(const QList<std::function<void()>>& pressesAt) {
        clearLines();
        int answers = 0;
        const QMetaObject::Connection watch = QObject::connect(
            &cable->sim, &sim::SimInstallation::transmit, &cable->sim, [&](const QByteArray&) {
                // The installation also answers lines that carry no data. Those answers are passed
                // over and not counted, so a place in pressesAt always means a data line.
                if (lines().isEmpty() || !lines().last().startsWith(QLatin1String("dat:")))
                    return;
                // Past the end of the list value returns an empty function, which tests as false,
                // so no press is made. The press itself goes through a zero timer and runs from
                // the event loop inside the upload's next wait, once the answer has been handed
                // over.
                if (const auto press = pressesAt.value(answers++))
                    QTimer::singleShot(0, &cable->sim, press);
            });
        TransferGuard guard({});
        gTransferOk = true;
        // The loop ends at the first failed byte, so a press that cleared gTransferOk would show
        // as a shorter list of lines.
        for (int address = 0; address < kBytes && gTransferOk; ++address)
            writeEepromByte(address, 100 + address);
        guard.end();
        // The watcher refers to the local counter and the caller's list, so it must be gone before
        // this function returns.
        QObject::disconnect(watch);
        processPendingEvents();
        return lines();
    }
};

TEST_F(DeskDuringATransferTest, ItsButtonsPutNothingIntoTheTransferNorChangeIt) {
    setRooms(kRoomColumns, kTwoRooms);
    openDesk(DeskLink::Cable);
    chooseRoom(1);
    // An upload without presses gives the lines to compare with, so the test does not have to
    // spell out the protocol.
    const QStringList untouched = upload({});
    ASSERT_EQ(untouched.size(), 2 * kBytes);
    ASSERT_TRUE(gTransferOk);

    const auto press = [this](const char* button) {
        return [this, button] {
            desk()->activateWindow();
            QTest::mouseClick(control<QWidget>(QString::fromLatin1(button)), Qt::LeftButton);
        };
    };
    // An empty entry means no press: Up is clicked after the second data answer and scene 3 after
    // the fourth.
    const QStringList pressed = upload({{}, press("Command1_0"), {}, press("Command3_3")});
    EXPECT_EQ(pressed, untouched);
    EXPECT_TRUE(gTransferOk);
    // Two messages for two clicks: the release of the Up button, which would normally send its
    // stop, must not add a third.
    EXPECT_EQ(env.messages.texts(),
              QStringList(2, QStringLiteral("Please wait until the transfer in progress has ended.")));
    EXPECT_TRUE(control<QWidget>(QStringLiteral("Command1_0"))->isEnabled())
        << "the Up button is usable again";
    EXPECT_TRUE(clippedTexts(desk()).isEmpty()) << clippedTexts(desk()).join(u'\n').toStdString();
}

}  // namespace
}  // namespace kestal::test
