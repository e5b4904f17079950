// Feeds arbitrary settings files, as a hand may have written them, to the setting's line put into them:
// the setting ends up as a line of its own, putting it in again changes nothing, and no comment line of
// the file is lost.
#include "common/settings_line.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

qsizetype commentLines(const QByteArray& file) {
    qsizetype count = 0;
    for (const QByteArray& line : file.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith(';'))
            ++count;
    }
    return count;
}

void check(const QByteArray& file, const QByteArray& section, const QByteArray& keyLine) {
    const QByteArray once = withSettingLine(file, section, keyLine);
    if (withSettingLine(once, section, keyLine) != once)
        std::abort();
    if (!once.startsWith(keyLine + '\n') && !once.startsWith(keyLine + "\r\n") &&
        !once.contains('\n' + keyLine + '\n') && !once.contains('\n' + keyLine + "\r\n") &&
        !once.endsWith('\n' + keyLine) && once != keyLine)
        std::abort();
    if (commentLines(once) != commentLines(file))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(file, QByteArrayLiteral("[Reception]"), QByteArrayLiteral("ServiceCode=$k1$abc"));
    check(file, QByteArray(), QByteArrayLiteral("Key=1"));
    return 0;
}
