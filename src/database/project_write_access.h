#pragma once
// Whether the program may change a project, asked before anything tries: a project the user may not
// change is said once when it is opened, rather than by every write that fails later.
#include <QString>

namespace kestal {

// True when the system lets this user write the file at `path` and its folder (where the engine keeps
// the journal of every change), and the engine opens the file for writing.
bool isProjectFileWritable(const QString& path);

}  // namespace kestal
