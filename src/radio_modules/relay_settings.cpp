/*
 * Converts between what the relay window shows and the lines and bytes the module takes. Nothing
 * here sends or remembers anything: the window passes in typed text or box states and sends what
 * comes back. The line builders check no ranges, so typed text has to pass relayTimeoutHalfSeconds
 * or relayChangeoverDelay first.
 */
#include "relay_settings.h"

#include "common/number_text.h"

#include <cmath>

namespace kestal::radio {

// One number holds both relays, so the caller must give the state of both even when one changed;
// both on gives 192.
QString relayLevelLine(bool relayA, bool relayB) {
    return QStringLiteral("lev:") + spacedNumber(qint64((relayA ? 64 : 0) + (relayB ? 128 : 0))) +
           QLatin1Char('\r');
}

std::optional<int> relayTimeoutHalfSeconds(const QString& text) {
    // The whole text is the number: "12abc" is no timeout of 12 seconds.
    const NumberReading typed = readNumberText(text);
    const double seconds = typed.value;
    // The largest timeout, 127 s, becomes 254 and fits a byte. The smallest, 0.5 s, becomes 1,
    // which leaves 0 free to mean off.
    if (!typed.isNumber() || seconds > 127 || seconds < 0.5)
        return std::nullopt;
    // Rounds down to a half second: 2.7 gives 5, which relayTimeoutText shows as 2.5.
    return int(std::floor(2 * seconds));
}

QString relayTimeoutText(int halfSeconds) {
    return spacedNumber(halfSeconds / 2.0);
}

QString relayTimeoutLines(int relay, int halfSeconds) {
    // Relay 1 with 120 half seconds goes to address 28 + 1 = 29.
    return QStringLiteral("ADD:") + spacedNumber(qint64(kRelayTimeoutAddress + relay)) + QLatin1Char('\r') +
           QStringLiteral("DA:") + spacedNumber(qint64(halfSeconds)) + QLatin1Char('\r');
}

std::optional<int> relayChangeoverDelay(const QString& text) {
    // Only a text that is one number: none must not become 0, nor "12abc" the 12 in front.
    const NumberReading typed = readNumberText(text);
    const double hundredths = typed.value;
    if (!typed.isNumber() || hundredths > 500 || hundredths < 0)
        return std::nullopt;
    // A fraction is cut off, so 10.9 becomes 10.
    return int(std::floor(hundredths));
}

// The byte counts in steps of two hundredths plus one: 50 gives 26, 0 gives 1 and 500 gives 251.
// The division drops an odd hundredth, so 51 gives 26 too.
QString relayChangeoverLines(int hundredths) {
    return QStringLiteral("ADD:33\r") + QStringLiteral("DA:") + spacedNumber(qint64(hundredths / 2 + 1)) +
           QLatin1Char('\r');
}

int relayOptionsByte(const RelayOptions& options) {
    int byte = 0;
    if (options.fadeButtons)
        byte += 1;
    if (options.momentary)
        byte += 2;
    if (options.fadeDownRelayA)
        byte += 4;
    if (options.fadeDownRelayB)
        byte += 8;
    if (options.latching) {
        // 18 is 16 + 2 and shares the 2 with momentary, so both options together would add up to
        // wrong bits; the interlock keeps them apart. Latching with stop on changeover and fade
        // down on relay A gives 18 + 32 + 4 = 54.
        byte += 18;
        if (options.stopOnChangeover)
            byte += 32;
    }
    if (options.fadeUpRelayA)
        byte += 64;
    if (options.fadeUpRelayB)
        byte += 128;
    return byte;
}

void applyRelayInterlock(RelayOptionBoxes& boxes, int clicked) {
    using Box = RelayOptionBoxes;
    auto& checked = boxes.checked;
    auto& enabled = boxes.enabled;
    // Ticking fade up/down locks the other three boxes, and its own enabled flag stays as passed
    // in. Unticking it takes the other branch, which opens the boxes again.
    if (clicked == Box::FadeUpDown && checked[Box::FadeUpDown]) {
        checked[Box::Momentary] = false;
        enabled[Box::Momentary] = enabled[Box::Latching] = enabled[Box::StopOnChangeover] = false;
        boxes.fadeButtonsEnabled = false;
    } else {
        // Both are opened first and then narrowed. With latching ticked, fade up/down and
        // momentary end up locked and stop on changeover open.
        enabled[Box::Momentary] = enabled[Box::Latching] = true;
        if (checked[Box::Momentary]) {
            enabled[Box::FadeUpDown] = enabled[Box::Latching] = enabled[Box::StopOnChangeover] = false;
        } else if (!checked[Box::Latching]) {
            enabled[Box::FadeUpDown] = true;
            // The box is locked but keeps its tick; relayOptionsByte ignores that tick while
            // latching is off.
            enabled[Box::StopOnChangeover] = false;
        } else {
            enabled[Box::FadeUpDown] = enabled[Box::Momentary] = false;
            enabled[Box::StopOnChangeover] = true;
        }
        boxes.fadeButtonsEnabled = true;
    }
    boxes.latchListEnabled = enabled[Box::Momentary] && checked[Box::Momentary];
}

RelayWiring relayWiring(bool acMotor, bool dcMotor) {
    if (acMotor)
        return {kRelayWideWidth, MotorShapes | AcLines};
    if (dcMotor)
        return {kRelayWideWidth, MotorShapes | DcLines | DcShapes};
    return {};
}

}  // namespace kestal::radio
