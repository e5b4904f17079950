#pragma once
// The engine's own check of a database file's pages and records, made before anything is written to
// it: writing into a damaged file damages it further, until nothing can be read back.
#include <QString>

class QSqlDatabase;

namespace kestal {

// Why the open database cannot be trusted, in the engine's words ("database disk image is malformed: On
// tree page 25 cell 1: ...", "...: row 3 missing from index rooms_by_name"); empty when it is sound. It
// only reads, and it reads every page, which is quick even for a large project; a file with an index has
// each index compared with its table as well.
QString databaseDamage(QSqlDatabase& database);

}  // namespace kestal
