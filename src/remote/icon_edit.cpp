/*
 * Keeps the logo's undo and redo snapshots and tests whether a display meets the editor's minimum.
 * A step moves one snapshot between the two lists, and the image to show is then the newest one
 * left in the undo list. The history and the display probe are static objects, so all callers
 * share them.
 */
#include "icon_edit.h"

#include "common/message_box.h"

namespace kestal {

namespace {

void appendCapped(QList<LogoImage>& list, const LogoImage& image) {
    list.append(image);
    if (list.size() > kLogoHistoryLimit)
        list.removeFirst();
}

void showDisplayError(const QString& requirement, const QString& advice) {
    showMessage(QStringLiteral("Pixwell") + requirement + QStringLiteral("\r\n\r\n") + advice,
                MessageButtons::Ok, MessageIcon::Critical, kDisplayErrorTitle);
}

}  // namespace

void LogoUndoHistory::pushUndo(const LogoImage& image) {
    appendCapped(undo_, image);
}

LogoImage LogoUndoHistory::undoPicture() {
    // Without a step to take, the current snapshot comes back unchanged, or an empty image if
    // there is none.
    if (!undoOffered())
        return undo_.isEmpty() ? LogoImage() : undo_.last();
    // From undo A, B, C this leaves A, B with C in redo, and shows B; redoPicture() moves C back.
    appendCapped(redo_, undo_.takeLast());
    return undo_.last();
}

LogoImage LogoUndoHistory::redoPicture() {
    if (!redoOffered())
        return undo_.isEmpty() ? LogoImage() : undo_.last();
    appendCapped(undo_, redo_.takeLast());
    return undo_.last();
}

void LogoUndoHistory::clearUndoRedo() {
    undo_.clear();
    redo_.clear();
}

LogoUndoHistory& iconEdit() {
    static LogoUndoHistory history;
    return history;
}

bool checkScreenResolution(const DisplayMetrics& display) {
    return display.width >= kLeastScreenWidth && display.height >= kLeastScreenHeight;
}

bool checkColorDepth(const DisplayMetrics& display) {
    return display.bitsPerPixel >= kLeastBitsPerPixel;
}

bool checkStartupDisplay(const DisplayMetrics& display) {
    // Resolution is tested first, so a screen that fails both tests gets one message, not two.
    if (!checkScreenResolution(display)) {
        showDisplayError(QStringLiteral(" requires a screen resolution of at least 640 x 480 pixels."),
                         QStringLiteral("Please adjust your screen resolution and try again."));
        return false;
    }
    if (!checkColorDepth(display)) {
        showDisplayError(QStringLiteral(" requires at least high color mode."),
                         QStringLiteral("Please adjust your color mode and try again."));
        return false;
    }
    return true;
}

DisplayProbe& displayProbe() {
    static DisplayProbe probe;
    return probe;
}

}  // namespace kestal
