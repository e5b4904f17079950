// Feeds arbitrary typed lines to the console's rewriting aids: the expression evaluator, BinToDec and
// the whole rewrite. Checks that results are finite, that BinToDec agrees with a plain reading of the
// digits, and that the rewrite keeps the text before the literal or "?".
#include "console_expression.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

std::optional<qint32> plainBinary(QStringView digits) {
    qint64 value = 0;
    for (const QChar digit : digits) {
        if (digit != u'0' && digit != u'1')
            return std::nullopt;
        value = value * 2 + (digit == u'1');
        if (value > 0x7FFFFFFF)
            return std::nullopt;
    }
    return static_cast<qint32>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::optional<double> value = evaluateExpression(text)) {
        if (!std::isfinite(*value) || expressionValueText(*value).isEmpty())
            std::abort();
    }
    BinToDecError error = BinToDecError::None;
    const std::optional<qint32> binary = BinToDec(text, &error);
    if (binary != plainBinary(text) || binary.has_value() != (error == BinToDecError::None))
        std::abort();
    const QString rewritten = rewriteConsoleLine(text);
    const qsizetype literal = text.indexOf(QLatin1StringView("&b"), 0, Qt::CaseInsensitive);
    const qsizetype question = text.indexOf(u'?');
    qsizetype kept = text.size();
    if (literal >= 0)
        kept = literal;
    if (question >= 0 && question < kept)
        kept = question;
    if (!rewritten.startsWith(QStringView(text).left(kept)))
        std::abort();
    return 0;
}
