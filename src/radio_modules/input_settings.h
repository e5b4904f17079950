#pragma once
// The six setting bytes of a volt-free contact module or PIR sensor, as the window's controls hold them
// and as the project stores them: twelve upper-case hex digits in table voltFreePIR, byte 0 first.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace kestal::radio {

inline constexpr int kModuleInputs = 7;  // Fade Down, Fade Up, Off, Scene 4 … Scene 1
inline constexpr int kInputSettingBytes = 6;
// Module memory address of each setting byte, in byte order.
inline constexpr std::array<int, kInputSettingBytes> kInputSettingAddresses = {51, 52, 11, 12, 13, 37};

struct InputSettingsControls {
    std::array<bool, kModuleInputs> enabled{};         // Check1: input i on
    std::array<bool, kModuleInputs> normallyClosed{};  // Check2
    // Check4: 0 other controllers disable auto-off, 1 exit delay, 2 scene only if off, 3..6 toggles.
    std::array<bool, kModuleInputs> options{};
    bool resetTimer = false;      // Check5
    bool allRooms = false;        // Check6
    bool multipleInputs = false;  // Option1(1)
    bool autoOff = false;         // Check3
    QString hours = QStringLiteral("0");
    QString minutes = QStringLiteral("0");
    QString seconds = QStringLiteral("0");
    int slider = 0;  // -100 (top) … 0; the shown percentage is its absolute value

    bool operator==(const InputSettingsControls&) const = default;
};

using InputSettingBytes = std::array<int, kInputSettingBytes>;

// The auto-off time in 2-second units: the boxes' time halved, rounded once and kept to 16 bits; 0
// while Auto Power Off is off.
int autoOffUnits(const InputSettingsControls& controls);
InputSettingBytes inputSettingBytes(const InputSettingsControls& controls);
// The twelve digits of the bytes.
QString encodeInputSettings(const InputSettingsControls& controls);
// The stored text into the controls it sets (every field above): short texts are zero-padded on the
// left, long ones keep their last twelve characters. Nothing for an empty text or the placeholder.
std::optional<InputSettingsControls> decodeInputSettings(const QString& text);

// The light-level slider's text for a percentage.
QString lightLevelText(int percent);

// Where the time box `box` (0 hours, 1 minutes, 2 seconds) stands after the user leaves it: the text it
// then holds, or the refusal's message. Text that is not one number as a whole is refused like a number
// out of range; an empty box is 0.
struct TimeBoxCheck {
    bool valid = false;
    QString text;     // valid: the box's new text
    QString message;  // refused: what the user is told
};
TimeBoxCheck checkTimeBox(int box, const QString& text);

// The lines that address a module before it is written or identified: "ro:" (rooms above 255 as
// low,high) and "ch:", plain numbers. Nothing when the room or channel cannot be addressed.
std::optional<QStringList> moduleAddressLines(int room, int channel);

// The module list's line of a stored row, the texts as stored and the room's name from gRoomNames;
// nothing for a row that cannot be listed (room missing, empty or outside 0 to 1024; channel missing).
std::optional<QString> moduleListLine(const QVariant& room, const QVariant& channel);

}  // namespace kestal::radio
