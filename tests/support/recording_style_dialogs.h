#pragma once
// Answers the program's font and colour dialogs in tests and records what was asked.
#include "common/colour_dialog.h"
#include "common/font_dialog.h"

#include <QList>

namespace kestal::test {

class RecordingFontDialogs final : public FontDialogService {
  public:
    // Installs itself; the destructor restores the default service.
    RecordingFontDialogs();
    ~RecordingFontDialogs() override;

    FontDialogAnswer show(const FontDialogRequest& request) override;

    // Answers given in order; when they run out, every dialog is cancelled.
    QList<FontDialogAnswer> answers;
    void choose(const FontChoice& font) { answers.append({DialogOutcome::Chosen, font, 0, {}}); }
    void cancel() { answers.append(FontDialogAnswer{}); }
    void fail(int errorNumber, const QString& errorText) {
        answers.append({DialogOutcome::Failed, {}, errorNumber, errorText});
    }

    const QList<FontDialogRequest>& shown() const { return shown_; }

  private:
    QList<FontDialogRequest> shown_;
};

class RecordingColourDialogs final : public ColourDialogService {
  public:
    RecordingColourDialogs();
    ~RecordingColourDialogs() override;

    ColourDialogAnswer show(const ColourDialogRequest& request) override;

    QList<ColourDialogAnswer> answers;
    void choose(quint32 colour) { answers.append({DialogOutcome::Chosen, colour, 0, {}}); }
    void cancel() { answers.append(ColourDialogAnswer{}); }

    const QList<ColourDialogRequest>& shown() const { return shown_; }

  private:
    QList<ColourDialogRequest> shown_;
};

}  // namespace kestal::test
