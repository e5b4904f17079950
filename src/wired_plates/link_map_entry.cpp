/*
 * Reads a link map kept as hex text into entries, list lines and upload bytes, and edits that text
 * at multiples of 16 digits. Reading goes through the lenient hex functions, so a short or non-hex
 * group gives zeros in its place rather than an error. The edits move digits without checking
 * them, which leaves well-formed entries to the caller. Besides its arguments the code needs the
 * room map's name tables, which linkEntryLine indexes with the room and channel it decodes.
 */
#include "link_map_entry.h"

#include "common/number_text.h"
#include "database/room_map.h"
#include "lenient_hex.h"

#include <cmath>

namespace kestal {

namespace {

constexpr uint8_t kEnabledState = 0x40;
constexpr int kLabelLimit = 14;
constexpr int kLabelKept = 12;

// Room for the longest line, 77 characters: two names of 16 and five numbers.
constexpr qsizetype kLineRoom = 96;

// Appends the last `width` characters of `width` blanks and the blank-led number.
void appendRightAligned(QString& line, qint64 value, int width) {
    const qsizetype start = line.size();
    line.resize(start + width, QLatin1Char(' '));
    appendSpacedNumber(line, value);
    // For 5 in width 2 the line gains two blanks and " 5"; cutting the first two of those four
    // characters leaves " 5", while 12 leaves "12".
    line.remove(start, line.size() - start - width);
}

void appendNameLabel(QString& line, const QString& name) {
    if (name.isEmpty())
        return;
    line += QLatin1Char('[');
    // A name of 14 stays whole and one of 15 becomes 12 characters and two dots, so a label never
    // passes 16 with its brackets.
    if (name.size() > kLabelLimit) {
        line += QStringView(name).left(kLabelKept);
        line += QLatin1String("..");
    } else {
        line += name;
    }
    line += QLatin1Char(']');
}

}  // namespace

LinkMapEntry LinkMapEntry::fromText(QStringView digits) {
    LinkMapEntry entry;
    readLenientHexBytes(digits, entry.bytes.data(), kLinkEntryBytes);
    return entry;
}

LinkMapEntry LinkMapEntry::encode(bool enabled, int room, int channel, int box, int circuitIndex) {
    LinkMapEntry entry;
    // Room 300 enabled gives 0x41 and 0x2C: 300 / 256 = 1 joins the state bit, and 300 % 256 = 44
    // follows.
    entry.bytes[0] = uint8_t((enabled ? kEnabledState : 0) + room / 256);
    entry.bytes[1] = uint8_t(room % 256);
    entry.bytes[2] = uint8_t(channel);
    entry.bytes[3] = uint8_t(box);
    entry.bytes[4] = uint8_t(circuitIndex);
    return entry;
}

QString LinkMapEntry::text() const {
    return hexText(bytes.data(), kLinkEntryBytes);
}

int linkEntryCount(QStringView map) {
    // 24 digits are 1.5 entries and list 2 lines; 40 are 2.5 and list 2 as well.
    return int(roundHalfEven(double(map.size()) / kLinkEntryDigits));
}

LinkMapEntry linkEntryAt(QStringView map, int k) {
    const qsizetype from = qsizetype(k) * kLinkEntryDigits;
    return LinkMapEntry::fromText(from < map.size() ? map.mid(from, kLinkEntryDigits) : QStringView());
}

QString linkEntryForEditor(QStringView map, int k) {
    const QString digits = map.mid(qsizetype(k) * kLinkEntryDigits, kLinkEntryDigits).toString();
    return digits == kEmptyLinkEntry ? kStartingLinkEntry : digits;
}

QString linkNameLabel(const QString& name) {
    QString label;
    appendNameLabel(label, name);
    return label;
}

// Made in one text: a map lists a line for every 16 digits it holds, however many.
QString linkEntryLine(int number, const LinkMapEntry& entry) {
    QString line;
    line.reserve(kLineRoom);
    appendRightAligned(line, number, 2);
    if (!entry.enabled()) {
        line += QLatin1String(" :Disabled");
        return line;
    }
    // room() keeps two bits of byte 0 and channel() one byte, so the indexes stay within 0 to 1023
    // and 0 to 255 whatever the text held.
    const int room = entry.room();
    const int channel = entry.channel();
    const QString& channelName = gChannelNames[room][channel];
    line += QLatin1String(" Rm:");
    appendRightAligned(line, room, 4);
    line += QLatin1Char(' ');
    appendNameLabel(line, gRoomNames[room]);
    line += QLatin1String(" Ch:");
    appendSpacedNumber(line, channel);
    line += QLatin1Char(' ');
    if (channelName != QLatin1String(" "))
        appendNameLabel(line, channelName);
    line += QLatin1String(" -> Box:");
    appendSpacedNumber(line, entry.box());
    line += QLatin1String(" Circuit:");
    appendSpacedNumber(line, qint64(entry.circuitIndex()) + 1);
    return line;
}

QStringList linkEntryLines(QStringView map) {
    QStringList lines;
    const int count = linkEntryCount(map);
    for (int k = 0; k < count; ++k)
        lines.append(linkEntryLine(k + 1, linkEntryAt(map, k)));
    return lines;
}

std::optional<int> typedListPosition(QStringView text, int count, bool fromOne) {
    const int first = fromOne ? 1 : 0;
    const std::optional<qint64> number = wholeNumberTextIn(text, first, first + count - 1);
    if (!number)
        return std::nullopt;
    return int(*number) - first;
}

bool appendLinkEntry(QString& map, const QString& entry) {
    if (map.size() >= kLinkMapDigits)
        return false;
    map.append(entry);
    return true;
}

void replaceLinkEntry(QString& map, int k, const QString& entry) {
    const qsizetype from = qsizetype(k) * kLinkEntryDigits;
    // QString::replace does nothing past the end, so the gap is filled first: with 16 digits and k
    // = 2, 16 F's go in before the entry lands at 32.
    if (from > map.size())
        map.append(QString(from - map.size(), QLatin1Char('F')));
    map.replace(from, kLinkEntryDigits, entry);
}

void removeLinkEntry(QString& map, int k) {
    const qsizetype from = qsizetype(k) * kLinkEntryDigits;
    if (from < map.size())
        map.remove(from, kLinkEntryDigits);
}

QByteArray linkMapBytes(QStringView map) {
    const QStringView digits = map.left(kLinkMapDigits);
    QByteArray bytes = lenientHexBytes(digits);
    // A lone last digit is a pair of its own.
    if (digits.size() % 2 == 1)
        bytes.append(char(leadingHexValue(digits.right(1))));
    // 35 digits make 17 bytes, the lone digit an 18th, and 238 zeros follow; zero bytes read back
    // as disabled entries.
    bytes.append(kLinkMapBytes - bytes.size(), '\0');
    return bytes;
}

}  // namespace kestal
