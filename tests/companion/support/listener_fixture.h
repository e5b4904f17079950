#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "companion.h"

namespace sonaux::test {

// The listener side, which lives outside the library: a process with one listener record and its segment.
// It reads blocks back, empties the segment and asks producers to release block mappings.
class ListenerFixture {
  public:
    struct Options {
        uint16_t flags = layout::listenerRecord::kWantsDirection0 << 1;
        uint16_t firstLimit = 0;
        uint16_t secondLimit = 0;
        uint32_t startTick = 0;
        std::string programName{};
        bool createSegment = true;
        // Sized without reserving its memory: pages come as they are first written.
        bool sparseSegment = false;
    };
    struct Block {
        uint32_t offset = 0;
        std::vector<unsigned char> header;  // the 84 header bytes as written
        std::vector<unsigned char> data;    // the data, read from the block mapping for such blocks
    };

    ListenerFixture(const CompanionSettings& settings, const Options& options);
    ~ListenerFixture();

    // Another listener record of this process; its links share the one segment. Returns its index.
    int32_t addRecord(const Options& options);

    Companion& companion() { return companion_; }
    int32_t index() const { return index_; }
    uint32_t id() const { return companion_.context().instanceId; }
    ByteView segment() const { return segment_; }
    int32_t linkedStream(int direction);
    int32_t linkFlags(int direction);

    // Reads every block in list order, asks for the release of block mappings and empties the segment.
    std::vector<Block> takeBlocks();
    // The same, handing each block's offset, header and data (from its block mapping for such blocks) to
    // `read` in place, with the main lock held.
    void consumeBlocks(const std::function<void(uint32_t offset, ByteView header, ByteView data)>& read);
    // Empties the segment without reading it, as a listener that has consumed every block.
    void discardBlocks();
    void setExcludedPrograms(const std::vector<std::string>& names);
    // Asks for data through a demand counter, as the listener side does, so data messages do not return
    // before they reach a segment.
    void askForData();
    // Ends the listener record as a reclaim would, then closes the segment.
    void withdraw();

  private:
    int32_t writeRecord(const Options& options);

    Companion companion_;
    MappingPair segmentPair_;
    ByteView segment_;
    int32_t index_ = layout::kEmptySlot;
    std::vector<int32_t> extraRecords_;
};

}  // namespace sonaux::test
