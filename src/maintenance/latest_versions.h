#pragma once
// The newest released versions the maker's version list names (major * 10000 + minor * 100 +
// revision): 0 until the first successful web check, kept when a later check fails or lacks the key.
// Only the version check writes them; the time clock, bridge and remote windows read them.
#include <QtGlobal>

namespace kestal {

inline qint32 gLatestProgramVersion = 0;
inline qint32 gLatestTz4Version = 0;
inline qint32 gLatestRemoteVersion = 0;
inline qint32 gLatestNovBridgeVersion = 0;
inline qint32 gLatestPltBridgeVersion = 0;

}  // namespace kestal
