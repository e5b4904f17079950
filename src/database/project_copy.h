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
};

// Copies the database at `source` to `target`, replacing a file there. A target that is the source
// itself is left as it is.
[[nodiscard]] ProjectCopyResult copyProjectDatabase(const QString& source, const QString& target);

}  // namespace kestal
