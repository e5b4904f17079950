#include "widget_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace kestal {

FileDialogAnswer WidgetFileDialogs::show(const FileDialogRequest& request) {
    const bool save = request.kind == FileDialogKind::Save;
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder, request.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !request.fileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultName.isEmpty())
        dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {FileDialogOutcome::Chosen, dialog.selectedFiles().constFirst(), {}};
}

}  // namespace kestal
