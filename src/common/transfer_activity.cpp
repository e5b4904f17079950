#include "transfer_activity.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace kestal {

namespace {

struct HeldSend {
    QPointer<QObject> owner;
    std::function<void()> send;
};

struct ActivityState {
    int running = 0;
    QList<HeldSend> held;
};

ActivityState& state() {
    static ActivityState s;
    return s;
}

void sendHeld() {
    ActivityState& s = state();
    // A held send that starts a transfer of its own: the rest waits for that one's end.
    while (s.running == 0 && !s.held.isEmpty()) {
        const HeldSend next = s.held.takeFirst();
        if (next.owner)
            next.send();
    }
}

}  // namespace

void TransferActivity::begin() {
    ++state().running;
}

void TransferActivity::end() {
    ActivityState& s = state();
    if (s.running == 0 || --s.running > 0 || s.held.isEmpty())
        return;
    // Without an event loop (a tool, a benchmark) nothing is held.
    if (QCoreApplication* application = QCoreApplication::instance())
        QTimer::singleShot(0, application, sendHeld);
}

bool TransferActivity::isRunning() {
    return state().running > 0;
}

void TransferActivity::hold(QObject* owner, std::function<void()> send) {
    if (!isRunning()) {
        send();
        return;
    }
    release(owner);
    state().held.append({owner, std::move(send)});
}

void TransferActivity::release(QObject* owner) {
    QList<HeldSend>& held = state().held;
    held.removeIf([owner](const HeldSend& h) { return h.owner == owner || !h.owner; });
}

void TransferActivity::forgetHeld() {
    state().held.clear();
}

}  // namespace kestal
