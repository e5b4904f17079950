/*
 * Hands each font request to the installed service, or to a fallback that answers Cancelled when
 * none is set.
 */
#include "font_dialog.h"

namespace kestal {

namespace {

class CancelEveryFontDialog final : public FontDialogService {
  public:
    FontDialogAnswer show(const FontDialogRequest&) override { return {}; }
};

// Borrowed, never deleted here: it must stay alive until another service or nullptr is installed.
FontDialogService* gService = nullptr;

}  // namespace

FontDialogService& fontDialogs() {
    static CancelEveryFontDialog fallback;
    return gService ? *gService : fallback;
}

void setFontDialogService(FontDialogService* service) {
    gService = service;
}

FontDialogAnswer showFontDialog(const FontDialogRequest& request) {
    return fontDialogs().show(request);
}

QString dialogErrorText(int errorNumber, const QString& description) {
    return QStringLiteral("Error # ") + QString::number(errorNumber) + QStringLiteral(" - ") + description;
}

}  // namespace kestal
