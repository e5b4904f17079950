/*
 * Brackets a transfer: begin() guards and disables the windows and shows the shared dialog, the
 * setters update it, and end() or abandon() undoes it all. Both ways out go through restore(),
 * which acts once per begin(), so the destructor's abandon() does nothing after end().
 */
#include "uploading_session.h"

#include "common/window_registry.h"
#include "link_hooks.h"
#include "reply_wait.h"
#include "uploading_dialog.h"

#include <QLabel>
#include <QProgressBar>

namespace kestal {

void UploadingSession::begin(const QString& caption, int maximum) {
    // A second begin() while shown keeps the running guard and only sets up the dialog again. The
    // guard comes first, so that a close of the caller is already asked about when the dialog
    // appears.
    if (!shown_) {
        guard_.emplace(QList<QWidget*>{caller_.data()});
        guard_->setCutNotice(cutNotice_);
    }
    if (caller_)
        caller_->setEnabled(false);
    callHook(linkHooks().setMainWindowEnabled, false);
    // instance() is used to get a dialog to show; the setters use loaded() and do nothing when
    // there is none.
    auto* dialog = WindowRegistry::instance<UploadingDialog>();
    dialog->setWindowTitle(caption);
    dialog->show();
    dialog->progressBar()->setMaximum(maximum);
    dialog->progressBar()->setValue(1);
    // A cancel left from an earlier transfer would otherwise end this one's reply waits at once.
    forgetTransferCancel();
    shown_ = true;
}

void UploadingSession::setCaption(const QString& caption) {
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->setWindowTitle(caption);
}

void UploadingSession::setMaximum(int maximum) {
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->progressBar()->setMaximum(maximum);
}

void UploadingSession::setStep(const QString& text) {
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->label()->setText(text);
}

void UploadingSession::setValue(int value) {
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->progressBar()->setValue(value);
}

void UploadingSession::setCutNotice(const QString& text) {
    // Kept here as well, because before begin() there is no guard to take it.
    cutNotice_ = text;
    if (guard_)
        guard_->setCutNotice(text);
}

void UploadingSession::end() {
    // The windows are enabled before the guard shows its notice. A true result means begin() has
    // run, so guard_ holds a guard.
    if (restore())
        guard_->end();
}

void UploadingSession::abandon() {
    // Destroying the guard, not ending it, is what leaves the notice out.
    if (restore())
        guard_.reset();
}

bool UploadingSession::restore() {
    if (!shown_)
        return false;
    // Cleared first, so a repeated call stops at the check above.
    shown_ = false;
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->hide();
    forgetTransferCancel();
    callHook(linkHooks().setMainWindowEnabled, true);
    // The caller is held by a QPointer, which is null if the window was destroyed during the
    // transfer.
    if (caller_)
        caller_->setEnabled(true);
    return true;
}

}  // namespace kestal
