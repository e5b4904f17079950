#pragma once
// Template files: one line per map template ("name,description,map,kind"), comment lines starting with
// "#", and the counting of an import. Files come from anywhere, so lines and fields are bounded.
#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace kestal {

// One row of canPlateMaps.
struct TemplateRow {
    QString name;
    QString description;
    QString mapData;
    QString kind;
    bool operator==(const TemplateRow&) const = default;
};

namespace TemplateFile {
inline constexpr int kNameLength = 32;
inline constexpr int kDescriptionLength = 255;
inline constexpr int kKindLength = 16;
// Longer lines cannot hold a valid template (name, description, the longest map, kind, commas).
inline constexpr int kMaxLineLength = 2048;
inline constexpr char kHeaderText[] = "# KIVO Template file created";

// Hex digits of a kind's map: 240 for "PIR", 960 for every other kind.
int mapLengthOf(QStringView kind);

// "# KIVO Template file created", blanks to the next 14-column zone, then the time and date.
QString headerLine(const QString& headerText, const QDateTime& created);
// A template as a line (no line end): commas, CR and LF in its texts become blanks, the map is cut to
// its kind's length.
QString line(const TemplateRow& row);

enum class LineKind { Skipped, Error, Template };
struct ParsedLine {
    LineKind kind = LineKind::Skipped;
    TemplateRow row;
};
// A line without its line end; a line without a kind takes `defaultKind`.
ParsedLine parseLine(QStringView text, const QString& defaultKind);

// The whole file: the header line and one line per row, each ended by CR LF, in Windows-1252.
QByteArray fileBytes(const QString& headerText, const QDateTime& created, const QList<TemplateRow>& rows);
// Reads a file's lines (Windows-1252, CR LF or LF) and hands each to `take`, until the end or until
// `take` returns false; a line longer than kMaxLineLength is handed over cut to kMaxLineLength + 1
// characters, so it counts as an error without being held whole.
void readLines(QIODevice& file, const std::function<bool(QStringView line)>& take);
}  // namespace TemplateFile

// Counts an import line by line against the names that existed before it started.
class TemplateImport {
  public:
    TemplateImport(QStringList existingNames, QString defaultKind);
    // The row to add, when the line is a new template.
    std::optional<TemplateRow> take(QStringView line);
    QString report() const;

    int added = 0;
    int duplicates = 0;
    int errors = 0;

  private:
    QStringList existingNames_;
    QString defaultKind_;
};

// Clipboard text that can become a map or entry: exactly `length` hex digits.
bool isHexTextOfLength(QStringView text, int length);

}  // namespace kestal
