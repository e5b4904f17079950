/*
 * Parses status and radio packet lines into checked structures and words a packet for display.
 * Both parsers require exactly three fields and test numbers as doubles before narrowing them, so
 * out-of-range input is refused rather than wrapped. Packet data is read more leniently: bad
 * digits become 0 and the packet is still returned, with its exact flag telling whether the data
 * field was complete. None of the functions keeps state between calls.
 */
#include "reply_lines.h"

#include "common/number_text.h"

#include <QList>
#include <cmath>

namespace kestal {

namespace {

// The byte whose two hex digits start at `pos`; missing or invalid digits give 0.
uint8_t byteAt(QStringView text, qsizetype pos) {
    // A lone last digit has no partner and gives 0 as well, not its own value.
    if (pos + 1 >= text.size())
        return 0;
    const int high = hexDigitValue(text[pos]);
    const int low = hexDigitValue(text[pos + 1]);
    if (high < 0 || low < 0)
        return 0;
    // For example, "FA" gives 15 * 16 + 10 = 250.
    return static_cast<uint8_t>(high * 16 + low);
}

// Whether `text` is exactly `count` pairs of hex digits.
bool holdsExactPairs(QStringView text, int count) {
    // A count of 3 needs six characters; a count of 0 accepts only an empty field.
    if (text.size() != 2 * qsizetype(count))
        return false;
    for (const QChar c : text) {
        if (hexDigitValue(c) < 0)
            return false;
    }
    return true;
}

}  // namespace

std::optional<StatusLine> parseStatusLine(QStringView text) {
    const QList<QStringView> fields = splitFields(text, u':', 5);
    if (fields.size() != 3)
        return std::nullopt;
    // Rounding down comes before the range test, so a value between -1 and 0 becomes -1 and is
    // refused.
    const double room = std::floor(numericValue(fields[0]));
    const double channel = std::floor(numericValue(fields[1]));
    const double value = std::floor(numericValue(fields[2]));
    if (room < 0 || room > 255 || channel < 0 || channel > 15)
        return std::nullopt;
    // Keeps the cast to qint16 below from overflowing.
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return StatusLine{static_cast<int>(room), static_cast<int>(channel), static_cast<qint16>(value)};
}

std::optional<int> sceneOfStatus(int value) {
    if (value == 0)
        return 0;
    // Values 3 to 6 map to scenes 1 to 4, so 4 gives scene 2. Values such as 1, 2 and 7 give no
    // scene, which differs from scene 0.
    if (value >= 3 && value <= 6)
        return value - 2;
    return std::nullopt;
}

std::optional<RadioPacket> parseRadioPacket(QStringView text, PacketFields* fieldsSeen) {
    const QList<QStringView> fields = splitFields(text, u',', 5);
    if (fields.size() != 3) {
        *fieldsSeen = PacketFields::Malformed;
        return std::nullopt;
    }
    const double count = numericValue(fields[1]);
    // A fractional count is refused, not rounded. The limit of 8 also protects the nine-byte data
    // array, which is filled up to index count.
    if (count < 0 || count > 8 || count != std::floor(count)) {
        *fieldsSeen = PacketFields::CountOutOfRange;
        return std::nullopt;
    }
    *fieldsSeen = PacketFields::Valid;
    RadioPacket packet;
    packet.count = static_cast<int>(count);
    // The address is hexadecimal: "503" is 0x503, which gives room 5 and channel 3.
    const double address = hexValue(fields[0]);
    // Converting an infinite or oversized double to an integer is undefined, so such an address is
    // taken as 0, which is room 0, channel 0.
    const qint64 whole =
        std::isfinite(address) && std::fabs(address) < 9e15 ? static_cast<qint64>(address) : 0;
    packet.room = roomOfAddress(whole);
    packet.channel = channelOfAddress(whole);
    // Runs one past the count, reaching index 8 at most; on an exact line that extra byte lies
    // beyond the text and reads as 0.
    for (int j = 0; j <= packet.count; ++j)
        packet.data[j] = byteAt(fields[2], 2 * j);
    // Zeros put in for missing digits look like real ones, so this is checked separately: "FA01"
    // with count 3 reads as 250, 1, 0, 0 and is not exact.
    packet.exact = holdsExactPairs(fields[2], packet.count);
    return packet;
}

QString describeRadioPacket(const RadioPacket& packet) {
    QString text;
    // A packet announcing no data gets no words, only its room and channel.
    if (packet.count >= 1) {
        const int d0 = packet.data[0];
        switch (d0) {
            case 0:
                text = QStringLiteral("Off");
                break;
            case 1:
                text = QStringLiteral("Fade Up");
                break;
            case 2:
                text = QStringLiteral("Fade Down");
                break;
            case 3:
            case 4:
            case 5:
            case 6:
                // Uses the same offset of 2 as sceneOfStatus: 4 shows as "Scene:2".
                text = QStringLiteral("Scene:") + QString::number(d0 - 2);
                break;
            case 10:
                text = QStringLiteral("Low Battery");
                break;
            case 15:
                text = QStringLiteral("Stop");
                break;
            case 49:
                // Here the scene number is the third data byte itself, with no offset.
                text = QStringLiteral("Scene:") + QString::number(packet.data[2]);
                break;
            case 50:
                // Only the lowest bit of the second byte decides: odd is down, even is up.
                text = QStringLiteral("Fade ") +
                       (packet.data[1] % 2 ? QStringLiteral("Down") : QStringLiteral("Up"));
                break;
            case 52:
                // Scales 0 to 255 to a percentage, rounded down: 128 shows 50%, 127 shows 49%.
                text = QStringLiteral("Level ") +
                       QString::number(static_cast<int>(std::floor(packet.data[2] / 2.55))) +
                       QStringLiteral("%");
                break;
            case 250:
                text = QStringLiteral("Data Reply");
                break;
            case 253:
                text = QStringLiteral("Version Reply");
                break;
            case 254:
                text = QStringLiteral("Error ");
                break;
            default:
                text = QStringLiteral("Instruction:") + QString::number(d0);
                break;
        }
    }
    // The words go in last, so the '%' of a level is not searched for placeholders by a later arg
    // call.
    return QStringLiteral("(Room:%1 Channel:%2 %3 )").arg(packet.room).arg(packet.channel).arg(text);
}

}  // namespace kestal
