#pragma once
// Which wired identifiers (UIDs) and which room and device pairs are taken, so that commissioning can
// propose free ones and warn about a UID in use. Loaded from the open project; the device and
// commissioning windows add to it.
#include <cstdint>

namespace kestal {

inline constexpr int kMaxWiredUid = 2048;
inline constexpr int kMaxUsageRoom = 1024;
inline constexpr int kMaxUsageDevice = 256;
inline bool gUidInUse[kMaxWiredUid + 1] = {};
inline bool gAddressInUse[kMaxUsageRoom + 1][kMaxUsageDevice + 1] = {};

// Clears both tables.
void clearCanUsage();

// Clears both tables and marks what the link units (canLink) and wall plates (canPlate) of the project
// at gDatabasePath use. Called at start-up and whenever another project is opened. Rows that cannot be
// used (numbers out of range, no number) mark nothing; a missing table or file marks nothing.
void loadCanUsage();

}  // namespace kestal
