// Feeds arbitrary memory images to the read-back's decoders: the first byte chooses a name table (room,
// channel or scene) or the level table, the rest is its image of any length. Every entry must name a
// room the records can address, a name without control characters, and no more entries than the table
// has records.
#include "bridge_memory_map.h"
#include "bridge_read_back.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace map = bridge_memory;
    if (size == 0)
        return 0;
    // The first byte picks the table the rest is read as.
    const int table = data[0] % 4;
    const QByteArray image(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (table == 3) {
        const QList<BridgeLevelRecord> levels = decodeLevelRecords(image);
        if (levels.size() > map::kLevelRecords)
            std::abort();
        for (const BridgeLevelRecord& record : levels) {
            if (record.room < 0 || record.room > 1023 || record.channel < 0 || record.channel > 255)
                std::abort();
        }
        return 0;
    }
    const QList<BridgeReadName> entries = decodeNameRecords(image, static_cast<BridgeNameKind>(table));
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
    return 0;
}
