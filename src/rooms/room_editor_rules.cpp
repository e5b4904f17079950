/*
 * Turns what is typed or set in the room editor into command lines, list texts, tips and room
 * numbers. The functions keep no state and work on their arguments alone. Address line and range
 * check use the same parser and bounds, so a text the check accepts also yields a line. Flag boxes
 * are numbered by column: box / kRoomEntries is the group and box % kRoomEntries the entry in it,
 * with 0 for the whole room.
 */
#include "room_editor_rules.h"

#include "common/number_text.h"
#include "rooms_row_codec.h"

#include <algorithm>
#include <cmath>

namespace kestal::rooms {

namespace {

constexpr int kMaxByteRoom = 255;
constexpr int kListNumberWidth = 3;

}  // namespace

std::optional<RoomAddressLine> roomAddressLine(QStringView numberText) {
    // Text without a number addresses nothing: "ro 0" would be every room. Nor does text that only
    // starts with one, or a fraction: the box would show "12abc" or "12.5" while room 12 is addressed.
    const std::optional<qint64> number = wholeNumberTextIn(numberText, 0, kMaxRoomNumber);
    if (!number)
        return std::nullopt;
    const int room = static_cast<int>(*number);
    if (room <= kMaxByteRoom) {
        const QString number = isPlainDigits(numberText) ? numberText.toString() : QString::number(room);
        return RoomAddressLine{QStringLiteral("ro ") + number, room};
    }
    // Room 300 is sent as low byte 300 % 256 = 44 and high part 300 / 256 = 1.
    return RoomAddressLine{QStringLiteral("ro ") + spacedNumber(qint64{room % kRoomsPerByte}) +
                               QLatin1Char(',') + spacedNumber(qint64{room / kRoomsPerByte}),
                           room};
}

bool isRoomNumberInRange(QStringView numberText) {
    return wholeNumberTextIn(numberText, 0, kMaxRoomNumber).has_value();
}

QString roomListEntry(QStringView numberText, QStringView name) {
    // The cut is made here because leftJustified only pads by default.
    QString number = numberText.left(kListNumberWidth).toString();
    number = number.leftJustified(kListNumberWidth, QLatin1Char(' '));
    return number + QStringLiteral(" : ") + name.toString();
}

QString duplicateRoomWarning(QStringView numberText) {
    return QStringLiteral("Warning: Duplicate room number ") + numberText.trimmed().toString();
}

// The floor drops the fraction: 50 gives 127, and 100 gives 254, since 100 * 2.55 in double lies
// just below 255.
QString channelLevelLine(int sliderValue) {
    return QStringLiteral("lev:") + spacedNumber(static_cast<qint64>(std::floor(sliderValue * 2.55)));
}

QString sliderTipText(int roomTypeIndex, int sliderValue) {
    if (roomTypeIndex == 0)
        return QString::number(sliderValue) + QLatin1Char('%');
    if (sliderValue <= 25)
        return QStringLiteral("Both Off");
    if (sliderValue <= 50)
        return QStringLiteral("Relay A");
    if (sliderValue <= 75)
        return QStringLiteral("Relay B");
    return QStringLiteral("Both On");
}

bool flagChangeOverwritesIgnoreMasks(QStringView flags, int box) {
    if (flags.isEmpty())
        return false;
    const auto isPartialMask = [flags](int position) {
        // A mask above 1, such as 4, holds bits that a plain checked flag does not. Positions past
        // the end of a short string hold no mask.
        return position < flags.size() && flagMaskOf(flags[position]) > kFlagChecked;
    };
    const int entry = box % kRoomEntries;
    const int group = box / kRoomEntries;
    if (group != static_cast<int>(FlagGroup::House) && group != static_cast<int>(FlagGroup::Group))
        return false;
    if (entry != 0)
        return isPartialMask(box);
    for (int channel = 1; channel <= kRoomChannels; ++channel) {
        if (isPartialMask(box + channel))
            return true;
    }
    return false;
}

QString flagAddressLine(int box) {
    static const char* const kLines[] = {"ADD:24", "ADD:23", "ADD:22"};
    return QString::fromLatin1(kLines[std::clamp(box / kRoomEntries, 0, 2)]);
}

int firstFreeRoom(int from, const bool* roomPresent) {
    // `roomPresent` is read up to index 255, so it needs at least 256 entries. A start above 255
    // skips the loop and gives 256.
    for (int room = std::max(from, 0); room <= kLastAutoRoom; ++room) {
        if (!roomPresent[room])
            return room;
    }
    return kLastAutoRoom + 1;
}

int nextRoomNumber(RoomNumbering numbering, int room, const bool* roomPresent) {
    switch (numbering) {
        case RoomNumbering::AutoPlusOne:
        case RoomNumbering::Manual:
            return wrappedRoomNumber(qint64{room} + 1);
        case RoomNumbering::AutoPlusFour:
            return wrappedRoomNumber(qint64{room} + 4);
        case RoomNumbering::NextFree:
            // With no free room above `room`, firstFreeRoom gives 256, which wraps to 0.
            return wrappedRoomNumber(firstFreeRoom(room + 1, roomPresent));
    }
    return 0;
}

int wrappedRoomNumber(qint64 room) {
    // The remainder keeps the sign of `room`, so -3 becomes 3, not 253.
    return static_cast<int>(std::abs(room % kRoomsPerByte));
}

}  // namespace kestal::rooms
