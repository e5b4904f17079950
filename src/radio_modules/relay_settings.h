#pragma once
// The relay module (KVCUB): its live relay line, the timeout and changeover lines, and its options byte.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kestal::radio {

inline constexpr int kRelayTimeoutAddress = 28;  // relay A; relay B is the next byte
inline constexpr int kRelayOptionsAddress = 31;
inline constexpr int kRelayChangeoverAddress = 33;
inline constexpr int kRelayLatchAddress = 35;

// "lev:" and the relays' state: 64 for relay A, 128 for relay B.
QString relayLevelLine(bool relayA, bool relayB);

// A typed timeout in half seconds, or nothing when it lies outside 0.5..127 s or the text is not one
// number as a whole.
std::optional<int> relayTimeoutHalfSeconds(const QString& text);
// The timeout as the box shows it after it is accepted (" 60", " 2.5").
QString relayTimeoutText(int halfSeconds);
// The address and data lines of relay `relay`'s timeout (0 when the timeout is off), each with its CR.
QString relayTimeoutLines(int relay, int halfSeconds);

// A typed changeover delay in hundredths of a second, or nothing when it is outside 0..500 or the text
// is not one number as a whole: the shortest delay can damage the motor, so text without a number must
// not become 0, and a box showing "12abc" must not send 12.
std::optional<int> relayChangeoverDelay(const QString& text);
QString relayChangeoverLines(int hundredths);

struct RelayOptions {
    bool fadeButtons = false;
    bool momentary = false;
    bool latching = false;
    bool stopOnChangeover = false;
    bool fadeUpRelayA = false;
    bool fadeUpRelayB = false;
    bool fadeDownRelayA = false;
    bool fadeDownRelayB = false;
};
int relayOptionsByte(const RelayOptions& options);

// The action option boxes in box order, with what the interlock leaves enabled: the fade-button relay
// boxes and the latch-after list follow them.
struct RelayOptionBoxes {
    enum Box { FadeUpDown = 0, Momentary = 1, Latching = 2, StopOnChangeover = 3 };
    std::array<bool, 4> checked{};
    std::array<bool, 4> enabled{true, true, true, true};
    bool fadeButtonsEnabled = true;
    bool latchListEnabled = false;
};
// The interlock run after box `clicked` changed: fade up/down excludes the other actions and the
// fade-button relays, momentary and latching exclude each other, stop on changeover belongs to
// latching, and the latch-after list to momentary action.
void applyRelayInterlock(RelayOptionBoxes& boxes, int clicked);

// The factory values Default Values writes, in order (address, value).
struct RelayDefaultWrite {
    int address;
    int value;
};
inline constexpr std::array<RelayDefaultWrite, 11> kRelayDefaultWrites = {{
    {33, 27},
    {31, 1},
    {26, 0},
    {34, 1},
    {36, 0},
    {1, 255},
    {2, 128},
    {3, 0},
    {4, 64},
    {28, 0},
    {29, 0},
}};

// What the wiring examples show: the window's width in twips and the drawing groups.
enum RelayWiringGroup { MotorShapes = 1, AcLines = 2, DcLines = 4, DcShapes = 8 };
inline constexpr int kRelayNarrowWidth = 6180;
inline constexpr int kRelayWideWidth = 9800;
struct RelayWiring {
    int widthTwips = kRelayNarrowWidth;
    int groups = 0;
};
// The AC example wins when both boxes are ticked, as only one can be at a time.
RelayWiring relayWiring(bool acMotor, bool dcMotor);

}  // namespace kestal::radio
