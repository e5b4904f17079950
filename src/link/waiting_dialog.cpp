/*
 * Shows a wait that is counted in seconds and ends when a reply arrives. The constructor resets
 * the shared gWaitTicks and starts the timer, so counting begins with construction and not with
 * show(). Each tick() then moves the bar and looks at gReplyReceived, which is set elsewhere.
 */
#include "waiting_dialog.h"

#include "link_state.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kestal {

WaitingDialog::WaitingDialog(QWidget* parent)
    : QDialog(parent),
      label_(new QLabel(this)),
      progressBar_(new QProgressBar(this)),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("Waiting"));
    setWindowTitle(QStringLiteral("Waiting..."));
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setText(QStringLiteral(
        "It is not possible to change the HOUSE address more than twice in any 2 minute period."));
    label_->setWordWrap(true);
    auto* label2 = new QLabel(QStringLiteral("Too many House changes....Waiting."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setRange(0, kBarMaximum);
    progressBar_->setValue(0);
    timer_->setObjectName(QStringLiteral("Timer1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(label2);
    layout->addWidget(progressBar_);
    gWaitTicks = 0;
    connect(timer_, &QTimer::timeout, this, &WaitingDialog::tick);
    timer_->start(kTickMs);
}

void WaitingDialog::tick() {
    // The counter is shared, so a negative value is brought back to 0 first; this tick then makes
    // it 1.
    if (gWaitTicks < 0)
        gWaitTicks = 0;
    if (gWaitTicks < kMaxTicks)
        ++gWaitTicks;
    // The count runs on to 120 while the bar is full at 60: after 75 ticks it still stands at 60.
    progressBar_->setValue(std::min(gWaitTicks, kBarMaximum));
    // Hiding does not stop the timer; tick() goes on for as long as the dialog exists.
    if (gReplyReceived)
        hide();
}

}  // namespace kestal
