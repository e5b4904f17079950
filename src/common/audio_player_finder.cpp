/*
 * Keeps a table of pick handlers keyed by originator tag, and one function that opens the finder.
 * Both start empty, so until something is registered a delivery or an open request does nothing
 * and returns false. A second registration under the same tag replaces the first.
 */
#include "audio_player_finder.h"

#include <QHash>

namespace kestal {

namespace {

// Built on first use, so a registration made while other static objects are being initialised
// still finds a constructed table.
QHash<QString, AudioPickHandler>& pickHandlers() {
    static QHash<QString, AudioPickHandler> handlers;
    return handlers;
}

std::function<void(const QString&)>& finderOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

}  // namespace

void registerAudioPickHandler(const QString& originator, AudioPickHandler handler) {
    if (handler)
        pickHandlers().insert(originator, std::move(handler));
    else
        pickHandlers().remove(originator);
}

bool deliverAudioPick(const QString& originator, const AudioPlayerPick& pick, bool updateAll) {
    const auto it = pickHandlers().constFind(originator);
    if (it == pickHandlers().constEnd())
        return false;
    // A copy: the handler may register again while it runs.
    const AudioPickHandler handler = *it;
    handler(pick, updateAll);
    return true;
}

bool openAudioPlayerFinder(const QString& originator) {
    if (!finderOpener())
        return false;
    finderOpener()(originator);
    return true;
}

void setAudioPlayerFinderOpener(std::function<void(const QString& originator)> opener) {
    finderOpener() = std::move(opener);
}

}  // namespace kestal
