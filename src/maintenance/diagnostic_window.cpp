/*
 * Builds the console window and handles its keys. An event filter passes keys of the input line to
 * text2KeyDown(), where Enter runs the line through runConsoleLine() and Up and Down walk the
 * command history; keys pressed in the output are forwarded to the input line. Whatever Enter
 * leaves in the line is remembered in left_ and selected, so the next typing replaces it and a
 * reply is not run as a command. The output shows the shared console echo and is redrawn on its
 * change signal.
 */
#include "diagnostic_window.h"

#include "command_history.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "diagnostic_console.h"
#include "link/console_echo.h"
#include "link/link_state.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QValidator>
#include <algorithm>

namespace kestal {

namespace {

constexpr int kVoltageIntervalMs = 500;

// The interface's line ends shown as lines.
QString displayText(QString text) {
    // The pair has to go first: replacing single returns before it would turn each "\r\n" into two
    // line ends.
    text.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString voltageText() {
    // Rounds to hundredths first: 4.987 becomes 499 and then 4.99.
    return spacedNumber(static_cast<double>(roundHalfEven(gAnalogVolts * 100)) / 100) + u'V';
}

// The input line holds one command line. A line break that comes with pasted or dropped text ends the
// text there: what follows it is left out, so two lines never join into one command.
class OneLineValidator final : public QValidator {
  public:
    using QValidator::QValidator;

    // Mends the text in place and accepts it in every case, so a paste with line breaks is
    // shortened rather than refused.
    State validate(QString& input, int& pos) const override {
        const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
        const auto lineBreak = std::find_if(input.cbegin(), input.cend(), isBreak);
        if (lineBreak == input.cend())
            return Acceptable;
        const int at = int(lineBreak - input.cbegin());
        // The inserted text ends at the cursor.
        if (pos > at) {
            // Pasting "ab", a break and "cd" between x and y gives a break at 3 and the cursor at
            // 6. Removing those three characters leaves "xaby", with the cursor after the b.
            input.remove(at, pos - at);
            pos = at;
        }
        input.removeIf(isBreak);
        return Acceptable;
    }
};

}  // namespace

DiagnosticWindow::DiagnosticWindow(QWidget* parent)
    : QWidget(parent),
      text1_(placed(new QPlainTextEdit(this), QStringLiteral("Text1"), 120, 120, 6960, 3600)),
      text2_(placed(new QLineEdit(this), QStringLiteral("Text2"), 120, 4080, 5640, 345)),
      text4_(placed(new QLineEdit(this), QStringLiteral("Text4"), 5640, 4560, 1440, 345)),
      text5_(placed(new QLineEdit(this), QStringLiteral("Text5"), 1560, 4560, 1440, 345)),
      timer1_(new QTimer(this)) {
    setObjectName(QStringLiteral("Diagnostic"));
    setWindowTitle(QStringLiteral("Diagnostic"));
    setFixedSize(twipsToPixels(7200), twipsToPixels(5040));

    text1_->setReadOnly(true);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->installEventFilter(this);
    // Mouse presses arrive at the viewport and keys at the text widget itself, so both need the
    // filter.
    text1_->viewport()->installEventFilter(this);
    text2_->setToolTip(QStringLiteral("Type a command"));
    text2_->installEventFilter(this);
    placed(new QLabel(QStringLiteral("Command Line Interface:"), this), QStringLiteral("Label1"), 120, 3840,
           3000, 240);
    auto* command1 = placed(new QPushButton(QStringLiteral("Clear"), this), QStringLiteral("Command1"), 5880,
                            4080, 1200, 345);
    placed(new QLabel(QStringLiteral("USB Status"), this), QStringLiteral("Label2_1"), 120, 4605, 1400, 255);
    placed(new QLabel(QStringLiteral("USB Transmitter Voltage"), this), QStringLiteral("Label2_0"), 3120,
           4605, 2460, 255);
    text4_->setEnabled(false);
    text5_->setEnabled(false);
    auto* text3 = placed(new QLineEdit(this), QStringLiteral("Text3"), 120, 4560, 600, 345);
    text3->hide();
    timer1_->setObjectName(QStringLiteral("Timer1"));

    connect(command1, &QPushButton::clicked, this, &DiagnosticWindow::command1Click);
    text2_->setValidator(new OneLineValidator(text2_));
    connect(&consoleEcho(), &ConsoleEcho::changed, this, &DiagnosticWindow::showEcho);
    connect(timer1_, &QTimer::timeout, this, &DiagnosticWindow::showVoltage);

    // The status of the moment of loading: a later connection shows on the next load.
    if (gUsbHidConnected) {
        timer1_->start(kVoltageIntervalMs);
        // The first timeout comes only after a full interval, so the voltage is shown once right
        // away.
        showVoltage();
        text5_->setText(QStringLiteral("Detected"));
    } else {
        text4_->clear();
        text5_->setText(QStringLiteral("Not Found"));
    }
    // The signal tells only of later changes; text the echo already holds has to be fetched here.
    showEcho();
}

DiagnosticWindow::~DiagnosticWindow() {
    // Unloaded (the Communication window does so when the port changes): the next console starts
    // afresh.
    disconnect(&consoleEcho(), nullptr, this, nullptr);
    // Set after the disconnect, so that a change signal cannot reach showEcho() while the window
    // is being destroyed.
    consoleEcho().setText(kConsoleGreeting);
}

void DiagnosticWindow::showEcho() {
    text1_->setPlainText(displayText(consoleEcho().text()));
    // Replacing the whole text loses the scroll position, so the view is moved back to the newest
    // line.
    text1_->verticalScrollBar()->setValue(text1_->verticalScrollBar()->maximum());
}

void DiagnosticWindow::showVoltage() {
    text4_->setText(voltageText());
}

void DiagnosticWindow::command1Click() {
    consoleEcho().setText(QStringLiteral(">\r\n"));
    setInputLine(QString());
}

void DiagnosticWindow::setInputLine(const QString& text) {
    // Text put in by the program is not text left by Enter. Without this, typing after Up could
    // replace the recalled line instead of extending it.
    left_.clear();
    text2_->setText(text);
    text2_->end(false);
}

void DiagnosticWindow::showReply(const QString& text) {
    setInputLine(text);
    // One run may reply several times; the last reply is the one that counts.
    reply_ = text;
}

void DiagnosticWindow::offerReplyForReplacing() {
    left_ = text2_->text();
    // Tells a reply from a line that was turned away and stayed as typed: Enter may run the latter
    // again, but not the former.
    leftIsReply_ = !reply_.isEmpty() && left_ == reply_;
    if (!left_.isEmpty())
        text2_->selectAll();
}

bool DiagnosticWindow::holdsLeftText() const {
    // Any edit breaks the match, and the text then counts as the user's own.
    return !left_.isEmpty() && text2_->text() == left_;
}

bool DiagnosticWindow::holdsReply() const {
    return leftIsReply_ && holdsLeftText();
}

void DiagnosticWindow::replaceReplyBeforeTyping(const QKeyEvent& key) {
    const bool typesText = !key.text().isEmpty() && key.text().front().isPrint();
    // Selects again even if the cursor was moved since, as long as the text is unchanged. The key
    // then goes on to the line edit, which replaces the selection. Backspace and the arrows carry
    // no printable text and are left alone.
    if (holdsLeftText() && (typesText || key.matches(QKeySequence::Paste)))
        text2_->selectAll();
}

bool DiagnosticWindow::text2KeyDown(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // The console's own reply is not what the user typed: it is neither sent nor run again.
            if (holdsReply()) {
                text2_->selectAll();
                return true;
            }
            // Keywords may wait on the link; the window can be unloaded meanwhile.
            QPointer<DiagnosticWindow> self(this);
            // Cleared before the run, so that a command without a reply is not measured against an
            // earlier one.
            reply_.clear();
            runConsoleLine(text2_->text(), [self](const QString& text) {
                if (self)
                    self->showReply(text);
            });
            if (self)
                offerReplyForReplacing();
            return true;
        }
        case Qt::Key_Up:
            // With an empty history the line stays as it is, but the key is still consumed.
            if (const std::optional<QString> line = commandHistory().up())
                setInputLine(*line);
            return true;
        case Qt::Key_Down:
            if (const std::optional<QString> line = commandHistory().down())
                setInputLine(*line);
            return true;
        default:
            // Shift or Ctrl pressed alone also ends up here and restarts the walk at the most
            // recent line.
            commandHistory().otherKey();
            return false;
    }
}

bool DiagnosticWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text2_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (text2KeyDown(key->key()))
            return true;
        replaceReplyBeforeTyping(*key);
        return false;
    }
    const bool inOutput = watched == text1_ || watched == text1_->viewport();
    if (inOutput && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) {
        // The output is for reading: typing there goes on in the input line.
        text2_->setFocus();
        text2_->end(false);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The copy passes through this same filter as a key of text2_, so Enter, Up and Down
            // work from the output too.
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(text2_, &copy);
        }
        // No member is used after sending the key, as a forwarded Enter may have unloaded the
        // window.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void showDiagnosticWindow() {
    auto* window = WindowRegistry::instance<DiagnosticWindow>();
    window->show();
    // Showing a window that is already visible does not bring it forward, so it is raised and
    // activated as well.
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
