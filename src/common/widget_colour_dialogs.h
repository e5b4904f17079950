#pragma once
// The colour-dialog service of the running program: a modal QColorDialog.
#include "colour_dialog.h"

#include <QColor>

namespace kestal {

class WidgetColourDialogs final : public ColourDialogService {
  public:
    ColourDialogAnswer show(const ColourDialogRequest& request) override;
};

// A project colour number and a QColor (the number's top byte is ignored).
QColor colourOfNumber(quint32 colour);
quint32 numberOfColour(const QColor& colour);

}  // namespace kestal
