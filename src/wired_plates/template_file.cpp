/*
 * Converts template rows to the text of a template file and back, and counts what becomes of each
 * imported line. On export, fileBytes() puts one line() per row under the header and encodes the
 * whole. On import, the lines that readLines() hands out go to TemplateImport::take(), which has
 * parseLine() check them and then compares the name with those already stored. Both directions get
 * the length of a map from mapLengthOf(), so a new length has to be set there.
 */
#include "template_file.h"

#include "common/number_text.h"
#include "common/windows1252.h"

#include <QLocale>

namespace kestal {

namespace TemplateFile {

namespace {

constexpr int kPrintZone = 14;
constexpr int kPirMapLength = 240;
constexpr int kMapLength = 960;

// The format has no quoting, so a comma inside a name would shift the later fields and a line end
// would split the row.
QString withoutSeparators(QString text) {
    for (QChar& c : text)
        if (c == u',' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

}  // namespace

int mapLengthOf(QStringView kind) {
    return kind == u"PIR" ? kPirMapLength : kMapLength;
}

QString headerLine(const QString& headerText, const QDateTime& created) {
    // Always moves on to a later zone, even from a zone's edge: 28 characters give (28 / 14 + 1) *
    // 14 = 42, so 14 blanks follow, and 30 characters give 42 as well.
    const int column = (int(headerText.size()) / kPrintZone + 1) * kPrintZone;
    return headerText.leftJustified(column, QLatin1Char(' ')) +
           QLocale::system().toString(created, QStringLiteral("HH:mm:ss dddd MMMM dd yyyy"));
}

QString line(const TemplateRow& row) {
    return withoutSeparators(row.name) + QLatin1Char(',') + withoutSeparators(row.description) +
           QLatin1Char(',') + row.mapData.left(mapLengthOf(row.kind)) + QLatin1Char(',') +
           withoutSeparators(row.kind);
}

ParsedLine parseLine(QStringView text, const QString& defaultKind) {
    ParsedLine parsed;
    if (text.startsWith(u'#'))
        return parsed;
    // Fields after the fourth are ignored.
    const QList<QStringView> fields = splitFields(text.left(kMaxLineLength + 1), QLatin1Char(','), 5);
    // Lines with fewer than three fields, blank ones among them, are skipped and not counted as
    // errors.
    if (fields.size() < 3)
        return parsed;
    // From here on the line counts as a template attempt, so each check that fails returns an
    // error.
    parsed.kind = LineKind::Error;
    // A missing and an empty fourth field both mean the default. The kind is settled before the
    // map is checked because it sets the length: 240 digits pass with "PIR" but fail when the
    // default is another kind.
    const QStringView kind = fields.size() > 3 && !fields[3].isEmpty() ? fields[3] : QStringView(defaultKind);
    if (text.size() > kMaxLineLength || fields[0].size() > kNameLength ||
        fields[1].size() > kDescriptionLength || kind.size() > kKindLength ||
        !isHexTextOfLength(fields[2], mapLengthOf(kind)))
        return parsed;
    parsed.kind = LineKind::Template;
    parsed.row = {fields[0].toString(), fields[1].toString(), fields[2].toString(), kind.toString()};
    return parsed;
}

QByteArray fileBytes(const QString& headerText, const QDateTime& created, const QList<TemplateRow>& rows) {
    QString text = headerLine(headerText, created) + QStringLiteral("\r\n");
    for (const TemplateRow& row : rows)
        text += line(row) + QStringLiteral("\r\n");
    return toWindows1252(text);
}

void readLines(QIODevice& file, const std::function<bool(QStringView line)>& take) {
    // Room for the longest line, its CR LF, and one more character that shows it is too long.
    constexpr qint64 kChunk = kMaxLineLength + 3;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine(kChunk + 1);
        if (bytes.isEmpty())
            break;
        const bool ended = bytes.endsWith('\n');
        // A piece without LF that is shorter than kChunk is taken as the file's last line and
        // kept.
        if (!ended && bytes.size() >= kChunk) {
            // Too long: the rest of the line is skipped.
            while (!file.atEnd()) {
                const QByteArray rest = file.readLine(kChunk + 1);
                if (rest.isEmpty() || rest.endsWith('\n'))
                    break;
            }
        }
        // LF goes before CR, since the CR of a CR LF pair is at the end only once the LF is gone.
        if (ended)
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString text = fromWindows1252(bytes.left(kMaxLineLength + 1));
        if (!take(text))
            return;
    }
}

}  // namespace TemplateFile

TemplateImport::TemplateImport(QStringList existingNames, QString defaultKind)
    : existingNames_(std::move(existingNames)), defaultKind_(std::move(defaultKind)) {}

std::optional<TemplateRow> TemplateImport::take(QStringView line) {
    TemplateFile::ParsedLine parsed = TemplateFile::parseLine(line, defaultKind_);
    switch (parsed.kind) {
        case TemplateFile::LineKind::Skipped:
            return std::nullopt;
        case TemplateFile::LineKind::Error:
            ++errors;
            return std::nullopt;
        case TemplateFile::LineKind::Template:
            break;
    }
    // Names added by this import are not checked: two new lines of one name are both added.
    if (existingNames_.contains(parsed.row.name)) {
        ++duplicates;
        return std::nullopt;
    }
    ++added;
    // The row is a member of `parsed`, so without std::move it would be copied into the result.
    return std::move(parsed.row);
}

QString TemplateImport::report() const {
    return QStringLiteral("Added ") + QString::number(added) + QStringLiteral(" Records. ") +
           QString::number(duplicates) + QStringLiteral(" duplicates. ") + QString::number(errors) +
           QStringLiteral(" Errors.");
}

// Blanks or a line end around the digits count towards the length and are no hex digits, so such
// text fails.
bool isHexTextOfLength(QStringView text, int length) {
    if (text.size() != length)
        return false;
    for (QChar c : text)
        if (hexDigitValue(c) < 0)
            return false;
    return true;
}

}  // namespace kestal
