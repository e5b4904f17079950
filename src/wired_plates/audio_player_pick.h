#pragma once
// A player picked in the audio-player finder, and what the pick does to a wall plate's map. The
// finder itself belongs to the bridge's subsystem; until it lands, map editors register here what a
// pick of theirs does, by the originator tag they give the finder ("CANPLATE").
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace kestal {

struct AudioPlayerPick {
    QString address;
    bool linnDs = false;
};

// A finder line "address:description"; nothing for an empty line or "Nothing Found.".
std::optional<AudioPlayerPick> audioPlayerFromLine(QStringView line);

// The map with every audio entry (action 0x40) pointed at the player: the bridge room when it is
// 2..1023, the bridge channel when it is 1..32, the player kind and address.
QString withAudioEntriesAt(QStringView map, int entryCount, const AudioPlayerPick& pick, int bridgeRoom,
                           int bridgeChannel);

// What a pick does for one originator; `updateAll` is the finder's "Update all maps on current plate".
using AudioPickHandler = std::function<void(const AudioPlayerPick& pick, bool updateAll)>;
void registerAudioPickHandler(const QString& originator, AudioPickHandler handler);
// Runs the originator's handler; false when none is registered.
bool deliverAudioPick(const QString& originator, const AudioPlayerPick& pick, bool updateAll);

}  // namespace kestal
