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
    // The user's input: the control it acts on, and whether that control is still as the input found it.
    QPointer<QObject> control;
    std::function<bool()> unchanged;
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
    QList<HeldSend> held;
    // What was held and goes out now, the next first.
    QList<HeldSend> sending;
    // Of the controls whose held input goes out now: those that took some of it, and those whose state
    // changed meanwhile.
    QList<QPointer<QObject>> acted;
    QList<QPointer<QObject>> stale;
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

// Sends what is left of the held input being sent, the next first. A control that something else
// changed meanwhile (the read's failure unticked the box that was clicked) takes none of its input:
// it acted on a state that is gone. Once one of a control's events has gone out, its later ones follow:
// what they find is the gesture's own doing.
void sendRest() {
    ActivityState& s = state();
    while (!s.sending.isEmpty()) {
        const HeldSend next = s.sending.takeFirst();
        if (!next.owner)
            continue;
        if (next.inTurn && next.control) {
            QObject* control = next.control;
            if (s.stale.contains(control))
                continue;
            if (!s.acted.contains(control)) {
                if (next.unchanged && !next.unchanged()) {
                    s.stale.append(control);
                    continue;
                }
                s.acted.append(control);
            }
        }
        next.send();
    }
}

// What was held goes out once no transfer runs any more, in the order it was held; what is held while
// it goes out waits for the next round.
void sendHeld() {
    ActivityState& s = state();
    if (!s.levels.isEmpty() || !s.sending.isEmpty())
        return;
    s.sending = std::exchange(s.held, {});
    s.acted.clear();
    s.stale.clear();
    sendRest();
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
    const bool first = s.levels.isEmpty();
    s.levels.append({eventLoopDepth(), kind});
    // Held input that starts a transfer: what came after it reaches the program inside that transfer, as
    // it would have without the read, and is turned away if the transfer turns it away; it is not queued
    // for after the transfer.
    if (first && kind == TransferKind::UserStarted && !s.sending.isEmpty())
        if (QCoreApplication* application = QCoreApplication::instance())
            QTimer::singleShot(0, application, sendRest);
}

void TransferActivity::end() {
    ActivityState& s = state();
    if (s.levels.isEmpty())
        return;
    s.levels.removeLast();
    if (!s.levels.isEmpty())
        return;
    s.inputHeldAtMs = -1;
    if (s.held.isEmpty())
        return;
    // Without an event loop (a tool, a benchmark) nothing is held.
    if (QCoreApplication* application = QCoreApplication::instance())
        QTimer::singleShot(0, application, sendHeld);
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
    return std::any_of(s.held.begin(), s.held.end(), [](const HeldSend& h) { return h.inTurn && h.owner; });
}

bool TransferActivity::backgroundReadRuns() {
    return !state().levels.isEmpty() && !userStartedRunning();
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
    state().held.append({owner, std::move(send), false, nullptr, {}});
}

void TransferActivity::holdInput(QObject* owner, QObject* control, std::function<bool()> unchanged,
                                 std::function<void()> send) {
    ActivityState& s = state();
    if (!isRunning() && s.held.isEmpty()) {
        send();
        return;
    }
    s.held.append({owner, std::move(send), true, control, std::move(unchanged)});
    if (!isRunning() || s.inputHeldAtMs >= 0)
        return;
    // The read gives way once the time is up; a waiting clock is woken then.
    s.inputHeldAtMs = clock().nowMs();
    if (QCoreApplication* application = QCoreApplication::instance())
        clock().callAt(s.inputHeldAtMs + kBackgroundReadGiveWayMs, application, [] {});
}

void TransferActivity::release(QObject* owner) {
    QList<HeldSend>& held = state().held;
    held.removeIf([owner](const HeldSend& h) { return h.owner == owner || !h.owner; });
}

void TransferActivity::forgetHeld() {
    ActivityState& s = state();
    s.held.clear();
    s.sending.clear();
    s.inputHeldAtMs = -1;
    s.told = false;
}

}  // namespace kestal
