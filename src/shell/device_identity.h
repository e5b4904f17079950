#pragma once
// What the program learnt about the device at the other end of the link: the hand-held remote, a
// network bridge (its type and own address; its clock capability is gBridgeClockCapable of the link)
// or the time clock. The remote, bridge and time-clock windows test these before they offer their
// features. Versions are major × 10000 + minor × 100 + revision.
#include <QString>
#include <QtGlobal>

namespace kestal {

inline bool gRemotePresent = false;
inline qint32 gRemoteVersion = 0;
inline bool gBridgePresent = false;
inline qint32 gBridgeVersion = 0;
inline QString gBridgeType;
inline int gBridgeRoom = 0;
inline int gBridgeChannel = 0;
inline bool gTimeClockPresent = false;
inline qint32 gTimeClockVersion = 0;

// Forgets every device (a fresh program).
inline void resetDeviceIdentity() {
    gRemotePresent = gBridgePresent = gTimeClockPresent = false;
    gRemoteVersion = gBridgeVersion = gTimeClockVersion = 0;
    gBridgeType.clear();
    gBridgeRoom = gBridgeChannel = 0;
}

}  // namespace kestal
