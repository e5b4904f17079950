#include "widget_file_dialogs.h"

#include "message_box.h"
#include "service_dialog.h"

#include <QFileDialog>

namespace kestal {

namespace {

// A filter entry as the dialog takes it: the label, then its patterns in brackets, which the dialog hides
// so the user sees the label alone.
QString nameFilterOf(const FileDialogFilter& filter) {
    return filter.label + QStringLiteral(" (") +
           QString(filter.patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

FileDialogAnswer WidgetFileDialogs::show(const FileDialogRequest& request) {
    const bool save = request.kind == FileDialogKind::Save;
    ServiceDialog<QFileDialog> dialog(nullptr, request.title, request.folder, request.filter);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save || !request.fileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    QStringList nameFilters;
    for (const FileDialogFilter& filter : request.filters)
        nameFilters.append(nameFilterOf(filter));
    if (!nameFilters.isEmpty()) {
        dialog->setOption(QFileDialog::HideNameFilterDetails);
        dialog->setNameFilters(nameFilters);
        dialog->selectNameFilter(nameFilters.value(request.filterIndex, nameFilters.constFirst()));
    }
    nameFilters = dialog->nameFilters();
    const auto entryOf = [nameFilters](const QString& nameFilter) {
        return int(nameFilters.indexOf(nameFilter));
    };
    if (save && request.suffixFromFilter) {
        // The dialog adds the suffix itself, so the name it asks about replacing is the one written.
        const auto takeSuffixOf = [entryOf, entries = filterEntries(request),
                                   dialog = dialog.get()](const QString& nameFilter) {
            dialog->setDefaultSuffix(filterSuffix(entries.value(entryOf(nameFilter))));
        };
        takeSuffixOf(dialog->selectedNameFilter());
        QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(), takeSuffixOf);
    }
    if (!request.defaultName.isEmpty())
        dialog->selectFile(request.defaultName);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return {};
        const QString path = dialog->selectedFiles().constFirst();
        const QString refusal = save && request.refuseReadOnly ? readOnlyRefusal(path) : QString();
        if (refusal.isEmpty())
            return {FileDialogOutcome::Chosen, path, std::max(0, entryOf(dialog->selectedNameFilter())), {}};
        showMessage(refusal, MessageButtons::Ok, MessageIcon::Exclamation, dialog->windowTitle());
        // The refusal's own event loop: the dialog may have gone meanwhile.
        if (!dialog.get())
            return {};
    }
}

}  // namespace kestal
