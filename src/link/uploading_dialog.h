#pragma once
// The shared progress dialog of transfers: a step text, a progress bar and Cancel.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestal {

// The dialog's question "Cancel Incomplete Upload - Are you sure?"; true on Yes. (Yes then cancels the
// transfer: cancelTransfer(), reply_wait.h.)
bool confirmCancelIncompleteUpload();

class UploadingDialog : public QDialog {
    Q_OBJECT
  public:
    explicit UploadingDialog(QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QProgressBar* progressBar() const { return progressBar_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    // Cancel asks "Cancel Incomplete Upload - Are you sure?"; Yes cancels the running transfer (every
    // reply wait ends at once).
    void cancelClicked();

    QLabel* label_;
    QProgressBar* progressBar_;
    QPushButton* cancelButton_;
};

}  // namespace kestal
