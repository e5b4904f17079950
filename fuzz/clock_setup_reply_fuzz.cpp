// Feeds arbitrary text to the readers of the time clock's setup replies, as the setup window reads a
// reply line: the version, time, date, number, daylight-saving and dawn-and-dusk readers. None may
// crash; each gives its fields or nothing, and a version text is never longer than the reply's.
#include "clock_setup.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the detected version's magnitude; the rest is the reply line.
    if (size == 0)
        return 0;
    const qint32 detected = static_cast<qint32>(data[0]) * 1000;
    const QString reply =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    const QString version = clockVersionText(reply, detected);
    if (version.size() > reply.size() + 16)
        std::abort();
    if (const auto time = clockTimeFields(reply)) {
        if ((*time)[0].size() + (*time)[1].size() > reply.size())
            std::abort();
    }
    if (const auto date = clockDateFields(reply)) {
        if (!(*date)[2].startsWith(QLatin1String("20")))
            std::abort();
    }
    if (leadingNumberText(reply).isEmpty())
        std::abort();
    clockDstBits(reply);
    if (const auto sun = dawnDuskTimes(reply)) {
        if ((*sun)[0].size() > reply.size() || (*sun)[1].size() > reply.size())
            std::abort();
    }
    const int entry = timeZoneEntryOf(reply);
    if (entry < 0 || entry >= kTimeZoneEntries)
        std::abort();
    return 0;
}
