#pragma once
// Whole areas of the bridge's memory moved one 64-byte block at a time through the block transfer
// (gBlockBuffer): every bridge editor reads and writes its area here. Each stops at the first block that
// fails and names it.
#include "bridge_memory_map.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace kestal {

// Reads a whole area, calling `beforeBlock` with each block's index in the area first. Nothing, with the
// block that failed in `failedBlock`, when a block could not be read. `keepGoing`, when given, is asked
// after each block read: false (a Cancel) ends the read with nothing and no failed block.
std::optional<QByteArray> readBridgeArea(const bridge_memory::Area& area,
                                         const std::function<void(int index)>& beforeBlock,
                                         qint32* failedBlock, const std::function<bool()>& keepGoing = {});

// Writes `image` (the area's bytes, zero-padded when shorter) block by block, calling `afterBlock` with
// each written block's index. False, with the block the bridge did not take in `failedBlock`, at the
// first failed write. `keepGoing`, when given, is asked with each block's index before it is written:
// false (a Cancel) ends the write there, false returned and no failed block named.
[[nodiscard]] bool writeBridgeArea(const bridge_memory::Area& area, const QByteArray& image,
                                   const std::function<void(int index)>& afterBlock, qint32* failedBlock,
                                   const std::function<bool(int index)>& keepGoing = {});

}  // namespace kestal
