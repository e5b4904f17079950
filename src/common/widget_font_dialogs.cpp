#include "widget_font_dialogs.h"

#include "widget_colour_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestal {

namespace {

QFont fontOfChoice(const FontChoice& choice, const QFont& fallback) {
    // A new font rather than a changed copy: a style name the dialog's font carries would win over
    // the bold and italic asked for.
    QFont font(choice.name.isEmpty() ? fallback.family() : choice.name);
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
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* fonts = new QFontDialog(&dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setCurrentFont(fontOfChoice(request.font, fonts->currentFont()));

    quint32 colour = request.font.colour;
    auto* colourButton = new QPushButton(QStringLiteral("&Colour..."), &dialog);
    auto* swatch = new QLabel(&dialog);
    swatch->setFixedSize(48, 20);
    showSwatch(swatch, colour);
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const ColourDialogAnswer answer = showColourDialog({QStringLiteral("Colour"), colour, true});
        if (answer.outcome == DialogOutcome::Chosen) {
            colour = answer.colour;
            showSwatch(swatch, colour);
        }
    });
    colourButton->setVisible(request.offerEffects);
    swatch->setVisible(request.offerEffects);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(colourButton);
    bottom->addWidget(swatch);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(bottom);

    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QFont font = fonts->currentFont();
    FontChoice chosen{font.family(),    font.pointSizeF(), font.bold(), font.italic(),
                      font.underline(), font.strikeOut(),  colour};
    return {DialogOutcome::Chosen, chosen, 0, {}};
}

}  // namespace kestal
