/*
 * Builds single CSV fields, doubling inner quotes when a field is quoted. csvTextField first looks
 * for a leading formula character and otherwise falls through to csvField.
 */
#include "csv_field.h"

#include <algorithm>

namespace kestal {

namespace {

bool startsLikeAFormula(const QString& text) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && kFormulaStarts.contains(text.front());
}

QString quoted(QString text) {
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QString csvField(const QString& text, CsvQuoting quoting) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    if (quoting == CsvQuoting::WhenNeeded &&
        std::none_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); }))
        return text;
    return quoted(text);
}

QString csvTextField(const QString& text, CsvQuoting quoting) {
    // The result is quoted whatever the caller asked for: "-5" is written as an apostrophe and -5
    // inside double quotes, even with WhenNeeded.
    if (startsLikeAFormula(text))
        return quoted(QLatin1Char('\'') + text);
    return csvField(text, quoting);
}

}  // namespace kestal
