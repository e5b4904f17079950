#pragma once
// A stored hex image moved to or from its bridge area for the event and map editors. Both loops test
// gTransferOk once per block, so the progress dialog's Cancel stops them; a block that cannot be written
// or read ends the transfer as a Cancel does, so a partial upload is never reported as done.
#include "bridge_memory_map.h"

#include <QString>
#include <functional>
#include <optional>

namespace kestal {

// Writes the image's bytes (its first digits, zero-padded) block by block, calling `beforeBlock` with
// each block's index before filling it. True when every block was written and gTransferOk is still set.
[[nodiscard]] bool uploadHexImage(const bridge_memory::Area& area, const QString& image,
                                  const std::function<void(int index)>& beforeBlock);

// The area as upper-case hex text; nothing after a failed read or a Cancel (gTransferOk then clear).
std::optional<QString> readHexImage(const bridge_memory::Area& area,
                                    const std::function<void(int index)>& beforeBlock);

}  // namespace kestal
