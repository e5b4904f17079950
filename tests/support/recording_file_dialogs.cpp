#include "recording_file_dialogs.h"

namespace kestal::test {

RecordingFileDialogs::RecordingFileDialogs() {
    // Each test starts as a new run would: no folder chosen yet.
    forgetChosenFolders();
    setFileDialogService(this);
}

RecordingFileDialogs::~RecordingFileDialogs() {
    setFileDialogService(nullptr);
}

FileDialogAnswer RecordingFileDialogs::show(const FileDialogRequest& request) {
    shown_.append(request);
    if (onShow)
        onShow(request);
    return answers.isEmpty() ? FileDialogAnswer{} : answers.takeFirst();
}

}  // namespace kestal::test
