#pragma once
// The shared progress dialog of transfers: a step text, a progress bar and Cancel.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestal {

// The dialog's question "Cancel Incomplete Upload - Are you sure?"; true on Yes.
bool confirmCancelIncompleteUpload();
// What Cancel answered Yes does: the running transfer stops at its next test of gTransferOk, and the
// reply wait in progress ends at once.
void cancelRunningTransfer();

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
    void cancelClicked();

    QLabel* label_;
    QProgressBar* progressBar_;
    QPushButton* cancelButton_;
};

}  // namespace kestal
