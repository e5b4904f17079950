#pragma once
// The schema check: brings a project database up to the tables, columns and default rows the program
// expects. It runs at every start and every project open. The file carries no schema version, so
// every run probes: it creates what is missing and leaves what is there; a file of any older release
// is upgraded in place, and a second run writes nothing.
#include <QString>

class QSqlDatabase;

namespace kestal {

struct SchemaCheckResult {
    // False when the check ended early: the file could not be opened or read, it is damaged (then
    // nothing was written), or the wireless input-module table could not be created or given its
    // default row (a file that cannot be written).
    bool completed = true;
    // The database engine's own message when it ended early.
    QString errorText;
    // It ended early because the file or its folder may not be written (errorText says so in words).
    bool readOnly = false;
};

// What an upgrade that takes longer than a second shows over its progress bar.
inline const QString kUpgradeProgressText = QStringLiteral("Bringing the project up to date…");

// Whether the check first looks for damage, or the caller has just done so on this opening
// (checkProjectFile): on a large file the look takes seconds, and one opening needs it once.
enum class DamageCheck { Run, DoneByCaller };

// Checks the database at gDatabasePath.
[[nodiscard]] SchemaCheckResult ensureDatabaseSchema();
// Checks the database at `path`. It never creates a missing file. The whole check is one transaction:
// it is either written completely or, when it ends early, not at all.
[[nodiscard]] SchemaCheckResult ensureDatabaseSchema(const QString& path,
                                                     DamageCheck damage = DamageCheck::Run);
// Checks an open database in the same way.
[[nodiscard]] SchemaCheckResult ensureDatabaseSchema(QSqlDatabase& database,
                                                     DamageCheck damage = DamageCheck::Run);

}  // namespace kestal
