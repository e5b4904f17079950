/*
 * Reads version numbers out of definitions text by plain word matching: textLines() cuts the
 * lines, splitWords() the words, and each reader looks for its names at fixed word positions. Both
 * return no value when their names are not found, so callers must test the result before using it.
 */
#include "firmware_definitions.h"

#include "common/number_text.h"

#include <QRegularExpression>

namespace kestal {

namespace {

constexpr int kMaxDefinitionWords = 10;
constexpr int kDmxVersionParts = 3;

}  // namespace

QStringList splitWords(QStringView text, int maxWords) {
    QStringList words;
    qsizetype start = 0;
    // Stops one word short so that the append below can take the rest: "a b c d" with maxWords 3
    // gives "a", "b" and "c d". An empty text gives one empty word.
    while (words.size() < maxWords - 1) {
        const qsizetype blank = text.indexOf(u' ', start);
        if (blank < 0)
            break;
        words.append(text.mid(start, blank - start).toString());
        start = blank + 1;
    }
    words.append(text.mid(start).toString());
    return words;
}

QStringList textLines(QStringView text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.toString().split(lineEnd);
    // A final line end closes the last line; it does not open another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QString> bridgeVersionText(QStringView fileText) {
    std::optional<QString> version;
    for (const QString& line : textLines(fileText)) {
        const QStringList words = splitWords(line, kMaxDefinitionWords);
        if (words.size() >= 3 && words[1] == QStringLiteral("versionStr")) {
            QString text = words[2];
            text.remove(u'"');
            text.remove(u'.');
            version = text;
        }
    }
    return version;
}

std::optional<QString> dmxVersionText(QStringView fileText) {
    double parts[kDmxVersionParts] = {};
    const QString names[kDmxVersionParts] = {QStringLiteral("VERSIONMAJ"), QStringLiteral("VERSIONMIN"),
                                             QStringLiteral("VERSIONREV")};
    int hits = 0;
    for (QString line : textLines(fileText)) {
        // Tabs become blanks before double blanks are merged, so a tab next to a blank separates
        // words only once.
        line.replace(u'\t', u' ');
        line.replace(QStringLiteral("  "), QStringLiteral(" "));
        line.remove(u')');
        line.remove(u'(');
        // Hexadecimal values then read as numbers.
        line.replace(QStringLiteral("0x"), QStringLiteral("&h"));
        const QStringList words = splitWords(line, kMaxDefinitionWords);
        if (words.size() < 3 || words[0].toUpper() != QStringLiteral("#DEFINE"))
            continue;
        const QString name = words[1].toUpper();
        for (int part = 0; part < kDmxVersionParts; ++part) {
            if (name == names[part]) {
                parts[part] = numericValue(words[2]);
                ++hits;
            }
        }
    }
    // Matches are counted, not names: three names with one of them defined twice make four, and no
    // version is given.
    if (hits != kDmxVersionParts)
        return std::nullopt;
    // The parts are joined without padding: 1, 0x0A and 3 give "1103".
    return plainNumber(parts[0]) + plainNumber(parts[1]) + plainNumber(parts[2]);
}

}  // namespace kestal
