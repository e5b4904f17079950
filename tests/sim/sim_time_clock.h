#pragma once
// The time clock at the end of its cable, as the main window's house probe meets it: it does not know
// the interface's house command ("HO:", either case) and answers "Invalid Command!", and it answers
// "VER" with its version line.
#include <QString>

namespace kestal::sim {

class SimInstallation;

inline const QString kTimeClockVersionReply = QStringLiteral("KIVO TZ4 V1.5.0");

void addTimeClock(SimInstallation& installation, const QString& versionReply = kTimeClockVersionReply);

}  // namespace kestal::sim
