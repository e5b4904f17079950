#pragma once
// The console's two rewriting aids: binary literals ("&b1010") and inline arithmetic ("?255*0.5").
// The arithmetic is our own small evaluator: numbers and operators only, never names or calls, so a
// typed line can compute but never run anything.
#include <QString>
#include <QStringView>
#include <optional>

namespace kestal {

enum class BinToDecError { None, InvalidArgument, Overflow };

// The value of a text of binary digits read from the last digit (weight 1) to the first; any number of
// leading zeros. Empty gives 0. A character other than 0 and 1 is an invalid argument; a 1 of weight
// 2^31 or more an overflow. On an error the result is empty and `error` (when given) says which.
std::optional<qint32> BinToDec(QStringView digits, BinToDecError* error = nullptr);

// The deepest nesting of parentheses and signs the evaluator takes.
inline constexpr int kMaxExpressionDepth = 64;

// Evaluates arithmetic with the usual precedence of the console's expressions, highest first: "^"
// (left to right), unary minus, "*" and "/", "\" (integer division), "Mod", "+" and "-"; parentheses;
// decimal numbers with fraction and exponent and "&H" hexadecimal (up to eight digits). Empty when the
// text is not such an expression or its value is undefined (division by zero, overflow).
std::optional<double> evaluateExpression(QStringView text);

// A value as the console prints it: whole values without a point, others with "." and up to 15
// significant digits.
QString expressionValueText(double value);

// The line as the console sends it (already trimmed): a binary literal "&b..." replaced by its decimal
// value (an invalid literal drops itself and what follows), then an expression after the first "?"
// replaced by one blank and its value (an invalid expression leaves the text before "?" and the blank).
QString rewriteConsoleLine(const QString& line);

}  // namespace kestal
