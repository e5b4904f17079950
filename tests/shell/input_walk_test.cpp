// A seeded random walk over the program as a user lives it while the wired PIR window's AutoUpdate
// reads a sensor that answers at once, seconds late or never, over a COM adapter that is pulled out and
// plugged back in at random moments: clicks, double-clicks, pointer moves, keys and window closes
// through the window system on the main window, the room editor and the PIR window, and the program's
// own boxes answered with clicks on their buttons. After every step: no input waits longer than a
// second behind a read, a box that was answered closes, every write reaches the device its window
// shows, the room editor keeps no flag the module did not take, the PIR window never shows a given-up
// read's answer for a later request's, the interface and the program are in one house, and a pull is
// told within a second, once. A failing seed's step is printed so that it can become a fixed case.
#include "background_read_fixture.h"
#include "common/clock.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "link/com_port_link.h"
#include "main_window.h"
#include "rooms/channel_window.h"
#include "shell/control_panel.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace kestal;
using namespace kestal::test;

namespace {

constexpr int kSteps = 150;
// What the walk holds the program to.
constexpr qint64 kLongestInputWaitMs = 1000;
constexpr qint64 kPullToldWithinMs = 1000;
// How long input that met a box is watched while the box is up.
constexpr qint64 kMetABoxWatchedMs = 30000;
// The report of a failing seed ends with this many of its last lines (all of them with KESTAL_WALK_TRACE
// set, which prints every seed's walk).
constexpr qsizetype kTraceLines = 80;
// How long the interface must have been back, with lines through it, before its house is compared.
constexpr qint64 kHouseSettlesMs = 1500;

const QString kMainWindow = QStringLiteral("KIVO");
const QString kEditor = QStringLiteral("Channel");
const QString kPir = QStringLiteral("frmWiredPIR");
const QString kRemoved = QStringLiteral("Warning: The interface on COM3 has been removed.");
const QString kBack = QStringLiteral("The interface on COM3 has been re initialized.");
const QString kDeleteQuestion = QStringLiteral("Delete current record.  Are you sure?");

// The project's rooms beside the sensor's room 4.
const QStringList kMoreRooms{QStringLiteral("5, 'Hall'"), QStringLiteral("6, 'Porch'"),
                             QStringLiteral("7, 'Attic'")};
const QStringList kTypedRooms{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                              QStringLiteral("7")};
const QStringList kHouses{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")};
// Flag boxes of single channels (a whole-room box sets its channels too), in each of the three groups.
constexpr int kFlagBoxes[] = {3, 5, 9, 20, 37};
constexpr int kRoomEntries = 16;
const int kFlagAddresses[] = {24, 23, 22};
// The channel list entries the walk chooses: "ALL" (every module of the room) and three channels.
constexpr int kChannelRows[] = {0, 1, 3, 5};
// The status the sensor reports to its n-th status request counts down from an hour: every answer is
// told apart by what the window shows of it.
constexpr int kCountdownFrom = 3600;

int roomOf(const QString& text) {
    bool ok = false;
    const int room = text.trimmed().toInt(&ok);
    return ok ? room : -1;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
    }
}

// An input event of the user's as the window system brought it to a window: its type and where in the
// window it points (a mouse event) or its key, until the window takes it.
struct ArrivedInput {
    QPointer<QWindow> window;
    QEvent::Type type;
    QPoint point;
    int key;
    qint64 atMs;
    int step;
    // A modal box came up while it waited. One that input ahead of it opened shuts its window out as the
    // window system does: it goes nowhere, then or later. One that the read it waited for opened (the
    // read's failure) holds it up: it goes to its window within the longest wait of the box's closing.
    bool metABox = false;
    bool metReadsBox = false;
    qint64 freedAtMs = -1;
};

// The user's input on its way: every event the window system brings to a window of the program (seen
// ahead of anything in the program that holds input), and when the window takes it (after whatever held
// it has let it go). Held input goes out in the order it came, so an event taken settles every one that
// came to that window before it (taken or dropped). An event that meets a modal box goes nowhere; anything
// else is taken within the longest wait, or was held too long.
class InputWatch final : public QObject {
  public:
    // Watches from now on. Installed after the program's own filters (which hold input during a read),
    // it sees input before they do.
    void start() {
        deferInputDuringBackgroundReads();
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Whether a modal box shuts `window` out now: the window system gives it no input.
    static bool behindABox(const QWindow* window) {
        const QWidget* modal = QApplication::activeModalWidget();
        return window && window->isVisible() && modal && modal->windowHandle() != window;
    }
    // Whether input to `window` goes nowhere now: a modal box shuts it out, or it is not shown.
    static bool shutOut(const QWindow* window) {
        return !window || !window->isVisible() || behindABox(window);
    }

    // Input held longer than the longest wait, and input that met a box and still went to its window:
    // said once per event. `holdingInput`: whether the program holds input now (what it dropped meanwhile,
    // as input to a control that changed, is no longer waiting).
    QStringList heldTooLong(bool holdingInput, int step) {
        step_ = step;
        noteBoxes();
        const qint64 now = kestal::clock().nowMs();
        QStringList said = std::exchange(late_, {});
        arrived_.removeIf([&](const ArrivedInput& input) {
            // What met a box is watched while the box is up, and the longest wait after it closed.
            const bool metBox = input.metABox || input.metReadsBox;
            if (metBox && input.freedAtMs < 0 && now - input.atMs <= kMetABoxWatchedMs)
                return false;
            if (metBox && input.freedAtMs >= 0 && now - input.freedAtMs <= kLongestInputWaitMs)
                return false;
            if (!metBox && now - input.atMs <= kLongestInputWaitMs)
                return false;
            // What met a box, or a window no longer shown, went nowhere.
            if (!metBox && !shutOut(input.window) && holdingInput)
                said << QStringLiteral("input of step %1 (event %2 to %3) still held after %4 ms")
                            .arg(input.step)
                            .arg(int(input.type))
                            .arg(input.window ? input.window->objectName() : QString())
                            .arg(now - input.atMs);
            return true;
        });
        return said;
    }

    // How many events a window took only a while after they came (held by a read).
    int heldEvents() const { return held_; }
    // Runs as a window takes an event, before it acts on it.
    std::function<void()> onTaken;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && event->spontaneous() && isUserInput(event->type()))
            cameIn(window, event);
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isModal())
                boxShown(box);
        return false;
    }

  private:
    // The window's own filter: it sees what the program's filters let through to the window.
    class Taking final : public QObject {
      public:
        explicit Taking(InputWatch& watch) : watch_(watch) {}

      protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (isUserInput(event->type()))
                watch_.taken(static_cast<QWindow*>(watched), event);
            return false;
        }

      private:
        InputWatch& watch_;
    };

    static QPoint pointOf(const QEvent* event) {
        const QEvent::Type type = event->type();
        return type == QEvent::KeyPress || type == QEvent::KeyRelease
                   ? QPoint()
                   : static_cast<const QMouseEvent*>(event)->position().toPoint();
    }
    static int keyOf(const QEvent* event) {
        const QEvent::Type type = event->type();
        return type == QEvent::KeyPress || type == QEvent::KeyRelease
                   ? static_cast<const QKeyEvent*>(event)->key()
                   : 0;
    }

    // A modal box coming up meets every input still waiting: the read's own when a read runs, else one
    // that input ahead of it opened.
    void boxShown(QMessageBox* box) {
        const bool fromRead = TransferActivity::backgroundReadRuns();
        readBoxes_.removeIf([](const QPointer<QWidget>& b) { return !b; });
        if (fromRead)
            readBoxes_.append(box);
        for (ArrivedInput& input : arrived_)
            (fromRead ? input.metReadsBox : input.metABox) = true;
    }

    void noteBoxes() {
        const QWidget* modal = QApplication::activeModalWidget();
        const bool readsBox = modal && readBoxes_.contains(modal);
        for (ArrivedInput& input : arrived_) {
            if (behindABox(input.window))
                (readsBox ? input.metReadsBox : input.metABox) = true;
            else if ((input.metABox || input.metReadsBox) && input.freedAtMs < 0)
                input.freedAtMs = kestal::clock().nowMs();
        }
    }

    // The window system's event, before the program sees it: the window takes it when it reaches the
    // window's own filter.
    void cameIn(QWindow* window, const QEvent* event) {
        noteBoxes();
        window->installEventFilter(&taking_);
        arrived_.append(
            {window, event->type(), pointOf(event), keyOf(event), kestal::clock().nowMs(), step_});
    }

    void taken(QWindow* window, const QEvent* event) {
        if (onTaken)
            onTaken();
        const QPoint point = pointOf(event);
        const int key = keyOf(event);
        const auto matches = [&](const ArrivedInput& input) {
            return input.window == window && input.type == event->type() && input.point == point &&
                   input.key == key;
        };
        // What the window system brings straight to the window is what came last; what the program held
        // and gives again goes out in the order it came, so it is the first of its kind still waiting.
        qsizetype i = -1;
        if (event->spontaneous()) {
            for (qsizetype j = arrived_.size() - 1; j >= 0 && i < 0; --j)
                if (matches(arrived_[j]))
                    i = j;
        } else {
            for (qsizetype j = 0; j < arrived_.size() && i < 0; ++j)
                if (matches(arrived_[j]))
                    i = j;
        }
        if (i >= 0) {
            const ArrivedInput& input = arrived_[i];
            const qint64 waited = kestal::clock().nowMs() - input.atMs;
            held_ += waited > 0;
            // Only what the program held and gave again: the window system's own delivery is its own.
            if (!event->spontaneous() && behindABox(window))
                late_ << QStringLiteral(
                             "input of step %1 (event %2) went to %3 behind a modal box, %4 ms later")
                             .arg(input.step)
                             .arg(int(input.type))
                             .arg(window->objectName())
                             .arg(waited);
            else if (input.metABox)
                late_ << QStringLiteral(
                             "input of step %1 (event %2 to %3) met a box that input ahead of it opened and "
                             "still went to its window, %4 ms later")
                             .arg(input.step)
                             .arg(int(input.type))
                             .arg(window->objectName())
                             .arg(waited);
            else if (input.metReadsBox && input.freedAtMs >= 0 &&
                     kestal::clock().nowMs() - input.freedAtMs > kLongestInputWaitMs)
                late_ << QStringLiteral(
                             "input of step %1 (event %2 to %3) met the read's box and went to its window "
                             "%4 ms after the box closed")
                             .arg(input.step)
                             .arg(int(input.type))
                             .arg(window->objectName())
                             .arg(kestal::clock().nowMs() - input.freedAtMs);
            else if (!input.metReadsBox && waited > kLongestInputWaitMs)
                late_ << QStringLiteral("input of step %1 (event %2 to %3) taken after %4 ms")
                             .arg(input.step)
                             .arg(int(input.type))
                             .arg(window->objectName())
                             .arg(waited);
            // What came to the same window before it went out before it, or nowhere. (A box of the
            // program's services takes its input at once, ahead of input held for other windows.)
            for (qsizetype j = i; j >= 0; --j)
                if (arrived_[j].window == window)
                    arrived_.removeAt(j);
            return;
        }
    }

    Taking taking_{*this};
    QList<QPointer<QWidget>> readBoxes_;
    int held_ = 0;
    QList<ArrivedInput> arrived_;
    QStringList late_;
    int step_ = 0;
};

// Tells as a watched control takes the release that clicks it (the mouse's, or Space's), before the
// control acts on it: what its window shows then is what the click's lines are for.
class ClickWatch final : public QObject {
  public:
    explicit ClickWatch(std::function<void(QWidget*)> onClick) : onClick_(std::move(onClick)) {}
    void watch(QWidget* control) {
        if (control)
            control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        const bool mouse = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyRelease &&
                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
                         !static_cast<QKeyEvent*>(event)->isAutoRepeat();
        // Only a button that was pressed clicks on its release (a press held and then dropped, as input
        // to a control that changed meanwhile, leaves its release clicking nothing).
        auto* button = qobject_cast<QAbstractButton*>(control);
        if ((mouse || key) && control->isEnabled() && button && button->isDown())
            onClick_(control);
        return false;
    }

  private:
    std::function<void(QWidget*)> onClick_;
};

class InputWalkTest : public BackgroundReadFixture, public ::testing::WithParamInterface<quint32> {
  protected:
    struct Answered {
        QPointer<QMessageBox> box;
        qint64 atMs;
        int step;
    };
    struct OwedWrite {
        int room;
        int channel;
        int step;
    };
    struct Written {
        int room;
        int channel;
        int address;
        bool operator<(const Written& o) const {
            return std::tie(room, channel, address) < std::tie(o.room, o.channel, o.address);
        }
    };

    // The suite walks its fixed seeds; KESTAL_WALK_SEEDS_FROM moves them on, to look for more.
    static quint32 seed() {
        return GetParam() + quint32(qEnvironmentVariableIntValue("KESTAL_WALK_SEEDS_FROM"));
    }

    void SetUp() override {
        openWindows(kMoreRooms);
        ASSERT_FALSE(HasFatalFailure());
        editor_ = window(kEditor);
        main_ = window(kMainWindow);
        ASSERT_TRUE(editor_ && main_);
        // The interface and the program begin in one known house, changed as the user does.
        env.messages.answers = {MessageAnswer::Ok};
        changeHouse(QStringLiteral("12"));
        waitFor([] { return false; }, 2000);
        ASSERT_EQ(comPort.sim.currentHouse(), 12);
        env.messages.clear();

        onEveryReadRequest([this](const QString& request) { answerRead(request); });
        comPort.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            onLine(line);
            return std::nullopt;
        });
        env.messages.realBoxes = true;
        env.messages.onShow = [this](const MessageRequest& request) { whileBoxIsUp(request.text); };
        for (const char* scene : {"Command3", "Command1", "Command4", "Command5", "Command6"})
            clicks_.watch(mainControl<QWidget>(QString::fromLatin1(scene)));
        watchFlags();
        random_.seed(seed());
        // Every byte between the program and the installation is counted: once none is on its way,
        // time moves on at once, so that a walk of minutes takes seconds.
        env.clock.setQuietWhen([this] { return !comPort.traffic->onItsWay(); });
        watch_.start();
        // What the windows show as each input reaches them, before it acts.
        watch_.onTaken = [this] { sample(); };
        sample();
    }

    void TearDown() override {
        // A box that comes up from now on (input still held going out as the windows close) is closed at
        // once: nothing answers it any more.
        env.messages.onShow = [](const MessageRequest&) {
            if (QMessageBox* box = openMessageBox())
                box->done(QMessageBox::Cancel);
        };
        installation.pullOnLine(nullptr);
    }

    // ---- The walk ----

    void walk() {
        scheduleStep(100);
        waitFor([this] { return ended_; }, qint64(kSteps) * 60000);
        ended_ = true;
        // Whatever is still up is closed, so that every wait the walk opened ends.
        for (int i = 0; i < 10 && openMessageBox(); ++i) {
            openMessageBox()->done(QMessageBox::Cancel);
            processPendingEvents();
        }
        autoUpdateOff();
        waitFor([] { return false; }, 1000);
    }

    void scheduleStep(qint64 afterMs) {
        kestal::clock().callAt(kestal::clock().nowMs() + afterMs, &context_,
                               [this] { QTimer::singleShot(0, &context_, [this] { step(); }); });
    }

    void step() {
        if (ended_)
            return;
        check();
        if (!violations_.isEmpty() || ++step_ > kSteps) {
            ended_ = true;
            return;
        }
        // The next step is due whatever this one opens: a box it brings up runs the walk on inside.
        scheduleStep(stepPause());
        act();
    }

    qint64 stepPause() {
        // Mostly quick gestures, now and then a pause to read.
        const int kind = int(random_.bounded(20));
        if (kind < 11)
            return random_.bounded(30, 250);
        if (kind < 19)
            return random_.bounded(250, 1000);
        return random_.bounded(1000, 4000);
    }

    // A box the program waits on is up: the walk goes on inside it until the box is closed. Time passes
    // on the test's clock as the user reads the box, whatever the program's own rule for waits inside a
    // transfer says: the user's reading is no wait of the program's.
    void whileBoxIsUp(const QString& text) {
        // The box of this text: another may be up over it by now, which has a turn of its own.
        QPointer<QMessageBox> box = openMessageBox();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMessageBox*>(w);
                shown && shown->isVisible() && shown->text() == text)
                if (!box || box->text() != text)
                    box = shown;
        note(QStringLiteral("  box up: %1").arg(box ? box->text() : QString()));
        ++met_[QStringLiteral("boxes")];
        const auto closed = [&] { return ended_ || !box || !box->isVisible(); };
        const qint64 bound = kestal::clock().nowMs() + qint64(kSteps) * 60000;
        while (!closed() && kestal::clock().nowMs() < bound)
            env.clock.processEventsUntil(bound, closed);
        if (box && box->isVisible())
            box->done(QMessageBox::Cancel);
    }

    // What the user may do now, each as likely as its weight says.
    struct Choice {
        const char* name;
        int weight;
        std::function<void()> act;
    };

    void act() {
        // A menu left open by a click the program held closes with Escape first.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            note(QStringLiteral("step %1: Escape on an open menu").arg(step_));
            typeKeyThroughWindow(popup, Qt::Key_Escape);
            return;
        }
        // A box up is mostly answered soon; now and then the user clicks elsewhere first.
        if (openMessageBox() && random_.bounded(2)) {
            lastAction_ = QStringLiteral("answer");
            note(QStringLiteral("step %1: answer%2").arg(step_).arg(state()));
            answerBox();
            return;
        }
        const bool editorUp = visible(editor_);
        const bool pirUp = visible(pir());
        auto* autoUpdate = pirControl<QCheckBox>(QStringLiteral("chkRefresh"));
        const bool reading = autoUpdate && autoUpdate->isChecked();
        QAbstractButton* cancelTransfer = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Uploading") && w->isVisible())
                cancelTransfer = w->findChild<QAbstractButton*>(QStringLiteral("CancelButton"));
        const QList<Choice> choices{
            // A long transfer is mostly cancelled soon (its question answered as any box is).
            {"cancelTransfer", cancelTransfer ? 20 : 0, [this, cancelTransfer] { click(cancelTransfer); }},
            {"flag", editorUp ? 6 : 0, [this] { click(flagBox(pickFlag()), true); }},
            {"delete", editorUp ? 2 : 0,
             [this] { click(editorControl<QAbstractButton>(QStringLiteral("Delete"))); }},
            {"navigate", editorUp ? 2 : 0,
             [this] {
                 click(editorControl<QAbstractButton>(random_.bounded(2) ? QStringLiteral("Next")
                                                                         : QStringLiteral("Previous")));
             }},
            {"refresh", editorUp ? 1 : 0,
             [this] { click(editorControl<QAbstractButton>(QStringLiteral("Command5"))); }},
            {"closeEditor", editorUp ? 1 : 0, [this] { closeWindow(editor_); }},
            {"openEditor", editorUp ? 0 : 3,
             [this] {
                 reopen({QStringLiteral("mnuControls"), QStringLiteral("mnuChannelControls")});
             }},
            {"scene", 4, [this] { click(mainControl<QAbstractButton>(sceneButton())); }},
            {"channel", 2, [this] { clickChannelLine(); }},
            {"room", 2,
             [this] { typeInto(mainControl<QLineEdit>(QStringLiteral("Text2")), pick(kTypedRooms)); }},
            // Now and then the cable comes out right behind the change's own line, its answer lost.
            {"house", 2,
             [this] {
                 if (random_.bounded(3) == 0)
                     pullTheCable(QStringLiteral("ho:"));
                 typeInto(mainControl<QLineEdit>(QStringLiteral("Text5")), pick(kHouses));
             }},
            // AutoUpdate is ticked again soon after anything unticked it, so that reads go on.
            {"autoUpdate", pirUp ? (reading ? 1 : 8) : 0, [this, autoUpdate] { click(autoUpdate, true); }},
            {"status", pirUp ? 2 : 0,
             [this] { click(pirControl<QAbstractButton>(QStringLiteral("cmdStatus"))); }},
            {"download", pirUp ? 1 : 0,
             [this] { click(pirControl<QAbstractButton>(QStringLiteral("cmdDownload"))); }},
            {"closePir", pirUp ? 1 : 0, [this] { closeWindow(pir()); }},
            {"openPir", pirUp ? 0 : 3,
             [this] {
                 reopen({QStringLiteral("mnuControls"), QStringLiteral("mnuCanMain"),
                         QStringLiteral("mnuWiredPIR")});
             }},
            {"doubleClick", 3, [this] { doubleClick(); }},
            {"pointer", 4, [this] { movePointerAWhile(); }},
            {"key", 2, [this] { pressAKey(); }},
            {"activate", 1, [this] { activate(); }},
            {"notice", 2, [this] { closeANotice(); }},
            {"cable", 2, [this] { pullTheCable(); }},
        };
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        int drawn = int(random_.bounded(total));
        for (const Choice& c : choices) {
            if ((drawn -= c.weight) >= 0)
                continue;
            lastAction_ = QString::fromLatin1(c.name);
            note(QStringLiteral("step %1: %2%3").arg(step_).arg(lastAction_, state()));
            c.act();
            return;
        }
    }

    // ---- Gestures ----

    template <class T>
    T pick(const QList<T>& from) {
        return from.at(random_.bounded(int(from.size())));
    }
    int pickFlag() { return kFlagBoxes[random_.bounded(int(std::size(kFlagBoxes)))]; }
    QString sceneButton() {
        static const QStringList kScenes{QStringLiteral("Command3"), QStringLiteral("Command1"),
                                         QStringLiteral("Command4"), QStringLiteral("Command5"),
                                         QStringLiteral("Command6")};
        return pick(kScenes);
    }

    static bool visible(const QWidget* w) { return w && w->isVisible(); }
    QWidget* pir() const { return window(kPir); }
    template <class W>
    W* editorControl(const QString& name) const {
        return visible(editor_) ? editor_->findChild<W*>(name) : nullptr;
    }
    template <class W>
    W* mainControl(const QString& name) const {
        return main_->findChild<W*>(name);
    }
    template <class W>
    W* pirControl(const QString& name) const {
        QWidget* w = pir();
        return visible(w) ? w->findChild<W*>(name) : nullptr;
    }
    QCheckBox* flagBox(int box) const {
        return editorControl<QCheckBox>(QStringLiteral("Check1_%1").arg(box));
    }

    // Where the user aims on a control: a check box's own box, a button's middle.
    static QPoint aimAt(QWidget* control) {
        return qobject_cast<QCheckBox*>(control) ? QPoint(8, control->height() / 2)
                                                 : control->rect().center();
    }

    // Where a gesture at `at` in the control (its middle when null) points in the control's window.
    static QPoint inWindow(QWidget* control, QPoint at) {
        return control->mapTo(control->window(), at.isNull() ? control->rect().center() : at);
    }

    void click(QWidget* control, bool atItsBox = false) {
        if (!control || !control->isVisible())
            return;
        if (QCheckBox* flag = qobject_cast<QCheckBox*>(control); flag && flag->window() == editor_)
            touchedFlags_.insert(flag->objectName());
        if (TransferActivity::backgroundReadRuns())
            ++met_[QStringLiteral("clicks inside a read")];
        note(
            QStringLiteral("  click %1.%2%3")
                .arg(control->window()->objectName(), control->objectName(),
                     TransferActivity::isRunning() ? QStringLiteral(" (in a read or transfer)") : QString()));
        const QPoint at = atItsBox ? aimAt(control) : QPoint();
        // Often the pointer moves on at once, as the click is being handled: posted ahead of the click,
        // the moves meet a box it opens, or wait behind it in a read.
        if (random_.bounded(5) < 2)
            for (int move = 1 + int(random_.bounded(3)); move > 0; --move)
                QTimer::singleShot(0, control, [control = QPointer<QWidget>(control), move] {
                    if (control && control->isVisible())
                        movePointerThroughWindow(control, control->rect().center() + QPoint(3 * move, 1));
                });
        clickThroughWindow(control, at);
    }

    void doubleClick() {
        QList<QWidget*> targets;
        for (const int box : kFlagBoxes)
            targets << flagBox(box);
        targets << mainControl<QWidget>(sceneButton()) << pirControl<QWidget>(QStringLiteral("chkRefresh"))
                << editorControl<QWidget>(QStringLiteral("Delete"))
                << editorControl<QWidget>(QStringLiteral("Next"));
        targets.removeAll(nullptr);
        QWidget* target = targets.isEmpty() ? nullptr : pick(targets);
        if (!target || !target->isVisible())
            return;
        if (target->objectName().startsWith(QLatin1String("Check1_")))
            touchedFlags_.insert(target->objectName());
        doubleClickThroughWindow(target, aimAt(target));
    }

    void clickChannelLine() {
        auto* list = mainControl<QListWidget>(QStringLiteral("List1"));
        const int row = kChannelRows[random_.bounded(int(std::size(kChannelRows)))];
        if (!list || row >= list->count())
            return;
        const QPoint at = list->visualItemRect(list->item(row)).center();
        clickThroughWindow(list->viewport(), at);
    }

    // Into the box with a click, its text selected and typed anew, and Return.
    void typeInto(QLineEdit* box, const QString& text) {
        if (!box || !box->isEnabled())
            return;
        clickThroughWindow(box);
        QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{{Qt::Key_A, Qt::ControlModifier}};
        for (const QChar c : text)
            keys.append({Qt::Key(Qt::Key_0 + c.digitValue()), Qt::NoModifier});
        keys.append({Qt::Key_Return, Qt::NoModifier});
        for (const auto& [key, modifiers] : keys) {
            typeKeyThroughWindow(box->window(), key, modifiers);
        }
    }

    // The pointer moved over a window for a while, a move every few tens of milliseconds.
    void movePointerAWhile() {
        QList<QWidget*> over{main_.data(), editor_.data(), pir()};
        over.removeIf([](QWidget* w) { return !visible(w); });
        if (over.isEmpty())
            return;
        QPointer<QWidget> target = pick(over);
        const int moves = int(random_.bounded(3, 25));
        const qint64 every = random_.bounded(30, 150);
        const qint64 start = kestal::clock().nowMs();
        for (int move = 0; move < moves; ++move) {
            const QPoint at(int(random_.bounded(10, qMax(11, target->width() - 10))),
                            int(random_.bounded(10, qMax(11, target->height() - 10))));
            kestal::clock().callAt(start + move * every, &context_, [this, target, at] {
                if (ended_ || !visible(target))
                    return;
                movePointerThroughWindow(target, at);
            });
        }
    }

    void pressAKey() {
        static const QList<Qt::Key> kKeys{Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape};
        QWindow* focus = QGuiApplication::focusWindow();
        if (!focus)
            return;
        const Qt::Key key = pick(kKeys);
        typeKeyThroughWindow(key);
    }

    void activate() {
        QList<QWidget*> windows{main_.data(), editor_.data(), pir()};
        windows.removeIf([](QWidget* w) { return !visible(w); });
        if (!windows.isEmpty())
            pick(windows)->activateWindow();
    }

    void closeWindow(QWidget* w) {
        if (!visible(w))
            return;
        closeThroughWindow(w);
    }

    // A window opened again from its menu with the mouse, as far as the menus open: a click that is
    // held (a read waits) or goes nowhere (a box is up) opens none, and the user gives up.
    void reopen(const QStringList& path) {
        // While the program holds input, the user waits for it to come back before using the menus.
        if (TransferActivity::isRunning() || TransferActivity::defersInput())
            return;
        QWidget* container = static_cast<MainWindow*>(main_.data())->menuBar();
        for (const QString& name : path) {
            QAction* action = menuItem(name);
            if (!action || !container->isVisible())
                break;
            const QRect place = qobject_cast<QMenu*>(container)
                                    ? static_cast<QMenu*>(container)->actionGeometry(action)
                                    : static_cast<QMenuBar*>(container)->actionGeometry(action);
            clickThroughWindow(container, place.center());
            if (!action->menu())
                break;
            container = action->menu();
        }
        // A menu left open is closed, as a click elsewhere does.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (path.last() == QLatin1String("mnuChannelControls") && window(kEditor)) {
            editor_ = window(kEditor);
            watchFlags();
        }
    }

    // The box up now answered with one of its buttons, as the user clicks it (or with Escape or Return).
    void answerBox() {
        QMessageBox* box = openMessageBox();
        if (!box)
            return;
        const QList<QAbstractButton*> buttons = box->buttons();
        if (buttons.isEmpty())
            return;
        QAbstractButton* chosen = pick(buttons);
        // Deleting goes only while rooms are left to delete, so that the walk has rooms to work in.
        if (box->text() == kDeleteQuestion && box->buttonRole(chosen) == QMessageBox::AcceptRole &&
            deletes_ >= 1)
            chosen = box->button(QMessageBox::Cancel);
        if (box->text() == kDeleteQuestion && box->buttonRole(chosen) == QMessageBox::AcceptRole)
            ++deletes_;
        answered_.append({box, kestal::clock().nowMs(), step_});
        ++met_[TransferActivity::backgroundReadRuns() ? QStringLiteral("boxes answered inside a read")
                                                      : QStringLiteral("boxes answered")];
        clickThroughWindow(chosen);
    }

    void closeANotice() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* notice = qobject_cast<QMessageBox*>(w);
            if (notice && notice->isVisible() && !notice->isModal()) {
                if (QAbstractButton* ok = notice->button(QMessageBox::Ok)) {
                    // Behind a modal box the click goes nowhere, and the notice stays.
                    if (!InputWatch::shutOut(notice->windowHandle()))
                        answered_.append({notice, kestal::clock().nowMs(), step_});
                    clickThroughWindow(ok);
                }
                return;
            }
        }
    }

    void changeHouse(const QString& house) {
        auto* box = mainControl<QLineEdit>(QStringLiteral("Text5"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        processPendingEvents();
        box->selectAll();
        QTest::keyClicks(box, house);
        QTest::keyClick(box, Qt::Key_Return);
    }

    void autoUpdateOff() {
        if (auto* box = pirControl<QCheckBox>(QStringLiteral("chkRefresh")))
            box->setChecked(false);
    }

    // ---- The sensor and the cable ----

    void answerRead(const QString& request) {
        // At once mostly, a second to eight late now and then, or never.
        const int kind = int(random_.bounded(20));
        bus.answerReadsLate(kind < 13 ? 0 : kind < 18 ? int(random_.bounded(1000, 7900)) : 0);
        if (kind >= 18)
            bus.silenceDevice(1);
        if (request == kStatusRequest) {
            ++statusRequests_;
            const int seconds = kCountdownFrom - statusRequests_;
            QByteArray status = kSensorStill.bytes;
            status[1] = char(seconds >> 8);
            status[2] = char(seconds & 0xFF);
            bus.setLiveStatus(kSensorUid, status);
        }
    }

    // Pulled now, or as the installation takes a line (one starting with `atLine` when given).
    void pullTheCable(const QString& atLine = {}) {
        if (installation.isPulled() || pullPending_)
            return;
        const qint64 backAfter = random_.bounded(300, 5000);
        const auto notePull = [this, backAfter] {
            pullPending_ = false;
            // What was on its way is lost with the adapter.
            sceneWrites_.clear();
            pulledAt_ = kestal::clock().nowMs();
            ++pulls_;
            removedForThisPull_ = false;
            // A loss the program has not yet seen the end of is not told again.
            toldSincePull_ = comPortLink().isLost();
            tellBy_ = pulledAt_ + kPullToldWithinMs;
            transferAtPull_ = TransferActivity::isRunning() && !TransferActivity::backgroundReadRuns();
            pulledAtStep_ = step_;
            ++met_[QStringLiteral("pulls")];
            note(QStringLiteral("  cable pulled, back in %1 ms").arg(backAfter));
            kestal::clock().callAt(pulledAt_ + backAfter, &context_,
                                   [this] { QTimer::singleShot(0, &context_, [this] { plugBack(); }); });
        };
        if (atLine.isEmpty() && random_.bounded(2)) {
            notePull();
            installation.pull();
            return;
        }
        // As the installation takes a line of a kind, or the n-th line from now.
        static const QStringList kAtLines{
            QStringLiteral("ho:"),  QStringLiteral("DAT"), QStringLiteral("ADD"), QStringLiteral("24"),
            QStringLiteral("tcan"), QStringLiteral("sc"),  QStringLiteral("off"), QStringLiteral("ro")};
        const QString at = atLine.isEmpty() ? pick(kAtLines) : atLine;
        auto countdown = std::make_shared<int>(random_.bounded(1, 8));
        const bool byKind = !atLine.isEmpty() || random_.bounded(2);
        pullPending_ = true;
        installation.pullOnLine([at, countdown, byKind, notePull](const QString& line) {
            if (byKind ? !line.startsWith(at) : --*countdown > 0)
                return false;
            notePull();
            return true;
        });
    }

    void plugBack() {
        if (!installation.isPulled())
            return;
        plugging_ = true;
        EXPECT_TRUE(installation.plugBack());
        plugging_ = false;
        pluggedAt_ = kestal::clock().nowMs();
        portBackAt_ = -1;
        note(QStringLiteral("  cable plugged back"));
        linesSincePlugBack_ = 0;
    }

    // ---- What the installation takes ----

    void watchFlags() {
        for (const int box : kFlagBoxes)
            clicks_.watch(flagBox(box));
    }

    // A click that sends goes out at once (no read or transfer runs to hold or turn it away) unless the
    // adapter is out: its lines are owed to what its window shows now.
    // A button's click during a transfer is turned away, one while the adapter is out refused: otherwise
    // its lines are owed to what its window shows now. (A flag box's write can wait for a transfer's end,
    // and a box clicked while the editor shows no row, as one is being deleted, reaches no room: its
    // lines are checked by the rooms the editor shows.)
    void clicked(QWidget* control) {
        const bool flag = control->window() == editor_;
        if (qEnvironmentVariableIsSet("KESTAL_WALK_TRACE"))
            note(QStringLiteral("  %1 takes a click%2").arg(control->objectName(), state()));
        if (flag) {
            if (TransferActivity::isRunning())
                heldFlags_.insert(control->objectName().mid(7).toInt());
            return;
        }
        if (installation.isPulled() || TransferActivity::isRunning())
            return;
        sample();
        sceneWrites_.append({mainRoom_, mainChannel_, step_});
    }

    // A click's line reaches the place its click found its window showing; one no click is owed is
    // no click's. A line of a transfer (`owed` null) finds what the window shows now or showed at the look
    // before (a transfer turns away what would change it).
    void checkPlace(QList<OwedWrite>* owed, const QString& line, const QList<int>& rooms,
                    const QList<int>& channels, const char* window) {
        const sim::SimInstallation& sim = comPort.sim;
        if (owed && owed->isEmpty()) {
            violate(QStringLiteral("%1 reached room %2 channel %3, owed to no click in the %4")
                        .arg(line)
                        .arg(sim.currentRoom())
                        .arg(sim.currentChannel())
                        .arg(QString::fromLatin1(window)));
            return;
        }
        if (owed) {
            const OwedWrite write = owed->takeFirst();
            if (sim.currentRoom() != write.room || sim.currentChannel() != write.channel)
                violate(QStringLiteral("%1 of the click of step %2 reached room %3 channel %4 while the %5 "
                                       "showed room %6 channel %7")
                            .arg(line)
                            .arg(write.step)
                            .arg(sim.currentRoom())
                            .arg(sim.currentChannel())
                            .arg(QString::fromLatin1(window))
                            .arg(write.room)
                            .arg(write.channel));
            return;
        }
        if (!rooms.contains(sim.currentRoom()) ||
            (!channels.isEmpty() && !channels.contains(sim.currentChannel())))
            violate(QStringLiteral("%1 reached room %2 channel %3 while the %4 showed room %5")
                        .arg(line)
                        .arg(sim.currentRoom())
                        .arg(sim.currentChannel())
                        .arg(QString::fromLatin1(window))
                        .arg(rooms.value(1)));
    }

    void onLine(const QString& line) {
        note(QStringLiteral("  line %1").arg(line));
        ++linesSincePlugBack_;
        sample();
        checkShownStatus();
        sim::SimInstallation& sim = comPort.sim;
        const QString upper = line.toUpper();
        // What the installation still takes of the bytes that reached it before the cable came out was
        // sent before: the clicks it was owed to are no longer followed.
        const bool cut = installation.isPulled();
        if (upper.startsWith(QLatin1String("ADD"))) {
            lastAddress_ = upper.mid(4).trimmed().toInt();
        } else if (upper.startsWith(QLatin1String("DA"))) {
            // A flag box's own write sets the byte whole or clears it; any other write to the byte (Refresh
            // Room's masks) leaves it to be compared once a box has written it again.
            const Written module{sim.currentRoom(), sim.currentChannel(), lastAddress_};
            const bool flagBoxWrite = line == QLatin1String("DAT: 255") || line == QLatin1String("DAT: 0");
            // A flag box's write goes to a room the editor has shown within the last second (the held
            // input of a read goes out in one batch, which may show other rooms before its lines arrive);
            // a transfer's lines (Refresh Room's) to the one it shows, as nothing can change it meanwhile.
            if (!cut && flagBoxWrite && !editorShowedLately(sim.currentRoom()))
                violate(QStringLiteral(
                            "%1 reached room %2 channel %3, which the room editor has not shown within "
                            "the last second")
                            .arg(line)
                            .arg(sim.currentRoom())
                            .arg(sim.currentChannel()));
            else if (!cut && !flagBoxWrite)
                checkPlace(nullptr, line, editorRooms_, {}, "room editor");
            if (flagBoxWrite)
                written_.insert(module);
            else
                written_.erase(module);
        } else if (!cut && (line == QLatin1String("off") || line.startsWith(QLatin1String("sc ")))) {
            checkPlace(&sceneWrites_, line, mainRooms_, mainChannels_, "main window");
        }
        if (std::exchange(afterAnnounce_, line == QLatin1String("tcan")) &&
            (sim.currentRoom() != kSensorRoom || sim.currentChannel() != kSensorDevice))
            violate(QStringLiteral("the wired message %1 reached room %2 device %3, not the sensor's")
                        .arg(line)
                        .arg(sim.currentRoom())
                        .arg(sim.currentChannel()));
        if (line == kStatusRequest)
            requestsSeen_ = statusRequests_ + 1;
    }

    bool editorShowedLately(int room) {
        const qint64 since = kestal::clock().nowMs() - 1000;
        // The room shown as the second began still showed within it.
        while (editorShown_.size() > 1 && editorShown_[1].first <= since)
            editorShown_.removeFirst();
        return std::any_of(editorShown_.begin(), editorShown_.end(),
                           [room](const auto& shown) { return shown.second == room; });
    }

    // What the windows show now, and what they showed at the last look: a line that went out since
    // reaches what either shows.
    void sample() {
        if (!installation.isPulled() && portBackAt_ < 0 && comPortLink().port().isOpen())
            portBackAt_ = kestal::clock().nowMs();
        const auto* roomBox = editorControl<QLineEdit>(QStringLiteral("Text3"));
        const int editorRoom = roomBox ? roomOf(roomBox->text()) : -1;
        editorRooms_ = {editorRoom_, editorRoom};
        if (editorShown_.isEmpty() || editorShown_.constLast().second != editorRoom)
            editorShown_.append({kestal::clock().nowMs(), editorRoom});
        editorRoom_ = editorRoom;
        const int mainRoom = roomOf(mainControl<QLineEdit>(QStringLiteral("Text2"))->text());
        auto* list = mainControl<QListWidget>(QStringLiteral("List1"));
        const int mainChannel = list && list->currentRow() >= 0 ? list->currentRow() : 0;
        mainRooms_ = {mainRoom_, mainRoom};
        mainChannels_ = {mainChannel_, mainChannel};
        mainRoom_ = mainRoom;
        mainChannel_ = mainChannel;
    }

    // The request whose answer the PIR window shows (by the countdown), -1 for none.
    int shownRequest() const {
        QWidget* w = pir();
        if (!w)
            return -1;
        static const QRegularExpression shown(QStringLiteral("^Auto Off: (\\d\\d):(\\d\\d):(\\d\\d)$"));
        const QRegularExpressionMatch match =
            shown.match(w->findChild<QLabel*>(QStringLiteral("lblTimeOut"))->text());
        if (!match.hasMatch())
            return -1;
        const int seconds =
            match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60 + match.captured(3).toInt();
        return kCountdownFrom - seconds;
    }

    // The window shows an answer only once the read that asked for it has it: never one whose request
    // had a later one behind it when the window took it.
    void checkShownStatus() {
        const int shown = shownRequest();
        if (shown != lastShownRequest_ && shown > 0 && shown < requestsAtLastLook_)
            violate(QStringLiteral("the PIR window shows the answer to status request %1 after request %2 "
                                   "had gone out")
                        .arg(shown)
                        .arg(requestsAtLastLook_));
        lastShownRequest_ = shown;
        requestsAtLastLook_ = requestsSeen_;
    }

    // ---- After every step ----

    void check() {
        sample();
        checkShownStatus();
        for (const QString& held : watch_.heldTooLong(TransferActivity::defersInput(), step_))
            violate(held);
        checkAnsweredBoxes();
        checkWords();
        checkFlags();
        checkHouse();
    }

    void checkAnsweredBoxes() {
        const qint64 now = kestal::clock().nowMs();
        for (qsizetype i = 0; i < answered_.size();) {
            const Answered& a = answered_[i];
            if (!a.box || !a.box->isVisible()) {
                answered_.removeAt(i);
                continue;
            }
            // The box takes its own click at once, whatever waits below it: before time moves on.
            if (now > a.atMs) {
                violate(QStringLiteral("the box \"%1\" answered at step %2 is still up after %3 ms")
                            .arg(a.box->text())
                            .arg(a.step)
                            .arg(now - a.atMs));
                answered_.removeAt(i);
                continue;
            }
            ++i;
        }
    }

    // The loss is told within a second of the pull, once; the comeback only after a loss was told.
    void checkWords() {
        const QList<MessageRequest>& shown = env.messages.shown();
        for (; wordsSeen_ < shown.size(); ++wordsSeen_) {
            const QString& text = shown[wordsSeen_].text;
            if (pulledAt_ >= 0 && env.messages.shownAtMs()[wordsSeen_] >= pulledAt_)
                toldSincePull_ = true;
            const qint64 at = env.messages.shownAtMs()[wordsSeen_];
            if (text == kRemoved) {
                // Once the program has the adapter back (its port open again), the loss is no more told; a
                // program that has not found it back yet may still tell it.
                if (pulledAt_ < 0 || at < pulledAt_ ||
                    (!installation.isPulled() && portBackAt_ >= 0 && at > portBackAt_))
                    violate(QStringLiteral("the loss was told with the adapter back in the program's hands"));
                if (std::exchange(removedForThisPull_, true))
                    violate(QStringLiteral("the loss of pull %1 was told twice").arg(pulls_));
                removedTold_ = true;
            } else if (text == kBack) {
                if (!std::exchange(removedTold_, false))
                    violate(QStringLiteral("the comeback was told with no loss told before it"));
            }
        }
        // Within a second of the pull (the time a box is up, which nothing can say anything over, not
        // counted): the loss is told, or a transfer under way at the pull has ended (and its failure or
        // the next text sent while the adapter is out tells it).
        const qint64 now = kestal::clock().nowMs();
        if (openMessageBox())
            tellBy_ = std::max(tellBy_, now + kPullToldWithinMs);
        const bool transferGoesOn = TransferActivity::isRunning() && !TransferActivity::backgroundReadRuns();
        if (installation.isPulled() && !toldSincePull_ && now > tellBy_ &&
            (!transferAtPull_ || transferGoesOn)) {
            violate(QStringLiteral("the pull at step %1 was not told within %2 ms%3")
                        .arg(pulledAtStep_)
                        .arg(kPullToldWithinMs)
                        .arg(transferGoesOn ? QStringLiteral(", and the transfer under way goes on")
                                            : QString()));
            toldSincePull_ = true;
        }
    }

    // The room editor's flags that went to the module show what the module holds.
    void checkFlags() {
        // Not while a click's lines are still on their way (the box changes as it is clicked, the module
        // once the last line is there), nor inside a transfer or a box.
        if (!visible(editor_) || TransferActivity::isRunning() || openMessageBox() || editorRoom_ < 0)
            return;
        // A box clicked during a transfer writes once it has ended: it is looked at from the next step on.
        const std::set<int> held = std::exchange(heldFlags_, {});
        for (const int box : kFlagBoxes) {
            QCheckBox* flag = flagBox(box);
            if (!flag || !touchedFlags_.count(flag->objectName()) || held.count(box))
                continue;
            const Written module{editorRoom_, box % kRoomEntries, kFlagAddresses[box / kRoomEntries]};
            if (!written_.count(module))
                continue;
            const int held = comPort.sim.moduleMemory(module.room, module.channel, module.address);
            const bool checked = flag->isChecked();
            if ((held == 255) != checked)
                violate(QStringLiteral("flag box %1 of room %2 shows %3 while the module holds %4")
                            .arg(box)
                            .arg(editorRoom_)
                            .arg(checked ? "ticked" : "clear")
                            .arg(held));
        }
    }

    // Once the interface has been back a while with lines through it, it holds the program's house.
    void checkHouse() {
        if (installation.isPulled() || TransferActivity::isRunning() || openMessageBox() ||
            kestal::clock().nowMs() - pluggedAt_ < kHouseSettlesMs || linesSincePlugBack_ < 3)
            return;
        auto* panel = static_cast<MainWindow*>(main_.data())->controlPanel();
        const int house = panel->houseInForce().toInt();
        if (house != comPort.sim.currentHouse())
            violate(QStringLiteral("the interface is in house %1, the program in house %2")
                        .arg(comPort.sim.currentHouse())
                        .arg(house));
    }

    // Where the program is: the wait it is in, and the box that is up.
    static QString state() {
        QString where;
        if (const WaitSite* site = currentWait())
            where += QStringLiteral(" [in %1]").arg(QString::fromUtf8(site->function));
        if (TransferActivity::backgroundReadRuns())
            where += QStringLiteral(" [read]");
        else if (TransferActivity::isRunning())
            where += QStringLiteral(" [transfer]");
        if (TransferActivity::defersInput())
            where += QStringLiteral(" [holds input]");
        if (QMessageBox* box = openMessageBox())
            where += QStringLiteral(" [box \"%1\"]").arg(box->text().left(30));
        if (auto* pirWindow = window(kPir); pirWindow && pirWindow->isVisible())
            if (auto* autoUpdate = pirWindow->findChild<QCheckBox*>(QStringLiteral("chkRefresh"));
                autoUpdate && autoUpdate->isChecked())
                where += QStringLiteral(" [AutoUpdate]");
        return where;
    }

    // What the walk did and the installation took lately, for a failing seed's report.
    void note(const QString& what) {
        trace_ << QStringLiteral("%1 %2").arg(kestal::clock().nowMs() - startMs_, 7).arg(what);
        if (trace_.size() > kTraceLines && !qEnvironmentVariableIsSet("KESTAL_WALK_TRACE"))
            trace_.removeFirst();
    }

    void violate(const QString& what) {
        if (ended_)
            return;
        violations_
            << QStringLiteral("seed %1 step %2 (%3): %4").arg(seed()).arg(step_).arg(lastAction_, what);
    }

    QObject context_;
    QRandomGenerator random_;
    QPointer<QWidget> editor_;
    QPointer<QWidget> main_;
    InputWatch watch_;
    ClickWatch clicks_{[this](QWidget* control) { clicked(control); }};
    QList<OwedWrite> sceneWrites_;
    // Flag boxes clicked during a transfer, whose writes go out once it has ended.
    std::set<int> heldFlags_;
    int step_ = 0;
    bool ended_ = false;
    QString lastAction_;
    QStringList violations_;
    // What the walk met, for its report: so that a seed that finds nothing shows what it tried.
    std::map<QString, int> met_;
    QStringList trace_;
    qint64 startMs_ = kestal::clock().nowMs();
    QList<Answered> answered_;
    int deletes_ = 0;
    std::set<QString> touchedFlags_;
    std::set<Written> written_;
    int lastAddress_ = 0;
    // The windows' addresses, now and at the look before.
    int editorRoom_ = -1;
    QList<int> editorRooms_;
    // The rooms the editor showed, from when on.
    QList<std::pair<qint64, int>> editorShown_;
    int mainRoom_ = -1;
    int mainChannel_ = 0;
    QList<int> mainRooms_;
    QList<int> mainChannels_;
    bool afterAnnounce_ = false;
    // Status requests: answered so far, and seen at the installation.
    int statusRequests_ = 0;
    int requestsSeen_ = 0;
    int requestsAtLastLook_ = 0;
    int lastShownRequest_ = -1;
    // The cable.
    qint64 pulledAt_ = -1;
    qint64 pluggedAt_ = 0;
    // When the program was first seen with its port open again after the adapter was plugged back in.
    qint64 portBackAt_ = 0;
    int pulledAtStep_ = 0;
    int pulls_ = 0;
    bool plugging_ = false;
    bool pullPending_ = false;
    bool removedForThisPull_ = false;
    bool removedTold_ = false;
    bool toldSincePull_ = true;
    qint64 tellBy_ = 0;
    bool transferAtPull_ = false;
    int linesSincePlugBack_ = 100;
    qsizetype wordsSeen_ = 0;
};

TEST_P(InputWalkTest, HoldsTheInputRuleAtEveryStep) {
    walk();
    met_[QStringLiteral("events held a while")] = watch_.heldEvents();
    QStringList met;
    for (const auto& [what, count] : met_)
        met << QStringLiteral("%1 %2").arg(count).arg(what);
    EXPECT_EQ(violations_, QStringList())
        << "the walk met " << met.join(QStringLiteral(", ")).toStdString() << "; its last steps:\n"
        << trace_.join(u'\n').toStdString();
    if (qEnvironmentVariableIsSet("KESTAL_WALK_TRACE"))
        printf("%s\nmet: %s\n", qPrintable(trace_.join(u'\n')), qPrintable(met.join(QStringLiteral(", "))));
    if (violations_.isEmpty())
        EXPECT_GT(step_, kSteps);
    EXPECT_EQ(clippedTexts(window(kMainWindow)), QStringList());
    if (visible(editor_))
        EXPECT_EQ(clippedTexts(editor_), QStringList());
    if (visible(pir()))
        EXPECT_EQ(clippedTexts(pir()), QStringList());
}

// Seeds 1 to 20, and the seeds that found a fault no other seed of them meets (41: a flag clicked during a
// transfer, judged in another room; 217: the answer to a request cut off by a pull before its "OK", taken
// for the next request's).
std::vector<quint32> walkSeeds() {
    std::vector<quint32> seeds;
    for (quint32 seed = 1; seed <= 20; ++seed)
        seeds.push_back(seed);
    seeds.push_back(41);
    seeds.push_back(217);
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, InputWalkTest, ::testing::ValuesIn(walkSeeds()));

}  // namespace
