#pragma once
// What a player picked in the audio-player finder does to a wall plate's map.
#include "common/audio_player_finder.h"

#include <QString>
#include <QStringView>

namespace kestal {

// The map with every audio entry (action 0x40) pointed at the player: the bridge room when it is
// 2..1023, the bridge channel when it is 1..32, the player kind and address.
QString withAudioEntriesAt(QStringView map, int entryCount, const AudioPlayerPick& pick, int bridgeRoom,
                           int bridgeChannel);

}  // namespace kestal
