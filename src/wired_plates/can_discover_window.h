#pragma once
// The window "Discover": runs a discovery of the wired bus and shows its progress and the address of
// the device found last.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestal {

class BusDiscovery;

class frmCanDiscover final : public QWidget {
    Q_OBJECT
  public:
    explicit frmCanDiscover(QWidget* parent = nullptr);

    const BusDiscovery& discovery() const { return *discovery_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void discoverClicked();
    void showRunning(bool running);
    void showFound(int uid, int room, int device);

    BusDiscovery* discovery_ = nullptr;
    QPushButton* cmdDiscover_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
    QCheckBox* chkIdent_ = nullptr;
    QLabel* lblInfo_ = nullptr;
    QLineEdit* txtUid_ = nullptr;
    QLineEdit* txtRoom_ = nullptr;
    QLineEdit* txtDevice_ = nullptr;
    QLabel* label3_ = nullptr;
    QLineEdit* txtName_ = nullptr;
};

// Wired Products > Auto Discovery: shows the window (created on first use).
void showCanDiscover();

}  // namespace kestal
