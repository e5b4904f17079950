/*
 * Opens SQLite files through Qt connections that live as long as their owning object, and turns
 * database errors into the sentences users read. Each connection registers under a fresh name, so
 * several can be open at once. The message functions share one test for a read-only file, so that
 * case gets the same words through engineErrorText and refusedWriteText.
 */
#include "project_database.h"

#include <QFileInfo>
#include <QSqlError>
#include <atomic>

namespace kestal {

namespace {

QString uniqueConnectionName() {
    static std::atomic<quint64> next{0};
    return QStringLiteral("kestal-%1").arg(next++);
}

}  // namespace

DatabaseConnection::DatabaseConnection(const QString& path) : name_(uniqueConnectionName()) {
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    database_.setDatabaseName(path);
    // SQLite would create a missing file; a project that is not there must fail to open instead.
    if (!QFileInfo(path).isFile())
        return;
    // SQLite waits up to 2000 ms for another connection's lock before it reports busy. Options
    // take effect only when set before the open.
    database_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    database_.open();
}

DatabaseConnection::~DatabaseConnection() {
    database_.close();
    // removeDatabase expects no QSqlDatabase copy to be left, so the member is replaced by an
    // empty one first; otherwise Qt warns that the connection is still in use.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QString DatabaseConnection::errorText() const {
    // For a missing file the constructor never tried to open, so the driver has no error to
    // report.
    if (!QFileInfo(database_.databaseName()).isFile())
        return QStringLiteral("Could not find file '%1'.").arg(database_.databaseName());
    return engineErrorText(database_.lastError(), database_.databaseName());
}

bool isReadOnlyError(const QSqlError& error) {
    // The engine's primary result code, without the detail of an extended one.
    constexpr int kReadOnlyCode = 8;  // SQLITE_READONLY
    // Extended codes keep the primary one in their low byte: 264 & 0xff is 8, so that read-only
    // variant matches too.
    constexpr int kPrimaryCodeMask = 0xff;
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    return isNumber && (code & kPrimaryCodeMask) == kReadOnlyCode;
}

QString readOnlyProjectText(const QString& path) {
    return QStringLiteral("The project file '%1' is read-only: changes cannot be saved.")
        .arg(QFileInfo(path).absoluteFilePath());
}

QString refusedWriteText(const QSqlError& error, const QString& path) {
    if (isReadOnlyError(error))
        return readOnlyProjectText(path);
    return QStringLiteral("The project file '%1' could not be written (%2): the change was not kept.")
        .arg(QFileInfo(path).absoluteFilePath(), engineErrorText(error, path));
}

QString rowGoneText(const QString& noun, const QString& path) {
    return QStringLiteral(
               "The %1 is no longer in the project file '%2' (another program may have deleted it): the "
               "change was not kept.")
        .arg(noun, QFileInfo(path).absoluteFilePath());
}

QString engineErrorText(const QSqlError& error, const QString& path) {
    if (isReadOnlyError(error))
        return readOnlyProjectText(path);
    // Qt's text() is the engine's message and the driver's ("Unable to fetch row") joined by a blank.
    const QString engine = error.databaseText().trimmed();
    if (!engine.isEmpty())
        return engine;
    const QString driver = error.driverText().trimmed();
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

}  // namespace kestal
