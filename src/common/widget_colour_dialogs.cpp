/*
 * Shows a modal colour dialog that starts on the requested colour, and converts between QColor and
 * the project's number, which holds red in its lowest byte, then green, then blue.
 */
#include "widget_colour_dialogs.h"

#include "service_dialog.h"

#include <QColorDialog>

namespace kestal {

QColor colourOfNumber(quint32 colour) {
    // 0x4080FF gives red 255, green 128 and blue 64; numberOfColour() packs them into the same
    // number again.
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

quint32 numberOfColour(const QColor& colour) {
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

ColourDialogAnswer WidgetColourDialogs::show(const ColourDialogRequest& request) {
    ServiceDialog<QColorDialog> dialog(colourOfNumber(request.colour));
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    // Qt's own dialog always has the custom-colour area; the desktop's may not.
    dialog->setOption(QColorDialog::DontUseNativeDialog, request.showCustomColours);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {DialogOutcome::Chosen, numberOfColour(dialog->selectedColor()), 0, {}};
}

}  // namespace kestal
