#pragma once
// The font-dialog service of the running program. Qt's font dialog has no text colour, so it is shown
// inside a dialog of our own together with a colour button that opens the colour-dialog service.
#include "font_dialog.h"

namespace kestal {

class WidgetFontDialogs final : public FontDialogService {
  public:
    FontDialogAnswer show(const FontDialogRequest& request) override;
};

}  // namespace kestal
