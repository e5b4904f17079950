#pragma once
// The KVCUB485 curtain motor controller: its motor command and speed lines, the three option bytes of
// its memory, and the rule that keeps its action options consistent.
#include <QString>
#include <array>

namespace kestal::radio {

inline constexpr int kCurtainOptionsAddress = 31;
inline constexpr int kCurtainLatchAddress = 35;
inline constexpr int kCurtainMappingAddress = 130;
inline constexpr int kCurtainSpeedMin = 6;
inline constexpr int kCurtainSpeedMax = 28;
inline constexpr int kCurtainMotorButtons = 10;
inline constexpr int kCurtainMappingOptions = 5;

struct CurtainMotorButton {
    const char* caption;
    int code;
};
// In button order (CmdSet_0 .. CmdSet_9).
extern const std::array<CurtainMotorButton, kCurtainMotorButtons> kCurtainMotorButtonTable;

// "SUBC 32,<code>" with CR LF.
QString curtainMotorLine(int code);
// "SUBC 33,<value>" with CR LF; the slow-down speed is sent with 128 added.
QString curtainSpeedLine(int speed, bool slowDown);

// The four action options in box order: disable up/down buttons, momentary, latching, stop on changeover.
struct CurtainOptions {
    std::array<bool, 4> checked{};
    std::array<bool, 4> enabled{true, true, true, false};
    bool latchListEnabled = false;
};
enum CurtainOption { DisableButtons = 0, Momentary = 1, Latching = 2, StopOnChangeover = 3 };

// The interlock run after box `clicked` changed: momentary and latching stay exclusive, stop on
// changeover belongs to latching, and the latch-after list to momentary action.
void applyCurtainInterlock(CurtainOptions& options, int clicked);
int curtainOptionsByte(const CurtainOptions& options);
int curtainMappingByte(const std::array<bool, kCurtainMappingOptions>& mapping);

}  // namespace kestal::radio
