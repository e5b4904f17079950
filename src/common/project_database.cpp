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
    database_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    database_.open();
}

DatabaseConnection::~DatabaseConnection() {
    database_.close();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QString DatabaseConnection::errorText() const {
    if (!QFileInfo(database_.databaseName()).isFile())
        return QStringLiteral("Could not find file '%1'.").arg(database_.databaseName());
    return database_.lastError().text();
}

}  // namespace kestal
