/*
 * Both directions walk the area's blocks in ascending order and pass each one through the shared
 * gBlockBuffer, so nothing else may use that buffer between a block's copy and its transfer.
 */
#include "bridge_area_transfer.h"

#include "link/block_transfer.h"

#include <algorithm>

namespace kestal {

namespace map = bridge_memory;

std::optional<QByteArray> readBridgeArea(const map::Area& area,
                                         const std::function<void(int index)>& beforeBlock,
                                         qint32* failedBlock, const std::function<bool()>& keepGoing) {
    QByteArray image(area.bytes(), '\0');
    for (int k = 0; k < area.blockCount; ++k) {
        if (beforeBlock)
            beforeBlock(k);
        if (!getBlock64(area.firstBlock + k, area.bank, map::kBlockBytes)) {
            if (failedBlock)
                *failedBlock = area.firstBlock + k;
            return std::nullopt;
        }
        std::copy_n(gBlockBuffer, map::kBlockBytes, image.data() + k * map::kBlockBytes);
        // Also asked after the last block, so a Cancel there discards an image that is already
        // complete.
        if (keepGoing && !keepGoing())
            return std::nullopt;
    }
    return image;
}

bool writeBridgeArea(const map::Area& area, const QByteArray& image,
                     const std::function<void(int index)>& afterBlock, qint32* failedBlock,
                     const std::function<bool(int index)>& keepGoing) {
    // A longer image is cut to the area's size, so the copies below stay inside `bytes`.
    QByteArray bytes = image.left(area.bytes());
    bytes.resize(area.bytes(), '\0');
    for (int k = 0; k < area.blockCount; ++k) {
        // The block already sits in gBlockBuffer while `keepGoing` runs, so that callback must not
        // start a transfer.
        std::copy_n(bytes.constData() + k * map::kBlockBytes, map::kBlockBytes, gBlockBuffer);
        if (keepGoing && !keepGoing(k))
            return false;
        if (!putBlock(area.firstBlock + k, area.bank, map::kBlockBytes)) {
            // Blocks before this one stay written; nothing is rolled back.
            if (failedBlock)
                *failedBlock = area.firstBlock + k;
            return false;
        }
        if (afterBlock)
            afterBlock(k);
    }
    return true;
}

}  // namespace kestal
