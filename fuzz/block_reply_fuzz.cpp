// Feeds arbitrary read-reply lines to the block read parser. The first byte chooses the prefix length,
// the second the byte count; the rest is the line as the device sent it.
#include "common/windows1252.h"
#include "link/block_reply.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int prefix = data[0] % 10;
    const int count = data[1];
    const QString line = fromWindows1252(QByteArrayView(data + 2, static_cast<qsizetype>(size - 2)));
    constexpr uint8_t kUntouched = 0xA5;
    uint8_t out[300];
    std::memset(out, kUntouched, sizeof out);
    const bool taken = readReplyBytes(line, prefix, count, out);
    for (size_t i = taken ? count : 0; i < sizeof out; ++i) {
        if (out[i] != kUntouched)
            std::abort();
    }
    if (taken) {
        if (line.size() != prefix + 2 * count)
            std::abort();
        const QByteArray hex = QByteArray(reinterpret_cast<const char*>(out), count).toHex();
        if (line.mid(prefix).toLatin1().toLower() != hex)
            std::abort();
    }
    return 0;
}
