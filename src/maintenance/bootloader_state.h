#pragma once
// The firmware window's program-wide state. It outlives the window: closing the window keeps the image
// of the last check, the counts and the values its callers and the upgrades set.
#include "firmware_file_check.h"

namespace kestal::bootloader {

// The image of program memory the last check built, and how many of its bytes it holds.
inline FirmwareImageBytes firmwareImage = {};
inline qint32 imageLength = 0;
// The lines the last check read; the upgrades' 100 % mark.
inline int fileLineCount = 0;
// The last check's verdict, its file and its descrambled records.
inline FirmwareCheckVerdict lastCheck;

// The boot-loader block being sent: its running sum and the bytes sent of it.
inline int blockChecksum = 0;
inline int blockByteCount = 0;
// Set by the window's Cancel; cleared when an upgrade run or the writer starts; their loops test it.
inline bool cancelRequested = false;
// The wired device type and variant an upgrade addresses, set by the wired device windows.
inline int upgradeDeviceType = 0;
inline int upgradeVariant = 0;

}  // namespace kestal::bootloader
