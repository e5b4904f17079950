#include "audio_player_pick.h"

#include "map_entry_codec.h"

namespace kestal {

namespace {

constexpr quint8 kAudioAction = 0x40;

}  // namespace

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

}  // namespace kestal
