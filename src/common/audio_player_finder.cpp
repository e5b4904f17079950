#include "audio_player_finder.h"

#include <QHash>

namespace kestal {

namespace {

QHash<QString, AudioPickHandler>& pickHandlers() {
    static QHash<QString, AudioPickHandler> handlers;
    return handlers;
}

std::function<void(const QString&)>& finderOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

}  // namespace

std::optional<AudioPlayerPick> audioPlayerFromLine(QStringView line) {
    if (line.isEmpty() || line == u"Nothing Found.")
        return std::nullopt;
    const qsizetype colon = line.indexOf(u':');
    AudioPlayerPick pick;
    pick.address = line.left(colon).toString();
    pick.linnDs = colon >= 0 && line.mid(colon + 1).contains(u"DS");
    return pick;
}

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
