#pragma once
// File dialogs go through one service, like message boxes: the program shows each situation's filter,
// folder and rules, and tests answer and record them.
#include <QList>
#include <QString>
#include <optional>

namespace kestal {

enum class FileDialogKind { Open, Save };

// One entry of a dialog's filter list: the label the user sees and its patterns, separated by ";".
struct FileDialogFilter {
    QString label;
    QString patterns;
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;                    // empty: the dialog's own title ("Open", "Save As")
    QString filter;                   // in the form "Description (*.ext)"
    QList<FileDialogFilter> filters;  // when given, these in place of `filter`
    int filterIndex = 0;              // the entry of `filters` selected at first, from 0
    QString folder;                   // the folder the dialog starts in
    QString defaultName;              // the file name proposed, or empty
    // Save: a name typed without an extension gets the selected entry's (the first pattern's: "*.rtf"
    // gives ".rtf"), also when the user picks another entry, before the dialog asks about replacing.
    bool suffixFromFilter = false;
    bool fileMustExist = false;     // open: only an existing file can be chosen
    bool confirmOverwrite = false;  // save: ask before an existing file is replaced
    bool refuseReadOnly = false;    // save: a read-only file or a file in a read-only folder is refused

    // Reports and exports name their kind of file ("Room Report"): with no `folder`, the dialog starts in
    // the folder last chosen for that kind in this run, else in the open project's folder.
    QString folderKind;
};

// Refused: the name the user gave was refused, and the user was told why.
enum class FileDialogOutcome { Chosen, Cancelled, Failed, Refused };

struct FileDialogAnswer {
    FileDialogOutcome outcome = FileDialogOutcome::Cancelled;
    // The chosen full path, as the user gave it (Chosen).
    QString path;
    // The entry of the request's filter list chosen with it, from 0.
    int filterIndex = 0;
    // The system's description of a dialog failure (Failed).
    QString errorText;
};

class FileDialogService {
  public:
    virtual ~FileDialogService() = default;
    virtual FileDialogAnswer show(const FileDialogRequest& request) = 0;
};

// The entries of a request's filter list: its `filters`, or those of `filter`.
QList<FileDialogFilter> filterEntries(const FileDialogRequest& request);
// The extension an entry gives a name typed without one: that of its first pattern, without the dot
// ("*.rtf" gives "rtf"); empty for "*" or "*.*".
QString filterSuffix(const FileDialogFilter& filter);

// The file a save dialog's answer names, and the entry of the filter list it belongs to: a name without
// an extension gets the chosen entry's; a name whose extension is an entry's (in any letter case) goes
// with that entry. Nothing for a name with another extension.
struct SaveTarget {
    QString path;
    int filterIndex = 0;
};
std::optional<SaveTarget> saveTarget(const FileDialogRequest& request, const FileDialogAnswer& answer);

// Shows a save dialog (its kind and suffixFromFilter set here) and answers with the file to write, as
// saveTarget() gives it. A name with another extension is refused with "Please don't specify the
// extension for the filename." (title "Wrong Extension"); the answer is then Refused.
FileDialogAnswer showSaveDialog(FileDialogRequest request);

// Why a save dialog refuses a path: a read-only file or a folder that cannot be written to; empty when
// the path can be written.
QString readOnlyRefusal(const QString& path);

// Shows a file dialog through the installed service, in the start folder of its kind of file.
FileDialogAnswer showFileDialog(const FileDialogRequest& request);
// The folder a dialog for `folderKind` starts in (see FileDialogRequest::folderKind).
QString startFolderFor(const QString& folderKind);
// Forgets the folders chosen for each kind of file (a new run).
void forgetChosenFolders();

FileDialogService& fileDialogs();
// Installs a service (the windowed one in the program, a recording one in tests); nullptr restores the
// default, which cancels every dialog without showing anything.
void setFileDialogService(FileDialogService* service);

}  // namespace kestal
