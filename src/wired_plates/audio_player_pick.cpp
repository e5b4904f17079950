/*
 * Points the audio entries of a map text at a chosen player. The map is rewritten entry by entry,
 * and each step holds the whole map with the changes so far, so the last step is the finished map.
 * Without a usable address or an audio entry there are no steps, and withAudioEntriesAt returns
 * the map as it came.
 */
#include "audio_player_pick.h"

#include "map_entry_codec.h"

#include "common/number_text.h"

namespace kestal {

namespace {

constexpr quint8 kAudioAction = 0x40;

}  // namespace

QStringList audioEntryRewrites(QStringView map, int entryCount, const AudioPlayerPick& pick) {
    QStringList steps;
    QString result = map.toString();
    // A player whose address is not four whole numbers 0 to 255 rewrites nothing: no entry is sent to
    // some other address.
    const std::optional<std::array<uint8_t, 4>> address = ipv4Octets(pick.address);
    if (!address)
        return steps;
    for (int k = 0; k < entryCount; ++k) {
        WiredMapEntry entry = MapText::entry(result, k);
        if (entry.action() != kAudioAction)
            continue;
        // A room or channel outside its range leaves the entry's own value in place.
        if (pick.bridgeRoom >= 2 && pick.bridgeRoom <= MapRoom::kLocal)
            entry.setRoomCode(pick.bridgeRoom);
        if (pick.bridgeChannel >= 1 && pick.bridgeChannel <= 32)
            entry.setByte(11, pick.bridgeChannel);
        entry.setData(1, pick.linnDs ? 1 : 0);
        // The four octets fill data 2 to 5, after the player kind in data 1.
        for (int i = 0; i < 4; ++i)
            entry.setData(2 + i, (*address)[i]);
        result = MapText::withEntry(result, k, entry.text());
        steps.append(result);
    }
    return steps;
}

QString withAudioEntriesAt(QStringView map, int entryCount, const AudioPlayerPick& pick) {
    const QStringList steps = audioEntryRewrites(map, entryCount, pick);
    return steps.isEmpty() ? map.toString() : steps.last();
}

}  // namespace kestal
