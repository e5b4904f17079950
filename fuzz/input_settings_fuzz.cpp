// Feeds arbitrary stored texts (project files come from elsewhere) to the input modules' settings
// decoder: every control value must be in range, and encoding must give twelve upper-case hex digits
// that decode and encode to themselves.
#include "input_settings.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace kestal::radio;

namespace {

void expectNumber(const QString& text, int highest) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > highest)
        std::abort();
}

bool isTwelveHexDigits(const QString& text) {
    if (text.size() != 2 * kInputSettingBytes)
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<InputSettingsControls> controls = decodeInputSettings(text);
    if (!controls)
        return 0;
    if (controls->slider < -100 || controls->slider > 0)
        std::abort();
    if (controls->autoOff) {
        expectNumber(controls->hours, 36);
        expectNumber(controls->minutes, 59);
        expectNumber(controls->seconds, 59);
    } else if (!controls->hours.isEmpty() || !controls->minutes.isEmpty() || !controls->seconds.isEmpty()) {
        std::abort();
    }
    const QString encoded = encodeInputSettings(*controls);
    if (!isTwelveHexDigits(encoded))
        std::abort();
    const std::optional<InputSettingsControls> again = decodeInputSettings(encoded);
    if (!again || encodeInputSettings(*again) != encoded)
        std::abort();
    return 0;
}
