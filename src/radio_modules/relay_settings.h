#pragma once
// The relay module (KVCUB): its live relay line, the timeout and changeover lines, and its options byte.
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal::radio {

inline constexpr int kRelayTimeoutAddress = 28;  // relay A; relay B is the next byte
inline constexpr int kRelayOptionsAddress = 31;
inline constexpr int kRelayChangeoverAddress = 33;
inline constexpr int kRelayLatchAddress = 35;

// "lev:" and the relays' state: 64 for relay A, 128 for relay B.
QString relayLevelLine(bool relayA, bool relayB);

// A typed timeout in half seconds, or nothing when it lies outside 0.5..127 s.
std::optional<int> relayTimeoutHalfSeconds(const QString& text);
// The timeout as the box shows it after it is accepted (" 60", " 2.5").
QString relayTimeoutText(int halfSeconds);
// The address and data lines of relay `relay`'s timeout (0 when the timeout is off), each with its CR.
QString relayTimeoutLines(int relay, int halfSeconds);

// A typed changeover delay in hundredths of a second, or nothing when it is outside 0..500 or holds no
// number: the shortest delay can damage the motor, so text without a number must not become 0.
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

}  // namespace kestal::radio
