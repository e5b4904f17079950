#pragma once
// Importing a template file: the file is read whole first and its new templates are then added in one
// transaction, so an import that is cancelled, fails (reading the file or writing the rows), or is cut
// short by the program's end adds none.
#include "map_template_table.h"

#include <QIODevice>
#include <QString>
#include <functional>

namespace kestal {

struct TemplateFileImport {
    enum class Outcome { Added, Cancelled, Failed };
    Outcome outcome = Outcome::Added;
    QString report;  // the counts of added, duplicate and wrong lines
    QString error;   // why nothing was added, when it failed
    int shown = -1;  // the position among the table's own kind of the last template added
};

// Reads `file` into `table`; a line without a kind takes `defaultKind`. `reading(done, total)` hears
// how many of the file's bytes are read and returns false to cancel.
TemplateFileImport importTemplateFile(QIODevice& file, MapTemplateTable& table, const QString& defaultKind,
                                      const std::function<bool(qint64 done, qint64 total)>& reading);

}  // namespace kestal
