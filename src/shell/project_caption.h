#pragma once
// The main window's caption follows the open project: "Kivo" for the default database, "KIVO (Office)"
// for the project file Office.kvd.
#include <QString>

namespace kestal {

// The file name of the database path without its extension, or empty for the default database
// ("lights.mdb") and for names of four characters or fewer.
QString projectNameOf(const QString& databasePath);
QString mainWindowCaption(const QString& projectName);

}  // namespace kestal
