#pragma once

#include <cstdint>
#include <limits>

#include "exchange_area_layout.h"
#include "platform/byte_view.h"

namespace sonaux {

// Accessors of the mapped exchange area at the offsets of its layout. Table shapes always come from the
// layout, never from the descriptors, which are written for the other processes' benefit.
class ExchangeArea : public ByteView {
  public:
    ExchangeArea() = default;
    explicit ExchangeArea(ByteView bytes) : ByteView(bytes) {}

    static bool validIndex(int table, int32_t index) {
        return table >= 0 && table < static_cast<int>(layout::area::kTableCount) && index >= 0 &&
               index < layout::kTables[table].capacity;
    }

    ByteView descriptor(int table) const {
        return sub(layout::area::kDescriptors + table * layout::descriptor::kSize, layout::descriptor::kSize);
    }
    ByteView entry(int table, int32_t index) const {
        const auto& shape = layout::kTables[table];
        return sub(shape.offset + static_cast<std::size_t>(index) * shape.entrySize, shape.entrySize);
    }
    int32_t inUse(int table) const { return descriptor(table).i32(layout::descriptor::kInUse); }
    void setInUse(int table, int32_t count) const {
        descriptor(table).setI32(layout::descriptor::kInUse, count);
    }
    // The highest index ever taken; a value out of the table's range counts as none (-1).
    int32_t highest(int table) const {
        const int32_t value = descriptor(table).i32(layout::descriptor::kHighest);
        return validIndex(table, value) ? value : -1;
    }
    void setHighest(int table, int32_t index) const {
        descriptor(table).setI32(layout::descriptor::kHighest, index);
    }
    ByteView mixRecord(std::size_t index) const {
        return sub(layout::area::kMixRecords + index * layout::mixRecord::kSize, layout::mixRecord::kSize);
    }
    ByteView recentLoader(std::size_t index) const {
        return sub(layout::area::kRecentLoaders + index * layout::recentLoader::kSize,
                   layout::recentLoader::kSize);
    }
    ByteView excludedPrograms() const {
        return sub(layout::area::kExcludedPrograms, layout::area::kExcludedProgramsSize);
    }
};

// Counts shared with other processes move one step at a time within 0 and the largest int32, whatever
// another process left in them.
inline int32_t countUp(int32_t count) {
    return count == std::numeric_limits<int32_t>::max() ? count : count + 1;
}
inline int32_t countDown(int32_t count) {
    return count <= 0 ? 0 : count - 1;
}

// One of a listener record's two links (direction 0 or 1).
inline ByteView listenerLinkOf(ByteView listener, int direction) {
    return listener.sub(layout::listenerRecord::kLinks + direction * layout::listenerRecord::kLinkSize,
                        layout::listenerRecord::kLinkSize);
}

}  // namespace sonaux
