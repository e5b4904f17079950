// Feeds arbitrary texts to the time clock's input map decoder (stored texts come from project files and
// from the clock). The input is two texts split at the first line feed: the first is decoded as the
// map shown before, the second from its fields, so what a text leaves open comes from a decoded map.
// Every list entry decoded must exist, the summary line must be built, and encoding, decoding the
// encoding and encoding again must give the same 16 upper-case hex digits.
#include "input_map_record.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

bool entryExists(const QStringList& entries, int entry) {
    return entry >= 0 && entry < entries.size();
}

void check(const InputMapFields& fields) {
    const SpecialLists& lists = specialListsFor(fields.specialKind);
    if (!entryExists(mapChannelEntries(), fields.sourceChannel) ||
        !entryExists(mapButtonEntries(), fields.sourceButton) ||
        !entryExists(triggerEdgeEntries(), fields.triggerEdge) ||
        !entryExists(mapChannelEntries(), fields.actionChannel) ||
        !entryExists(mapButtonEntries(), fields.actionButton) ||
        !entryExists(macroNumberEntries(), fields.firstMacro) ||
        !entryExists(macroOperationEntries(), fields.firstOperation) ||
        !entryExists(macroNumberEntries(), fields.elseMacro) ||
        !entryExists(macroOperationEntries(), fields.elseOperation) ||
        !entryExists(specialKindEntries(), fields.specialKind) ||
        !entryExists(lists.options, fields.specialOption) ||
        (lists.targetShown && !entryExists(lists.targets, fields.specialTarget)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(QLatin1Char('\n'));
    const QString before = split < 0 ? QString() : input.left(split);
    const QString text = split < 0 ? input : input.mid(split + 1);

    const InputMapFields previous = decodeInputMap(before, InputMapFields());
    check(previous);
    const InputMapFields fields = decodeInputMap(text, previous);
    check(fields);
    for (int map : {1, 128}) {
        if (inputMapSummary(map, fields).isEmpty())
            std::abort();
    }
    const QString encoded = encodeInputMap(fields);
    if (encoded.size() != kInputMapDigits || encoded != encoded.toUpper() ||
        encodeInputMap(decodeInputMap(encoded, fields)) != encoded)
        std::abort();
    if (paddedInputMapText(text).size() < kInputMapDigits)
        std::abort();
    return 0;
}
