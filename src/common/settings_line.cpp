#include "settings_line.h"

#include <QList>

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

}  // namespace

QByteArray withSettingLine(const QByteArray& file, const QByteArray& sectionLine, const QByteArray& keyLine) {
    const QByteArray section = sectionLine.trimmed();
    const QByteArray key = keyOf(keyLine);
    QList<Line> lines = splitLines(file);
    // The lines before the first section are outside any.
    bool inSection = section.isEmpty();
    bool sectionSeen = section.isEmpty();
    bool replaced = false;
    qsizetype lastOfSection = -1;  // the line after which a new setting of the section goes
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& text = lines[i].text;
        if (isSectionLine(text)) {
            inSection = text.trimmed() == section;
            if (inSection) {
                sectionSeen = true;
                lastOfSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        const QByteArray lineKey = keyOf(text);
        if (lineKey.isEmpty())
            continue;
        lastOfSection = i;
        if (!key.isEmpty() && lineKey == key) {
            lines[i].text = keyLine;
            replaced = true;
        }
    }
    if (!replaced) {
        // A line end like the file's own, and one ending the last line before anything follows it.
        const QByteArray end = file.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        if (!lines.isEmpty() && lines.constLast().end.isEmpty())
            lines.last().end = end;
        if (sectionSeen && lastOfSection >= 0) {
            lines.insert(lastOfSection + 1, {keyLine, end});
        } else if (sectionSeen) {
            lines.prepend({keyLine, end});
        } else {
            if (!lines.isEmpty())
                lines.append({{}, end});
            lines.append({section, end});
            lines.append({keyLine, end});
        }
    }
    QByteArray result;
    result.reserve(file.size() + keyLine.size() + sectionLine.size() + 4);
    for (const Line& line : std::as_const(lines))
        result += line.text + line.end;
    return result;
}

}  // namespace kestal
