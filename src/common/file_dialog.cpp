#include "file_dialog.h"

#include "project_database.h"

#include <QFileInfo>
#include <QHash>

namespace kestal {

namespace {

class CancelEveryDialog final : public FileDialogService {
  public:
    FileDialogAnswer show(const FileDialogRequest&) override { return {}; }
};

FileDialogService* gService = nullptr;

QHash<QString, QString>& chosenFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

}  // namespace

FileDialogService& fileDialogs() {
    static CancelEveryDialog fallback;
    return gService ? *gService : fallback;
}

void setFileDialogService(FileDialogService* service) {
    gService = service;
}

QString readOnlyRefusal(const QString& path) {
    const QFileInfo file(path);
    if (file.exists() && !file.isWritable())
        return file.fileName() +
               QStringLiteral("\nThis file is set to read-only.\nTry again with a different file name.");
    const QFileInfo folder(file.absolutePath());
    if (!file.exists() && (!folder.exists() || !folder.isWritable()))
        return QStringLiteral("You don't have permission to save in this location.\n") + folder.filePath();
    return {};
}

QString startFolderFor(const QString& folderKind) {
    const QString chosen = chosenFolders().value(folderKind);
    if (!chosen.isEmpty())
        return chosen;
    return gDatabasePath.isEmpty() ? QString() : QFileInfo(gDatabasePath).absolutePath();
}

void forgetChosenFolders() {
    chosenFolders().clear();
}

FileDialogAnswer showFileDialog(const FileDialogRequest& request) {
    if (request.folderKind.isEmpty())
        return fileDialogs().show(request);
    FileDialogRequest started = request;
    if (started.folder.isEmpty())
        started.folder = startFolderFor(request.folderKind);
    const FileDialogAnswer answer = fileDialogs().show(started);
    if (answer.outcome == FileDialogOutcome::Chosen && !answer.path.isEmpty())
        chosenFolders().insert(request.folderKind, QFileInfo(answer.path).absolutePath());
    return answer;
}

}  // namespace kestal
