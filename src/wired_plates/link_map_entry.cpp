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

// The last `width` characters of `width` blanks and the blank-led number.
QString rightAligned(qint64 value, int width) {
    return (QString(width, QLatin1Char(' ')) + spacedNumber(value)).right(width);
}

}  // namespace

LinkMapEntry LinkMapEntry::fromText(QStringView digits) {
    LinkMapEntry entry;
    readLenientHexBytes(digits, entry.bytes.data(), kLinkEntryBytes);
    return entry;
}

LinkMapEntry LinkMapEntry::encode(bool enabled, int room, int channel, int box, int circuitIndex) {
    LinkMapEntry entry;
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
    if (name.isEmpty())
        return {};
    const QString shown = name.size() > kLabelLimit ? name.left(kLabelKept) + QStringLiteral("..") : name;
    return QLatin1Char('[') + shown + QLatin1Char(']');
}

QString linkEntryLine(int number, const LinkMapEntry& entry) {
    const QString numberText = rightAligned(number, 2);
    if (!entry.enabled())
        return numberText + QStringLiteral(" :Disabled");
    const int room = entry.room();
    const int channel = entry.channel();
    const QString& channelName = gChannelNames[room][channel];
    const QString channelLabel = channelName == QStringLiteral(" ") ? QString() : linkNameLabel(channelName);
    return numberText + QStringLiteral(" Rm:") + rightAligned(room, 4) + QLatin1Char(' ') +
           linkNameLabel(gRoomNames[room]) + QStringLiteral(" Ch:") + spacedNumber(qint64(channel)) +
           QLatin1Char(' ') + channelLabel + QStringLiteral(" -> Box:") + spacedNumber(qint64(entry.box())) +
           QStringLiteral(" Circuit:") + spacedNumber(qint64(entry.circuitIndex()) + 1);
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
    bytes.append(kLinkMapBytes - bytes.size(), '\0');
    return bytes;
}

}  // namespace kestal
