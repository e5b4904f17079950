#pragma once
// The ignore options of a room's channels: which house, group and direct commands a channel's dimmer
// module does not respond to. They are kept as masks in the room's flag string (house and group masks
// share the characters of the room editor's flag boxes) and programmed as three module bytes per
// channel. The Ignore Options window edits them in three frames of seven boxes; these are its rules.
#include "rooms_row_codec.h"

#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <optional>

namespace kestal::rooms {

// The frames, in the window's order, and the flag string's group each one edits.
enum class IgnoreFrame { House, Group, Direct };
inline constexpr int kIgnoreFrames = 3;
inline constexpr int kIgnoreBits = 7;  // box i is bit i of the mask; box 0 is "Ignore All"
FlagGroup flagGroupOf(IgnoreFrame frame);

// The module memory address of each frame's byte.
inline constexpr int kHouseIgnoreAddress = 24;
inline constexpr int kGroupIgnoreAddress = 23;
inline constexpr int kDirectIgnoreAddress = 21;

// Box values: kFlagClear, kFlagChecked, or kFlagGrayed where the channels differ under "ALL".
using IgnoreBoxes = std::array<std::array<int, kIgnoreBits>, kIgnoreFrames>;

// List index 0 is "ALL", the room's channels together; 1 to 15 one channel.
inline constexpr int kAllChannels = 0;

// The boxes of a list entry as the flag string holds them. Under "ALL" a box shows channel 1's bit,
// grayed where another channel differs in it. The room-wide characters (positions 1 and 17) are not
// read.
IgnoreBoxes decodeIgnoreBoxes(QStringView flags, int listIndex);

// The flag string with the boxes of a list entry merged in (padded with "0" to 64 characters). Under
// "ALL" every channel takes each box's bit but keeps its own where the box is grayed, and the room-wide
// house and group characters follow the two "Ignore All" boxes. For one channel its three masks are the
// boxes, and a house or group mask that ignores anything clears the room-wide character of its column.
QString mergeIgnoreBoxes(QStringView flags, int listIndex, const IgnoreBoxes& boxes);

// Whether channels 2 to 15 have channel 1's house, group and direct masks, so that one write to the
// whole room programs them all.
bool ignoreChannelsAlike(QStringView flags);

// The room editor's flag string as it stands now, or none once the editor is gone.
using RoomFlagsSource = std::function<std::optional<QString>()>;

// Addresses channel `channel` of the room ("CHA: <channel>", 0 the whole room, which is then programmed
// with channel 1's masks) and writes its house, group and direct bytes to module addresses 24, 23 and
// 21, reading the flag string afresh before each one. Stops at the first write that fails or is
// cancelled (gTransferOk clear), and when the editor is gone (gTransferOk then cleared). `clearFlag`
// starts a transfer of its own (gTransferOk set after the address line). A channel outside 0 to 15
// shows "Trouble" and sends nothing.
void updateIgnoreChannel(int channel, bool clearFlag, const RoomFlagsSource& roomFlags);

}  // namespace kestal::rooms
