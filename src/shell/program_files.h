#pragma once
// The program's own files in the program folder.
#include <QString>

namespace kestal {

// The program, the previous program the upgrade keeps, and the downloaded upgrade under its two names.
inline const QString kProgramFileName = QStringLiteral("Kivo Zodazivu");
inline const QString kPreviousProgramFileName = QStringLiteral("Kivo Zodazivu Prev");
inline const QString kUpgradeFileName = QStringLiteral("kivoUpgrade");
inline const QString kUpdateFileName = QStringLiteral("kivoUpdate");

// The project database the program opens when none is named, and the help file.
inline const QString kDefaultDatabase = QStringLiteral("Data/lights.mdb");
inline const QString kHelpFile = QStringLiteral("help/index.html");

}  // namespace kestal
