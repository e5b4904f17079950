#include "transfer_activity.h"

#include "common/message_box.h"
#include "common/wait.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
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
    // What is held goes out now.
    bool sendingHeld = false;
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

void sendHeld() {
    ActivityState& s = state();
    const bool outer = std::exchange(s.sendingHeld, true);
    const auto restore = qScopeGuard([&s, outer] { s.sendingHeld = outer; });
    // A held send that starts a transfer of its own: the rest waits for that one's end.
    while (s.levels.isEmpty() && !s.held.isEmpty()) {
        const HeldSend next = s.held.takeFirst();
        if (next.owner)
            next.send();
    }
}

}  // namespace

void TransferActivity::begin(TransferKind kind) {
    state().levels.append({eventLoopDepth(), kind});
}

void TransferActivity::end() {
    ActivityState& s = state();
    if (s.levels.isEmpty())
        return;
    s.levels.removeLast();
    if (!s.levels.isEmpty() || s.held.isEmpty())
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
    return !s.sendingHeld &&
           std::any_of(s.held.begin(), s.held.end(), [](const HeldSend& h) { return h.inTurn && h.owner; });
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
    state().held.append({owner, std::move(send)});
}

void TransferActivity::holdInTurn(QObject* owner, std::function<void()> send) {
    ActivityState& s = state();
    if (!isRunning() && s.held.isEmpty()) {
        send();
        return;
    }
    s.held.append({owner, std::move(send), true});
}

void TransferActivity::release(QObject* owner) {
    QList<HeldSend>& held = state().held;
    held.removeIf([owner](const HeldSend& h) { return h.owner == owner || !h.owner; });
}

void TransferActivity::forgetHeld() {
    ActivityState& s = state();
    s.held.clear();
    s.told = false;
}

}  // namespace kestal
