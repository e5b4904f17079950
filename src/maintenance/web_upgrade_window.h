#pragma once
// The web upgrade window "frmWebUpgrade": downloads the newest program, then upgrades to it.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace kestal {

class WebUpgrade;

class WebUpgradeWindow : public QWidget {
    Q_OBJECT
  public:
    explicit WebUpgradeWindow(QWidget* parent = nullptr);

    // Shows the link window's download client's progress (while this window is visible).
    void updateProgerss();

    WebUpgrade& upgrade() { return *upgrade_; }

  private:
    void showPercent(int percent);

    QLabel* lblStatus_;
    QProgressBar* progressBar1_;
    WebUpgrade* upgrade_;
};

// Shows the window, creating it on first use.
void showWebUpgradeWindow();

}  // namespace kestal
