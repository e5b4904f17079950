#pragma once
// "Upgrade": reprograms a unit with a serial boot loader (the hand-held remote, the time clock) through
// the cable or the COM port, in bytes of its own past the command channel, with the link's polling off
// for the run.
#include <QtGlobal>

namespace kestal {

class FirmwareUpgradeView;

// The boot loader's line.
inline constexpr int kBootLoaderBaud = 9600;
// The entry: "\r" "RE <guard>", a pause, then "\r" and the poll byte; then the poll byte every half
// second until the boot loader greets with exactly "AK".
inline constexpr qint64 kEntryPauseMs = 500;
inline constexpr qint64 kEntryPollIntervalMs = 500;
inline constexpr int kEntryPolls = 100;
inline constexpr char kBootLoaderPoll = '\xC1';
// A packet's answer: exactly "K", within this time.
inline constexpr qint64 kPacketAnswerTimeoutMs = 2000;
// How often the cable and the port are looked at while an answer is awaited.
inline constexpr int kAnswerPollMs = 5;

void upgradeSerialBootLoader(FirmwareUpgradeView& view);

}  // namespace kestal
