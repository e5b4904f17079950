#pragma once
// A copy of the factory project in a folder of its own, for the benchmarks of large projects: filled once,
// in one transaction, before anything is measured.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace kestal::bench {

class BenchProject {
  public:
    explicit BenchProject(const std::function<void(QSqlDatabase&)>& fill) {
        QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), path());
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            QSqlDatabase database =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            database.setDatabaseName(path());
            database.open();
            database.transaction();
            fill(database);
            database.commit();
            database.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    }
    QString path() const { return dir.filePath(QStringLiteral("lights.mdb")); }

    QTemporaryDir dir;
};

// An INSERT into `table` of these columns, prepared for addBindValue and exec.
inline QSqlQuery insertInto(QSqlDatabase& database, const QString& table, const QStringList& columns) {
    QSqlQuery insert(database);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QLatin1Char(',')),
                            QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    return insert;
}

}  // namespace kestal::bench
