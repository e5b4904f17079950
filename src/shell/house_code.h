#pragma once
// The house code the interface holds. Each loading of the main window probes it with "HO:" and the
// project's house number, which also tells the time clock (it does not know the command) from other
// interfaces; the user changes it with "ho:" after a question. While the interface is busy (it updates
// an RS-232 controller, or holds a house change back because it takes only two in any two minutes) the
// waiting dialog shows, modal, until its prompt comes.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace kestal {

inline constexpr int kHouseProbeAttempts = 3;
// Each attempt waits this long, whatever comes meanwhile.
inline constexpr qint64 kHouseProbeWaitMs = 2000;
// The wait for the time clock's version answer.
inline constexpr qint64 kTimeClockVersionWaitMs = 2000;
// A house change is answered within this time ...
inline constexpr qint64 kHouseChangeReplyTimeoutMs = 10000;
// ... unless the interface holds it back: then it comes within the interface's two-minute period.
inline constexpr qint64 kHouseChangeHoldMs = 120000;
// An RS-232 controller's update ends within this time.
inline constexpr qint64 kControllerUpdateTimeoutMs = 120000;

struct HouseProbeTarget {
    std::function<QString()> houseText;
    std::function<void(bool enabled)> setHouseBoxEnabled;
    // The interface is the time clock: its menu items are offered.
    std::function<void()> timeClockFound;
    // Reads the device's identity anew.
    std::function<void()> updateVersionInfo;
    // The main window went away during a wait.
    std::function<bool()> abandoned;
};

// Enables the house box and asks the interface (up to three times, until an answer comes). "Invalid
// Command!" marks the time clock: the box is disabled again, gTimeClockPresent set and its version read.
// "Invalid!" reads the device's identity anew. Without a link nothing is sent.
void probeInterfaceHouse(const HouseProbeTarget& target);

enum class HouseChangeOutcome {
    Changed,
    Refused,    // not 1 to 255: "House ID must be between 1 and 255"
    Cancelled,  // the question was answered Cancel
    Failed,     // no prompt in time: "Communication Failure"
    Abandoned,  // the main window went away during the wait
};

// Asks, then sends "ho:" and the house number and waits for the prompt. The caller puts the previous
// house back into its box unless the house changed. A change whose answer never came (Failed) may still
// have been taken: the interface is given `previousHouseText` again at once, or by the link's comeback
// when the link lost its device, so that it and the program stay in one house.
HouseChangeOutcome changeInterfaceHouse(const QString& houseText, const QString& previousHouseText,
                                        const std::function<bool()>& abandoned);

// The message of a house number out of range.
void showHouseRangeMessage();

}  // namespace kestal
