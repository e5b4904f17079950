/*
 * Builds a font chooser by embedding Qt's QFontDialog in a service dialog, above a row with a
 * colour button, a swatch and the OK and Cancel buttons. The request seeds the embedded dialog
 * with its font and a local variable with its colour, which the button's handler changes through
 * the colour-dialog service while the dialog runs. On acceptance both are read back into one
 * FontChoice.
 */
#include "widget_font_dialogs.h"

#include "service_dialog.h"
#include "widget_colour_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestal {

namespace {

QFont fontOfChoice(const FontChoice& choice, const QFont& fallback) {
    // A new font rather than a changed copy: a style name the dialog's font carries would win over
    // the bold and italic asked for.
    QFont font(choice.name.isEmpty() ? fallback.family() : choice.name);
    // A size of zero or below counts as not given: 0 with a 9-point fallback gives 9 points.
    font.setPointSizeF(choice.pointSize > 0 ? choice.pointSize : fallback.pointSizeF());
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikeOut);
    return font;
}

void showSwatch(QLabel* swatch, quint32 colour) {
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid palette(dark);")
                              .arg(colourOfNumber(colour).name()));
}

}  // namespace

FontDialogAnswer WidgetFontDialogs::show(const FontDialogRequest& request) {
    ServiceDialog<QDialog> dialog;
    dialog->setWindowTitle(QStringLiteral("Font"));
    auto* fonts = new QFontDialog(dialog.get());
    // A QDialog is a window of its own even with a parent; as Qt::Widget it becomes a child the
    // layout can place.
    fonts->setWindowFlags(Qt::Widget);
    // Without buttons of its own, the embedded dialog leaves accepting and cancelling to the outer
    // button box.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setCurrentFont(fontOfChoice(request.font, fonts->currentFont()));

    // The click handler captures this local by reference, so it must outlive exec(); the answer
    // below reads what the handler last stored.
    quint32 colour = request.font.colour;
    auto* colourButton = new QPushButton(QStringLiteral("&Colour..."), dialog.get());
    auto* swatch = new QLabel(dialog.get());
    swatch->setFixedSize(48, 20);
    showSwatch(swatch, colour);
    QObject::connect(colourButton, &QPushButton::clicked, dialog.get(), [&, swatchGuard = QPointer(swatch)] {
        const ColourDialogAnswer answer = showColourDialog({QStringLiteral("Colour"), colour, true});
        // The font dialog (and with it the swatch) may have gone while the colour dialog ran.
        if (answer.outcome == DialogOutcome::Chosen && swatchGuard) {
            colour = answer.colour;
            showSwatch(swatchGuard, colour);
        }
    });
    // Hidden, the button can't change the colour, so the requested one comes back unchanged in the
    // answer.
    colourButton->setVisible(request.offerEffects);
    swatch->setVisible(request.offerEffects);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(colourButton);
    bottom->addWidget(swatch);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(fonts);
    layout->addLayout(bottom);

    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The embedded dialog is a child of `dialog` and still exists here, so its font is read before
    // this function returns.
    const QFont font = fonts->currentFont();
    FontChoice chosen{font.family(),    font.pointSizeF(), font.bold(), font.italic(),
                      font.underline(), font.strikeOut(),  colour};
    return {DialogOutcome::Chosen, chosen, 0, {}};
}

}  // namespace kestal
