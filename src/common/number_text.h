#pragma once
// Numbers as the devices and the stored texts write them, and the lenient reading of numbers from text.
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace kestal {

// "Spaced" form: one blank in front of a number that is zero or positive, the minus sign in that place
// otherwise (" 34", "-5"). Used after many command words, so "add:" + spacedNumber(34) is "add: 34".
QString spacedNumber(qint64 value);
QString spacedNumber(double value);
// Appends the spaced form to `text` without a text of its own, for lines made of many numbers.
void appendSpacedNumber(QString& text, qint64 value);
// Plain form: no blank ("34", "-5").
QString plainNumber(qint64 value);
QString plainNumber(double value);

// Where numericValue skips blanks: only in front of the number, or anywhere in the text (blanks, tabs
// and line feeds are then dropped before reading, so "1 2" reads as 12).
enum class NumberBlanks { Leading, Anywhere };

// What the start of a text holds: no number, a number, or a number beyond what can be held (past the
// range of a double, or for whole numbers past 64 bits).
enum class NumberKind { None, Number, TooLarge };

// The number a text starts with: leading blanks skipped, an optional sign, then decimal digits with an
// optional fraction and exponent, or "&H"/"&O" followed by hexadecimal/octal digits. Reading stops at the
// first character that does not fit. `value` is 0 unless `kind` is Number.
struct NumberReading {
    NumberKind kind = NumberKind::None;
    double value = 0;
    bool isNumber() const { return kind == NumberKind::Number; }
};
NumberReading readNumber(QStringView text, NumberBlanks blanks = NumberBlanks::Leading);

// How a number with a fraction is made whole.
enum class WholeRounding { HalfEven, TowardZero, Down };

// The number a text starts with, made whole; TooLarge when the whole number does not fit in 64 bits.
// Plain decimal digits are read exactly, so the largest 64-bit number is a number and one above is not.
struct WholeNumberReading {
    NumberKind kind = NumberKind::None;
    qint64 value = 0;
    bool isNumber() const { return kind == NumberKind::Number; }
};
WholeNumberReading readWholeNumber(QStringView text, WholeRounding rounding = WholeRounding::HalfEven,
                                   NumberBlanks blanks = NumberBlanks::Leading);

// The whole number a text starts with when it lies in low..high; nothing for no number, a number outside
// the range and one too large to hold, so a caller refuses all three alike.
std::optional<qint64> wholeNumberIn(QStringView text, qint64 low, qint64 high,
                                    WholeRounding rounding = WholeRounding::HalfEven);

// The number a box holds: its whole text is one number, blanks around it allowed. Anything else is no
// number, also text that only starts with one ("0x20", " 12abc", "1 2"), so a box never sends or stores
// the number in front of what the user typed after it.
NumberReading readNumberText(QStringView text);
// The whole number a box holds: as readNumberText, and the number has no fraction ("12.7" is none, "12.0"
// and "1e2" are whole). TooLarge when it does not fit in 64 bits.
WholeNumberReading readWholeNumberText(QStringView text);
// The whole number a box holds when it lies in low..high; nothing otherwise.
std::optional<qint64> wholeNumberTextIn(QStringView text, qint64 low, qint64 high);
// Whether the text is nothing but the digits 0 to 9 (at least one): a device reads such a number as it
// stands, where it would take "4.", "1e2" or "&H10" for the number in front.
bool isPlainDigits(QStringView text);
// The message that refuses a box's text, naming the box and its range:
// "Height (Pixels) must be a whole number from 1 to 999999."
QString wholeNumberRefusal(const QString& box, qint64 low, qint64 high);
// The same for a box that takes fractions: "Latitude must be a number from -90 to 90."
QString numberRefusal(const QString& box, double low, double high);

// The four numbers of a dotted IPv4 address a box holds: exactly four parts between dots, each nothing
// but the digits of a number 0 to 255 (blanks around the address or a part allowed). Nothing for any
// other text ("192.168.1", "10.0.0.300", "10.0.0.5abc", an emptied box), which is never sent as some
// other address.
std::optional<std::array<uint8_t, 4>> ipv4Octets(QStringView text);
// "Audio IP Address must be four whole numbers from 0 to 255 separated by dots."
QString ipv4Refusal(const QString& box);

// The lenient reading, for the boxes where no number harmlessly counts as 0: readNumber's value, 0 for
// no number, and infinity (with the number's sign) for a number too large to hold, which every range
// check refuses. Never hand its result to a whole-number conversion unchecked.
double numericValue(QStringView text, NumberBlanks blanks = NumberBlanks::Leading);
// Whether the whole text is one number in the forms numericValue reads (blanks around it allowed): an
// optional sign, digits with an optional fraction and exponent, or "&H"/"&O" and their digits. The
// reading is readNumberText's, with line breaks around the number allowed too; a number too large to
// hold is a number.
bool isNumericText(QStringView text);
// The numeric value of a text of hexadecimal digits (an optional sign, then digits), 0 when there are none.
double hexValue(QStringView text);

// The value of one hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(QChar c);
// The number the hexadecimal digits at the start of a text make, as "&H" and the text read: reading
// stops at the first other character, and a text without a leading digit gives 0. At most 8 digits count.
quint32 leadingHexValue(QStringView text);

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Only for
// values known to fit: beyond 64 bits (infinity too) it saturates, so a range check still refuses it; a
// value that is no number (NaN) gives 0.
qint64 roundHalfEven(double value);

// Splits at `separator` into at most `limit` fields, the last one keeping the rest of the text (an
// empty text is one empty field).
QList<QStringView> splitFields(QStringView text, QChar separator, int limit);

// Two upper-case hexadecimal digits per byte, nothing between them.
QString hexText(const uint8_t* bytes, int count);

}  // namespace kestal
