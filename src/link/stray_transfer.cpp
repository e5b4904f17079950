/*
 * Takes a snapshot in the constructor and writes it back in the destructor, so the object has to
 * live across everything the stray transfer changes on screen.
 */
#include "stray_transfer.h"

#include "common/window_registry.h"
#include "link/uploading_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace kestal {

StrayTransfer::StrayTransfer() {
    for (QWidget* window : QApplication::topLevelWidgets())
        windows_.append({window, window->isEnabled()});
    if (const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>()) {
        dialogLoaded_ = true;
        dialogShown_ = dialog->isVisible();
        caption_ = dialog->windowTitle();
        step_ = dialog->label()->text();
        minimum_ = dialog->progressBar()->minimum();
        maximum_ = dialog->progressBar()->maximum();
        value_ = dialog->progressBar()->value();
    }
}

StrayTransfer::~StrayTransfer() {
    // A window destroyed meanwhile has become a null QPointer and is skipped.
    for (const Enabled& window : std::as_const(windows_)) {
        if (window.window && window.window->isEnabled() != window.enabled)
            window.window->setEnabled(window.enabled);
    }
    UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
    // The dialog was loaded only after the snapshot, so there is no earlier state to restore and
    // it is just hidden.
    if (dialog && !dialogLoaded_) {
        dialog->hide();
    } else if (dialog) {
        dialog->setWindowTitle(caption_);
        dialog->label()->setText(step_);
        // The range goes first: QProgressBar ignores a value outside its range, so 250 would be
        // lost while the maximum is still 100.
        dialog->progressBar()->setRange(minimum_, maximum_);
        dialog->progressBar()->setValue(value_);
        dialog->setVisible(dialogShown_);
    }
}

}  // namespace kestal
