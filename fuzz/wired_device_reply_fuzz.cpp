// Feeds arbitrary bytes to the readers of what a wired device answers and of stored map text: the
// version reply, the name bytes of its memory and a map's hex text.
#include "upload_plan.h"
#include "wired_device_access.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int count = static_cast<int>(qMin<size_t>(size, 9));
    const DeviceCheck check = interpretVersionReply(wallPlateProfile(), size > 0, data, count);
    if (check.online != check.status.startsWith(QStringLiteral("On-Line")))
        std::abort();
    if ((check.version != 0 || check.versionCode != 0) && count != 6)
        std::abort();
    if (check.version < 0 || check.versionCode < 0)
        std::abort();
    if (nameFromDevice(bytes).size() != qMin<qsizetype>(bytes.size(), kNameBytes))
        std::abort();
    if (printableName(bytes).size() > bytes.size())
        std::abort();
    const QString text = QString::fromLatin1(bytes);
    if (lenientHexBytes(text).size() != text.size() / 2)
        std::abort();
    return 0;
}
