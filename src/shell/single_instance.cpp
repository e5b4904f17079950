#include "single_instance.h"

#include "program_files.h"

#include <QDir>
#include <QStandardPaths>

namespace kestal {

QString SingleInstanceLock::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(kProgramFileName + QStringLiteral(".lock"));
}

SingleInstanceLock::SingleInstanceLock(const QString& path) : lock_(path) {
    // Only a lock whose program has ended is stale, however long the holder has been running.
    lock_.setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryLock() {
    return lock_.isLocked() || lock_.tryLock(0) || lock_.error() != QLockFile::LockFailedError;
}

}  // namespace kestal
