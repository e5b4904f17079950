// Feeds arbitrary firmware files to the check, and to the writer whose copy is checked again: a copy
// the writer made from plain records alone must never fail its own trailer.
#include "firmware_file_check.h"
#include "firmware_scrambler.h"

#include <QBuffer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace kestal;

namespace {

FirmwareCheckResult check(const QByteArray& text, FirmwareImageBytes& image) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    const FirmwareCheckResult result = FirmwareFileCheck::run(buffer, image);
    const FirmwareCounters& counters = result.counters;
    if (result.imageLength < 0 || result.imageLength > kFirmwareImageSize ||
        result.lowestProgramAddress + result.imageLength > kFirmwareImageSize)
        std::abort();
    if (counters.validLines > counters.lines || counters.lines > kMaxFirmwareFileLines ||
        counters.crcErrors > counters.validLines || result.records.size() != counters.validLines)
        std::abort();
    // Past the image everything is erased (a stretch and the last byte: the whole would be slow).
    const size_t end = std::min(image.size(), static_cast<size_t>(result.imageLength) + 512);
    for (size_t i = static_cast<size_t>(result.imageLength); i < end; ++i) {
        if (image[i] != 0xFF)
            std::abort();
    }
    if (result.imageLength < kFirmwareImageSize && image.back() != 0xFF)
        std::abort();
    if (result.passed() && (result.end != FirmwareCheckEnd::Completed || counters.crcErrors > 0))
        std::abort();
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto image = std::make_unique<FirmwareImageBytes>();
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(text, *image);

    QBuffer source;
    source.setData(text);
    source.open(QIODevice::ReadOnly);
    QBuffer copy;
    copy.open(QIODevice::WriteOnly);
    const ScrambleResult written = scrambleFirmware(source, copy, size > 0 && data[0] % 2 ? 0x400 : 0x200);
    if (written.end != ScrambleEnd::Written || text.contains('$') || text.contains("#CS="))
        return 0;
    const FirmwareCheckResult again = check(copy.data(), *image);
    if (again.end == FirmwareCheckEnd::TrailerMismatch)
        std::abort();
    if (again.end == FirmwareCheckEnd::Completed &&
        (!again.passed() || !again.checksumOk() || again.byteTotal != written.byteTotal))
        std::abort();
    return 0;
}
