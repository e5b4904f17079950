#pragma once
// A project file is a whole copy of the project database. The copy is read through the database
// engine, so it holds exactly what was committed even while other connections to the project are
// open, and it is written beside the target and renamed into place, so the target is either the old
// file or the complete copy. A file that is replaced keeps its permissions.
#include <QFileDevice>
#include <QString>

namespace kestal {

// A new project file: it holds the reception password's hash, so only its owner may read it.
inline constexpr QFileDevice::Permissions kProjectFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct ProjectCopyResult {
    bool ok = true;
    // The system's description of the failure.
    QString errorText;
    // Set when the copy is in place but the system refused to sync its folder: the words that say so.
    QString cautionText;
};

// Copies the database at `source` to `target`, replacing a file there. A target that is the source
// itself is left as it is. A source the engine finds damaged is not copied (errorText is the damage).
// What an earlier copy to `target` left behind is removed first.
[[nodiscard]] ProjectCopyResult copyProjectDatabase(const QString& source, const QString& target);

// Removes the partial copies (and their journals) that a copy to `target` cut short by the program's
// end left beside it. Only files named as a copy names them are touched.
void removeLeftoverPartialCopies(const QString& target);

}  // namespace kestal
