#include "work_progress.h"

#include "message_box.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace kestal {

WorkProgress::WorkProgress(const QString& text, int steps, int shownFrom) {
    if (steps < shownFrom)
        return;
    dialog_ = std::make_unique<QProgressDialog>(text, QString(), 0, steps);
    dialog_->setObjectName(QStringLiteral("WorkProgress"));
    dialog_->setWindowTitle(programTitle());
    // No Cancel: the work has no safe place to stop.
    dialog_->setCancelButton(nullptr);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WorkProgress::~WorkProgress() = default;

void WorkProgress::setDone(int done) {
    if (!dialog_ || done == dialog_->value())
        return;
    dialog_->setValue(done);
    // Repaints the bar and the windows under it; input waits until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kestal
