/*
 * Shows a read-only text in a fixed-size window, laid out in twips and converted to pixels.
 */
#include "contact_window.h"

#include "common/twips.h"
#include "common/twips_placement.h"

#include <QPlainTextEdit>

namespace kestal {

namespace {

// Twips; with the margin on both sides the text box gets 4800 - 240 = 4560 by 2160 - 240 = 1920.
constexpr int kClientWidth = 4800;
constexpr int kClientHeight = 2160;
constexpr int kMargin = 120;

}  // namespace

ContactWindow::ContactWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmContact"));
    setWindowTitle(QStringLiteral("Contact Information"));
    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    placeInTwips(text1_, kMargin, kMargin, kClientWidth - 2 * kMargin, kClientHeight - 2 * kMargin);
    setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
}

void ContactWindow::setContactText(const QString& text) {
    // remove() edits in place, so it works on a copy; contactText() therefore returns lines parted
    // by line feeds alone.
    QString shown = text;
    text1_->setPlainText(shown.remove(QLatin1Char('\r')));
}

QString ContactWindow::contactText() const {
    return text1_->toPlainText();
}

}  // namespace kestal
