#pragma once
// The audio-player finder between the editors that ask for a player and the bridge's finder window
// that searches for one: an editor opens the finder with its originator tag and registers what a pick
// does for that tag; the finder delivers the pick. Neither links the other.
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
