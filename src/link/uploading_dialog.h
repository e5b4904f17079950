#pragma once
// The shared progress dialog of transfers: a step text, a progress bar and Cancel.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestal {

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
    bool confirmCancel();

    QLabel* label_;
    QProgressBar* progressBar_;
    QPushButton* cancelButton_;
};

}  // namespace kestal
