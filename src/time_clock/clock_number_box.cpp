/*
 * Settles a box's text by applying one correction a round until none is left, and rounds the
 * settled text to a whole field value.
 */
#include "clock_number_box.h"

#include "common/number_text.h"

namespace kestal {

namespace {

// Every correction leaves a number the next round accepts or shortens, so a few rounds settle any text.
constexpr int kMaxRounds = 8;

std::optional<QString> correctOnce(const QString& text, double maximum, int keptCharacters) {
    if (!isNumericText(text))
        return plainNumber(numericValue(text));
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    // Only a minus with nothing but blanks before it is removed; one that follows other characters
    // stays.
    if (minus >= 0 && text.left(minus).trimmed().isEmpty())
        return QString(text).remove(minus, 1);
    // With maximum 135 and one kept character, "-150" becomes "150" in one round and "0" in the
    // next.
    if (numericValue(text) > maximum)
        return text.right(keptCharacters);
    return std::nullopt;
}

}  // namespace

QString correctedNumberText(const QString& text, double maximum, int keptCharacters) {
    QString current = text;
    for (int round = 0; round < kMaxRounds && !current.isEmpty(); ++round) {
        const std::optional<QString> next = correctOnce(current, maximum, keptCharacters);
        if (!next)
            return current;
        current = *next;
    }
    // Rounds used up without a settled text give "0".
    return current.isEmpty() ? current : QStringLiteral("0");
}

std::optional<qint64> numberBoxValue(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return roundHalfEven(numericValue(text));
}

}  // namespace kestal
