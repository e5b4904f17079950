#pragma once
// The engine's own check of a database file's pages and records, made before anything is written to
// it: writing into a damaged file damages it further, until nothing can be read back.
//
// Every page is read (`quick_check`). An index that no longer matches its table gives queries that use
// it other rows or values, and only the full check (`integrity_check`) compares them; it costs many
// times the quick one on a large file. So the full check runs on a file of up to kFullCheckBytes that
// holds an index; a larger one gets the quick check, and the full check of each of the program's tables
// that holds an index and at most kComparedRowsLimit rows. A check that takes longer than a second
// shows a progress window (EngineWorkProgress).
#include <QString>
#include <QtGlobal>
#include <functional>

class QSqlDatabase;

namespace kestal {

inline constexpr qint64 kFullCheckBytes = qint64(64) << 20;
inline constexpr qint64 kComparedRowsLimit = 100000;

// Why the open database cannot be trusted, in the engine's words ("database disk image is malformed: On
// tree page 25 cell 1: ...", "...: row 3 missing from index rooms_by_name"); empty when it is sound. It
// only reads.
QString databaseDamage(QSqlDatabase& database);

// Tests see each check as it starts (with the file it checks and each statement it runs); nullptr
// removes the watcher.
struct DamageCheckWatch {
    std::function<void(const QString& file)> checkStarted;
    std::function<void(const QString& statement)> statementRun;
};
void setDamageCheckWatch(const DamageCheckWatch* watch);

// Tests of the large-file rule make a small file count as large; 0 restores kFullCheckBytes.
void setFullCheckBytesForTests(qint64 bytes);

}  // namespace kestal
