#pragma once
// Whether the program's tables in a file are of a shape the program can work on, beyond their names:
// the windows and the schema check find every row by the engine's own row id, and tell number columns
// from text columns by their declared types. A table of the program's without row ids, with a column
// named as the row id, or with a column declared to keep its values otherwise would make edits reach
// other rows or be refused. Tables of other names are the user's own and are left alone.
#include "project_open.h"
#include "stored_schema.h"

namespace kestal {

// The first table of the program's, in the order the schema check treats them, that is made without row
// ids, has a column named as the row id, or declares a column the program knows with a type that keeps
// its values otherwise; no problem when there is none.
ProjectFileCheck checkTableShapes(const schema::StoredSchema& stored);

}  // namespace kestal
