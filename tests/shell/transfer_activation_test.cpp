// Windows activated while a transfer runs, as a user does it (a click on another window of the
// program, Alt+Tab): the slow installation's lines of Refresh Room, Upload All of the receiver mapping
// and a time-clock events upload are exactly those of a run nobody touched; what the window that was
// active at the end sends on its activation follows the transfer.
#include "../database/database_test_support.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/block_transfer.h"
#include "link/link_state.h"
#include "link/uploading_dialog.h"
#include "main_window_fixture.h"
#include "maintenance/command_history.h"
#include "maintenance/web_settings.h"
#include "program_subsystems.h"
#include "shell/control_panel.h"
#include "sim_clock_setup.h"
#include "sim_device_memory.h"
#include "sim_time_clock.h"
#include "support/clipped_text.h"
#include "support/loopback_http_server.h"
#include "support/user_gestures.h"
#include "transfer_recording.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace kestal;

namespace {

constexpr int kRoom = 4;
constexpr int kLateMs = 150;
// What a click turned away during a transfer tells the user.
const QString kWaitForTheTransfer = QStringLiteral("Please wait until the transfer in progress has ended.");

class TransferActivationTest : public test::MainWindowFixture {
  protected:
    TransferActivationTest() {
        registerProgramSubsystems();
        env.clock.setGraceMs(1);
    }

    using Wire = test::TransferRecording::Wire;
    using Gesture = test::TransferRecording::Gesture;
    // Another window of the program made the active one, as the window system does on a click on its
    // title bar or Alt+Tab.
    static Gesture activation(int atLine, const QString& name) {
        return {atLine, [name] {
                    if (QWidget* target = window(name))
                        target->activateWindow();
                }};
    }

    // A button of another window clicked as a user does it: the window becomes the active one, and the
    // button takes the press and the release.
    static Gesture click(int atLine, const QString& windowName, const QString& buttonName) {
        return {atLine, [windowName, buttonName] { clickNow(windowName, buttonName); }};
    }
    static void clickNow(const QString& windowName, const QString& buttonName) {
        QWidget* target = window(windowName);
        auto* button = target ? target->findChild<QAbstractButton*>(buttonName) : nullptr;
        ASSERT_NE(button, nullptr) << windowName.toStdString() << " " << buttonName.toStdString();
        ASSERT_TRUE(button->isEnabled()) << windowName.toStdString() << " " << buttonName.toStdString();
        target->activateWindow();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A command typed into the diagnostic console's input line, and Enter.
    static Gesture enterInConsole(int atLine, const QString& command) {
        return {atLine, [command] {
                    QWidget* console = window(QStringLiteral("Diagnostic"));
                    auto* input = console ? console->findChild<QLineEdit*>(QStringLiteral("Text2")) : nullptr;
                    ASSERT_NE(input, nullptr);
                    console->activateWindow();
                    QTest::keyClicks(input, command);
                    QTest::keyClick(input, Qt::Key_Return);
                }};
    }

    // A text box of `window` clicked, its text selected and `text` typed over it.
    static void retype(const QString& windowName, const QString& boxName, const QString& text) {
        QWidget* target = window(windowName);
        auto* box = target ? target->findChild<QLineEdit*>(boxName) : nullptr;
        ASSERT_NE(box, nullptr) << windowName.toStdString() << " " << boxName.toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // What the window shows of its buttons, sliders, text boxes and lists: each control's name with its
    // state.
    static QStringList shownState(const QWidget* window) {
        QStringList shown;
        const auto onOff = [](bool on) { return on ? QStringLiteral(" on") : QStringLiteral(" off"); };
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            shown << button->objectName() + QLatin1Char(' ') +
                         button->palette().color(QPalette::Button).name() + onOff(button->isEnabled()) +
                         onOff(button->isChecked()) + onOff(button->isVisible());
        for (const QSlider* slider : window->findChildren<QSlider*>())
            shown << slider->objectName() + QLatin1Char('=') + QString::number(slider->value()) +
                         onOff(slider->isEnabled());
        for (const QLineEdit* box : window->findChildren<QLineEdit*>())
            shown << box->objectName() + QLatin1Char('=') + box->text() + onOff(box->isEnabled());
        for (const QListWidget* list : window->findChildren<QListWidget*>())
            shown << list->objectName() + QLatin1Char('=') + QString::number(list->currentRow());
        return shown;
    }
    // A line of a window's list clicked as a user does it.
    static Gesture chooseLine(int atLine, const QString& windowName, const QString& listName, int line) {
        return {atLine, [windowName, listName, line] {
                    QWidget* target = window(windowName);
                    auto* list = target ? target->findChild<QListWidget*>(listName) : nullptr;
                    ASSERT_NE(list, nullptr) << windowName.toStdString() << " " << listName.toStdString();
                    target->activateWindow();
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(line)).center());
                }};
    }
    // Each text box of `window` as "<name>=<text>".
    static QStringList boxTexts(const QWidget* window) {
        QStringList texts;
        for (const QLineEdit* box : window->findChildren<QLineEdit*>())
            texts << box->objectName() + QLatin1Char('=') + box->text();
        return texts;
    }
    static QWidget* window(const QString& name) { return test::loadedWindow(name); }
    // As the window system does on a click on the window's title bar.
    static void activate(const QString& name) {
        ASSERT_NE(window(name), nullptr) << name.toStdString();
        test::activateWindowNamed(name);
    }
    void openMenu(const QString& item) {
        QAction* action = menuItem(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
        processPendingEvents();
    }
    static void press(const QString& windowName, const QString& button) {
        QWidget* target = window(windowName);
        ASSERT_NE(target, nullptr) << windowName.toStdString();
        auto* control = target->findChild<QAbstractButton*>(button);
        ASSERT_NE(control, nullptr) << button.toStdString();
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // A transfer that shows no progress dialog: its lines are those sent while it runs.
    Wire run(const std::function<void()>& start, const QList<Gesture>& gestures = {},
             bool withoutDialog = false) {
        return recording.run(start, gestures, withoutDialog);
    }

    // Refresh Room run as nobody touched it, then again with `act` done once the installation has taken
    // nine of its lines: the second sends what the first did while it runs, and ends well.
    void expectRefreshRoomUnchangedBy(const std::function<void()>& act) {
        const auto start = [] { press(QStringLiteral("Channel"), QStringLiteral("Command5")); };
        activate(QStringLiteral("Channel"));
        const Wire untouched = run(start);
        ASSERT_GT(untouched.during.size(), 30);
        env.messages.clear();
        activate(QStringLiteral("Channel"));
        const Wire touched = run(start, {{9, act}});
        ASSERT_EQ(touched.gesturesLeft, 0);
        EXPECT_EQ(touched.during, untouched.during);
        EXPECT_TRUE(gTransferOk);
    }

  public:
    // The transfers' projects and windows.
    void roomToRefresh() {
        setRooms(QStringLiteral("RoomNumber, RoomName, dimvals1, dimvals2"),
                 {QStringLiteral("%1, 'Kitchen', '%2', '%3'")
                      .arg(kRoom)
                      .arg(QString(15, QLatin1Char('f')), QString(15, QLatin1Char('d')))});
        ASSERT_NE(loadMainWindow(), nullptr);
        openMenu(QStringLiteral("mnuCanLink"));
        openMenu(QStringLiteral("mnuChannelControls"));
    }

    void receiversToMap() {
        test::runSqliteScript(defaultDatabase(), QStringLiteral(R"(
DELETE FROM MapData;
INSERT INTO MapData (ReceiverRoom, ReceiverChannel, Active, Room, Channel, BoxAddress, BoxChannel, Profile, Comment)
VALUES (200, 3, 1, 12, 3, 2, 6, 0, 'Hall'), (200, 3, 1, 14, 15, 2, 3, 0, '');
)"));
        roomToRefresh();
        openMenu(QStringLiteral("mnuMapping"));
    }

    void clockEvents() {
        sim::addTimeClock(cable.sim, clockMemory);
        // The time-clock menus shown.
        setConfig(QStringLiteral("config2"), 1);
        roomToRefresh();
        openMenu(QStringLiteral("mnuTz4Setup"));
        openMenu(QStringLiteral("mnuEventsTZ4"));
    }

    // A channel's level moved in the room editor beforehand: its Store is there to click.
    void receiversToMapWithALevelMoved() {
        receiversToMap();
        QWidget* editor = window(QStringLiteral("Channel"));
        ASSERT_NE(editor, nullptr);
        test::dragSlider(editor->findChild<QSlider*>(QStringLiteral("Slider1_3")), 50);
        processPendingEvents();
    }

    void clockMacros() {
        sim::addTimeClock(cable.sim, clockMemory);
        setConfig(QStringLiteral("config2"), 1);
        roomToRefresh();
        openMenu(QStringLiteral("mnuMacroTZ4"));
    }

  protected:
    test::SimulatedCable cable;
    sim::SimDeviceMemory clockMemory{cable.sim, kDefaultWriteGuard};
    test::TransferRecording recording{cable.sim};
};

// A transfer, the window that starts it with one of its buttons, and the windows the user activates
// meanwhile (the main window, the room editor and others whose activation sends), the last of them at
// the end.
struct TransferCase {
    const char* name;
    void (TransferActivationTest::*prepare)();
    QString starter;
    QString button;
    QStringList activated;
};

void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class TransferActivationCaseTest : public TransferActivationTest,
                                   public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferActivationCaseTest, ActivationsPutNoLineIntoTheTransferAndTheLastFollowsIt) {
    const TransferCase& c = GetParam();
    (this->*c.prepare)();
    ASSERT_NE(window(c.starter), nullptr);
    const auto start = [&c] { press(c.starter, c.button); };
    activate(c.starter);
    const Wire untouched = run(start);
    ASSERT_GT(untouched.during.size(), 30);
    EXPECT_EQ(untouched.after, QStringList());

    QList<Gesture> clicks;
    for (int i = 0; i < c.activated.size(); ++i)
        clicks.append(activation(5 + 8 * i, c.activated[i]));
    activate(c.starter);
    const Wire clicked = run(start, clicks);
    ASSERT_EQ(clicked.gesturesLeft, 0);
    EXPECT_EQ(clicked.during, untouched.during);

    // The last window is still the active one: what it sends on an activation follows the transfer,
    // once; the windows left meanwhile send nothing.
    const QString last = c.activated.last();
    EXPECT_EQ(QGuiApplication::focusWindow(), window(last)->windowHandle());
    activate(c.activated.first());
    const Wire idle = run([&last] { activate(last); });
    ASSERT_FALSE(idle.after.isEmpty());
    EXPECT_EQ(clicked.after, idle.after);
}

// The room editor's live controls moved while the receiver mapping goes out: a slider dragged and a
// room power-up chosen from its list. Their writes follow the transfer, for the editor's room: the
// mapping left the interface on the receivers' rooms.
TEST_F(TransferActivationTest, LiveControlsMovedDuringTheTransferWriteOnceItHasEnded) {
    receiversToMap();
    QWidget* editor = window(QStringLiteral("Channel"));
    ASSERT_NE(editor, nullptr);
    const auto start = [] { press(QStringLiteral("Mapping"), QStringLiteral("Command2")); };
    activate(QStringLiteral("Mapping"));
    const Wire untouched = run(start);
    ASSERT_GT(untouched.during.size(), 30);

    activate(QStringLiteral("Mapping"));
    const Wire moved = run(
        start,
        {{5, [editor] { test::dragSlider(editor->findChild<QSlider*>(QStringLiteral("Slider1_3")), 50); }},
         {12,
          [editor] { test::chooseEntry(editor->findChild<QComboBox*>(QStringLiteral("Combo1_0")), 5); }}});
    ASSERT_EQ(moved.gesturesLeft, 0);
    EXPECT_EQ(moved.during, untouched.during);
    EXPECT_EQ(moved.after, (QStringList{"ro 4", "cha: 3", "lev: 127", "ADD:9", "CHA: 0", "DAT:255"}));
}

// Alt+Tab from the progress dialog through the main window to the diagnostic console, and a command
// typed there: the main window's channel and room lines do not go ahead of it, neither during the
// transfer nor after it (the console is the active window at the end); the command itself is not sent
// into the transfer either, the user is told to wait.
TEST_F(TransferActivationTest, PassingTheMainWindowOnTheWayToTheConsoleSendsNoAddressLines) {
    roomToRefresh();
    openMenu(QStringLiteral("mnuDiag"));
    QWidget* console = window(QStringLiteral("Diagnostic"));
    ASSERT_NE(console, nullptr);
    const auto start = [] { press(QStringLiteral("Channel"), QStringLiteral("Command5")); };
    activate(QStringLiteral("Channel"));
    const Wire untouched = run(start);

    activate(QStringLiteral("Channel"));
    const Wire typed = run(start, {activation(5, QStringLiteral("KIVO")),
                                   activation(7, QStringLiteral("Diagnostic")),
                                   {12, [console] {
                                        auto* input = console->findChild<QLineEdit*>(QStringLiteral("Text2"));
                                        QTest::keyClicks(input, QStringLiteral("VER"));
                                        QTest::keyClick(input, Qt::Key_Return);
                                    }}});
    ASSERT_EQ(typed.gesturesLeft, 0);
    EXPECT_EQ(typed.during, untouched.during);
    EXPECT_EQ(typed.after, QStringList());
    EXPECT_EQ(env.messages.texts(), QStringList{kWaitForTheTransfer});
}

// A transfer and the buttons of other windows clicked while it runs (each window usable then: the
// window that starts a progress dialog's transfer and the main window are disabled meanwhile). The
// diagnostic console's line "VER" entered stands for a click too.
struct Click {
    QString window;
    QString button;
};

struct ClickCase {
    const char* name;
    void (TransferActivationTest::*prepare)();
    QString starter;
    QString button;
    // A transfer without the progress dialog: the main window stays usable.
    bool withoutDialog;
    QList<Click> clicks;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class TransferClickCaseTest : public TransferActivationTest,
                              public ::testing::WithParamInterface<ClickCase> {};

// Every click puts no line into the transfer and sends nothing later either; the transfer ends as it
// would have; the user is told once per click, and sees no failure of what was not sent.
TEST_P(TransferClickCaseTest, ClicksInOtherWindowsPutNoLineIntoTheTransfer) {
    const ClickCase& c = GetParam();
    (this->*c.prepare)();
    openMenu(QStringLiteral("mnuDiag"));
    ASSERT_NE(window(c.starter), nullptr);
    const auto start = [&c] { press(c.starter, c.button); };
    activate(c.starter);
    const Wire untouched = run(start, {}, c.withoutDialog);
    ASSERT_GE(untouched.during.size(), 2 * c.clicks.size());
    EXPECT_EQ(untouched.after, QStringList());
    ASSERT_EQ(env.messages.texts(), QStringList());

    QList<Gesture> clicks;
    for (int i = 0; i < c.clicks.size(); ++i) {
        const int atLine = 1 + i * int(untouched.during.size() - 1) / int(c.clicks.size());
        clicks.append(c.clicks[i].window == QLatin1String("Diagnostic")
                          ? enterInConsole(atLine, c.clicks[i].button)
                          : click(atLine, c.clicks[i].window, c.clicks[i].button));
    }
    activate(c.starter);
    const Wire clicked = run(start, clicks, c.withoutDialog);
    ASSERT_EQ(clicked.gesturesLeft, 0);
    EXPECT_EQ(clicked.during, untouched.during);
    EXPECT_EQ(env.messages.texts(), QStringList(c.clicks.size(), kWaitForTheTransfer));
    EXPECT_TRUE(gTransferOk) << "the transfer ended as it would have";
    for (const Click& click : c.clicks)
        EXPECT_EQ(test::clippedTexts(window(click.window)), QStringList()) << click.window.toStdString();

    // After the transfer only what the last window clicked sends on its activation follows, as it does
    // when the window is activated with no transfer under way.
    const QString last = c.clicks.last().window;
    activate(c.starter);
    const Wire idle = run([&last] { activate(last); });
    EXPECT_EQ(clicked.after, idle.after);
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferClickCaseTest,
    ::testing::Values(
        // The receiver mapping's Ident and the console while the room editor refreshes the room.
        ClickCase{"RefreshRoom",
                  &TransferActivationTest::receiversToMap,
                  QStringLiteral("Channel"),
                  QStringLiteral("Command5"),
                  false,
                  {{QStringLiteral("Mapping"), QStringLiteral("Command3")},
                   {QStringLiteral("Diagnostic"), QStringLiteral("VER")},
                   {QStringLiteral("Mapping"), QStringLiteral("Command3")}}},
        // The room editor's Store, scene 2, Off and a channel's Ident while the mapping goes out.
        ClickCase{"UploadAllMappings",
                  &TransferActivationTest::receiversToMapWithALevelMoved,
                  QStringLiteral("Mapping"),
                  QStringLiteral("Command2"),
                  false,
                  {{QStringLiteral("Channel"), QStringLiteral("Command2")},
                   {QStringLiteral("Channel"), QStringLiteral("Command3_2")},
                   {QStringLiteral("Channel"), QStringLiteral("Command3_0")},
                   {QStringLiteral("Diagnostic"), QStringLiteral("VER")},
                   {QStringLiteral("Channel"), QStringLiteral("Command1_3")}}},
        // A second upload asked for while the room editor refreshes the room: the receiver mapping's
        // Upload All and its Update of the shown mapping.
        ClickCase{"SecondUploadsDuringRefreshRoom",
                  &TransferActivationTest::receiversToMap,
                  QStringLiteral("Channel"),
                  QStringLiteral("Command5"),
                  false,
                  {{QStringLiteral("Mapping"), QStringLiteral("Command2")},
                   {QStringLiteral("Mapping"), QStringLiteral("Command1")}}},
        // The room editor's Refresh Room while the mapping goes out.
        ClickCase{"SecondUploadDuringUploadAllMappings",
                  &TransferActivationTest::receiversToMap,
                  QStringLiteral("Mapping"),
                  QStringLiteral("Command2"),
                  false,
                  {{QStringLiteral("Channel"), QStringLiteral("Command5")}}},
        ClickCase{"TimeClockEvents",
                  &TransferActivationTest::clockEvents,
                  QStringLiteral("Events"),
                  QStringLiteral("cmdUpload"),
                  false,
                  {{QStringLiteral("Channel"), QStringLiteral("Command3_1")},
                   {QStringLiteral("Diagnostic"), QStringLiteral("VER")},
                   {QStringLiteral("Channel"), QStringLiteral("Command1_2")}}},
        // One macro goes to the clock without a progress dialog: the main window's control panel stays
        // usable, its scene, Ident and Up (which waits for the prompt of its stop) included.
        ClickCase{"TimeClockMacro",
                  &TransferActivationTest::clockMacros,
                  QStringLiteral("frmMacro"),
                  QStringLiteral("cmdUpload_1"),
                  true,
                  {{QStringLiteral("KIVO"), QStringLiteral("Command1")},
                   {QStringLiteral("KIVO"), QStringLiteral("Command7")},
                   {QStringLiteral("Channel"), QStringLiteral("Command3_3")},
                   {QStringLiteral("KIVO"), QStringLiteral("Command2")}}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// A second transfer started from another window while Refresh Room runs (the time clock's events
// upload): it sends nothing, the progress dialog goes on showing the room's upload with its Cancel, the
// windows stay as the room's upload has them, and the user is told.
TEST_F(TransferActivationTest, ASecondTransferStartedMeanwhileSendsNothingAndLeavesTheFirstAsItWas) {
    clockEvents();
    const auto start = [] { press(QStringLiteral("Channel"), QStringLiteral("Command5")); };
    activate(QStringLiteral("Channel"));
    const Wire untouched = run(start);
    ASSERT_GT(untouched.during.size(), 30);

    QString caption;
    bool dialogShown = false;
    bool mainWindowEnabled = true;
    bool eventsEnabled = false;
    activate(QStringLiteral("Channel"));
    const Wire clicked = run(start, {{9, [&] {
                                          clickNow(QStringLiteral("Events"), QStringLiteral("cmdUpload"));
                                          const UploadingDialog* dialog =
                                              WindowRegistry::loaded<UploadingDialog>();
                                          dialogShown = dialog && dialog->isVisible();
                                          caption = dialog ? dialog->windowTitle() : QString();
                                          mainWindowEnabled = window(QStringLiteral("KIVO"))->isEnabled();
                                          eventsEnabled = window(QStringLiteral("Events"))->isEnabled();
                                      }}});
    ASSERT_EQ(clicked.gesturesLeft, 0);
    EXPECT_EQ(clicked.during, untouched.during);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Uploading Room Data"))) << caption.toStdString();
    EXPECT_FALSE(mainWindowEnabled);
    EXPECT_TRUE(eventsEnabled);
    EXPECT_EQ(env.messages.texts(), QStringList{kWaitForTheTransfer});
    EXPECT_TRUE(gTransferOk);
}

// The time clock's setup window reads each of the clock's answers where it stands in its sequence of
// queries. Its Refresh clicked while Refresh Room runs reads nothing and changes nothing: its boxes keep
// what the clock gave them, not the room upload's answers, its dawn and dusk stay shown, and nothing of
// it goes into the transfer.
TEST_F(TransferActivationTest, TheClockSetupsRefreshClickedMeanwhileKeepsWhatItShows) {
    const sim::SimClockSetup clockSetup(cable.sim);
    clockEvents();
    QWidget* setup = window(QStringLiteral("TZ4Setup"));
    ASSERT_NE(setup, nullptr);
    // Its boxes, and its labels that are shown.
    const auto boxes = [setup] {
        QStringList texts = boxTexts(setup);
        for (const QLabel* label : setup->findChildren<QLabel*>()) {
            if (label->isVisible())
                texts << label->objectName() + QLatin1Char('=') + label->text();
        }
        return texts;
    };
    const QStringList shown = boxes();
    ASSERT_TRUE(shown.contains(QStringLiteral("Text4=51"))) << shown.join(u' ').toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("Label8=Dawn time 07:45"))) << shown.join(u' ').toStdString();
    QStringList duringTransfer;
    expectRefreshRoomUnchangedBy([&] {
        clickNow(QStringLiteral("TZ4Setup"), QStringLiteral("cmdRefresh"));
        duringTransfer = boxes();
    });
    EXPECT_EQ(duringTransfer, shown);
    EXPECT_EQ(env.messages.texts(), QStringList{kWaitForTheTransfer});
    EXPECT_EQ(test::clippedTexts(setup), QStringList());
}

// Its Update Location Data clicked while Refresh Room runs, with a latitude that is no number, is turned
// away as a whole: the user is told to wait, not that the latitude is refused, and nothing of it goes
// into the transfer.
TEST_F(TransferActivationTest, TheClockSetupsLocationClickedMeanwhileIsOnlyTurnedAway) {
    const sim::SimClockSetup clockSetup(cable.sim);
    clockEvents();
    QWidget* setup = window(QStringLiteral("TZ4Setup"));
    ASSERT_NE(setup, nullptr);
    activate(QStringLiteral("TZ4Setup"));
    retype(QStringLiteral("TZ4Setup"), QStringLiteral("Text4"), QStringLiteral("abc"));
    expectRefreshRoomUnchangedBy([] { clickNow(QStringLiteral("TZ4Setup"), QStringLiteral("Command2")); });
    EXPECT_EQ(env.messages.texts(), QStringList{kWaitForTheTransfer});
    EXPECT_EQ(test::clippedTexts(setup), QStringList());
}

// Its own Refresh is such a sequence too. The main window activated while it runs (a click on its title
// bar) sends its channel and room lines once the refresh has ended, not between a query and its answer,
// and the boxes show what the clock answered.
TEST_F(TransferActivationTest, TheMainWindowActivatedDuringTheClockSetupsRefreshSendsAfterIt) {
    const sim::SimClockSetup clockSetup(cable.sim);
    clockEvents();
    QWidget* setup = window(QStringLiteral("TZ4Setup"));
    ASSERT_NE(setup, nullptr);
    const QStringList shown = boxTexts(setup);
    ASSERT_TRUE(shown.contains(QStringLiteral("Text4=51"))) << shown.join(u' ').toStdString();
    activate(QStringLiteral("KIVO"));
    bool clicked = false;
    cable.sim.addCommandHandler([&clicked](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("time") && !std::exchange(clicked, true))
            QTimer::singleShot(0, [] { window(QStringLiteral("KIVO"))->activateWindow(); });
        return std::nullopt;
    });
    cable.sim.clearReceived();
    cable.sim.setFault(sim::Fault::LatePrompt, kLateMs);
    // Its activation refreshes it.
    activate(QStringLiteral("TZ4Setup"));
    waitFor([] { return false; }, 30000);
    cable.sim.clearFaults();
    ASSERT_TRUE(clicked);
    const QStringList lines = cable.sim.receivedLines();
    const QStringList queries{"Ver", "time", "cal", "lat", "adj", "dst", "st 1"};
    EXPECT_EQ(lines.mid(0, queries.size()), queries);
    EXPECT_EQ(lines.mid(queries.size()), (QStringList{"ch:ALL", "ro:4"}));
    EXPECT_EQ(boxTexts(setup), shown);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::clippedTexts(setup), QStringList());
}

// The version check's request counts as on its way until the web server has it: time must not jump past
// the check's deadline before the request could even arrive (a slower build takes longer to send it).
class RequestOnItsWay final : public test::CountedTraffic {
  public:
    RequestOnItsWay(test::VirtualClock& clock, const bool& received) : clock_(clock), received_(received) {
        clock_.setCountedTraffic(this);
    }
    ~RequestOnItsWay() override { clock_.setCountedTraffic(nullptr); }
    bool onItsWay() const override { return !received_; }
    void giveUpWaiting() override {}

  private:
    test::VirtualClock& clock_;
    const bool& received_;
};

// The version check that begins its Refresh talks to the web, not to the installation: while the web
// server keeps it waiting, the main window activated meanwhile sends its channel and room lines at once,
// and the clock's queries follow the check.
TEST_F(TransferActivationTest, TheMainWindowActivatedDuringTheClockSetupsVersionCheckSendsAtOnce) {
    const sim::SimClockSetup clockSetup(cable.sim);
    clockEvents();
    test::LoopbackHttpServer web;
    test::HttpResponse silent;
    silent.silent = true;
    web.serve(QStringLiteral("/software/Versions.csv"), silent);
    setSetting(QString::fromLatin1(kWebServerUrlKey), web.baseUrl());
    bool asked = false;
    web.onRequest = [&asked](const test::HttpRequest&) {
        if (!std::exchange(asked, true))
            QTimer::singleShot(0, [] { window(QStringLiteral("KIVO"))->activateWindow(); });
    };
    activate(QStringLiteral("KIVO"));
    cable.sim.clearReceived();
    {
        const RequestOnItsWay request(env.clock, asked);
        // Its activation refreshes it.
        activate(QStringLiteral("TZ4Setup"));
        waitFor([] { return false; }, 30000);
    }
    web.onRequest = nullptr;
    ASSERT_TRUE(asked);
    EXPECT_EQ(cable.sim.receivedLines(),
              (QStringList{"ch:ALL", "ro:4", "Ver", "time", "cal", "lat", "adj", "dst", "st 1"}));
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("TZ4Setup"))), QStringList());
}

// Set Time and Update Location Data are such sequences as well: the main window activated once the
// first of their lines has gone out sends its channel and room lines after their last one.
TEST_F(TransferActivationTest, TheMainWindowActivatedDuringTheClockSetupsSettingsSendsAfterThem) {
    const sim::SimClockSetup clockSetup(cable.sim);
    clockEvents();
    activate(QStringLiteral("TZ4Setup"));
    waitFor([] { return false; }, 30000);
    const struct {
        const char* button;
        QStringList linesStartWith;
    } cases[] = {
        {"Command1", {"hr ", "min ", "sec ", "day ", "month ", "year ", "DST="}},
        {"Command2", {"LAT=", "adj="}},
    };
    // The first line of the sequence under test, and whether the main window was activated at it (shared
    // with the installation, which outlives the test's body).
    struct Watch {
        QString first;
        bool activated = false;
    };
    const auto watch = std::make_shared<Watch>();
    cable.sim.addCommandHandler([watch](const QString& line) -> std::optional<QString> {
        if (!watch->first.isEmpty() && line.startsWith(watch->first) &&
            !std::exchange(watch->activated, true))
            QTimer::singleShot(0, [] { window(QStringLiteral("KIVO"))->activateWindow(); });
        return std::nullopt;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        *watch = {c.linesStartWith.first(), false};
        cable.sim.clearReceived();
        cable.sim.setFault(sim::Fault::LatePrompt, kLateMs);
        clickNow(QStringLiteral("TZ4Setup"), QString::fromLatin1(c.button));
        waitFor([] { return false; }, 30000);
        cable.sim.clearFaults();
        ASSERT_TRUE(watch->activated);
        const QStringList lines = cable.sim.receivedLines();
        const qsizetype count = c.linesStartWith.size();
        ASSERT_EQ(lines.size(), count + 2) << lines.join(u' ').toStdString();
        for (qsizetype i = 0; i < count; ++i)
            EXPECT_TRUE(lines[i].startsWith(c.linesStartWith[i])) << lines.join(u' ').toStdString();
        EXPECT_EQ(lines.mid(count), (QStringList{"ch:ALL", "ro:4"}));
        activate(QStringLiteral("TZ4Setup"));
        waitFor([] { return false; }, 30000);
    }
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("TZ4Setup"))), QStringList());
}

// Update Location Data with a latitude that is no number is refused before anything goes to the clock:
// while its box "Latitude must be a number from -90 to 90." is up, no exchange runs, and the main window
// activated then sends its channel and room lines at once.
TEST_F(TransferActivationTest, TheMainWindowActivatedWhileTheClockSetupRefusesALocationSendsAtOnce) {
    const sim::SimClockSetup clockSetup(cable.sim);
    clockEvents();
    activate(QStringLiteral("TZ4Setup"));
    waitFor([] { return false; }, 30000);
    QWidget* setup = window(QStringLiteral("TZ4Setup"));
    retype(QStringLiteral("TZ4Setup"), QStringLiteral("Text4"), QStringLiteral("abc"));
    cable.sim.clearReceived();
    env.messages.clear();
    // What reached the installation while the box was up, the main window activated meanwhile.
    QStringList whileRefused;
    env.messages.onShow = [this, &whileRefused](const MessageRequest&) {
        QWidget* main = window(QStringLiteral("KIVO"));
        main->activateWindow();
        waitFor([main] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 1000);
        waitFor([] { return false; }, 2000);
        whileRefused = cable.sim.receivedLines();
    };
    clickNow(QStringLiteral("TZ4Setup"), QStringLiteral("Command2"));
    waitFor([] { return false; }, 30000);
    env.messages.onShow = nullptr;
    EXPECT_EQ(env.messages.texts(), QStringList{"Latitude must be a number from -90 to 90."});
    EXPECT_EQ(whileRefused, (QStringList{"ch:ALL", "ro:4"}));
    EXPECT_EQ(cable.sim.receivedLines(), (QStringList{"ch:ALL", "ro:4"}));
    EXPECT_EQ(test::clippedTexts(setup), QStringList());
}

// A question another window asks meanwhile (the room editor's warning before the Ignore Editor, its
// button shown through the option flags), asked while the receiver mapping goes out and answered long
// after the deadline of the prompt the mapping awaits meanwhile: the prompt that came while the box was
// open is no time-out, the mapping goes out as in a run without the question and ends as it would have.
TEST_F(TransferActivationTest, AQuestionAnsweredPastTheTransfersDeadlineCostsTheTransferNothing) {
    receiversToMap();
    loadedControlPanel()->setOptionFlagsText(QStringLiteral("2"));
    const auto start = [] { press(QStringLiteral("Mapping"), QStringLiteral("Command2")); };
    activate(QStringLiteral("Mapping"));
    const Wire untouched = run(start);
    ASSERT_GT(untouched.during.size(), 30);
    ASSERT_EQ(env.messages.texts(), QStringList());
    ASSERT_TRUE(gTransferOk);

    const QString question = QStringLiteral(
        "Warning. The Ignore Editor is intended for expert users only.\r\nThis functionality will only work "
        "with modules with BARCODE \r\nserial numbers grater than XXXXX 170.\r\nIF YOU ARE UNSURE PLEASE "
        "DON'T CONTINUE!");
    // The user thinks it over for a minute, far past any deadline of a reply.
    env.messages.onShow = [this, &question](const MessageRequest& box) {
        if (box.text == question)
            env.clock.advance(60000);
    };
    env.messages.answers = {MessageAnswer::Cancel};
    activate(QStringLiteral("Mapping"));
    const Wire clicked = run(start, {click(9, QStringLiteral("Channel"), QStringLiteral("Command8"))});
    env.messages.onShow = nullptr;
    ASSERT_EQ(clicked.gesturesLeft, 0);
    EXPECT_EQ(clicked.during, untouched.during);
    EXPECT_EQ(env.messages.texts(), QStringList{question});
    EXPECT_TRUE(gTransferOk) << "the transfer ended as it would have";
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("Channel"))), QStringList());
}

// The same for a file dialog another window shows meanwhile (the wall-plate window's template Export),
// open a minute while the mapping waits for a prompt and then cancelled.
TEST_F(TransferActivationTest, AFileDialogOpenPastTheTransfersDeadlineCostsTheTransferNothing) {
    receiversToMap();
    openMenu(QStringLiteral("mnuCanPlateSetup"));
    ASSERT_NE(window(QStringLiteral("CanPlateSetup")), nullptr);
    const auto start = [] { press(QStringLiteral("Mapping"), QStringLiteral("Command2")); };
    activate(QStringLiteral("Mapping"));
    const Wire untouched = run(start);
    ASSERT_GT(untouched.during.size(), 30);
    ASSERT_TRUE(gTransferOk);

    dialogs.onShow = [this](const FileDialogRequest&) { env.clock.advance(60000); };
    dialogs.cancel();
    env.messages.clear();
    activate(QStringLiteral("Mapping"));
    const Wire clicked = run(start, {click(9, QStringLiteral("CanPlateSetup"), QStringLiteral("cmdExport"))});
    dialogs.onShow = nullptr;
    ASSERT_EQ(clicked.gesturesLeft, 0);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(clicked.during, untouched.during);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_TRUE(gTransferOk) << "the transfer ended as it would have";
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("CanPlateSetup"))), QStringList());
}

// A click turned away and the progress dialog's Cancel in the same moment: the Cancel is the
// transfer's own, its question is asked and the room's upload stops as a Cancel alone stops it.
TEST_F(TransferActivationTest, CancelStillCancelsRightAfterAClickWasTurnedAway) {
    receiversToMap();
    const auto start = [] { press(QStringLiteral("Channel"), QStringLiteral("Command5")); };
    const auto cancel = [] { clickNow(QStringLiteral("Uploading"), QStringLiteral("CancelButton")); };
    const QString question = QStringLiteral("Cancel Incomplete Upload - Are you sure?");
    const QString partial =
        QStringLiteral("The module holds a partial upload of the room data.  Please repeat the upload.");
    activate(QStringLiteral("Channel"));
    env.messages.answers = {MessageAnswer::Yes};
    const Wire cancelled = run(start, {{9, cancel}});
    ASSERT_EQ(cancelled.gesturesLeft, 0);
    ASSERT_EQ(env.messages.texts(), (QStringList{question, partial}));

    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    activate(QStringLiteral("Channel"));
    const Wire clicked = run(start, {{9, [&cancel] {
                                          clickNow(QStringLiteral("Mapping"), QStringLiteral("Command3"));
                                          cancel();
                                      }}});
    ASSERT_EQ(clicked.gesturesLeft, 0);
    EXPECT_EQ(clicked.during, cancelled.during);
    EXPECT_EQ(env.messages.texts(), (QStringList{kWaitForTheTransfer, question, partial}));
}

// Clicks turned away while the receiver mapping goes out leave their controls as they were: the room
// editor shows no scene chosen that was not sent (its scene buttons, its scene list, its sliders and
// scene name), Store is still offered for the level moved before, and the console keeps the line turned
// away in its input line and out of its history.
TEST_F(TransferActivationTest, ClicksTurnedAwayLeaveTheirControlsAsTheyWere) {
    receiversToMapWithALevelMoved();
    openMenu(QStringLiteral("mnuDiag"));
    QWidget* editor = window(QStringLiteral("Channel"));
    QWidget* console = window(QStringLiteral("Diagnostic"));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(console, nullptr);
    auto* input = console->findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_NE(input, nullptr);
    const auto start = [] { press(QStringLiteral("Mapping"), QStringLiteral("Command2")); };
    activate(QStringLiteral("Mapping"));
    const Wire untouched = run(start);
    ASSERT_GT(untouched.during.size(), 30);
    const QStringList editorShown = shownState(editor);
    const QStringList history = commandHistory().entries();
    input->clear();

    activate(QStringLiteral("Mapping"));
    const Wire clicked = run(start, {click(3, QStringLiteral("Channel"), QStringLiteral("Command3_2")),
                                     chooseLine(9, QStringLiteral("Channel"), QStringLiteral("lstScenes"), 3),
                                     click(15, QStringLiteral("Channel"), QStringLiteral("Command2")),
                                     enterInConsole(21, QStringLiteral("VER"))});
    ASSERT_EQ(clicked.gesturesLeft, 0);
    EXPECT_EQ(clicked.during, untouched.during);
    EXPECT_EQ(shownState(editor), editorShown);
    EXPECT_EQ(input->text(), QStringLiteral("VER"));
    EXPECT_EQ(commandHistory().entries(), history);
    EXPECT_EQ(env.messages.texts(), QStringList(4, kWaitForTheTransfer));
    EXPECT_EQ(test::clippedTexts(editor), QStringList());
    EXPECT_EQ(test::clippedTexts(console), QStringList());
}

// The main window stays usable while one macro goes to the clock: its scene buttons, fade and Store
// clicked meanwhile are turned away and leave the control panel showing what it showed, with Store
// offered (scene 1 recalled and faded before) and without it (Store clicked then).
TEST_F(TransferActivationTest, MainWindowClicksTurnedAwayLeaveItsScenesAsTheyWere) {
    clockMacros();
    QWidget* main = window(QStringLiteral("KIVO"));
    ASSERT_NE(main, nullptr);
    const auto start = [] { press(QStringLiteral("frmMacro"), QStringLiteral("cmdUpload_1")); };
    clickNow(QStringLiteral("KIVO"), QStringLiteral("Command1"));
    clickNow(QStringLiteral("KIVO"), QStringLiteral("Command7"));
    processPendingEvents();
    const struct {
        QStringList buttons;
        bool storeOffered;
    } steps[] = {{{QStringLiteral("Command9")}, true},
                 {{QStringLiteral("Command4"), QStringLiteral("Command7")}, false}};
    for (const auto& step : steps) {
        if (!step.storeOffered)
            clickNow(QStringLiteral("KIVO"), QStringLiteral("Command9"));
        processPendingEvents();
        ASSERT_EQ(main->findChild<QAbstractButton*>(QStringLiteral("Command9"))->isVisible(),
                  step.storeOffered);
        activate(QStringLiteral("frmMacro"));
        const Wire untouched = run(start, {}, true);
        ASSERT_GE(untouched.during.size(), 6);
        const QStringList mainShown = shownState(main);
        env.messages.clear();

        QList<Gesture> clicks;
        for (int i = 0; i < step.buttons.size(); ++i)
            clicks.append(click(1 + 2 * i, QStringLiteral("KIVO"), step.buttons[i]));
        activate(QStringLiteral("frmMacro"));
        const Wire clicked = run(start, clicks, true);
        ASSERT_EQ(clicked.gesturesLeft, 0);
        EXPECT_EQ(clicked.during, untouched.during);
        EXPECT_EQ(shownState(main), mainShown);
        EXPECT_EQ(env.messages.texts(), QStringList(int(step.buttons.size()), kWaitForTheTransfer));
        EXPECT_TRUE(gTransferOk);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferActivationCaseTest,
    ::testing::Values(
        TransferCase{"RefreshRoom",
                     &TransferActivationTest::receiversToMap,
                     QStringLiteral("Channel"),
                     QStringLiteral("Command5"),
                     {QStringLiteral("Channel"), QStringLiteral("frmCanLink"), QStringLiteral("Mapping"),
                      QStringLiteral("KIVO")}},
        TransferCase{"UploadAllMappings",
                     &TransferActivationTest::receiversToMap,
                     QStringLiteral("Mapping"),
                     QStringLiteral("Command2"),
                     {QStringLiteral("KIVO"), QStringLiteral("frmCanLink"), QStringLiteral("Channel")}},
        TransferCase{"TimeClockEvents",
                     &TransferActivationTest::clockEvents,
                     QStringLiteral("Events"),
                     QStringLiteral("cmdUpload"),
                     {QStringLiteral("KIVO"), QStringLiteral("Channel"), QStringLiteral("TZ4Setup")}}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

}  // namespace
