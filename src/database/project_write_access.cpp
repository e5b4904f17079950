#include "project_write_access.h"

#include <sqlite3.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

namespace kestal {

namespace {

bool systemAllowsWriting(const QString& path) {
    // access() asks the system itself: as root, file modes stop nothing, but a read-only mount does.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The engine opens a file read-only when the header asks for it (a file of a later format), and it
// knows that only once it has read the header.
bool engineOpensForWriting(const QString& path) {
    sqlite3* connection = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    bool writable = false;
    if (opened == SQLITE_OK &&
        sqlite3_exec(connection, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        writable = sqlite3_db_readonly(connection, "main") == 0;
    sqlite3_close(connection);
    return writable;
}

}  // namespace

bool isProjectFileWritable(const QString& path) {
    const QFileInfo file(path);
    return systemAllowsWriting(file.absoluteFilePath()) && systemAllowsWriting(file.absolutePath()) &&
           engineOpensForWriting(file.absoluteFilePath());
}

}  // namespace kestal
