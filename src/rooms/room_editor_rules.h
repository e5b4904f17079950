#pragma once
// The room editor's rules apart from its widgets: the line that addresses the room typed in its number
// box, the room list's entries and duplicate warning, the live level line, the slider tips by room
// type, when a flag change would overwrite ignore masks, and how Add Rooms picks and advances numbers.
#include <QString>
#include <QStringView>
#include <optional>

namespace kestal::rooms {

inline constexpr int kMaxRoomNumber = 1000;
// Rooms from 256 on are addressed by their low byte and high part.
inline constexpr int kRoomsPerByte = 256;

struct RoomAddressLine {
    QString line;  // without its carriage return
    int room = 0;  // the room it addresses, which becomes the current room
};
// "ro " and the number for rooms 0 to 255, "ro " + " <low>," + " <high>" for 256 to 1000; nothing
// below 0, above 1000 or for text that is not one whole number ("abc", "12abc", "12.5"). The typed text
// goes out only when it is plain digits; any other text ("&H10", " 7") goes out as the number it is.
std::optional<RoomAddressLine> roomAddressLine(QStringView numberText);

// Whether the number box may be left with this text: one whole number from 0 to 1000.
bool isRoomNumberInRange(QStringView numberText);

// A room list entry: the number padded with blanks (or cut) to 3 characters, " : ", the name.
QString roomListEntry(QStringView numberText, QStringView name);
QString duplicateRoomWarning(QStringView numberText);

// "lev:" and the level sent for a slider at 0 to 100: Int(value × 2.55) in double, with its blank.
QString channelLevelLine(int sliderValue);
// The tip of a level slider: "<value>%" for the "Zodazivu" room type (index 0), else the relay
// positions "Both Off", "Relay A", "Relay B", "Both On" by quarter.
QString sliderTipText(int roomTypeIndex, int sliderValue);

// Whether changing flag box `box` (0 to 47) would overwrite ignore masks kept in the flag text: a
// channel box of the house or group column whose own character is a partial mask, or a whole-room box
// of those columns with a partial mask among its channels. Never for the programming column.
bool flagChangeOverwritesIgnoreMasks(QStringView flags, int box);
// The module address line of a flag box: "ADD:24" (house), "ADD:23" (group), "ADD:22" (programming).
QString flagAddressLine(int box);

// Add Rooms: how the number advances after an addition.
enum class RoomNumbering { AutoPlusOne, Manual, AutoPlusFour, NextFree };
inline constexpr int kFirstAddedRoom = 4;
inline constexpr int kLastAutoRoom = 255;
// The lowest number from `from` to 255 whose room is not present, or 256 when all are.
int firstFreeRoom(int from, const bool* roomPresent);
// The number after an addition of `room` (Manual counts as Auto +1), wrapped into 0 to 255.
int nextRoomNumber(RoomNumbering numbering, int room, const bool* roomPresent);
// |n mod 256| with the remainder taking the sign of n: numbers wrap into 0 to 255.
int wrappedRoomNumber(qint64 room);

}  // namespace kestal::rooms
