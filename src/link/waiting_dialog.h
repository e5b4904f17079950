#pragma once
// The waiting dialog shown while the interface refuses a house change for a while.
#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace kestal {

class WaitingDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTickMs = 1000;
    static constexpr int kMaxTicks = 120;
    static constexpr int kBarMaximum = 60;

    explicit WaitingDialog(QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QTimer* timer() const { return timer_; }
    // One second of waiting: counts gWaitTicks, moves the bar and hides once the prompt has come.
    void tick();

  private:
    QLabel* label_;
    QProgressBar* progressBar_;
    QTimer* timer_;
};

}  // namespace kestal
