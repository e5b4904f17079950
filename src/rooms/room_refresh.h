#pragma once
// Refresh Room: programs every channel of the room the editor shows into the room's dimmer modules,
// channel by channel (1 to 15): the levels of scenes 1 to 4, the five fade rates, the three command
// flags, the ignore options and the power-up mode, under the shared progress dialog. The lines go to the
// room the interface addresses (the editor addresses its room whenever the shown room changes).
//
// Cancel ends the run at once: the wait in progress ends and nothing more of the room goes out. An
// interface that stays silent for the command deadline ends the run at once with "Communication
// Failure". Every run ends with "ch:all" (the interface addresses the whole room again) and the windows
// enabled again.
#include "ignore_options.h"
#include "link/interface_address.h"
#include "rooms_row_codec.h"

#include <QString>
#include <array>

class QWidget;

namespace kestal::rooms {

inline constexpr int kRefreshScenes = 4;
// 15 channels of 8 steps, and one.
inline constexpr int kRefreshProgressMaximum = 121;

// What Refresh Room programs, as the editor's controls hold it (edits not yet saved included).
struct RoomRefreshValues {
    std::array<QString, kRefreshScenes> sceneLevels;  // scenes 1 to 4 as stored
    std::array<QString, kRoomEntries> fadeRates;      // entry 0 the room's
    FlagBoxes flagBoxes{};
    std::array<int, kRoomEntries> powerUp{};  // list index of each entry's choice, -1 none
    // The room the editor shows, given to the interface first when it was last given another; none
    // leaves the interface as it is.
    InterfaceTarget room;
};

// Runs Refresh Room with `editor` disabled beside the main window. The ignore options are read from
// `roomFlags` as each channel's turn comes. Refused (nothing sent) while another upload runs.
void refreshRoom(QWidget* editor, const RoomRefreshValues& values, const RoomFlagsSource& roomFlags);

}  // namespace kestal::rooms
