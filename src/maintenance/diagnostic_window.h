#pragma once
// The diagnostic console "Diagnostic": a view of the traffic the interface sends back, an input line
// that sends command lines or runs the console's keywords, and the USB-HID interface's status and
// transmitter voltage.
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace kestal {

class DiagnosticWindow : public QWidget {
    Q_OBJECT
  public:
    explicit DiagnosticWindow(QWidget* parent = nullptr);
    ~DiagnosticWindow() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showEcho();
    void showVoltage();
    void command1Click();
    // Enter, Up and Down in the input line; true when the key was handled.
    bool text2KeyDown(int key);
    void setInputLine(const QString& text);
    // What an Enter left in the input line (a keyword's reply, or the keyword itself) is selected, and
    // typing replaces it until the user edits it: it never becomes part of the next line.
    void offerReplyForReplacing();
    void replaceReplyBeforeTyping(const QKeyEvent& key);

    QPlainTextEdit* text1_;
    QLineEdit* text2_;
    QLineEdit* text4_;
    QLineEdit* text5_;
    QTimer* timer1_;
    bool replyShown_ = false;
};

// Shows the console, creating it on first use.
void showDiagnosticWindow();

}  // namespace kestal
