/*
 * Converts bridge events between packed bytes, edit box values and list text. An image is one
 * string of hex digits with the slots end to end: eventRecord cuts out a slot's bytes,
 * decodeTiming unpacks them, encodeEvent packs timing and action again, and withEventDigits puts
 * the digits back. encodeEvent refuses nothing, so boxRefusal is the separate check for bad boxes.
 * eventListLines describes each slot, taking names from the global room and channel tables.
 */
#include "bridge_event_record.h"

#include "bridge_action.h"
#include "bridge_box_number.h"
#include "bridge_hex_image.h"
#include "common/number_text.h"
#include "database/room_map.h"

namespace kestal::bridge_event {

namespace {

// An index past the end reads as 0, so a short record decodes as if filled with zeros. The cast
// keeps bytes from 128 up from turning negative.
int byteAt(QByteArrayView bytes, int index) {
    return index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : 0;
}

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

using bridge_box::boxNumber;

}  // namespace

// Only the boxes the trigger uses are checked, so a bad offset does not block a clock-time event.
std::optional<QString> boxRefusal(const EventTiming& timing) {
    if (timing.trigger == Trigger::Time) {
        if (std::optional<QString> refusal = bridge_box::boxRefusal(QStringLiteral("Minute"), timing.minute))
            return refusal;
    } else if (std::optional<QString> refusal =
                   bridge_box::boxRefusal(QStringLiteral("Offset"), timing.offset)) {
        return refusal;
    }
    return bridge_box::boxRefusal(QStringLiteral("Hour"), timing.hour);
}

// Text starting with this control name counts as no image and becomes all zeros. An image that is
// too long is not cut.
QString padEventImage(const QString& image) {
    QString padded = image.startsWith(QLatin1String("txtEventsData")) ? QString() : image;
    if (padded.size() < kImageDigits)
        padded.append(QString(kImageDigits - padded.size(), QLatin1Char('0')));
    return padded;
}

// Slots count from 1, so slot 1 starts at digit 0. A slot past the end of the image comes back as
// zeros.
QString eventDigits(const QString& image, int slot) {
    return image.mid(kEventDigits * (slot - 1), kEventDigits).leftJustified(kEventDigits, QLatin1Char('0'));
}

QByteArray eventRecord(const QString& image, int slot) {
    return hexImageBytes(eventDigits(image, slot), kEventBytes);
}

// The image is padded first so that the slot's place exists. digits must fill the slot: longer
// text is cut, but shorter text would pull the later slots forward.
QString withEventDigits(const QString& image, int slot, const QString& digits) {
    QString padded = padEventImage(image);
    padded.replace(kEventDigits * (slot - 1), kEventDigits, digits.left(kEventDigits));
    return padded;
}

EventTiming decodeTiming(QByteArrayView record) {
    const auto b = [&](int i) { return byteAt(record, i); };
    EventTiming timing;
    // Bit 2 marks a deleted event, so 1 is active but 3 is not.
    timing.active = (b(0) & 3) == 1;
    // If both bits are set, Dawn wins over Dusk.
    timing.trigger = (b(0) & 4) != 0 ? Trigger::Dawn : (b(0) & 8) != 0 ? Trigger::Dusk : Trigger::Time;
    timing.minute = twoDigits(b(1) & 63);
    timing.offset = spacedNumber(qint64(b(1) & 63));
    // For byte 1 = 207, the low six bits give 15 and the top bit means before, so the event lies
    // 15 minutes before dawn or dusk.
    timing.before = b(1) > 127;
    timing.hour = spacedNumber(qint64(b(2) & 31));
    timing.days = b(3) & 127;
    return timing;
}

// Values too large wrap: minute 75 becomes 15 and hour 25 becomes 1. An offset of 15 before gives
// 15 + 64 + 128 = 207. The deleted bit is not set here, so encoding a deleted event again clears
// it.
QString encodeEvent(const EventTiming& timing, QByteArrayView action) {
    qint64 e[kEventBytes] = {};
    e[0] = timing.active ? 1 : 0;
    if (timing.trigger == Trigger::Dawn)
        e[0] += 4;
    else if (timing.trigger == Trigger::Dusk)
        e[0] += 8;
    // C++ remainders keep the dividend's sign: a negative box stays negative and is stored as 00.
    if (timing.trigger == Trigger::Time)
        e[1] = boxNumber(timing.minute) % 60;
    else
        e[1] = boxNumber(timing.offset) % 64 + 64 + (timing.before ? 128 : 0);
    e[2] = boxNumber(timing.hour) % 24;
    e[3] = timing.days;
    for (int i = 0; i < bridge_action::kActionSize; ++i)
        e[kActionOffset + i] = byteAt(action, i);
    QByteArray bytes(kEventBytes, '\0');
    for (int i = 0; i < kEventBytes; ++i)
        bytes[i] = char(e[i] >= 0 && e[i] <= 255 ? e[i] : 0);
    return hexImageText(bytes);
}

// Each form is seven characters wide, such as "07:05  " or "Dawn-15", which keeps the columns
// after it aligned.
QString triggerText(QByteArrayView record) {
    const int flags = byteAt(record, 0);
    const int minutes = byteAt(record, 1) & 63;
    if ((flags & 12) == 0)
        return twoDigits(byteAt(record, 2) & 31) + QLatin1Char(':') + twoDigits(minutes) +
               QStringLiteral("  ");
    const QString offset =
        minutes == 0 ? QStringLiteral("   ")
                     : ((byteAt(record, 1) & 128) != 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                           twoDigits(minutes);
    return ((flags & 4) != 0 ? QStringLiteral("Dawn") : QStringLiteral("Dusk")) + offset;
}

// Each result is eleven characters wide. Mask 10 leaves only M and W, with blanks for the other
// days.
QString daysText(int dayMask) {
    if (dayMask == 127)
        return QStringLiteral(" every day ");
    if (dayMask == 0)
        return QStringLiteral("  No Days! ");
    QString letters = QStringLiteral("SMTWTFS");
    for (int k = 0; k < 7; ++k) {
        if ((dayMask & (1 << k)) == 0)
            letters[k] = QLatin1Char(' ');
    }
    return QStringLiteral("  ") + letters + QStringLiteral("  ");
}

QString eventListLine(int slot, QByteArrayView record, const QString& roomName, const QString& channelName) {
    const auto b = [&](int i) { return byteAt(record, i); };
    QString line = spacedNumber(qint64(slot)) + QLatin1Char(' ');
    if ((b(0) & 2) != 0)
        return line + QStringLiteral("Deleted");
    if ((b(0) & 1) == 0)
        return line + QStringLiteral("Disabled");
    // The room number has ten bits: 2 in byte 5 and 44 in byte 6 give 2 * 256 + 44 = 556.
    const int room = (b(5) & 3) * 256 + b(6);
    line += QStringLiteral("Active at ") + triggerText(record) + daysText(b(3)) + QStringLiteral("  Room:") +
            QString::number(room);
    if (!roomName.trimmed().isEmpty())
        line += QStringLiteral(" (") + roomName.trimmed() + QLatin1Char(')');
    if (b(7) == 0) {
        line += QStringLiteral("  Cha:ALL");
    } else {
        line += QStringLiteral("  Cha:") + QString::number(b(7));
        if (!channelName.trimmed().isEmpty())
            line += QStringLiteral(" (") + channelName.trimmed() + QLatin1Char(')');
    }
    // sliced needs a start within the record, so min turns a record that is too short into an
    // empty action.
    return line + QStringLiteral(" : ") +
           bridge_action::actionText(record.sliced(std::min<qsizetype>(kActionOffset, record.size())),
                                     bridge_action::Editor::Event);
}

QStringList eventListLines(const QString& image) {
    QStringList lines;
    for (int slot = 1; slot <= kEventCount; ++slot) {
        const QByteArray record = eventRecord(image, slot);
        const int room = (byteAt(record, 5) & 3) * 256 + byteAt(record, 6);
        const int channel = byteAt(record, 7);
        lines << eventListLine(slot, record, gRoomNames[room], gChannelNames[room][channel]);
    }
    return lines;
}

}  // namespace kestal::bridge_event
