#pragma once
// The link window: never shown in normal use. It carries the discovery list and the tools for testing
// the bridge's network side by hand.
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace kestal {

class UdpTestSocket;

class ToolsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ToolsWindow(QWidget* parent = nullptr);

    // The developer downloads' progress label.
    void setProgressText(const QString& text);

  private:
    void findBridgeClicked();
    void sendTestDatagram(char kind);
    void testUdpClicked();
    void socketInfoClicked();
    void showDiscoveryList();

    QListWidget* bridges_;
    QLineEdit* hexText_;
    QLineEdit* received_;
    QLabel* lblProgress_;
    UdpTestSocket* testSocket_;
};

}  // namespace kestal
