#pragma once
// The face of the room chosen on the desk ("mkChannelList"): its channel list with the positions'
// channel numbers, its scenes' level strings, the captions of its scene buttons and labels, and which
// buttons, labels and sliders fit the kind of room. Read from the room's row of table Rooms.
#include "desk_assignment.h"
#include "desk_lines.h"

#include <QStringList>
#include <array>

namespace kestal {

class ReceptionSettings;

struct RoomChannelList {
    // Entry 0 addresses all channels; entry k is the channel channelMap[k].
    QStringList entries;
    DeskChannelMap channelMap{};
    int channelCount = 0;
    // [s]: the level string of scene s (1 to 4); [0] and [5] stay empty.
    std::array<QString, 6> sceneLevels;
    // 0 lighting, 1 curtains and blinds, 2 switch.
    int roomType = 0;
    // Captions, visibility and tool tips of buttons, labels and sliders, in order.
    QList<DeskAssignment> assignments;
};

// The room numbered `roomNumber` (the number's value, whatever text the column holds; of several rooms
// with that number, the first by name) in the project at `databasePath`, shown as the settings ask. A
// room that is not found gives only the all-channels entry and hides the channel sliders.
RoomChannelList buildRoomChannelList(const ReceptionSettings& settings, double roomNumber,
                                     const QString& databasePath);

}  // namespace kestal
