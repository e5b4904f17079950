// Feeds arbitrary stored Mapping texts (project files come from elsewhere) to the link-unit map
// decoder: at most 32 entries, each on a slot of the diagram and a room of the room tables.
#include "diagram_map.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace kestal::radio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString mapping =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<LinkMapEntry> entries = decodeLinkMapping(mapping);
    if (entries.size() > 32)
        std::abort();
    for (const LinkMapEntry& entry : entries) {
        if (entry.slot() < 1 || entry.slot() > kLinkMapSlots || entry.room < 0 || entry.room > 1023 ||
            entry.channel < 0 || entry.channel > 255)
            std::abort();
    }
    return 0;
}
