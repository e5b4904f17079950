#include "settings_line.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace kestal {

namespace {

struct Line {
    QByteArray text;  // without its end
    QByteArray end;   // "\n", "\r\n" or nothing (the last line)
};

QList<Line> splitLines(const QByteArray& file) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < file.size()) {
        const qsizetype newline = file.indexOf('\n', start);
        if (newline < 0) {
            lines.append({file.mid(start), {}});
            break;
        }
        qsizetype textEnd = newline;
        if (textEnd > start && file[textEnd - 1] == '\r')
            --textEnd;
        lines.append({file.mid(start, textEnd - start), file.mid(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return lines;
}

bool isSectionLine(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

bool isComment(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// The key of a setting line; empty for any other line.
QByteArray keyOf(const QByteArray& text) {
    if (isSectionLine(text) || isComment(text))
        return {};
    const qsizetype equals = text.indexOf('=');
    return equals < 0 ? QByteArray() : text.left(equals).trimmed();
}

// Where a setting of `section` stands in the lines of a file.
struct SettingPlace {
    QList<qsizetype> keyLines;     // the lines of the key, within the section
    qsizetype lastOfSection = -1;  // the line after which a new setting of the section goes
    bool sectionSeen = false;
};

SettingPlace placeOf(const QList<Line>& lines, const QByteArray& section, const QByteArray& key) {
    SettingPlace place;
    // The lines before the first section are outside any.
    bool inSection = section.isEmpty();
    place.sectionSeen = section.isEmpty();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& text = lines[i].text;
        if (isSectionLine(text)) {
            inSection = text.trimmed() == section;
            if (inSection) {
                place.sectionSeen = true;
                place.lastOfSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        const QByteArray lineKey = keyOf(text);
        if (lineKey.isEmpty())
            continue;
        place.lastOfSection = i;
        if (!key.isEmpty() && lineKey == key)
            place.keyLines.append(i);
    }
    return place;
}

QByteArray joined(const QList<Line>& lines, qsizetype reserve) {
    QByteArray result;
    result.reserve(reserve);
    for (const Line& line : lines)
        result += line.text + line.end;
    return result;
}

// The characters the settings' writer leaves as they are in a key.
bool isPlainKeyCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.';
}

bool isPlainKeyPart(const QString& part) {
    return !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), isPlainKeyCharacter);
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The letter after the backslash that stands for `code` in a value ('n' for a line feed, '"' for a
// quote); 0 for a character written as it is or by its number.
char escapeLetter(char16_t code) {
    constexpr std::pair<char16_t, char> kEscapes[] = {{u'\a', 'a'}, {u'\b', 'b'}, {u'\f', 'f'},
                                                      {u'\n', 'n'}, {u'\r', 'r'}, {u'\t', 't'},
                                                      {u'\v', 'v'}, {u'"', '"'},  {u'\\', '\\'}};
    for (const auto& [character, letter] : kEscapes) {
        if (character == code)
            return letter;
    }
    return 0;
}

// A value as the settings' writer writes a text: control characters, quotes and backslashes escaped, a
// leading '@' doubled (else it reads as a type), and in quotes when it holds ';', ',' or '=' (else it
// reads as a comment or a list) or starts or ends with a blank (else the blank is dropped).
QByteArray iniValue(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u';' || code == u',' || code == u'=')
            needsQuotes = true;
        // "\x1" followed by a hex digit would read as one longer code.
        if (escapeNextIfHexDigit && isHexDigit(code)) {
            escaped += QStringLiteral("\\x") + QString::number(code, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        if (const char letter = escapeLetter(code)) {
            escaped += u'\\';
            escaped += QLatin1Char(letter);
        } else if (code <= 0x1F) {
            escaped += QStringLiteral("\\x") + QString::number(code, 16);
            escapeNextIfHexDigit = true;
        } else {
            escaped += c;
        }
    }
    if (needsQuotes || escaped.startsWith(u' ') || escaped.endsWith(u' '))
        escaped = u'"' + escaped + u'"';
    return escaped.toUtf8();
}

}  // namespace

QByteArray withSettingLine(const QByteArray& file, const QByteArray& sectionLine, const QByteArray& keyLine) {
    const QByteArray section = sectionLine.trimmed();
    QList<Line> lines = splitLines(file);
    const SettingPlace place = placeOf(lines, section, keyOf(keyLine));
    for (const qsizetype i : place.keyLines)
        lines[i].text = keyLine;
    if (place.keyLines.isEmpty()) {
        // A line end like the file's own, and one ending the last line before anything follows it.
        const QByteArray end = file.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        if (!lines.isEmpty() && lines.constLast().end.isEmpty())
            lines.last().end = end;
        if (place.sectionSeen && place.lastOfSection >= 0) {
            lines.insert(place.lastOfSection + 1, {keyLine, end});
        } else if (place.sectionSeen) {
            lines.prepend({keyLine, end});
        } else {
            if (!lines.isEmpty())
                lines.append({{}, end});
            lines.append({section, end});
            lines.append({keyLine, end});
        }
    }
    return joined(lines, file.size() + keyLine.size() + sectionLine.size() + 4);
}

QByteArray withoutSettingLine(const QByteArray& file, const QByteArray& sectionLine, const QByteArray& key) {
    QList<Line> lines = splitLines(file);
    const SettingPlace place = placeOf(lines, sectionLine.trimmed(), key.trimmed());
    for (auto i = place.keyLines.crbegin(); i != place.keyLines.crend(); ++i)
        lines.removeAt(*i);
    return joined(lines, file.size());
}

std::optional<SettingLine> settingLine(const QString& key, const QVariant& value, QString* error) {
    const QStringList parts = key.split(u'/');
    if (parts.size() > 2 || !std::all_of(parts.cbegin(), parts.cend(), isPlainKeyPart)) {
        *error = QStringLiteral("\"%1\" is not a key of the settings file").arg(key);
        return std::nullopt;
    }
    switch (value.metaType().id()) {
        case QMetaType::QString:
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
            break;
        default:
            *error = QStringLiteral("the value of %1 is neither text nor a number").arg(key);
            return std::nullopt;
    }
    QString text = value.toString();
    if (text.contains(QChar::Null)) {
        *error = QStringLiteral("the value of %1 holds a NUL character").arg(key);
        return std::nullopt;
    }
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    SettingLine line;
    if (parts.size() == 2)
        line.sectionLine = '[' + parts.first().toLatin1() + ']';
    line.key = parts.last().toLatin1();
    line.keyLine = line.key + '=' + iniValue(text);
    return line;
}

}  // namespace kestal
