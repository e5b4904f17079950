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
    // A keyword's reply in the input line.
    void showReply(const QString& text);
    // What an Enter left in the input line (a keyword's reply, or the keyword itself) is selected, and
    // typing replaces it until the user edits it: it never becomes part of the next line.
    void offerReplyForReplacing();
    void replaceReplyBeforeTyping(const QKeyEvent& key);
    // Whether the input line still holds what the last Enter left there; a reply is no command.
    bool holdsLeftText() const;
    bool holdsReply() const;

    QPlainTextEdit* text1_;
    QLineEdit* text2_;
    QLineEdit* text4_;
    QLineEdit* text5_;
    QTimer* timer1_;
    // What the last Enter left in the input line, and whether it is a keyword's reply rather than the
    // typed keyword itself.
    QString left_;
    bool leftIsReply_ = false;
    // The reply a keyword put into the input line during the Enter under way.
    QString reply_;
};

// Shows the console, creating it on first use.
void showDiagnosticWindow();

}  // namespace kestal
