#pragma once
// Font choices go through one service, like message boxes and file dialogs: the program states the
// font it starts from, and tests answer and record the dialog. The choice includes the text colour.
#include "colour_dialog.h"

#include <QString>

namespace kestal {

struct FontChoice {
    QString name;
    double pointSize = 0;  // in a request, 0 leaves the dialog's own size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint32 colour = 0;  // red + 256 x green + 65536 x blue
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

struct FontDialogRequest {
    FontChoice font;
    bool offerEffects = true;  // underline, strikeout and colour can be chosen
};

struct FontDialogAnswer {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    FontChoice font;  // Chosen
    // A failure's number and description (Failed).
    int errorNumber = 0;
    QString errorText;
};

class FontDialogService {
  public:
    virtual ~FontDialogService() = default;
    virtual FontDialogAnswer show(const FontDialogRequest& request) = 0;
};

FontDialogAnswer showFontDialog(const FontDialogRequest& request);

FontDialogService& fontDialogs();
// Installs a service (the windowed one in the program, a recording one in tests); nullptr restores the
// default, which cancels every dialog without showing anything.
void setFontDialogService(FontDialogService* service);

// The message of an unexpected dialog failure: "Error # <number> - <description>".
QString dialogErrorText(int errorNumber, const QString& description);

}  // namespace kestal
