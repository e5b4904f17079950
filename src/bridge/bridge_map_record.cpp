/*
 * Converts between the stored text image of 64 maps, 40 hex digits each, and what the window
 * shows. The image helpers pad the text, cut out one map or put one back, with maps counted from
 * 1. decodeTrigger and encodeMap translate the first eight bytes of a record to and from
 * MapTrigger, and encodeMap also copies in the action bytes from offset 9. mapListLine reads the
 * raw record by itself, so a change to the byte layout has to be made in all three.
 */
#include "bridge_map_record.h"

#include "bridge_action.h"
#include "bridge_box_number.h"
#include "bridge_hex_image.h"
#include "common/number_text.h"
#include "database/room_map.h"

namespace kestal::bridge_map {

namespace {

// Reads past the end give 0, so short records decode as if padded with zeros. The cast keeps bytes
// above 127 positive: 0xFF is 255, not -1.
int byteAt(QByteArrayView bytes, int index) {
    return index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : 0;
}

// The room is used as an index without a check; mapListLine passes two high bits and a byte, so 0
// to 1023.
QString roomText(int room) {
    QString text = QString::number(room);
    if (!gRoomNames[room].isEmpty())
        text += QStringLiteral(" (") + gRoomNames[room] + QLatin1Char(')');
    return text;
}

// The name is trimmed first, so a description made only of blanks counts as none.
QString channelText(int room, int channel) {
    if (channel == 0)
        return QStringLiteral("ALL");
    QString text = QString::number(channel);
    const QString description = gChannelNames[room][channel].trimmed();
    if (!description.isEmpty())
        text += QStringLiteral(" (") + description + QLatin1Char(')');
    return text;
}

}  // namespace

// Positions in this list are the stored command numbers: 0 is Off, 1 to 16 are scenes, and the
// fades land on 17 and 18 to match kFadeUpCommand and kFadeDownCommand.
QStringList triggerCommands() {
    QStringList items{QStringLiteral("Off")};
    for (int n = 1; n <= 16; ++n)
        items << QStringLiteral("Scene ") + QString::number(n);
    items << QStringLiteral("Fade Up") << QStringLiteral("Fade Down");
    return items;
}

// A longer image is returned uncut. Padding a padded image changes nothing, which the window
// relies on to end its update loop.
QString padMapImage(const QString& image) {
    QString padded = image.startsWith(QLatin1String("txtMapData")) ? QString() : image;
    if (padded.size() < kImageDigits)
        padded.append(QString(kImageDigits - padded.size(), QLatin1Char('0')));
    return padded;
}

// Map 3 starts at digit 40 * 2 = 80. A map beyond the end of a short image reads as 40 zeros.
QString mapDigits(const QString& image, int map) {
    return image.mid(kMapDigits * (map - 1), kMapDigits).leftJustified(kMapDigits, QLatin1Char('0'));
}

QByteArray mapRecord(const QString& image, int map) {
    return hexImageBytes(mapDigits(image, map), kMapBytes);
}

// Extra digits are cut off, but fewer than 40 would shorten the image and move every later map, so
// callers pass a full record.
QString withMapDigits(const QString& image, int map, const QString& digits) {
    QString padded = padMapImage(image);
    padded.replace(kMapDigits * (map - 1), kMapDigits, digits.left(kMapDigits));
    return padded;
}

// The match is on capital F over the whole map; a single other digit leaves it as it is. Zeros
// replace the same number of digits, so later offsets stay right.
QString clearUnwrittenMaps(const QString& image) {
    QString cleared = image;
    const QString erased(kMapDigits, QLatin1Char('F'));
    for (int map = 1; map <= kMapCount; ++map) {
        const int at = kMapDigits * (map - 1);
        if (QStringView(cleared).mid(at, kMapDigits) == erased)
            cleared.replace(at, kMapDigits, QString(kMapDigits, QLatin1Char('0')));
    }
    return cleared;
}

MapTrigger decodeTrigger(QByteArrayView record, const MapTrigger& current) {
    const auto b = [&](int i) { return byteAt(record, i); };
    MapTrigger trigger = current;
    // Byte 0 packs several fields: 21 is 1 + 4 + 16, so active, room high part 1 and Day. With
    // byte 1 at 4 the room is 256 + 4 = 260.
    trigger.active = (b(0) & 3) == 1;
    // The first match wins: Day, then Night, both in byte 0, and only then the Time bit in byte 5.
    trigger.condition = (b(0) & 16) != 0   ? Condition::Day
                        : (b(0) & 32) != 0 ? Condition::Night
                        : (b(5) & 64) != 0 ? Condition::Time
                                           : Condition::DayOfWeekOnly;
    trigger.room = ((b(0) >> 2) & 3) * 256 + b(1);
    trigger.channel = b(2);
    // The list has no entry above scene 16, so a larger number shows as Off.
    if (b(3) == bridge_action::SetScene)
        trigger.command = b(4) <= 16 ? b(4) : 0;
    else if (b(3) == bridge_action::Fade)
        trigger.command = (b(4) & 1) != 0 ? kFadeDownCommand : kFadeUpCommand;
    else
        trigger.command = 0;  // never the previous map's trigger, which a Save would copy
    // Byte 5 is shared: six bits of minutes, 64 for Time, 128 for earlier. 197 is 128 + 64 + 5, so
    // earlier, Time, minute 05.
    trigger.minutes = QString::number(b(5) & 63).rightJustified(2, QLatin1Char('0'));
    trigger.earlier = (b(5) & 128) != 0;
    trigger.hours = spacedNumber(qint64(b(6) & 31));
    trigger.days = b(7) & 127;
    return trigger;
}

std::optional<QString> timeBoxRefusal(const MapTrigger& trigger) {
    if (std::optional<QString> refusal = bridge_box::boxRefusal(QStringLiteral("Hours"), trigger.hours))
        return refusal;
    return bridge_box::boxRefusal(QStringLiteral("Minutes"), trigger.minutes);
}

QString encodeMap(const MapTrigger& trigger, QByteArrayView action) {
    QByteArray bytes(kMapBytes, '\0');
    // A combo box with nothing chosen gives -1, which is stored as room 0.
    const int room = trigger.room >= 0 && trigger.room < bridge_action::kRoomCount ? trigger.room : 0;
    int b0 = trigger.active ? 1 : 0;
    b0 |= ((room / 256) & 3) * 4;
    int b5 = 0;
    if (trigger.condition == Condition::Day)
        b0 |= 16;
    else if (trigger.condition == Condition::Night)
        b0 |= 32;
    else if (trigger.condition == Condition::Time)
        b5 |= 64;
    bytes[0] = char(b0);
    bytes[1] = char(room & 255);
    bytes[2] = char(trigger.channel >= 0 && trigger.channel <= 255 ? trigger.channel : 0);
    if (trigger.command >= kFadeUpCommand) {
        bytes[3] = char(bridge_action::Fade);
        bytes[4] = char(trigger.command == kFadeDownCommand ? 1 : 0);
    } else {
        bytes[3] = char(bridge_action::SetScene);
        bytes[4] = char(std::max(trigger.command, 0));
    }
    if (trigger.earlier)
        b5 |= 128;
    const qint64 minutes = bridge_box::boxNumber(trigger.minutes);
    // The check also protects the flags in this byte: 75 is 64 + 11 and would switch on the Time
    // bit.
    if (minutes >= 0 && minutes < 60)
        b5 |= int(minutes);
    bytes[5] = char(b5);
    const qint64 hours = bridge_box::boxNumber(trigger.hours);
    // 24 to 31 would fit the five bits decodeTrigger reads, but are no hours and store 0.
    bytes[6] = char(hours >= 0 && hours <= 23 ? hours : 0);
    bytes[7] = char(trigger.days & 127);
    // Byte 8 belongs to neither part and stays 0. An action shorter than kActionSize is filled up
    // with zeros by byteAt.
    for (int i = 0; i < bridge_action::kActionSize; ++i)
        bytes[kActionOffset + i] = char(byteAt(action, i));
    return hexImageText(bytes);
}

QString mapListLine(int map, QByteArrayView record) {
    const auto b = [&](int i) { return byteAt(record, i); };
    QString line = QStringLiteral("MAP ") + QString::number(map);
    if ((b(0) & 3) != 1)
        return line + QStringLiteral(" Disabled");
    const int room = ((b(0) >> 2) & 3) * 256 + b(1);
    QString command;
    if (b(3) == bridge_action::SetScene)
        command = QStringLiteral(" Sc: ") + QString::number(b(4)) + QLatin1Char(' ');
    else if (b(3) == bridge_action::Fade)
        command = QStringLiteral(" Fade ");
    line += QStringLiteral(" r:") + roomText(room) + QStringLiteral(" ch:") + channelText(room, b(2)) +
            command + QStringLiteral(" -> ");
    // These are offsets in the whole record: byte 12 is byte 3 of the action field. Audio actions
    // hold a four-part address in bytes 14 to 17, while others hold a target room and channel in
    // bytes 9 to 11.
    if (b(12) == bridge_action::Audio) {
        line +=
            ((b(13) & 1) != 0 ? QString::fromUtf8(" Linn DS\u00AE:") : QString::fromUtf8(" Sonos\u00AE:")) +
            QStringLiteral("%1.%2.%3.%4").arg(b(14)).arg(b(15)).arg(b(16)).arg(b(17));
    } else {
        const int target = (b(9) & 3) * 256 + b(10);
        line +=
            QStringLiteral(" r:") + roomText(target) + QStringLiteral(" ch:") + channelText(target, b(11));
    }
    // sliced must not start beyond the end, so a record with no action bytes passes an empty view.
    const QByteArrayView action =
        record.size() > kActionOffset ? record.sliced(kActionOffset) : QByteArrayView();
    return line + QStringLiteral(" :: ") + bridge_action::actionText(action, bridge_action::Editor::Map);
}

QStringList mapListLines(const QString& image) {
    QStringList lines;
    for (int map = 1; map <= kMapCount; ++map)
        lines << mapListLine(map, mapRecord(image, map));
    return lines;
}

bool isMapText(const QString& text) {
    return isHexDigits(text, kMapDigits);
}

}  // namespace kestal::bridge_map
