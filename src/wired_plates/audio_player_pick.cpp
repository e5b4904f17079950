#include "audio_player_pick.h"

#include "map_entry_codec.h"

#include <QHash>

namespace kestal {

namespace {

constexpr quint8 kAudioAction = 0x40;

QHash<QString, AudioPickHandler>& pickHandlers() {
    static QHash<QString, AudioPickHandler> handlers;
    return handlers;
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

QString withAudioEntriesAt(QStringView map, int entryCount, const AudioPlayerPick& pick, int bridgeRoom,
                           int bridgeChannel) {
    QString result = map.toString();
    const std::array<quint8, 4> address = ipv4Bytes(pick.address);
    for (int k = 0; k < entryCount; ++k) {
        WiredMapEntry entry = MapText::entry(result, k);
        if (entry.action() != kAudioAction)
            continue;
        if (bridgeRoom >= 2 && bridgeRoom <= MapRoom::kLocal)
            entry.setRoomCode(bridgeRoom);
        if (bridgeChannel >= 1 && bridgeChannel <= 32)
            entry.setByte(11, bridgeChannel);
        entry.setData(1, pick.linnDs ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            entry.setData(2 + i, address[i]);
        result = MapText::withEntry(result, k, entry.text());
    }
    return result;
}

void registerAudioPickHandler(const QString& originator, AudioPickHandler handler) {
    pickHandlers().insert(originator, std::move(handler));
}

bool deliverAudioPick(const QString& originator, const AudioPlayerPick& pick, bool updateAll) {
    const auto it = pickHandlers().constFind(originator);
    if (it == pickHandlers().constEnd() || !*it)
        return false;
    (*it)(pick, updateAll);
    return true;
}

}  // namespace kestal
