/*
 * Packs one mapping record into the four bytes of a unit entry, and names the fields that would
 * not fit there. The packing adds values together without masking or checking them, so
 * outOfRangeFields has to come back empty before the bytes of a record are used.
 */
#include "receiver_map_entry.h"

namespace kestal::radio {

namespace {

constexpr int kActiveBit = 64;
constexpr int kCircuitStep = 16;
constexpr int kUpperCircuitsBit = 128;
constexpr int kCircuitsPerGroup = 4;
constexpr int kCircuits = 8;

// The member pointer lets one loop test each field against its own limits.
struct Range {
    const char* name;
    std::optional<int> ReceiverMapRecord::*field;
    int low;
    int high;
};
constexpr Range kRanges[] = {
    {"Room", &ReceiverMapRecord::room, 1, 255},
    {"Channel", &ReceiverMapRecord::channel, 1, 15},
    {"Box", &ReceiverMapRecord::box, 0, 3},
    {"Profile", &ReceiverMapRecord::profile, 0, 127},
};

bool hasCircuit(const ReceiverMapRecord& record) {
    return record.circuit && *record.circuit >= 1 && *record.circuit <= kCircuits;
}

}  // namespace

QString fieldText(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
}

ReceiverMapEntry receiverMapEntry(const ReceiverMapRecord& record) {
    ReceiverMapEntry entry;
    entry.room = record.room.value_or(0);
    entry.box = record.box.value_or(0);
    // A channel up to 15 stays below the circuit's steps of 16, so the parts of the sum do not
    // overlap.
    entry.control = (record.active ? kActiveBit : 0) + record.channel.value_or(0);
    entry.profile = record.profile.value_or(0);
    // Active, channel 3, circuit 6 and profile 5 give 64 + 3 + 16 * (5 % 4) = 83 for the control
    // byte, and 5 + 128 = 133 for the profile byte.
    if (hasCircuit(record)) {
        entry.control += kCircuitStep * ((*record.circuit - 1) % kCircuitsPerGroup);
        if (*record.circuit > kCircuitsPerGroup)
            entry.profile |= kUpperCircuitsBit;
    }
    return entry;
}

QStringList outOfRangeFields(const ReceiverMapRecord& record) {
    QStringList fields;
    for (const Range& range : kRanges) {
        const std::optional<int>& value = record.*range.field;
        // Only the channel reaches the unit for an inactive entry; an empty one adds nothing.
        if (!record.active && range.field != &ReceiverMapRecord::channel)
            continue;
        const int low = record.active ? range.low : 0;
        // An active record needs a value in each listed field: no box gives "Box empty", and room
        // 300 gives "Room 300". An inactive one may leave its channel empty or 0.
        const bool fits = value ? *value >= low && *value <= range.high : !record.active;
        if (!fits)
            fields << QStringLiteral("%1 %2").arg(QLatin1String(range.name),
                                                  value ? fieldText(value) : "empty");
    }
    return fields;
}

}  // namespace kestal::radio
