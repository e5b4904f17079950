#include "transfer_activity.h"

#include "common/clock.h"
#include "common/event_loop_rule.h"
#include "common/message_box.h"
#include "common/wait.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace kestal {

namespace {

struct HeldSend {
    QPointer<QObject> owner;
    std::function<void()> send;
    // Held in turn (the user's input), never replaced.
    bool inTurn = false;
    // The user's input: the control it acts on, whether that control is still as the input found it,
    // and whether the input would go nowhere now (its window behind a modal box).
    QPointer<QObject> control;
    std::function<bool()> unchanged;
    std::function<bool()> goesNowhere;
};

struct Level {
    int depth;
    TransferKind kind;
};

// An event loop the transfer's own code runs: how many strays had been turned away when it began.
struct OwnLoop {
    int depth;
    quint64 turnedAwayBefore;
};

struct ActivityState {
    // The event-loop depth at which each running transfer began, the outermost first.
    QList<Level> levels;
    // What is held, in the order it goes out: one queue, so that nothing held later can go ahead of it.
    QList<HeldSend> held;
    // Of the controls whose held input goes out now: those that took some of it, and those whose state
    // changed meanwhile. Forgotten once everything held has gone out.
    QList<QPointer<QObject>> acted;
    QList<QPointer<QObject>> stale;
    // The held sends under way (a question or a wait of theirs may run meanwhile), and whether a round
    // of sending is posted.
    QList<quint64> openSends;
    quint64 lastSendId = 0;
    // The event-loop depths at which held sends go out now: what they deliver there (a window passes a
    // replayed click on to its button) is theirs, not input to hold.
    QList<int> replayDepths;
    bool roundPosted = false;
    // When the background read that runs now first held the user's input, -1 while it holds none.
    qint64 inputHeldAtMs = -1;
    // The depths at which the transfers' own parts run now.
    QList<int> ownParts;
    QList<OwnLoop> ownLoops;
    quint64 turnedAway = 0;
    // The user was told of a stray turned away: whatever else the handlers that run now try, and would
    // report, is the same gesture's.
    bool told = false;
    std::function<void()> keep;
    std::function<void()> putBack;
};

ActivityState& state() {
    static ActivityState s;
    return s;
}

// What strays turned away in an event loop of the transfer's own code changed after they were turned
// away.
void putBackAfterStraysIn(const OwnLoop& loop) {
    const ActivityState& s = state();
    if (s.turnedAway != loop.turnedAwayBefore && !s.levels.isEmpty() && s.putBack)
        s.putBack();
}

bool userStartedRunning() {
    const QList<Level>& levels = state().levels;
    return std::any_of(levels.begin(), levels.end(),
                       [](const Level& level) { return level.kind == TransferKind::UserStarted; });
}

bool backgroundReadRunsNow() {
    return !state().levels.isEmpty() && !userStartedRunning();
}

// The running background read waits for the user's input that is held now: it gives way to it in
// time, counted from the first input held, however much more comes behind it.
void makeTheReadGiveWay() {
    ActivityState& s = state();
    if (s.inputHeldAtMs >= 0 || !backgroundReadRunsNow())
        return;
    // The read gives way once the time is up; a waiting clock is woken then.
    s.inputHeldAtMs = clock().nowMs();
    if (QCoreApplication* application = QCoreApplication::instance())
        clock().callAt(s.inputHeldAtMs + kBackgroundReadGiveWayMs, application, [] {});
}

bool inputHeld() {
    const QList<HeldSend>& held = state().held;
    return std::any_of(held.begin(), held.end(), [](const HeldSend& h) { return h.inTurn && h.owner; });
}

// A control that something else changed meanwhile (the read's failure unticked the box that was
// clicked) takes none of its input: it acted on a state that is gone. Once one of a control's events
// has gone out, its later ones follow: what they find is the gesture's own doing.
bool mayAct(const HeldSend& next) {
    ActivityState& s = state();
    if (!next.inTurn || !next.control)
        return true;
    QObject* control = next.control;
    if (s.stale.contains(control))
        return false;
    if (!s.acted.contains(control)) {
        if (next.unchanged && !next.unchanged()) {
            s.stale.append(control);
            return false;
        }
        s.acted.append(control);
    }
    return true;
}

void sendHeld();

// One held send. One that opens an event loop of its own (a question's modal box, a wait, a transfer
// it starts) has the rest go out inside it, as the rest would have come there without the read: they
// wait neither for the box to be answered nor for the wait to end.
void sendOne(const HeldSend& next) {
    ActivityState& s = state();
    const quint64 id = ++s.lastSendId;
    s.openSends.append(id);
    if (!s.held.isEmpty())
        if (QCoreApplication* application = QCoreApplication::instance())
            QTimer::singleShot(0, application, [id] {
                if (state().openSends.contains(id))
                    sendHeld();
            });
    s.replayDepths.append(eventLoopDepth());
    next.send();
    if (!state().replayDepths.isEmpty())
        state().replayDepths.removeLast();
    state().openSends.removeOne(id);
}

// What is held goes out in the order it was held, as far as it may now. Input that would go nowhere
// now (its window is behind a modal box that input ahead of it opened) goes nowhere, as the window
// system drops input to such a window. A background read begun meanwhile has the rest wait for it,
// and gives way to it. While a transfer the user started runs (input of the batch started it), the
// user's input goes on into it, to be turned away if it turns it away; the program's own sends wait
// for its end.
void sendHeld() {
    ActivityState& s = state();
    qsizetype at = 0;
    while (at < s.held.size()) {
        const HeldSend& next = s.held.at(at);
        if (!next.owner || (next.inTurn && next.goesNowhere && next.goesNowhere())) {
            s.held.removeAt(at);
            continue;
        }
        if (backgroundReadRunsNow()) {
            makeTheReadGiveWay();
            return;
        }
        if (!next.inTurn && !s.levels.isEmpty()) {
            ++at;
            continue;
        }
        const HeldSend taken = s.held.takeAt(at);
        if (mayAct(taken))
            sendOne(taken);
        // What the send ran may have sent some of the rest already.
        at = 0;
    }
    if (s.held.isEmpty()) {
        s.acted.clear();
        s.stale.clear();
    }
}

// A round of sending, once the code running now has returned to the event loop.
void postSendHeld() {
    ActivityState& s = state();
    QCoreApplication* application = QCoreApplication::instance();
    // Without an event loop (a tool, a benchmark) nothing is held.
    if (!application || std::exchange(s.roundPosted, true))
        return;
    QTimer::singleShot(0, application, [] {
        state().roundPosted = false;
        sendHeld();
    });
}

}  // namespace

void TransferActivity::takePartInEventLoops() {
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    EventLoopRule rule;
    rule.turnsAwayWait = turnAwayStray;
    rule.skipsPendingEvents = isStray;
    rule.answersBoxUnseen = isTurnedAway;
    rule.beforeWaitCondition = repairAfterStrays;
    rule.enteringEventLoop = enteringEventLoop;
    rule.leftEventLoop = leftEventLoop;
    installEventLoopRule(rule);
}

void TransferActivity::begin(TransferKind kind) {
    takePartInEventLoops();
    ActivityState& s = state();
    s.levels.append({eventLoopDepth(), kind});
    // A read begun while the user's input still waits to go out gives way to it as to input that came
    // in its wait.
    if (inputHeld())
        makeTheReadGiveWay();
}

void TransferActivity::end() {
    ActivityState& s = state();
    if (s.levels.isEmpty())
        return;
    s.levels.removeLast();
    if (!s.levels.isEmpty())
        return;
    s.inputHeldAtMs = -1;
    if (!s.held.isEmpty())
        postSendHeld();
}

bool TransferActivity::isRunning() {
    return !state().levels.isEmpty();
}

bool TransferActivity::isStray() {
    const ActivityState& s = state();
    const int depth = eventLoopDepth();
    return !s.levels.isEmpty() && depth > s.levels.first().depth && !s.ownParts.contains(depth);
}

bool TransferActivity::defersInput() {
    const ActivityState& s = state();
    // Only in the read's wait itself: a dialog the read opens (its failure message) takes its input.
    if (!s.levels.isEmpty())
        return !userStartedRunning() && eventLoopDepth() == s.levels.first().depth + 1 &&
               isHandlingWaitEvents();
    return inputHeld() && !s.replayDepths.contains(eventLoopDepth());
}

bool TransferActivity::backgroundReadRuns() {
    return backgroundReadRunsNow();
}

bool TransferActivity::backgroundReadGivesWay() {
    const ActivityState& s = state();
    return !s.levels.isEmpty() && !userStartedRunning() && s.inputHeldAtMs >= 0 &&
           clock().nowMs() >= s.inputHeldAtMs + kBackgroundReadGiveWayMs;
}

bool TransferActivity::turnAwayStray() {
    if (!isStray())
        return false;
    ActivityState& s = state();
    ++s.turnedAway;
    if (s.putBack)
        s.putBack();
    if (!std::exchange(s.told, true)) {
        // A notice the program does not wait for: the transfer's wait goes on meanwhile. A background
        // read is no transfer the user knows of.
        if (userStartedRunning())
            showNotice(kTransferInProgressNotice, MessageIcon::Information);
        // Once the handlers have returned to the event loop, the next gesture is told again.
        if (QCoreApplication* application = QCoreApplication::instance())
            QTimer::singleShot(0, application, [] { state().told = false; });
    }
    return true;
}

bool TransferActivity::turnAwayStart(bool running) {
    if (!running)
        return false;
    turnAwayStray();
    return true;
}

bool TransferActivity::isTurnedAway() {
    return state().told && isStray();
}

TransferActivity::OwnPart::OwnPart() {
    state().ownParts.append(eventLoopDepth());
}

TransferActivity::OwnPart::~OwnPart() {
    state().ownParts.removeLast();
}

void TransferActivity::setStrayRepair(std::function<void()> keep, std::function<void()> putBack) {
    state().keep = std::move(keep);
    state().putBack = std::move(putBack);
}

void TransferActivity::enteringEventLoop() {
    ActivityState& s = state();
    // Only the transfer's own code: what it has now is its own.
    if (s.levels.isEmpty() || eventLoopDepth() > s.levels.first().depth)
        return;
    if (s.keep)
        s.keep();
    s.ownLoops.append({eventLoopDepth(), s.turnedAway});
}

void TransferActivity::repairAfterStrays() {
    if (!state().ownLoops.isEmpty())
        putBackAfterStraysIn(state().ownLoops.last());
}

void TransferActivity::leftEventLoop() {
    ActivityState& s = state();
    if (!s.ownLoops.isEmpty() && s.ownLoops.last().depth == eventLoopDepth())
        putBackAfterStraysIn(s.ownLoops.takeLast());
}

void TransferActivity::hold(QObject* owner, std::function<void()> send) {
    if (!isRunning()) {
        send();
        return;
    }
    release(owner);
    state().held.append({owner, std::move(send), false, nullptr, {}, {}});
}

void TransferActivity::holdInput(HeldInput input) {
    ActivityState& s = state();
    if (!isRunning() && s.held.isEmpty()) {
        input.send();
        return;
    }
    s.held.append({input.owner, std::move(input.send), true, input.control, std::move(input.unchanged),
                   std::move(input.goesNowhere)});
    if (isRunning())
        makeTheReadGiveWay();
    else
        postSendHeld();
}

void TransferActivity::release(QObject* owner) {
    QList<HeldSend>& held = state().held;
    held.removeIf([owner](const HeldSend& h) { return h.owner == owner || !h.owner; });
}

void TransferActivity::forgetHeld() {
    ActivityState& s = state();
    s.held.clear();
    s.acted.clear();
    s.stale.clear();
    s.openSends.clear();
    s.replayDepths.clear();
    s.roundPosted = false;
    s.inputHeldAtMs = -1;
    s.told = false;
}

}  // namespace kestal
