// Feeds arbitrary map text through every map codec: entries, list lines, decoding into the editor's
// values and encoding them again, which must give back an entry that decodes the same way. The same
// text read as a link unit's map: its entries, their list lines and the bytes an upload sends.
#include "link_map_entry.h"
#include "map_entry_codec.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString map =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MapEntryCodec codec;
    codec.audioEnabled = size % 2 == 0;
    codec.linnEnabled = size % 3 == 0;
    const int count = 24;
    if (codec.listLines(map, count).size() != count)
        std::abort();
    for (int k = 0; k < count; ++k) {
        const WiredMapEntry entry = MapText::entry(map, k);
        if (entry.text().size() != kMapEntryDigits)
            std::abort();
        EntryEditState state;
        codec.decode(entry, state);
        const WiredMapEntry again = codec.encode(state).entry;
        EntryEditState twice;
        codec.decode(again, twice);
        if (codec.encode(twice).entry != again)
            std::abort();
    }
    if (MapText::withEntry(map, 30, map).size() < 31 * kMapEntryDigits)
        std::abort();

    const QStringList linkLines = linkEntryLines(map);
    if (linkLines.size() != linkEntryCount(map) || linkMapBytes(map).size() != kLinkMapBytes)
        std::abort();
    for (int k = 0; k < linkLines.size(); ++k) {
        const LinkMapEntry entry = linkEntryAt(map, k);
        const LinkMapEntry again =
            LinkMapEntry::fromText(LinkMapEntry::encode(entry.enabled(), entry.room(), entry.channel(),
                                                        entry.box(), entry.circuitIndex())
                                       .text());
        if (again.enabled() != entry.enabled() || again.room() != entry.room() ||
            again.channel() != entry.channel() ||
            !linkLines[k].startsWith(QString::number(k + 1).rightJustified(2).right(2)))
            std::abort();
    }
    return 0;
}
