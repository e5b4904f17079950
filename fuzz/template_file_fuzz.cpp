// Feeds arbitrary bytes, as the lines of a template file, to the import: every template it accepts
// must be bounded and must export as a line that reads back as the same template.
#include "common/windows1252.h"
#include "template_file.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fromWindows1252(QByteArrayView(data, static_cast<qsizetype>(size)));
    TemplateImport import({QStringLiteral("Old")}, QStringLiteral("WALLPLATE"));
    int lines = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        ++lines;
        const std::optional<TemplateRow> row = import.take(line);
        if (!row)
            continue;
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
    }
    if (import.added + import.duplicates + import.errors > lines)
        std::abort();
    return 0;
}
