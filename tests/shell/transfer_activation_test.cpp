// Windows activated while a transfer runs, as a user does it (a click on another window of the
// program, Alt+Tab): the slow installation's lines of Refresh Room, Upload All of the receiver mapping
// and a time-clock events upload are exactly those of a run nobody touched; what the window that was
// active at the end sends on its activation follows the transfer.
#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/block_transfer.h"
#include "link/link_state.h"
#include "link/uploading_dialog.h"
#include "main_window_fixture.h"
#include "program_subsystems.h"
#include "sim_device_memory.h"
#include "sim_time_clock.h"
#include "support/user_gestures.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kestal;

namespace {

constexpr int kRoom = 4;
constexpr int kLateMs = 150;

class TransferActivationTest : public test::MainWindowFixture {
  protected:
    TransferActivationTest() {
        registerProgramSubsystems();
        env.clock.setGraceMs(1);
        cable.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            record(line);
            return std::nullopt;
        });
    }

    // What reached the installation: while the progress was shown, and after.
    struct Wire {
        QStringList during;
        QStringList after;
        // The gestures not made because the transfer ended first.
        int gesturesLeft = 0;
    };

    // What the user does once the installation has taken `atLine` lines of the transfer.
    struct Gesture {
        int atLine;
        std::function<void()> act;
    };
    // Another window of the program made the active one, as the window system does on a click on its
    // title bar or Alt+Tab.
    static Gesture activation(int atLine, const QString& name) {
        return {atLine, [name] {
                    if (QWidget* target = window(name))
                        target->activateWindow();
                }};
    }

    static QWidget* window(const QString& name) {
        for (QWidget* loaded : WindowRegistry::loadedWindows()) {
            if (loaded->objectName() == name)
                return loaded;
        }
        return nullptr;
    }
    // As the window system does on a click on the window's title bar.
    static void activate(const QString& name) {
        QWidget* target = window(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        target->activateWindow();
        waitFor([target] { return QGuiApplication::focusWindow() == target->windowHandle(); }, 1000);
        processPendingEvents();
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

    // Starts the transfer with `start` while the installation answers late, makes the gestures as the
    // transfer goes on, and lets everything settle.
    Wire run(const std::function<void()>& start, const QList<Gesture>& gestures = {}) {
        Wire wire;
        recording_ = &wire;
        pending_ = gestures;
        taken_ = 0;
        cable.sim.clearReceived();
        cable.sim.setFault(sim::Fault::LatePrompt, kLateMs);
        start();
        waitFor([] { return false; }, 30000);
        cable.sim.clearFaults();
        recording_ = nullptr;
        wire.gesturesLeft = int(pending_.size());
        return wire;
    }

    void record(const QString& line) {
        if (!recording_)
            return;
        const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
        const bool during = dialog && dialog->isVisible();
        (during ? recording_->during : recording_->after) << line;
        if (!during)
            return;
        ++taken_;
        // In the transfer's wait, as the user's input arrives.
        while (!pending_.isEmpty() && pending_.first().atLine <= taken_)
            QTimer::singleShot(0, &cable.sim, pending_.takeFirst().act);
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

  protected:
    test::SimulatedCable cable;
    sim::SimDeviceMemory clockMemory{cable.sim, kDefaultWriteGuard};

  private:
    Wire* recording_ = nullptr;
    QList<Gesture> pending_;
    int taken_ = 0;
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
// room power-up chosen from its list. Their writes follow the transfer.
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
    EXPECT_EQ(moved.after, (QStringList{"cha: 3", "lev: 127", "ADD:9", "CHA: 0", "DAT:255"}));
}

// Alt+Tab from the progress dialog through the main window to the diagnostic console, and a command
// typed there: the main window's channel and room lines do not go ahead of it, neither during the
// transfer nor after it (the console is the active window at the end).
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
    // The console sends what the user typed, when it was typed.
    QStringList during = typed.during;
    EXPECT_EQ(during.removeAll(QStringLiteral("VER")), 1);
    EXPECT_EQ(during, untouched.during);
    EXPECT_EQ(typed.after, QStringList());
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
