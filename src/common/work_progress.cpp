#include "work_progress.h"

#include "message_box.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace kestal {

WorkProgress::WorkProgress(const QString& text, int steps, int shownFrom, WorkCancel cancel)
    : cancel_(cancel) {
    if (steps < shownFrom)
        return;
    dialog_ = std::make_unique<QProgressDialog>(text, QString(), 0, steps);
    dialog_->setObjectName(QStringLiteral("WorkProgress"));
    dialog_->setWindowTitle(programTitle());
    if (cancel_ == WorkCancel::NotOffered)
        dialog_->setCancelButton(nullptr);
    else
        dialog_->setCancelButtonText(QStringLiteral("Cancel"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->show();
    processEvents();
}

WorkProgress::~WorkProgress() = default;

void WorkProgress::setDone(int done) {
    if (!dialog_ || done == dialog_->value())
        return;
    dialog_->setValue(done);
    processEvents();
}

void WorkProgress::setSteps(int steps) {
    if (dialog_ && dialog_->maximum() != steps)
        dialog_->setMaximum(steps);
}

void WorkProgress::stillWorking() {
    if (dialog_)
        processEvents();
}

bool WorkProgress::wasCancelled() const {
    return dialog_ && dialog_->wasCanceled();
}

void WorkProgress::processEvents() {
    // Repaints the bar and the windows under it. Input reaches only the dialog, which is modal, and
    // only when it offers Cancel; otherwise input waits until the work is done.
    QCoreApplication::processEvents(cancel_ == WorkCancel::Offered ? QEventLoop::AllEvents
                                                                   : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kestal
