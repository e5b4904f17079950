#pragma once
// Colour choices go through one service, like message boxes and file dialogs: the program states what
// it asks, and tests answer and record it. Colours travel as the project stores them: red + 256 x
// green + 65536 x blue.
#include <QString>

namespace kestal {

// How a font or colour dialog ended.
enum class DialogOutcome { Chosen, Cancelled, Failed };

struct ColourDialogRequest {
    QString title;                  // empty: the dialog's own
    quint32 colour = 0;             // the colour it starts from
    bool showCustomColours = true;  // the area of the user's own colours is open
};

struct ColourDialogAnswer {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    quint32 colour = 0;  // Chosen
    // A failure's number and description (Failed).
    int errorNumber = 0;
    QString errorText;
};

class ColourDialogService {
  public:
    virtual ~ColourDialogService() = default;
    virtual ColourDialogAnswer show(const ColourDialogRequest& request) = 0;
};

ColourDialogAnswer showColourDialog(const ColourDialogRequest& request);

ColourDialogService& colourDialogs();
// Installs a service (the windowed one in the program, a recording one in tests); nullptr restores the
// default, which cancels every dialog without showing anything.
void setColourDialogService(ColourDialogService* service);

}  // namespace kestal
