#pragma once
// Whether the program's tables in a file are of a shape the program can work on, beyond their names:
// the windows and the schema check find every row by the engine's own row id, store values of their own
// in every column they know, and tell number columns from text columns by their declared types. A table
// of the program's without row ids, a view in its place, a column named as the row id or made the row id,
// a column computed from others, or a column declared to keep its values otherwise would make edits
// reach other rows, be lost or be refused. The columns the upgrade converts (see storedTypeVerdict and
// the tables' conversions) are judged as the upgrade leaves them. Tables of other names are the user's
// own and are left alone.
#include "project_open.h"
#include "stored_schema.h"

namespace kestal {

// The first table of the program's, in the order the schema check treats them, of such a shape; no
// problem when there is none. A table the file lacks is made by the upgrade: the later ones still count.
ProjectFileCheck checkTableShapes(const schema::StoredSchema& stored);

}  // namespace kestal
