// Feeds arbitrary bytes, as a template file, through the line reader to the import: every template it
// accepts must be bounded and must export as a line that reads back as the same template.
#include "template_file.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    TemplateImport import({QStringLiteral("Old")}, QStringLiteral("WALLPLATE"));
    int lines = 0;
    TemplateFile::readLines(file, [&](QStringView line) {
        ++lines;
        if (line.size() > TemplateFile::kMaxLineLength + 1)
            std::abort();
        const std::optional<TemplateRow> row = import.take(line);
        if (!row)
            return true;
        if (row->name.size() > TemplateFile::kNameLength ||
            row->description.size() > TemplateFile::kDescriptionLength || row->kind.isEmpty() ||
            row->kind.size() > TemplateFile::kKindLength ||
            !isHexTextOfLength(row->mapData, TemplateFile::mapLengthOf(row->kind)))
            std::abort();
        // An exported line reads back as a template that exports as the same line.
        const QString exported = TemplateFile::line(*row);
        const TemplateFile::ParsedLine again = TemplateFile::parseLine(exported, QStringLiteral("X"));
        if (again.kind != TemplateFile::LineKind::Template || TemplateFile::line(again.row) != exported)
            std::abort();
        return true;
    });
    if (import.added + import.duplicates + import.errors > lines)
        std::abort();
    return 0;
}
