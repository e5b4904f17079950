#pragma once
// Writing a file's bytes so that a refusal is seen with its reason. Up to a file-size limit or the last
// free block of a disk the system takes part of a write and reports no error (Qt passes the short count
// on with "Unknown error"); only the next write is refused, with the system's reason.
#include <QByteArrayView>

class QIODevice;

namespace kestal {

// Writes every byte of `bytes` to `device`, going on after a short write. False once the device refuses
// (its errorString() then says why: "File too large", "No space left on device").
[[nodiscard]] bool writeWhole(QIODevice& device, QByteArrayView bytes);

}  // namespace kestal
