/*
 * Gives the database tests two independent ways into a project file: the sqlite3 program, run as a
 * separate process by runSqlite, and the project's own DatabaseConnection, used by queryRows.
 * Scripts, fixtures, dumps and plain queries take the first way, so they can prepare or check a
 * file without the code under test. Problems are recorded as test failures and mostly do not stop
 * the caller, which gets an empty or partial result. The fixture opens a program folder inside its
 * temporary folder before each test and closes it after.
 */
#include "database_test_support.h"

#include "common/project_database.h"
#include "common/settings.h"
#include "support/loopback_settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kestal::test {

namespace {

constexpr int kSqliteProgramTimeoutMs = 60000;
// In the SQLite file format, byte 18 of the header holds the write version: 1 for a rollback
// journal, 2 for write-ahead logging.
constexpr qint64 kWriteVersionOffset = 18;

QString runSqlite(const QStringList& arguments, const QString& input) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), arguments);
    if (!sqlite.waitForStarted()) {
        ADD_FAILURE() << "sqlite3 cannot be started";
        return {};
    }
    sqlite.write(input.toUtf8());
    // sqlite3 reads its statements up to the end of the input, so without this it would wait for
    // more until the timeout.
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(kSqliteProgramTimeoutMs);
    // Text on the error channel fails the test even when the exit code is 0.
    const QString errors = QString::fromUtf8(sqlite.readAllStandardError());
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    EXPECT_EQ(sqlite.exitCode(), 0);
    return QString::fromUtf8(sqlite.readAllStandardOutput());
}

}  // namespace

void runSqliteScript(const QString& path, const QString& script) {
    runSqlite({QStringLiteral("-bail"), path}, script);
}

void loadFixture(const QString& path, const QString& name) {
    QFile fixture(QStringLiteral(KESTAL_DATABASE_FIXTURES "/") + name);
    // A failed ASSERT leaves only this function: the calling test goes on with a file the fixture
    // was not loaded into.
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << name.toStdString();
    runSqliteScript(path, QString::fromUtf8(fixture.readAll()));
}

QString sqliteQuery(const QString& path, const QString& sql) {
    QString output =
        runSqlite({QStringLiteral("-bail"), QStringLiteral("-nullvalue"), QStringLiteral("NULL"), path},
                  sql + QLatin1Char('\n'));
    // Takes off one line end only, so "1\n2\n" becomes "1\n2".
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    return output;
}

QString sqliteDump(const QString& path) {
    return runSqlite({path, QStringLiteral(".dump")}, QString());
}

QStringList sqliteRows(const QString& path, const QString& sql) {
    // Skipping empty parts drops the piece after the last line end, but also a row that prints as
    // an empty line, such as a single Null.
    return runSqlite({QStringLiteral("-bail"), path}, sql + QLatin1Char('\n'))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isReadableByOwnerOnly(const QString& path) {
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return permissions.testFlag(QFileDevice::ReadOwner) && (permissions & kOthers) == 0;
}

QStringList queryRows(const QString& path, const QString& sql) {
    DatabaseConnection connection(path);
    EXPECT_TRUE(connection.isOpen()) << connection.errorText().toStdString();
    QStringList rows;
    QSqlQuery query(connection.database());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    while (query.next()) {
        QStringList values;
        // Null is written out as NULL, so it can be told from an empty text, which leaves nothing
        // between the bars.
        for (int i = 0; i < query.record().count(); ++i)
            values.append(query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

void makeUnwritable(const QString& path) {
    // A write version above 2 in the header makes SQLite open the file read-only.
    QFile file(path);
    // The header is changed first, while the file's mode still lets it be opened for writing.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(kWriteVersionOffset));
    ASSERT_EQ(file.write(QByteArray(1, char(3))), 1);
    file.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void DatabaseTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    home_.emplace(folder.path());
    ASSERT_TRUE(home_->isReady());
}

void DatabaseTest::TearDown() {
    // Runs before the fixture's members are destroyed, so the temporary folder still exists here.
    home_.reset();
}

QString DatabaseTest::path(const QString& name) const {
    return QDir(folder.path()).filePath(name);
}

void expectRows(const QString& file, const QList<ExpectedRows>& cases) {
    for (const ExpectedRows& c : cases)
        EXPECT_EQ(queryRows(file, QString::fromUtf8(c.sql)), c.rows) << c.sql;
}

}  // namespace kestal::test
