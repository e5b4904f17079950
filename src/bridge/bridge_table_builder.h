#pragma once
// "Get Room Data": the bridge's room, channel and scene tables from table Rooms in the chosen room order,
// then the active audio zones of KVHH_Audio as rooms 248 and up with their sources as channels, and a
// count of their virtual buttons in KVHH_Audio_KeyMap. A table the project cannot answer leaves its
// entries out without a message; a missing field reads as empty or 0.
#include "bridge_name_tables.h"
#include "bridge_room_order.h"

#include <QString>

namespace kestal {

struct BridgeTableOptions {
    BridgeSortType sortType = BridgeSortType::NameLength;
    // "Only Enabled Channels": channels (and audio sources) switched off are left out.
    bool onlyEnabledChannels = false;
    // "Ignore Blank Channels": channels without a description (and sources without a name) are left out.
    bool ignoreBlankChannels = true;
};

BridgeNameTables buildBridgeNameTables(const QString& databasePath, const BridgeTableOptions& options);

// The count labels after a build: "Rooms = " (the rooms of table Rooms), "Channels = " (every channel),
// "Scenes = ", "Audio Channels = " and "Audio Buttons = " (shown only when there is a button).
struct BridgeCountLabels {
    QString rooms;
    QString channels;
    QString scenes;
    QString audioChannels;
    QString audioButtons;
    bool showAudioButtons = false;
};

BridgeCountLabels bridgeCountLabels(const BridgeNameTables& tables);

}  // namespace kestal
