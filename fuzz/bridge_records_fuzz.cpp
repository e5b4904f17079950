// Feeds arbitrary memory images to the read-back's decoders: the bytes as a name table of each kind and
// as the level table (missing bytes read as 0). Every entry must name a room the records can address,
// a name without control characters, and no more entries than the table has records.
#include "bridge_memory_map.h"
#include "bridge_read_back.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace map = bridge_memory;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray names = input.left(map::kRoomNames.bytes());
    names.resize(map::kRoomNames.bytes(), '\0');
    for (const BridgeNameKind kind : {BridgeNameKind::Room, BridgeNameKind::Channel, BridgeNameKind::Scene}) {
        const QList<BridgeReadName> entries = decodeNameRecords(names, kind);
        if (entries.size() > map::kNameRecords)
            std::abort();
        for (const BridgeReadName& entry : entries) {
            if (entry.room < 0 || entry.room > 1023 || entry.attribute < 0 || entry.attribute > 15 ||
                entry.number < 0 || entry.number > 255)
                std::abort();
            for (const QChar c : entry.name) {
                if (c.unicode() < 32)
                    std::abort();
            }
        }
    }
    // The raw input too, whatever its length.
    decodeNameRecords(input, BridgeNameKind::Channel);
    const QList<BridgeLevelRecord> levels = decodeLevelRecords(input);
    if (levels.size() > map::kLevelRecords)
        std::abort();
    for (const BridgeLevelRecord& record : levels) {
        if (record.room < 0 || record.room > 1023 || record.channel < 0 || record.channel > 255)
            std::abort();
    }
    return 0;
}
