#pragma once
// "Sonos" (frmSonos): the developer console for LAN audio players. It searches for openhome devices,
// sends one control request at a time to a player and shows the raw answer, runs a test listener that
// shows whatever arrives, and shows the states of its two TCP sockets. Nothing in the program opens it;
// a developer does, through the window registry.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHostAddress;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace kestal {

class AudioPlayerSearchSocket;

class AudioPlayerConsoleWindow : public QWidget {
    Q_OBJECT
  public:
    explicit AudioPlayerConsoleWindow(QWidget* parent = nullptr);

    void cmdSendClick();
    void cmdDiscoverClick();
    void cmdStartServerClick();
    // The state refresh of Timer1.
    void timer1Timer();

  private:
    void buildControls();
    void searchReply(const QByteArray& datagram, const QHostAddress& sender);
    void listenerConnection();
    void dropListenerConnection();
    void finderClick();

    AudioPlayerSearchSocket* search_;
    QTcpSocket* command_;
    QTcpServer* listener_;
    QTcpSocket* accepted_ = nullptr;
    bool commandFailed_ = false;
    bool acceptedFailed_ = false;
    QTimer* timer1_;

    QLineEdit* txtIP_;
    QComboBox* cmboType_;
    QComboBox* cboCommand_;
    QCheckBox* chkAction_;
    QPlainTextEdit* txtResponse_;
    QPlainTextEdit* txtDiscover_;
    QListWidget* lstSonos_;
    QPlainTextEdit* txtServer_;
    QLabel* label2_;
    QLabel* label3_;
};

void showAudioPlayerConsole();

}  // namespace kestal
