#pragma once
// What a player picked in the audio-player finder does to a wall plate's map.
#include "common/audio_player_finder.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kestal {

// The map after each audio entry (action 0x40) in turn is pointed at the player: the pick's bridge room
// when it is 2..1023, its bridge channel when it is 1..32, the player kind and address. Every other byte
// and the flag bits of byte 9 stay. One text per audio entry; none when the map has no audio entry or
// the pick's address is not four whole numbers 0 to 255.
QStringList audioEntryRewrites(QStringView map, int entryCount, const AudioPlayerPick& pick);
// The map with every audio entry pointed at the player.
QString withAudioEntriesAt(QStringView map, int entryCount, const AudioPlayerPick& pick);

}  // namespace kestal
