#pragma once
// The time clock at the end of its cable, as the main window's house probe meets it: it does not know
// the interface's house command ("HO:", either case) and answers "Invalid Command!", and it answers
// "VER" with its version line. Its events, macros, maps and holiday recording live in device memory
// (SimDeviceMemory), which starts erased: bytes never written read 0xFF.
#include <QString>

namespace kestal::sim {

class SimDeviceMemory;
class SimInstallation;

inline const QString kTimeClockVersionReply = QStringLiteral("KIVO TZ4 V1.5.0");
inline constexpr quint8 kTimeClockErasedByte = 0xFF;

// The clock's answers alone, for tests that only detect it.
void addTimeClock(SimInstallation& installation, const QString& versionReply = kTimeClockVersionReply);
// The clock with its device memory, erased.
void addTimeClock(SimInstallation& installation, SimDeviceMemory& memory,
                  const QString& versionReply = kTimeClockVersionReply);

}  // namespace kestal::sim
