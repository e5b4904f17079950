#include "project_copy.h"

#include "common/project_database.h"
#include "common/staged_file.h"
#include "database_integrity.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace kestal {

namespace {

// How long the copy waits for a connection that is committing to the project.
constexpr int kBusyTimeoutMs = 5000;

ProjectCopyResult failed(const QString& text) {
    return {false, text};
}

struct SqliteCloser {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteConnection openSqlite(const QString& path, int flags, QString* error) {
    sqlite3* connection = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &connection, flags, nullptr);
    SqliteConnection owned(connection);
    if (rc != SQLITE_OK) {
        *error = connection ? QString::fromUtf8(sqlite3_errmsg(connection))
                            : QString::fromUtf8(sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    return owned;
}

// A partial copy of the target (a staging file, common/staged_file.h), or the journal the engine keeps
// beside one while writing it.
bool isPartialCopyOf(const QFileInfo& target, const QString& name) {
    static const QRegularExpression tagged(QStringLiteral("^\\.(.*)\\.[0-9a-f]{8}\\.partial(-journal)?$"));
    const QRegularExpressionMatch match = tagged.match(name);
    return match.hasMatch() && match.captured(1) == target.fileName();
}

// The system's description when the engine met a refused read or write ("File too large" for its
// "disk I/O error"), else the engine's own words for `code` ("database or disk is full").
QString failureText(sqlite3* connection, int code) {
    const int systemError = sqlite3_system_errno(connection);
    if ((code & 0xff) == SQLITE_IOERR && systemError != 0)
        return qt_error_string(systemError);
    return QString::fromUtf8(sqlite3_errstr(code));
}

QString backup(const QString& source, const QString& partial) {
    QString error;
    const SqliteConnection from = openSqlite(source, SQLITE_OPEN_READONLY, &error);
    if (!from)
        return error;
    const SqliteConnection to = openSqlite(partial, SQLITE_OPEN_READWRITE, &error);
    if (!to)
        return error;
    sqlite3_backup* run = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!run)
        return QString::fromUtf8(sqlite3_errmsg(to.get()));
    const int step = sqlite3_backup_step(run, -1);
    // The finish gives the copy's connection the step's failure, and the system's error with it.
    const int finish = sqlite3_backup_finish(run);
    if (step != SQLITE_DONE)
        return failureText(to.get(), step);
    if (finish != SQLITE_OK)
        return failureText(to.get(), finish);
    return {};
}

// A damaged project copied is a damaged project in the target's place: the source is checked as a project
// is when it is opened. A source the engine cannot open is left to the copy, which says why.
QString sourceDamage(const QString& source) {
    DatabaseConnection connection(source);
    return connection.isOpen() ? databaseDamage(connection.database()) : QString();
}

}  // namespace

void removeLeftoverPartialCopies(const QString& target) {
    const QFileInfo to(target);
    const QDir folder = to.absoluteDir();
    const QStringList candidates =
        folder.entryList({QStringLiteral(".*.partial"), QStringLiteral(".*.partial-journal")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        if (isPartialCopyOf(to, name))
            QFile::remove(folder.filePath(name));
    }
    removeAbandonedStagingFiles(target);
}

ProjectCopyResult copyProjectDatabase(const QString& source, const QString& target) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (!from.isFile())
        return failed(QStringLiteral("File not found"));
    if (to.exists() && to.canonicalFilePath() == from.canonicalFilePath())
        return {};
    if (to.isDir())
        return failed(QStringLiteral("Path/File access error"));
    if (!to.absoluteDir().exists())
        return failed(QStringLiteral("Path not found"));

    if (const QString damage = sourceDamage(source); !damage.isEmpty())
        return failed(damage);
    removeLeftoverPartialCopies(target);
    QString error;
    const QString partial = createStagingFile(to.absoluteFilePath(), kProjectFilePermissions, &error);
    if (partial.isEmpty())
        return failed(error);
    error = backup(source, partial);
    if (error.isEmpty() && to.exists())
        QFile::setPermissions(partial, to.permissions());
    // The engine synced the copy's pages; the rename still has to reach the disk.
    if (error.isEmpty()) {
        const FilePlacement placed = placeStaged(partial, to.absoluteFilePath());
        if (placed)
            return {true, {}, placed.warning()};
        error = placed.reason().isEmpty() ? QStringLiteral("Path/File access error") : placed.reason();
    }
    if (!error.isEmpty()) {
        QFile::remove(partial);
        return failed(error);
    }
    return {};
}

}  // namespace kestal
