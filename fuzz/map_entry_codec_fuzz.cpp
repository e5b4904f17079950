// Feeds arbitrary map text through a map codec: entries, list lines, decoding into the editor's
// values and encoding them again, which must give back an entry that decodes the same way. The same
// text read as a link unit's map: its entries, their list lines and the bytes an upload sends; and its
// first bytes as a PIR's live status. An input costs what its entries do, and a long map a hundred times a
// short one: the fuzzer gives slow inputs less of its time (weigh_inputs_by_time.cpp).
#include "curtain_codec.h"
#include "link_map_entry.h"
#include "map_entry_codec.h"
#include "pir_live_status.h"
#include "pir_map_entry_codec.h"
#include "volt_free_codec.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

// Each entry is read from the text once and serves its list line, its decoding and its encoding. The
// entries past the end of the text all read as the same empty entry, so only the first of them is checked:
// a short map costs what its own entries do, not the whole list's.
void runCodec(MapEntryCodec& codec, const QString& map, bool audio, bool linn, int count = 24) {
    codec.audioEnabled = audio;
    codec.linnEnabled = linn;
    const qsizetype entriesInText = (map.size() + kMapEntryDigits - 1) / kMapEntryDigits;
    count = static_cast<int>(qMin<qsizetype>(count, entriesInText + 1));
    for (int k = 0; k < count; ++k) {
        const WiredMapEntry entry = MapText::entry(map, k);
        if (entry.text().size() != kMapEntryDigits || codec.listLine(entry, k).isEmpty())
            std::abort();
        EntryEditState state;
        codec.decode(entry, state);
        // What decoding shows can always be saved again.
        if (codec.refusal(state))
            std::abort();
        const WiredMapEntry again = codec.encode(state).entry;
        EntryEditState twice;
        codec.decode(again, twice);
        if (codec.encode(twice).entry != again)
            std::abort();
    }
}

// Whether a list line starts with its entry number in two characters: the number's last two digits, or
// a blank and its one digit.
bool startsWithEntryNumber(const QString& line, int number) {
    const QChar tens = number < 10 ? QLatin1Char(' ') : QLatin1Char(char('0' + number / 10 % 10));
    return line.size() >= 2 && line[0] == tens && line[1] == QLatin1Char(char('0' + number % 10));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString map =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The first byte picks the wall plate's codec or a device's variant of it (one per input keeps the
    // runs fast); the volt-free module and the curtain unit name no Linn players.
    switch (size > 0 ? data[0] % 4 : 0) {
        case 0: {
            MapEntryCodec plate;
            runCodec(plate, map, size % 2 == 0, size % 3 == 0);
            break;
        }
        case 1: {
            VoltFreeCodec voltFree;
            runCodec(voltFree, map, size % 2 == 0, false);
            break;
        }
        case 2: {
            CurtainCodec curtain;
            runCodec(curtain, map, false, false);
            break;
        }
        default: {
            PirMapEntryCodec pir;
            runCodec(pir, map, size % 2 == 1, size % 5 == 0, kPirEntryCount);
            break;
        }
    }
    if (MapText::withEntry(map, 30, map).size() < 31 * kMapEntryDigits)
        std::abort();

    if (linkMapBytes(map).size() != kLinkMapBytes)
        std::abort();
    const int linkEntries = linkEntryCount(map);
    for (int k = 0; k < linkEntries; ++k) {
        const LinkMapEntry entry = linkEntryAt(map, k);
        const QString line = linkEntryLine(k + 1, entry);
        const LinkMapEntry again =
            LinkMapEntry::fromText(LinkMapEntry::encode(entry.enabled(), entry.room(), entry.channel(),
                                                        entry.box(), entry.circuitIndex())
                                       .text());
        if (again.enabled() != entry.enabled() || again.room() != entry.room() ||
            again.channel() != entry.channel() || !startsWithEntryNumber(line, k + 1))
            std::abort();
    }
    const PirLiveStatus status = decodePirLiveStatus(QByteArray(
        reinterpret_cast<const char*>(data), static_cast<qsizetype>(qMin<size_t>(size, kPirStatusBytes))));
    if (status.timeOutText.isEmpty() ||
        (status.lightLevel && (*status.lightLevel < 0 || *status.lightLevel > 1023)))
        std::abort();
    return 0;
}
