/*
 * Works out what the curtain controller is sent: motor and speed command lines and the option and
 * mapping bytes. The interlock edits the option state it is given, and curtainOptionsByte relies
 * on the result, since its sum assumes that momentary and latching are not both checked.
 */
#include "curtain_settings.h"

namespace kestal::radio {

const std::array<CurtainMotorButton, kCurtainMotorButtons> kCurtainMotorButtonTable = {{
    {"Pulse Up", 6},
    {"Plse Down", 7},
    {"Save Up", 2},
    {"Save Down", 3},
    {"DELETE ALL", 1},
    {"Normal", 4},
    {"Rev", 5},
    {"Nudge Up", 8},
    {"Nudge Down", 9},
    {"Unlock", 254},
}};

QString curtainMotorLine(int code) {
    return QStringLiteral("SUBC 32,%1\r\n").arg(code);
}

QString curtainSpeedLine(int speed, bool slowDown) {
    // Speeds up to 28 leave the 128 bit free: speed 6 is sent as 6, or as 134 for slow-down.
    return QStringLiteral("SUBC 33,%1\r\n").arg(speed + (slowDown ? 128 : 0));
}

void applyCurtainInterlock(CurtainOptions& options, int clicked) {
    auto& checked = options.checked;
    auto& enabled = options.enabled;
    if (clicked == DisableButtons && checked[DisableButtons]) {
        if (checked[Momentary]) {
            checked[Momentary] = false;
            // This run enables boxes again, so it has to come before the line that disables them.
            applyCurtainInterlock(options, Momentary);
        }
        enabled[Momentary] = enabled[Latching] = enabled[StopOnChangeover] = false;
    } else {
        // An earlier choice may have disabled either one; the branches below then take away what
        // the checked option excludes.
        enabled[Momentary] = enabled[Latching] = true;
        if (checked[Momentary]) {
            enabled[DisableButtons] = enabled[Latching] = enabled[StopOnChangeover] = false;
        } else if (checked[Latching]) {
            enabled[DisableButtons] = enabled[Momentary] = false;
            enabled[StopOnChangeover] = true;
        } else {
            enabled[DisableButtons] = true;
            // The box may stay checked while disabled; curtainOptionsByte counts it just with
            // latching.
            enabled[StopOnChangeover] = false;
        }
    }
    options.latchListEnabled = enabled[Momentary] && checked[Momentary];
}

int curtainOptionsByte(const CurtainOptions& options) {
    const auto& checked = options.checked;
    int byte = 0;
    if (checked[DisableButtons])
        byte += 1;
    if (checked[Momentary])
        byte += 2;
    if (checked[Latching]) {
        // 18 is 16 + 2, so latching also sets the bit momentary uses. With stop on changeover the
        // byte is 50.
        byte += 18;
        if (checked[StopOnChangeover])
            byte += 32;
    }
    return byte;
}

int curtainMappingByte(const std::array<bool, kCurtainMappingOptions>& mapping) {
    int byte = 0;
    // The box index is the bit number: boxes 0 and 2 give 1 + 4 = 5.
    for (int bit = 0; bit < kCurtainMappingOptions; ++bit)
        if (mapping[bit])
            byte |= 1 << bit;
    return byte;
}

}  // namespace kestal::radio
