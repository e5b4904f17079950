/*
 * Routes file dialogs through a replaceable service and works out which file a save answer means.
 * showSaveDialog() goes through showFileDialog(), which fills in a start folder, calls the service
 * and remembers the chosen path's folder under its kind; saveTarget() then settles the extension
 * and the filter entry. The service pointer and the folder table are shared by the whole process.
 */
#include "file_dialog.h"

#include "message_box.h"
#include "project_database.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace kestal {

namespace {

class CancelEveryDialog final : public FileDialogService {
  public:
    FileDialogAnswer show(const FileDialogRequest&) override { return {}; }
};

// Borrowed, never deleted here: a service must stay alive until another one or nullptr replaces
// it.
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

QList<FileDialogFilter> filterEntries(const FileDialogRequest& request) {
    if (!request.filters.isEmpty())
        return request.filters;
    // "Label (*.a *.b);;Other (*.c)", as the dialog takes it.
    static const QRegularExpression kEntry(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    QList<FileDialogFilter> entries;
    for (const QString& text : request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        // The greedy label runs to the last pair of parentheses: "Text (old) (*.txt)" gives "Text
        // (old)" and "*.txt". Without a final pair, the whole text serves as label and patterns.
        const QRegularExpressionMatch entry = kEntry.match(text);
        entries.append(entry.hasMatch() ? FileDialogFilter{entry.captured(1).trimmed(), entry.captured(2)}
                                        : FileDialogFilter{text, text});
    }
    return entries;
}

QString filterSuffix(const FileDialogFilter& filter) {
    static const QRegularExpression kSeparators(QStringLiteral("[ ;]"));
    const QString first = filter.patterns.split(kSeparators, Qt::SkipEmptyParts).value(0);
    // Only a single plain extension matches; "*.*" and "*.tar.gz" do not, and captured(1) is then
    // empty.
    static const QRegularExpression kPlainSuffix(QStringLiteral("^\\*\\.([^*?.]+)$"));
    return kPlainSuffix.match(first).captured(1);
}

std::optional<SaveTarget> saveTarget(const FileDialogRequest& request, const FileDialogAnswer& answer) {
    const QList<FileDialogFilter> entries = filterEntries(request);
    // The empty list is handled apart because std::clamp needs an upper bound no lower than 0.
    const int chosen = entries.isEmpty() ? 0 : std::clamp(answer.filterIndex, 0, int(entries.size()) - 1);
    const QString typed = QFileInfo(answer.path).suffix();
    if (typed.isEmpty()) {
        const QString suffix = entries.isEmpty() ? QString() : filterSuffix(entries[chosen]);
        if (suffix.isEmpty())
            return SaveTarget{answer.path, chosen};
        // "plan." also has an empty suffix; adding only "rtf" gives "plan.rtf" rather than
        // "plan..rtf".
        const QString dot = answer.path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
        return SaveTarget{answer.path + dot + suffix, chosen};
    }
    // The typed extension is not empty here, so an entry without a plain suffix, such as "*.*",
    // never matches.
    const auto hasTypedSuffix = [&](int entry) {
        return typed.compare(filterSuffix(entries.value(entry)), Qt::CaseInsensitive) == 0;
    };
    // The chosen entry first: two entries may share an extension.
    if (hasTypedSuffix(chosen))
        return SaveTarget{answer.path, chosen};
    // With "*.rtf" chosen and "*.txt" second, "a.TXT" keeps its name and moves to entry 1.
    for (int entry = 0; entry < entries.size(); ++entry) {
        if (hasTypedSuffix(entry))
            return SaveTarget{answer.path, entry};
    }
    return std::nullopt;
}

FileDialogAnswer showSaveDialog(FileDialogRequest request) {
    request.kind = FileDialogKind::Save;
    request.suffixFromFilter = true;
    FileDialogAnswer answer = showFileDialog(request);
    if (answer.outcome != FileDialogOutcome::Chosen)
        return answer;
    const std::optional<SaveTarget> target = saveTarget(request, answer);
    if (!target) {
        showMessage(QStringLiteral("Please don't specify the extension for the filename."),
                    MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Wrong Extension"));
        return {FileDialogOutcome::Refused, {}, answer.filterIndex, {}};
    }
    answer.path = target->path;
    answer.filterIndex = target->filterIndex;
    return answer;
}

QString readOnlyRefusal(const QString& path) {
    const QFileInfo file(path);
    if (file.exists() && !file.isWritable())
        return file.fileName() +
               QStringLiteral("\nThis file is set to read-only.\nTry again with a different file name.");
    // The folder counts only for a new file; an existing one is judged by its own permission
    // above.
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
    // A cancelled or failed dialog leaves the remembered folder alone. showSaveDialog() refuses an
    // extension only after this, so that name's folder is still remembered.
    if (answer.outcome == FileDialogOutcome::Chosen && !answer.path.isEmpty())
        chosenFolders().insert(request.folderKind, QFileInfo(answer.path).absolutePath());
    return answer;
}

}  // namespace kestal
