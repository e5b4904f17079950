/*
 * Registers each recorder as the program's dialog service while it lives; show() stores the
 * request, then answers at once from the front of `answers`, opening no dialog.
 */
#include "recording_style_dialogs.h"

namespace kestal::test {

RecordingFontDialogs::RecordingFontDialogs() {
    setFontDialogService(this);
}

RecordingFontDialogs::~RecordingFontDialogs() {
    setFontDialogService(nullptr);
}

FontDialogAnswer RecordingFontDialogs::show(const FontDialogRequest& request) {
    shown_.append(request);
    // takeFirst() needs a non-empty list; otherwise the answer equals the one cancel() queues.
    return answers.isEmpty() ? FontDialogAnswer{} : answers.takeFirst();
}

RecordingColourDialogs::RecordingColourDialogs() {
    setColourDialogService(this);
}

RecordingColourDialogs::~RecordingColourDialogs() {
    setColourDialogService(nullptr);
}

ColourDialogAnswer RecordingColourDialogs::show(const ColourDialogRequest& request) {
    shown_.append(request);
    return answers.isEmpty() ? ColourDialogAnswer{} : answers.takeFirst();
}

}  // namespace kestal::test
