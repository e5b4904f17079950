/*
 * Takes one line of text and a font from the user and draws them into a logo picture. prepare()
 * has to run before OK can draw, since it sets the picture and the colour, while the position
 * comes separately through gLogoTextX and gLogoTextY. The text box itself holds the chosen font:
 * the font dialog's answer is written to it and cmdOKClick() reads it back, so the font shown is
 * the font drawn.
 */
#include "draw_text_window.h"

#include "common/font_dialog.h"
#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "logo_raster.h"
#include "logo_view.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kestal {

DrawTextWindow::DrawTextWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDrawText"));
    setWindowTitle(QStringLiteral("Draw Text"));
    text1_ =
        placed(new QLineEdit(QStringLiteral("Text"), this), QStringLiteral("Text1"), 120, 120, 2400, 375);
    cmdFont_ = placed(new QPushButton(QStringLiteral("Change Font"), this), QStringLiteral("cmdFont"), 2640,
                      120, 1170, 375);
    cmdOK_ =
        placed(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"), 2640, 600, 1170, 375);
    cmdCancel_ = placed(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"), 2640,
                        1080, 1170, 375);
    cmdOK_->setDefault(true);
    resize(twipsToPixels(3930), twipsToPixels(1620));
    connect(cmdFont_, &QPushButton::clicked, this, [this] { cmdFontClick(); });
    connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
}

void DrawTextWindow::prepare(LogoPicture* target, QRgb colour) {
    target_ = target;
    drawingColour_ = colour;
    QPalette palette = text1_->palette();
    palette.setColor(QPalette::Text, QColor::fromRgb(colour));
    text1_->setPalette(palette);
}

void DrawTextWindow::cmdFontClick() {
    // Not preset from the text box: the dialog starts from its own choice.
    const FontDialogAnswer answer = showFontDialog(FontDialogRequest{});
    if (answer.outcome == DialogOutcome::Cancelled)
        return;
    if (answer.outcome == DialogOutcome::Failed) {
        showMessage(dialogErrorText(answer.errorNumber, answer.errorText));
        return;
    }
    QFont font = text1_->font();
    font.setFamily(answer.font.name);
    // A size of zero or less leaves the box at its present size, because Qt accepts only positive
    // point sizes.
    if (answer.font.pointSize > 0)
        font.setPointSizeF(answer.font.pointSize);
    font.setBold(answer.font.bold);
    font.setItalic(answer.font.italic);
    font.setUnderline(answer.font.underline);
    font.setStrikeOut(answer.font.strikeOut);
    text1_->setFont(font);
    // The text keeps the colour of the press whatever colour the dialog chose.
    prepare(target_, drawingColour_);
}

void DrawTextWindow::cmdOKClick() {
    // target_ is a QPointer and turns null when the picture is destroyed; OK then closes the
    // window without drawing.
    if (target_) {
        // The casts cut off the fraction before the offset is taken: a press at (10.7, 5.2) gives
        // (9, 3), and one at (0, 0) gives (-1, -2).
        const QPoint topLeft(int(gLogoTextX) - 1, int(gLogoTextY) - 2);
        drawLogoText(target_->editLogo(), topLeft, text1_->text(), text1_->font(), drawingColour_);
    }
    accept();
}

void DrawTextWindow::cmdCancelClick() {
    reject();
}

void DrawTextWindow::closeEvent(QCloseEvent* event) {
    // The close box discards the text and font: the next use makes the window afresh.
    WindowRegistry::forget(this);
    // The object lives on until control returns to the event loop, so the base handler below still
    // has a window to work on.
    deleteLater();
    QDialog::closeEvent(event);
}

}  // namespace kestal
