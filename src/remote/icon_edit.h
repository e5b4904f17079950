#pragma once
// What the logo editor keeps for the whole run of the program, apart from its window: the undo and redo
// history of the image, and the check that the screen can show the editor.
#include "logo_image.h"

#include <QList>
#include <QString>
#include <functional>

namespace kestal {

// The history holds at most this many snapshots in each direction; the oldest go first.
inline constexpr int kLogoHistoryLimit = 100;

// Snapshots of the whole image, newest last. The undo list's newest entry is the image as it was at the
// last snapshot, so undo is offered with two or more of them and never goes back into nothing.
class LogoUndoHistory {
  public:
    // Takes a snapshot; what can be redone stays.
    void pushUndo(const LogoImage& image);
    // The image to show after stepping back or forward; called only while the step is offered.
    LogoImage undoPicture();
    LogoImage redoPicture();
    void clearUndoRedo();

    // The button rule: "Undo" with two or more snapshots, "Redo" with one or more to redo.
    bool undoOffered() const { return undo_.size() >= 2; }
    bool redoOffered() const { return !redo_.isEmpty(); }
    int undoCount() const { return int(undo_.size()); }
    int redoCount() const { return int(redo_.size()); }

  private:
    QList<LogoImage> undo_;
    QList<LogoImage> redo_;
};

// The program's one history (the module IconEdit), which outlives the editor window.
LogoUndoHistory& iconEdit();

// The screen the editor would open on.
struct DisplayMetrics {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

inline constexpr int kLeastScreenWidth = 640;
inline constexpr int kLeastScreenHeight = 480;
inline constexpr int kLeastBitsPerPixel = 9;
inline const QString kDisplayErrorTitle = QStringLiteral("Pixwell - Error");

bool checkScreenResolution(const DisplayMetrics& display);
bool checkColorDepth(const DisplayMetrics& display);
// Whether the editor may open on this screen; when not, says why ("Pixwell - Error"). The program goes
// on either way.
bool checkStartupDisplay(const DisplayMetrics& display);

// What tests put in place of the screen; when empty the editor measures the screen it opens on.
using DisplayProbe = std::function<DisplayMetrics()>;
DisplayProbe& displayProbe();

}  // namespace kestal
