/*
 * Shows a transfer's progress and turns the user's wish to stop into a confirmed cancel. The
 * Cancel button, the close box and Escape all end in the same question, and only a Yes reaches
 * cancelTransfer(). The dialog does not run the transfer; the code that does sets the label and
 * the bar through the accessors.
 */
#include "uploading_dialog.h"

#include "common/message_box.h"
#include "input_while_busy/input_while_busy.h"
#include "link_hooks.h"
#include "reply_wait.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestal {

UploadingDialog::UploadingDialog(QWidget* parent)
    : QDialog(parent),
      label_(new QLabel(this)),
      progressBar_(new QProgressBar(this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("Uploading"));
    setWindowTitle(QStringLiteral("Transferring Data"));
    label_->setObjectName(QStringLiteral("Label1"));
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(progressBar_);
    layout->addWidget(cancelButton_, 0, Qt::AlignRight);
    connect(cancelButton_, &QPushButton::clicked, this, &UploadingDialog::cancelClicked);
}

// The box also offers Cancel; like No, it gives false, so the callers leave the transfer running.
bool confirmCancelIncompleteUpload() {
    return showMessage(QStringLiteral("Cancel Incomplete Upload - Are you sure?"),
                       MessageButtons::YesNoCancel, MessageIcon::Question,
                       QStringLiteral("Uploading")) == MessageAnswer::Yes;
}

// Yes leaves the dialog on screen: hiding it is left to the transfer's own end, such as
// UploadingSession::end().
void UploadingDialog::cancelClicked() {
    // The Cancel belongs to the transfer it cancels.
    const TransferActivity::OwnPart own;
    if (confirmCancelIncompleteUpload())
        cancelTransfer();
}

void UploadingDialog::closeEvent(QCloseEvent* event) {
    // Hidden, no transfer runs: the project's windows are being unloaded, and nothing is to cancel.
    if (!isVisible()) {
        event->accept();
        return;
    }
    // As in cancelClicked(), the question counts as part of the running transfer; the scope lasts
    // to the end of the function and so covers the cancel too.
    const TransferActivity::OwnPart own;
    if (!confirmCancelIncompleteUpload()) {
        // Ignoring the event keeps the dialog open, so the progress stays visible while the
        // transfer goes on.
        event->ignore();
        return;
    }
    event->accept();
    cancelTransfer();
    // The dialog is going away, so the main window that was disabled for the transfer is given
    // back here at once.
    callHook(linkHooks().setMainWindowEnabled, true);
}

void UploadingDialog::reject() {
    // Escape is a request to close like the close box.
    close();
}

}  // namespace kestal
