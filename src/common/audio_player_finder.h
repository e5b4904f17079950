#pragma once
// The audio-player finder between the editors that ask for a player and the bridge's finder window
// that searches for one: an editor opens the finder with its originator tag and registers what a pick
// does for that tag; the finder delivers the pick. Neither links the other.
#include <QString>
#include <functional>

namespace kestal {

// A player picked in the finder: its address, the kind its search reply named, and the bridge's own
// room and channel at the time of the pick (the wall plate points its audio entries at them).
struct AudioPlayerPick {
    QString address;
    bool linnDs = false;
    int bridgeRoom = 0;
    int bridgeChannel = 0;
};

// The originator tags of the editors, and the console's tag, under which a pick writes nothing.
inline constexpr char kBridgeMapOriginator[] = "BRIDGEMAP";
inline constexpr char kBridgeMacroOriginator[] = "BRIDGEMACRO";
inline constexpr char kPlateOriginator[] = "CANPLATE";
inline constexpr char kInputModuleOriginator[] = "CANVFR";
inline constexpr char kNoOriginator[] = "None";

// What a pick does for one originator; `updateAll` is the finder's "Update all maps on current plate".
using AudioPickHandler = std::function<void(const AudioPlayerPick& pick, bool updateAll)>;
// An empty handler removes the originator's.
void registerAudioPickHandler(const QString& originator, AudioPickHandler handler);
// Runs the originator's handler; false when none is registered.
bool deliverAudioPick(const QString& originator, const AudioPlayerPick& pick, bool updateAll);

// Shows the finder for an originator; false when no finder is set.
bool openAudioPlayerFinder(const QString& originator);
void setAudioPlayerFinderOpener(std::function<void(const QString& originator)> opener);

}  // namespace kestal
