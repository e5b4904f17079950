#pragma once
// "Get Room Data": the remote's rooms, scenes and channels from table Rooms, its audio zones and their
// sources from KVHH_Audio, and the zones' virtual buttons from KVHH_Audio_KeyMap, gathered into the
// program's lists. A step the project cannot answer (no file, a missing table or column, an unreadable
// value) leaves its items out without a message.
#include <QString>

namespace kestal {

struct RemoteConfigLists;

struct GatheringFilters {
    // Leave out channels (and audio sources) that are switched off.
    bool onlyEnabledChannels = false;
    // Leave out channels without a description (and audio sources without a name).
    bool ignoreBlankChannels = true;
};

struct GatheringSummary {
    // The rooms of table Rooms, before the audio zones were added.
    int lightingRooms = 0;
    // The channels the audio zones' sources added.
    int audioChannels = 0;
};

// Fills `lists` anew from the project at `databasePath`.
GatheringSummary gatherRemoteConfig(const QString& databasePath, const GatheringFilters& filters,
                                    RemoteConfigLists& lists);

// The count labels after a gathering.
struct GatheringLabels {
    QString rooms;          // "Rooms = " and the rooms without audio zones
    QString channels;       // "Channels = " and every channel, audio sources included
    QString scenes;         // "Scenes = "
    QString audioChannels;  // "Audio Channels = "
    QString audioButtons;   // "Audio Buttons = "
    // Shown only when the gathering added a button.
    bool showAudioButtons = false;
};

GatheringLabels gatheringLabels(const GatheringSummary& summary, const RemoteConfigLists& lists);

}  // namespace kestal
