/*
 * Holds one bit per room and converts it to and from raw bytes and stored hex text, with the text
 * forms going through the byte forms so that fromBytes and bytes alone define the bit order. It
 * also writes and reads back the list lines that stand for rooms.
 */
#include "holiday_room_mask.h"

#include "bridge_hex_image.h"
#include "common/number_text.h"

namespace kestal {

namespace {

bool inMask(int room) {
    return room >= 0 && room < HolidayRoomMask::kRooms;
}

}  // namespace

HolidayRoomMask::HolidayRoomMask() {
    included_.set();
}

HolidayRoomMask HolidayRoomMask::fromStoredText(QStringView text) {
    return fromBytes(hexImageBytes(text, kBytes, HexImagePadding::OnesLeft));
}

QString HolidayRoomMask::storedText() const {
    return hexImageText(bytes());
}

HolidayRoomMask HolidayRoomMask::fromBytes(const QByteArray& bytes) {
    HolidayRoomMask mask;
    for (int room = 0; room < kRooms; ++room) {
        const int byte = room / 8;
        // Room 10 is bit 2 of byte 1. The size test comes first so that a short array is never
        // read past its end.
        mask.included_[room] = byte < bytes.size() && (quint8(bytes[byte]) >> (room % 8)) & 1;
    }
    return mask;
}

QByteArray HolidayRoomMask::bytes() const {
    QByteArray bytes(kBytes, '\0');
    for (int room = 0; room < kRooms; ++room) {
        if (included_[room])
            bytes[room / 8] = static_cast<char>(quint8(bytes[room / 8]) | (1u << (room % 8)));
    }
    return bytes;
}

bool HolidayRoomMask::isIncluded(int room) const {
    return inMask(room) && included_[room];
}

void HolidayRoomMask::setIncluded(int room, bool included) {
    if (inMask(room))
        included_[room] = included;
}

void HolidayRoomMask::setRange(int from, int to, bool included) {
    // Both ends are clipped: 1020 to 2000 changes rooms 1020 to 1023, and a `from` above `to`
    // changes nothing.
    for (int room = qMax(from, 0); room <= to && room < kRooms; ++room)
        included_[room] = included;
}

QString holidayRoomLine(int room, const QString& name) {
    QString line = QStringLiteral("Room ") + spacedNumber(qint64(room));
    if (!name.isEmpty())
        line += QStringLiteral(" (") + name + QLatin1Char(')');
    return line;
}

std::optional<int> holidayRoomOfLine(QStringView line) {
    const QList<QStringView> parts = line.split(QLatin1Char(' '));
    // "Room  12 (Hall)" splits into "Room", an empty part, "12" and "(Hall)", so the number is the
    // third part. With a single blank, "Room 12" has two parts and gives nothing.
    if (parts.size() < 3)
        return std::nullopt;
    const qint64 room = roundHalfEven(numericValue(parts[2]));
    if (room < 0 || room >= HolidayRoomMask::kRooms)
        return std::nullopt;
    return static_cast<int>(room);
}

}  // namespace kestal
