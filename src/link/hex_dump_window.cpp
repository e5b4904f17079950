/*
 * Shows a dump as read-only text filling the whole window: the constructor builds the view, and
 * setDumpText replaces its content at each call.
 */
#include "hex_dump_window.h"

#include "common/design_font.h"
#include "common/twips.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestal {

namespace {

// Fixedsys draws cells of 8 x 15 pixels, the size of a 9-point fixed-pitch font.
constexpr double kFixedsysPointSize = 9;
// 1440 twips make an inch, so the window opens 5 by 3.75 inches, 480 x 360 pixels at 96 dots per
// inch.
constexpr int kWidthTwips = 7200;
constexpr int kHeightTwips = 5400;

}  // namespace

HexDumpWindow::HexDumpWindow(QWidget* parent) : QWidget(parent), text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmHexEdit"));
    setWindowTitle(QStringLiteral("Hex"));
    text_->setObjectName(QStringLiteral("Text1"));
    text_->setReadOnly(true);
    // Keeps each dump row on one line, so its columns stay aligned however narrow the window gets.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFont(designFont(QStringLiteral("Fixedsys"), kFixedsysPointSize));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
}

void HexDumpWindow::setDumpText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(shown);
}

}  // namespace kestal
