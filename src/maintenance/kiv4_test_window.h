#pragma once
// The four-channel module's bench soak test: every value 0 to 255 written to every profile cell
// through the command channel, each write checked against the report the module sends on a test
// port of its own.
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QSerialPort;

namespace kestal {

class Kiv4TestWindow : public QWidget {
    Q_OBJECT
  public:
    explicit Kiv4TestWindow(QWidget* parent = nullptr);

    // Starts a run, or stops the one under way before its next cell.
    void command1Click();
    bool isRunning() const { return soakRunning_; }
    bool isTestPortOpen() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void run();
    void stop();
    bool openTestPort();
    // The cell's report as received: the first line that matches, else the last line that came in
    // time (empty when none did).
    QString awaitReport(int address, int value);

    QPushButton* command1_;
    QLineEdit* text1_;
    QLineEdit* text2_;
    QProgressBar* progressBar1_;
    QProgressBar* progressBar2_;
    QSerialPort* port_;
    bool soakRunning_ = false;
    // Counts the writes for as long as the window stays loaded.
    qint64 soakWriteCount_ = 0;
    // Numbers the runs: a start from inside a wait of a running loop makes that loop end.
    quint64 runNumber_ = 0;
};

// Shows the window (created on first use).
void showKiv4TestWindow();

}  // namespace kestal
