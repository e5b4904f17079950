#include "file_dialog.h"

#include <QFileInfo>

namespace kestal {

namespace {

class CancelEveryDialog final : public FileDialogService {
  public:
    FileDialogAnswer show(const FileDialogRequest&) override { return {}; }
};

FileDialogService* gService = nullptr;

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

FileDialogAnswer showFileDialog(const FileDialogRequest& request) {
    return fileDialogs().show(request);
}

}  // namespace kestal
