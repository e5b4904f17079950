#pragma once
// "RF Bridge" (frmRFBridge): asks the wired bus whether a radio bridge answers and shows the answer.
// Nothing in the program opens it; a developer creates it through the window registry.
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace kestal {

class RFBridgeWindow : public QWidget {
    Q_OBJECT
  public:
    explicit RFBridgeWindow(QWidget* parent = nullptr);
    ~RFBridgeWindow() override;

    // The last "AYT" press got a usable answer.
    bool RFBridgeAYT() const { return rfBridgeAyt_; }

    void cmdAYTClick();

  private:
    bool rfBridgeAyt_ = false;
    QPushButton* cmdAYT_;
    QLabel* txtStatus_;
    QListWidget* lstDevices_;
    QPushButton* cmdUpgrade_;
};

}  // namespace kestal
