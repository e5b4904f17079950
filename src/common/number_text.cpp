/*
 * Converts numbers to text and back, and splits or checks short texts such as addresses. Most
 * readers rest on scanNumber, which takes the longest number at the start of a text and records
 * its value, base, digits and end. readNumber and readWholeNumber ignore what follows the number,
 * while readNumberText and readWholeNumberText refuse anything but blanks there. The functions
 * ending in In add a range check. Failures come back as a NumberKind or an empty optional, so
 * callers must test the result before using the value.
 */
#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace kestal {

namespace {

QString formatDouble(double value) {
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("0");
    // Whole values below 1e15 go through an integer, which also turns a negative zero into "0".
    // From 1e15 on, the 15-digit format writes an exponent, as in "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, as the usual number-to-text conversion gives, without trailing zeros.
    return QString::number(value, 'g', 15);
}

int digitValue(QChar c, int base) {
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'z')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'Z')
        v = c.unicode() - u'A' + 10;
    // The base is checked last, for digits and letters alike: 'G' counts as 16 and is refused in
    // base 16, '8' is refused in base 8.
    return v >= 0 && v < base ? v : -1;
}

// Leaves pos on the first character that is no digit of the base. Without any digit the result is
// 0 and pos has not moved, so a caller that must tell this from a real 0 compares positions. A
// double cannot wrap on long input; it loses exactness above 2^53 and ends at infinity.
double readDigits(QStringView text, qsizetype& pos, int base) {
    double value = 0;
    for (; pos < text.size(); ++pos) {
        const int d = digitValue(text[pos], base);
        if (d < 0)
            break;
        value = value * base + d;
    }
    return value;
}

}  // namespace

int hexDigitValue(QChar c) {
    return digitValue(c, 16);
}

quint32 leadingHexValue(QStringView text) {
    // Eight hex digits fill 32 bits exactly, so the value cannot overflow; a ninth digit is
    // ignored. "1Fx" gives 31, and a text without a leading hex digit gives 0.
    constexpr qsizetype kMaxDigits = 8;
    quint32 value = 0;
    for (qsizetype i = 0; i < qMin(text.size(), kMaxDigits); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<quint32>(digit);
    }
    return value;
}

QString spacedNumber(qint64 value) {
    QString text;
    appendSpacedNumber(text, value);
    return text;
}

void appendSpacedNumber(QString& text, qint64 value) {
    // A blank, the sign and 19 digits at most.
    std::array<char, 21> digits;
    digits[0] = ' ';
    const char* end = std::to_chars(digits.data() + 1, digits.data() + digits.size(), value).ptr;
    // The number is written from index 1 on. The blank at index 0 is included only when there is
    // no minus sign, so 5 becomes " 5" and -5 stays "-5".
    const char* from = value < 0 ? digits.data() + 1 : digits.data();
    text.append(QLatin1String(from, end - from));
}

QString spacedNumber(double value) {
    const QString text = formatDouble(value);
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

QString plainNumber(qint64 value) {
    return QString::number(value);
}

QString plainNumber(double value) {
    return formatDouble(value);
}

namespace {

// Where the number at the start of a text stands and what it reads as.
struct ScannedNumber {
    NumberReading reading;
    QStringView digits;  // the number's text after its sign (the digits alone after &H and &O)
    int base = 10;
    bool plainWhole = false;  // decimal digits without a fraction or an exponent
    bool negative = false;
    qsizetype end = 0;  // where the number's text ends
};

ScannedNumber scanNumber(QStringView text) {
    ScannedNumber scanned;
    qsizetype pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    // "&HFF" reads as 255 and "&o17" as 15. The prefix takes no sign: "-&H10" goes on to the
    // decimal part, finds no digit after the sign and is no number.
    if (pos + 1 < text.size() && text[pos] == u'&') {
        const QChar kind = text[pos + 1].toUpper();
        if (kind == u'H' || kind == u'O') {
            pos += 2;
            const qsizetype first = pos;
            scanned.base = kind == u'H' ? 16 : 8;
            const double value = readDigits(text, pos, scanned.base);
            scanned.digits = text.mid(first, pos - first);
            if (scanned.digits.isEmpty())
                return scanned;
            scanned.reading = std::isfinite(value) ? NumberReading{NumberKind::Number, value}
                                                   : NumberReading{NumberKind::TooLarge, 0};
            scanned.end = pos;
            return scanned;
        }
    }
    // Sign, digits, fraction and exponent: collect the longest such prefix and convert it at once, so
    // the result is exactly what the decimal text denotes.
    const qsizetype start = pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        scanned.negative = text[pos++] == u'-';
    const qsizetype mantissa = pos;
    // isDigit also accepts the digits of other scripts; the limit of 128 keeps to 0 to 9.
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128)
        ++pos;
    const qsizetype wholeEnd = pos;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128)
            ++pos;
    }
    // A sign or a point on its own is no number, but "5." and ".5" are.
    if (pos == mantissa || (pos == mantissa + 1 && text[mantissa] == u'.'))
        return scanned;
    if (pos < text.size() && (text[pos] == u'E' || text[pos] == u'e')) {
        qsizetype exp = pos + 1;
        if (exp < text.size() && (text[exp] == u'+' || text[exp] == u'-'))
            ++exp;
        const qsizetype expDigits = exp;
        while (exp < text.size() && text[exp].isDigit() && text[exp].unicode() < 128)
            ++exp;
        // The exponent belongs to the number only when it has a digit: "2E+" reads as 2 and ends
        // before the E.
        if (exp > expDigits)
            pos = exp;
    }
    scanned.plainWhole = pos == wholeEnd;
    scanned.end = pos;
    scanned.digits = text.mid(mantissa, pos - mantissa);
    // The prefix is always a well-formed number, so the conversion fails only on range: an overflow
    // gives infinity, an underflow 0.
    const double value = text.mid(start, pos - start).toDouble();
    scanned.reading = std::isinf(value) ? NumberReading{NumberKind::TooLarge, 0}
                                        : NumberReading{NumberKind::Number, std::isnan(value) ? 0 : value};
    return scanned;
}

// The value of unsigned digits in a base, or nothing when it is above `limit`.
std::optional<quint64> exactDigits(QStringView digits, int base, quint64 limit) {
    // Each character must be a digit of the base, as scanNumber leaves them; the -1 for any other
    // would become a huge unsigned number.
    quint64 value = 0;
    for (QChar c : digits) {
        const quint64 d = quint64(digitValue(c, base));
        // Tested before multiplying, so value never wraps. With limit 255 and base 16, "100"
        // reaches 16 after two digits; 16 is above 255 / 16 = 15, so the third is refused.
        if (value > (limit - d) / quint64(base))
            return std::nullopt;
        value = value * quint64(base) + d;
    }
    return value;
}

// Blanks inside a number vanish too, so "1 2" becomes "12".
QString packedBlanks(QStringView text) {
    QString packed = text.toString();
    packed.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    return packed;
}

// 2^63: the first value past the 64-bit range on either side but the lowest.
constexpr double kWholeLimit = 9223372036854775808.0;

}  // namespace

NumberReading readNumber(QStringView text, NumberBlanks blanks) {
    // The packed copy lives until the inner call returns, and the result keeps no view into it.
    if (blanks == NumberBlanks::Anywhere)
        return readNumber(packedBlanks(text), NumberBlanks::Leading);
    return scanNumber(text).reading;
}

WholeNumberReading readWholeNumber(QStringView text, WholeRounding rounding, NumberBlanks blanks) {
    if (blanks == NumberBlanks::Anywhere)
        return readWholeNumber(packedBlanks(text), rounding, NumberBlanks::Leading);
    const ScannedNumber scanned = scanNumber(text);
    if (!scanned.reading.isNumber())
        return {scanned.reading.kind, 0};
    // These digits are read again as integers because a double rounds above 2^53: 9007199254740993
    // would come back as 9007199254740992. They have no fraction, so the rounding mode plays no
    // part.
    if (scanned.base != 10 || scanned.plainWhole) {
        // Exact, so the largest 64-bit number is held and one above is not; the lowest is held too.
        constexpr quint64 kLargest = quint64(std::numeric_limits<qint64>::max());
        const std::optional<quint64> magnitude =
            exactDigits(scanned.digits, scanned.base, scanned.negative ? kLargest + 1 : kLargest);
        if (!magnitude)
            return {NumberKind::TooLarge, 0};
        // Negated while still unsigned: a magnitude of 2^63 has no positive qint64, but 0 - 2^63
        // wraps to the bit pattern of the lowest one.
        return {NumberKind::Number, scanned.negative ? qint64(0 - *magnitude) : qint64(*magnitude)};
    }
    const double value = scanned.reading.value;
    double whole = 0;
    // 2.5 gives 2 with HalfEven and 3.5 gives 4; -2.5 gives -2 with TowardZero and -3 with Down.
    switch (rounding) {
        case WholeRounding::HalfEven:
            whole = std::nearbyint(value);
            break;
        case WholeRounding::TowardZero:
            whole = std::trunc(value);
            break;
        case WholeRounding::Down:
            whole = std::floor(value);
            break;
    }
    // Must come before the cast, which is undefined for a double outside the range. -2^63 itself
    // fits, 2^63 does not.
    if (whole >= kWholeLimit || whole < -kWholeLimit)
        return {NumberKind::TooLarge, 0};
    return {NumberKind::Number, static_cast<qint64>(whole)};
}

std::optional<qint64> wholeNumberIn(QStringView text, qint64 low, qint64 high, WholeRounding rounding) {
    const WholeNumberReading reading = readWholeNumber(text, rounding);
    // The range is tested after rounding: with HalfEven and a high of 255, "255.4" is accepted as
    // 255. Text after the number does not matter, so "12abc" counts as 12.
    if (!reading.isNumber() || reading.value < low || reading.value > high)
        return std::nullopt;
    return reading.value;
}

namespace {

// Whether only blanks follow the number scanned.
bool isWholeText(QStringView text, const ScannedNumber& scanned) {
    for (qsizetype pos = scanned.end; pos < text.size(); ++pos) {
        if (text[pos] != u' ' && text[pos] != u'\t')
            return false;
    }
    // An empty or blank text passes the loop, so the kind has to refuse it. A number that is too
    // large still counts as a whole text, and its kind reaches the caller.
    return scanned.reading.kind != NumberKind::None;
}

}  // namespace

NumberReading readNumberText(QStringView text) {
    const ScannedNumber scanned = scanNumber(text);
    return isWholeText(text, scanned) ? scanned.reading : NumberReading{};
}

WholeNumberReading readWholeNumberText(QStringView text) {
    const ScannedNumber scanned = scanNumber(text);
    if (!isWholeText(text, scanned))
        return {};
    // A fraction is refused here, not rounded: "5.0" and "1E3" pass, "5.5" does not. A number that
    // is too large skips this test and is reported by the reading below.
    if (scanned.reading.isNumber() && scanned.reading.value != std::trunc(scanned.reading.value))
        return {};
    return readWholeNumber(text);
}

std::optional<qint64> wholeNumberTextIn(QStringView text, qint64 low, qint64 high) {
    // Stricter than wholeNumberIn: "12abc" and "255.4" are refused whatever the range.
    const WholeNumberReading reading = readWholeNumberText(text);
    if (!reading.isNumber() || reading.value < low || reading.value > high)
        return std::nullopt;
    return reading.value;
}

bool isPlainDigits(QStringView text) {
    // The test for empty is needed because all_of holds for a text without characters.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString wholeNumberRefusal(const QString& box, qint64 low, qint64 high) {
    return QStringLiteral("%1 must be a whole number from %2 to %3.")
        .arg(box, plainNumber(low), plainNumber(high));
}

std::optional<std::array<uint8_t, 4>> ipv4Octets(QStringView text) {
    const QList<QStringView> parts = text.split(u'.');
    // The split keeps empty parts, so "1..2.3" has four and fails at the digit test, while
    // "1.2.3.4." has five and fails here.
    if (parts.size() != 4)
        return std::nullopt;
    std::array<uint8_t, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        const QStringView part = parts[i].trimmed();
        // At most three digits: "0000255" is no way to write an octet, and no number overflows.
        if (part.size() > 3 || !isPlainDigits(part))
            return std::nullopt;
        // Read as decimal even with leading zeros: "010" is 10.
        const int value = part.toInt();
        if (value > 255)
            return std::nullopt;
        octets[i] = uint8_t(value);
    }
    return octets;
}

QString ipv4Refusal(const QString& box) {
    return QStringLiteral("%1 must be four whole numbers from 0 to 255 separated by dots.").arg(box);
}

QString numberRefusal(const QString& box, double low, double high) {
    return QStringLiteral("%1 must be a number from %2 to %3.").arg(box, plainNumber(low), plainNumber(high));
}

double numericValue(QStringView text, NumberBlanks blanks) {
    if (blanks == NumberBlanks::Anywhere)
        return numericValue(packedBlanks(text), NumberBlanks::Leading);
    const ScannedNumber scanned = scanNumber(text);
    if (scanned.reading.kind != NumberKind::TooLarge)
        return scanned.reading.value;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The reading of a number that is too large holds 0, so the sign comes from the scan. &H and
    // &O numbers never set it and give plus infinity.
    return scanned.negative ? -kInfinity : kInfinity;
}

bool isNumericText(QStringView text) {
    // The box reading with every kind of blank around the number allowed.
    return readNumberText(text.trimmed()).kind != NumberKind::None;
}

// Takes bare hex digits with an optional sign: "-1F" gives -31. A prefix is not known here, so
// "&H10" stops at the '&' and gives 0.
double hexValue(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        negative = text[pos++] == u'-';
    const double value = readDigits(text, pos, 16);
    return negative ? -value : value;
}

qint64 roundHalfEven(double value) {
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
    // 9.2e18 lies a little below 2^63, so values from there on become the largest number, and
    // those that reach the cast fit.
    if (rounded >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

// Gives at most `limit` fields, and the last keeps the rest with its separators: "a,b,c" with
// limit 2 gives "a" and "b,c". An empty text gives one empty field. The fields are views into
// `text`, whose characters must outlive them.
QList<QStringView> splitFields(QStringView text, QChar separator, int limit) {
    QList<QStringView> fields;
    qsizetype start = 0;
    while (fields.size() < limit - 1) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            break;
        fields.append(text.mid(start, at - start));
        start = at + 1;
    }
    fields.append(text.mid(start));
    return fields;
}

QString hexText(const uint8_t* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    // Starts uninitialized, so the loop has to fill both characters of each byte, high half first:
    // 10 becomes "0A".
    QString text(2 * qsizetype(count), Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < count; ++i) {
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 15]);
    }
    return text;
}

}  // namespace kestal
