/*
 * Cuts text into reports of at most seven characters and builds control reports; nothing is sent
 * here, and empty text gives no reports.
 */
#include "hid_framing.h"

#include <algorithm>

namespace kestal {

std::vector<HidReport> hidTextReports(QByteArrayView text) {
    std::vector<HidReport> reports;
    reports.reserve((text.size() + 6) / 7);
    HidReport buffer = {};
    for (qsizetype pos = 0; pos < text.size(); pos += 7) {
        const int n = static_cast<int>(std::min<qsizetype>(7, text.size() - pos));
        // Ten characters give 16 * 7 + 4 = 116, then 16 * 3 + 4 = 52.
        buffer[0] = static_cast<uint8_t>(16 * n + 4);
        for (int i = 0; i < n; ++i)
            buffer[1 + i] = static_cast<uint8_t>(text[pos + i]);
        reports.push_back(buffer);
    }
    return reports;
}

HidReport hidControlReport(uint8_t value) {
    return {5, value, 0, 0, 0, 0, 0, 0};
}

}  // namespace kestal
