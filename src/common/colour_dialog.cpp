/*
 * Routes each colour request to the installed service, or to a fallback whose default-built answer
 * means Cancelled. The service is held as a plain pointer, so it must outlive its installation.
 */
#include "colour_dialog.h"

namespace kestal {

namespace {

class CancelEveryColourDialog final : public ColourDialogService {
  public:
    ColourDialogAnswer show(const ColourDialogRequest&) override { return {}; }
};

ColourDialogService* gService = nullptr;

}  // namespace

ColourDialogService& colourDialogs() {
    static CancelEveryColourDialog fallback;
    return gService ? *gService : fallback;
}

void setColourDialogService(ColourDialogService* service) {
    gService = service;
}

ColourDialogAnswer showColourDialog(const ColourDialogRequest& request) {
    return colourDialogs().show(request);
}

}  // namespace kestal
