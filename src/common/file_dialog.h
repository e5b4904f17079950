#pragma once
// File dialogs go through one service, like message boxes: the program shows each situation's filter,
// folder and rules, and tests answer and record them.
#include <QString>

namespace kestal {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;                  // empty: the dialog's own title ("Open", "Save As")
    QString filter;                 // in the form "Description (*.ext)"
    QString folder;                 // the folder the dialog starts in
    QString defaultName;            // the file name proposed, or empty
    QString defaultSuffix;          // added to a name typed without an extension (save), without the dot
    bool fileMustExist = false;     // open: only an existing file can be chosen
    bool confirmOverwrite = false;  // save: ask before an existing file is replaced
};

enum class FileDialogOutcome { Chosen, Cancelled, Failed };

struct FileDialogAnswer {
    FileDialogOutcome outcome = FileDialogOutcome::Cancelled;
    // The chosen full path, as the user gave it (Chosen).
    QString path;
    // The system's description of a dialog failure (Failed).
    QString errorText;
};

class FileDialogService {
  public:
    virtual ~FileDialogService() = default;
    virtual FileDialogAnswer show(const FileDialogRequest& request) = 0;
};

// Shows a file dialog through the installed service.
FileDialogAnswer showFileDialog(const FileDialogRequest& request);

FileDialogService& fileDialogs();
// Installs a service (the windowed one in the program, a recording one in tests); nullptr restores the
// default, which cancels every dialog without showing anything.
void setFileDialogService(FileDialogService* service);

}  // namespace kestal
