#include "number_text.h"

#include <cmath>
#include <limits>

namespace kestal {

namespace {

QString formatDouble(double value) {
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("0");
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
    return v >= 0 && v < base ? v : -1;
}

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
    return value < 0 ? plainNumber(value) : QLatin1Char(' ') + plainNumber(value);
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

double numericValue(QStringView text, NumberBlanks blanks) {
    if (blanks == NumberBlanks::Anywhere) {
        QString packed = text.toString();
        packed.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
        return numericValue(packed, NumberBlanks::Leading);
    }
    qsizetype pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    if (pos + 1 < text.size() && text[pos] == u'&') {
        const QChar kind = text[pos + 1].toUpper();
        if (kind == u'H' || kind == u'O') {
            pos += 2;
            return readDigits(text, pos, kind == u'H' ? 16 : 8);
        }
    }
    // Sign, digits, fraction and exponent: collect the longest such prefix and convert it at once, so
    // the result is exactly what the decimal text denotes.
    const qsizetype start = pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        ++pos;
    const qsizetype mantissa = pos;
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128)
        ++pos;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128)
            ++pos;
    }
    if (pos == mantissa || (pos == mantissa + 1 && text[mantissa] == u'.'))
        return 0;
    if (pos < text.size() && (text[pos] == u'E' || text[pos] == u'e')) {
        qsizetype exp = pos + 1;
        if (exp < text.size() && (text[exp] == u'+' || text[exp] == u'-'))
            ++exp;
        const qsizetype expDigits = exp;
        while (exp < text.size() && text[exp].isDigit() && text[exp].unicode() < 128)
            ++exp;
        if (exp > expDigits)
            pos = exp;
    }
    bool ok = false;
    const double value = text.mid(start, pos - start).toString().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

bool isNumericText(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    qsizetype pos = 0;
    if (trimmed.size() > 2 && trimmed[0] == u'&') {
        const QChar kind = trimmed[1].toUpper();
        if (kind != u'H' && kind != u'O')
            return false;
        pos = 2;
        readDigits(trimmed, pos, kind == u'H' ? 16 : 8);
        return pos == trimmed.size();
    }
    if (trimmed[pos] == u'+' || trimmed[pos] == u'-')
        ++pos;
    qsizetype digits = 0;
    const auto skipDigits = [&] {
        while (pos < trimmed.size() && trimmed[pos] >= u'0' && trimmed[pos] <= u'9') {
            ++pos;
            ++digits;
        }
    };
    skipDigits();
    if (pos < trimmed.size() && trimmed[pos] == u'.') {
        ++pos;
        skipDigits();
    }
    if (digits == 0)
        return false;
    if (pos < trimmed.size() && (trimmed[pos] == u'E' || trimmed[pos] == u'e')) {
        ++pos;
        if (pos < trimmed.size() && (trimmed[pos] == u'+' || trimmed[pos] == u'-'))
            ++pos;
        digits = 0;
        skipDigits();
        if (digits == 0)
            return false;
    }
    return pos == trimmed.size();
}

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
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
    if (rounded >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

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
    QString text;
    text.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 15]);
    }
    return text;
}

}  // namespace kestal
