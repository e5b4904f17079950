/*
 * Converts between hex text and bytes around the block transfer and merges failure and Cancel into
 * one flag, gTransferOk.
 */
#include "bridge_image_transfer.h"

#include "bridge_area_transfer.h"
#include "bridge_hex_image.h"
#include "link/link_state.h"

namespace kestal {

bool uploadHexImage(const bridge_memory::Area& area, const QString& image,
                    const std::function<void(int index)>& beforeBlock) {
    qint32 failedBlock = 0;
    const bool written =
        writeBridgeArea(area, hexImageBytes(image, area.bytes()), {}, &failedBlock, [&](int k) {
            // The callback runs before the flag is tested, so a flag cleared during it counts for
            // this block already.
            if (beforeBlock)
                beforeBlock(k);
            return gTransferOk;
        });
    if (!written)
        gTransferOk = false;
    // Tested again because a Cancel can come after the last block's test.
    return written && gTransferOk;
}

std::optional<QString> readHexImage(const bridge_memory::Area& area,
                                    const std::function<void(int index)>& beforeBlock) {
    qint32 failedBlock = 0;
    const std::optional<QByteArray> bytes =
        readBridgeArea(area, beforeBlock, &failedBlock, [] { return gTransferOk; });
    if (!bytes) {
        gTransferOk = false;
        return std::nullopt;
    }
    return hexImageText(*bytes);
}

}  // namespace kestal
