/*
 * Drives the shared progress dialog through one upload: begin() shows it and disables the caller
 * and the main window, the setters update it, and end() hides it and enables both windows again.
 */
#include "bridge_upload_progress.h"

#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/uploading_dialog.h"

#include <QLabel>
#include <QProgressBar>

namespace kestal {

void UploadingDialogProgress::begin(const QString& caption, int maximum) {
    auto* dialog = WindowRegistry::instance<UploadingDialog>();
    dialog->progressBar()->setMinimum(0);
    dialog->progressBar()->setMaximum(maximum);
    dialog->progressBar()->setValue(1);
    dialog->setWindowTitle(caption);
    dialog->label()->clear();
    dialog->show();
    if (caller_)
        caller_->setEnabled(false);
    callHook(linkHooks().setMainWindowEnabled, false);
}

void UploadingDialogProgress::setStep(const QString& text) {
    // Looks the dialog up anew on each call; without a loaded one the text is dropped.
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->label()->setText(text);
}

void UploadingDialogProgress::setValue(int value) {
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->progressBar()->setValue(value);
}

void UploadingDialogProgress::end() {
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->hide();
    // Outside the dialog check, so both windows come back even when the dialog is gone.
    if (caller_)
        caller_->setEnabled(true);
    callHook(linkHooks().setMainWindowEnabled, true);
}

}  // namespace kestal
