/*
 * Rewrites a console line before it is sent: a binary literal first, then an expression, so
 * "?2*&b11" becomes "?2*3" and then a blank and 6. The arithmetic is a recursive descent parser in
 * which each precedence level calls the next tighter one, and primary() comes back to additive()
 * for parentheses. The levels share the read position, the nesting depth and a failure flag that
 * is never cleared, so a parser object serves one parse() call.
 */
#include "console_expression.h"

#include "common/number_text.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace kestal {

std::optional<qint32> BinToDec(QStringView digits, BinToDecError* error) {
    const auto fail = [error](BinToDecError why) {
        if (error)
            *error = why;
        return std::optional<qint32>();
    };
    if (error)
        *error = BinToDecError::None;
    quint32 value = 0;
    qsizetype weightExponent = 0;
    // Reading from the right means that, of two faults, the one nearer the end is reported. "101"
    // adds 1 and 4 to give 5.
    for (qsizetype i = digits.size() - 1; i >= 0; --i, ++weightExponent) {
        const QChar digit = digits[i];
        if (digit == u'1') {
            // Weight 2^30 is the highest that fits a positive qint32: 31 ones give 2147483647.
            if (weightExponent >= 31)
                return fail(BinToDecError::Overflow);
            value |= quint32(1) << weightExponent;
        } else if (digit != u'0') {
            return fail(BinToDecError::InvalidArgument);
        }
    }
    return static_cast<qint32>(value);
}

namespace {

// Recursive descent over the text; any failure leaves `failed` set and the value meaningless.
class ExpressionParser {
  public:
    explicit ExpressionParser(QStringView text) : text_(text) {}

    std::optional<double> parse() {
        const double value = additive();
        skipBlanks();
        // Text left over, as in "2 2", makes the whole expression invalid. Sums and products are
        // not checked for overflow where they are formed, so the final value is checked here.
        if (failed_ || position_ != text_.size() || !std::isfinite(value))
            return std::nullopt;
        return value == 0 ? 0.0 : value;  // no "-0"
    }

  private:
    double fail() {
        failed_ = true;
        return 0;
    }
    void skipBlanks() {
        while (position_ < text_.size() && (text_[position_] == u' ' || text_[position_] == u'\t'))
            ++position_;
    }
    bool take(QChar c) {
        // Blanks are skipped even when the character does not match, so callers can try one
        // operator after another.
        skipBlanks();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }
    static bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
    bool takeMod() {
        skipBlanks();
        if (text_.mid(position_, 3).compare(u"mod", Qt::CaseInsensitive) != 0)
            return false;
        // The word must end here: "7 mod 3" and "7mod(3)" are taken, "7 mod3" is not.
        if (position_ + 3 < text_.size() && isNameCharacter(text_[position_ + 3]))
            return false;
        position_ += 3;
        return true;
    }
    // Integer operands of "\" and "Mod": rounded half to even, and they must fit 32 bits.
    std::optional<qint64> wholeOperand(double value) {
        // Keeps huge values away from the rounding. The exact range test has to follow it, because
        // 2147483647.5 passes here and rounds to 2147483648.
        if (!std::isfinite(value) || std::abs(value) > 2147483647.5)
            return std::nullopt;
        const qint64 whole = roundHalfEven(value);
        if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return whole;
    }

    double additive() {
        double value = modulo();
        // Looping instead of recursing on the right operand groups from the left: 10-3-2 is 5, not
        // 9.
        while (!failed_) {
            if (take(u'+'))
                value += modulo();
            else if (take(u'-'))
                value -= modulo();
            else
                break;
        }
        return value;
    }
    double modulo() {
        double value = integerDivision();
        while (!failed_ && takeMod()) {
            const auto left = wholeOperand(value);
            // The right operand is read one level tighter, so 17 Mod 9\2 works out 9\2 = 4 first
            // and gives 1.
            const auto right = wholeOperand(integerDivision());
            if (!left || !right || *right == 0)
                return fail();
            // The remainder takes the sign of the left operand: -7 Mod 3 is -1.
            value = static_cast<double>(*left % *right);
        }
        return value;
    }
    double integerDivision() {
        double value = multiplicative();
        while (!failed_ && take(u'\\')) {
            const auto left = wholeOperand(value);
            const auto right = wholeOperand(multiplicative());
            // Zero is tested after rounding, so 5\0.5 fails as well: 0.5 rounds to 0.
            if (!left || !right || *right == 0)
                return fail();
            // The operands are already rounded and the quotient is cut toward zero: 7.5\2 is 8\2 =
            // 4, and -7\2 is -3.
            value = static_cast<double>(*left / *right);
        }
        return value;
    }
    double multiplicative() {
        double value = unary();
        while (!failed_) {
            if (take(u'*')) {
                value *= unary();
            } else if (take(u'/')) {
                const double divisor = unary();
                // A divisor that failed to parse also arrives as 0 and ends here.
                if (divisor == 0)
                    return fail();
                value /= divisor;
            } else {
                break;
            }
        }
        return value;
    }
    // Signs bind less tightly than "^": -2^2 is -4.
    double unary() {
        if (take(u'-'))
            return -deeper(&ExpressionParser::unary);
        if (take(u'+'))
            return deeper(&ExpressionParser::unary);
        return power();
    }
    // The operand after a sign, one level deeper.
    double deeper(double (ExpressionParser::*operand)()) {
        // Each sign is one more recursive call, so the depth bounds the stack: 64 signs in a row
        // pass, the 65th fails. The count stays raised after a failure, which matters little as
        // the flag already ends the parse.
        if (++depth_ > kMaxExpressionDepth)
            return fail();
        const double value = (this->*operand)();
        --depth_;
        return value;
    }
    double power() {
        double value = primary();
        // Left to right: 2^3^2 is 8^2 = 64, not 2^9.
        while (!failed_ && take(u'^')) {
            const double exponent = exponentOperand();
            if (failed_)
                break;
            value = std::pow(value, exponent);
            // Catches 0^-1, which is infinite, and (-8)^0.5, which is not a number.
            if (!std::isfinite(value))
                return fail();
        }
        return value;
    }
    // An exponent may carry its own sign: 2^-1 is 0.5.
    double exponentOperand() {
        if (take(u'-'))
            return -deeper(&ExpressionParser::exponentOperand);
        if (take(u'+'))
            return deeper(&ExpressionParser::exponentOperand);
        return primary();
    }
    double primary() {
        if (failed_)
            return 0;
        if (take(u'(')) {
            // Parentheses and signs draw on the same depth, so "(-(" is three levels deep.
            if (++depth_ > kMaxExpressionDepth)
                return fail();
            const double value = additive();
            --depth_;
            if (!take(u')'))
                return fail();
            return value;
        }
        skipBlanks();
        if (position_ + 1 < text_.size() && text_[position_] == u'&' &&
            (text_[position_ + 1] == u'h' || text_[position_ + 1] == u'H'))
            return hexNumber();
        return decimalNumber();
    }
    double hexNumber() {
        position_ += 2;
        quint64 value = 0;
        int digits = 0;
        while (position_ < text_.size() && hexDigitValue(text_[position_]) >= 0) {
            // Digits are counted, not value, so leading zeros use up the eight. The number is
            // unsigned: &HFFFFFFFF is 4294967295, not -1.
            if (++digits > 8)
                return fail();
            value = value * 16 + static_cast<quint64>(hexDigitValue(text_[position_++]));
        }
        return digits == 0 ? fail() : static_cast<double>(value);
    }
    double decimalNumber() {
        const qsizetype start = position_;
        const auto digitRun = [this] {
            const qsizetype from = position_;
            while (position_ < text_.size() && text_[position_] >= u'0' && text_[position_] <= u'9')
                ++position_;
            return position_ - from;
        };
        qsizetype mantissaDigits = digitRun();
        if (position_ < text_.size() && text_[position_] == u'.') {
            ++position_;
            mantissaDigits += digitRun();
        }
        // One digit on either side of the point is enough for this test; a lone point fails.
        if (mantissaDigits == 0)
            return fail();
        if (position_ < text_.size() && (text_[position_] == u'e' || text_[position_] == u'E')) {
            ++position_;
            if (position_ < text_.size() && (text_[position_] == u'+' || text_[position_] == u'-'))
                ++position_;
            // An "e" straight after a number must be an exponent, so "2e" or "2e+" fails instead
            // of stopping at the 2.
            if (digitRun() == 0)
                return fail();
        }
        bool ok = false;
        // The C locale reads "." as the decimal point whatever the user's language. Values beyond
        // a double, such as 1e999, fail below.
        const double value = QLocale::c().toDouble(text_.mid(start, position_ - start), &ok);
        return ok && std::isfinite(value) ? value : fail();
    }

    QStringView text_;
    qsizetype position_ = 0;
    int depth_ = 0;
    bool failed_ = false;
};

}  // namespace

std::optional<double> evaluateExpression(QStringView text) {
    return ExpressionParser(text).parse();
}

QString expressionValueText(double value) {
    // Below 1e15 a whole double converts to qint64 exactly, and the cast stays in range. From
    // there on the general format takes over: 1e15 prints as "1E+15".
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15).toUpper();
}

QString rewriteConsoleLine(const QString& line) {
    QString rewritten = line;
    const qsizetype binary = rewritten.indexOf(QLatin1StringView("&b"), 0, Qt::CaseInsensitive);
    if (binary >= 0) {
        // The literal runs to the end of the line, so "A&b101 1" is invalid because of the blank
        // and leaves "A". A bare "&b" has no digits and becomes 0.
        const std::optional<qint32> value = BinToDec(QStringView(rewritten).mid(binary + 2));
        rewritten = rewritten.left(binary) + (value ? QString::number(*value) : QString());
    }
    // "A?255*0.5" becomes "A 127.5". Only the first "?" starts an expression; a second one makes
    // it invalid.
    const qsizetype question = rewritten.indexOf(u'?');
    if (question >= 0) {
        const std::optional<double> value = evaluateExpression(QStringView(rewritten).mid(question + 1));
        rewritten = rewritten.left(question) + u' ' + (value ? expressionValueText(*value) : QString());
    }
    return rewritten;
}

}  // namespace kestal
