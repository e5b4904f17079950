/*
 * Shows the progress of a transfer in the shared UploadingDialog and keeps the calling window and
 * the main window disabled meanwhile. begin comes first and end last, since end is what enables
 * both windows again.
 */
#include "uploading_progress.h"

#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/uploading_dialog.h"

#include <QProgressBar>

namespace kestal {

void UploadingProgress::begin(const QString& caption, int maximum) {
    if (caller_)
        caller_->setEnabled(false);
    callHook(linkHooks().setMainWindowEnabled, false);
    auto* dialog = WindowRegistry::instance<UploadingDialog>();
    dialog->setWindowTitle(caption);
    dialog->show();
    dialog->progressBar()->setMaximum(maximum);
    dialog->progressBar()->setValue(1);
}

void UploadingProgress::setValue(int value) {
    // Only a dialog that is already loaded is used here, so a value arriving without one is
    // dropped.
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->progressBar()->setValue(value);
}

void UploadingProgress::end() {
    if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->hide();
    callHook(linkHooks().setMainWindowEnabled, true);
    if (caller_)
        caller_->setEnabled(true);
}

}  // namespace kestal
