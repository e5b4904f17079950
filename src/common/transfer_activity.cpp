#include "transfer_activity.h"

#include <QCoreApplication>
#include <QTimer>

namespace kestal {

TransferActivity& TransferActivity::instance() {
    static TransferActivity* activity = new TransferActivity();
    return *activity;
}

void TransferActivity::begin() {
    ++instance().running_;
}

void TransferActivity::end() {
    TransferActivity& activity = instance();
    if (activity.running_ == 0 || --activity.running_ > 0)
        return;
    // Without an event loop (a tool, a benchmark) nobody waits for the end.
    if (!QCoreApplication::instance())
        return;
    QTimer::singleShot(0, &activity, [&activity] {
        if (activity.running_ == 0)
            emit activity.ended();
    });
}

bool TransferActivity::isRunning() {
    return instance().running_ > 0;
}

}  // namespace kestal
