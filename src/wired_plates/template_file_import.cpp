/*
 * Carries out an import in strict order: fetch the stored names, judge and gather the file's
 * lines, then write the gathered rows with one addAll(). Every way out before that call leaves the
 * table as it was.
 */
#include "template_file_import.h"

namespace kestal {

TemplateFileImport importTemplateFile(QIODevice& file, MapTemplateTable& table, const QString& defaultKind,
                                      const std::function<bool(qint64 done, qint64 total)>& reading) {
    TemplateFileImport result;
    const std::optional<QList<TemplateRow>> existing = table.allByName();
    if (!existing) {
        result.outcome = TemplateFileImport::Outcome::Failed;
        result.error = table.lastError();
        return result;
    }
    QStringList names;
    names.reserve(existing->size());
    for (const TemplateRow& row : *existing)
        names << row.name;

    TemplateImport counts(names, defaultKind);
    QList<TemplateRow> rows;
    const qint64 total = file.size();
    bool cancelled = false;
    TemplateFile::readLines(file, [&](QStringView line) {
        if (std::optional<TemplateRow> row = counts.take(line))
            rows.append(std::move(*row));
        cancelled = !reading(file.pos(), total);
        return !cancelled;
    });
    // Asked before atEnd(), because a cancelled read usually stops short of the end too and would
    // be reported as a failure.
    if (cancelled) {
        result.outcome = TemplateFileImport::Outcome::Cancelled;
        return result;
    }
    // Reading stops early only when it fails (a stick pulled out): the rest of the file is unknown.
    if (!file.atEnd()) {
        result.outcome = TemplateFileImport::Outcome::Failed;
        result.error = file.errorString();
        return result;
    }
    if (!table.addAll(rows, &result.shown)) {
        result.outcome = TemplateFileImport::Outcome::Failed;
        result.error = table.lastError();
        return result;
    }
    // Made only after addAll() has succeeded, since `added` counts the rows gathered and not the
    // rows stored.
    result.report = counts.report();
    return result;
}

}  // namespace kestal
