#pragma once
// The settings of a four-channel (KIV4) module: its mode byte (module memory 20) and its profile
// switch (module memory 26), and the short soak test that writes every profile cell with every value
// and expects the module's report of each write on a test port.
#include <QString>
#include <optional>

namespace kestal {

enum class Kiv4DimMode { None, AutoDetect, LeadingEdge, TrailingEdge };
enum class Kiv4Interface { OneToTenVolt, Dali, Dsi };

inline constexpr int kKiv4ModeAddress = 20;
inline constexpr int kKiv4ProfileAddress = 26;

struct Kiv4Settings {
    Kiv4DimMode dimMode = Kiv4DimMode::None;
    Kiv4Interface ballastInterface = Kiv4Interface::OneToTenVolt;
    bool relayInhibit = false;
    // The profile switch is written only when asked for; then it says whether the profile is used.
    bool changeProfile = false;
    bool profileDisabled = false;
};

// Bits 0-1 the dimming mode, bit 5 DSI, bit 6 DALI, bit 7 relay inhibit.
int kiv4ModeByte(const Kiv4Settings& settings);
// The profile switch's value, or nothing when it is not to be written.
std::optional<int> kiv4ProfileSwitch(const Kiv4Settings& settings);

// Writes the mode byte and, when asked for, the profile switch to the module at the current address.
// True when every write was acknowledged.
[[nodiscard]] bool writeKiv4Settings(const Kiv4Settings& settings);

// The soak test's cells, values and the report the module sends for each write.
inline constexpr int kSoakFirstAddress = 64;
inline constexpr int kSoakLastAddress = 127;
inline constexpr int kSoakLastValue = 255;
// A report that has not arrived this long after the write's prompt counts as missing.
inline constexpr qint64 kSoakReportTimeoutMs = 1000;
// The test port's default COM number and its setting.
inline constexpr int kDefaultSoakTestPort = 4;
inline constexpr char kSoakTestPortSetting[] = "Service/SoakTestPort";

// "005:" + address + ":" + value + ":011", each number in three digits.
QString soakReportLine(int address, int value);
// A report passes when it begins with the expected line.
bool soakReportMatches(const QString& received, int address, int value);
// The test port's COM number from the settings.
int soakTestPort();

}  // namespace kestal
