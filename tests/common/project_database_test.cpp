#include "common/project_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kestal;

namespace {

// The error of one statement on a file, through a connection of the test's own (opened read-only when
// asked, as the engine does with a file it may not write).
QSqlError statementError(const QString& path, const QString& sql, bool readOnly = false) {
    QSqlError error;
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine-error-test"));
        database.setDatabaseName(path);
        if (readOnly)
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(database.open());
        QSqlQuery query(database);
        EXPECT_FALSE(query.exec(sql)) << sql.toStdString();
        error = query.lastError();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("engine-error-test"));
    return error;
}

TEST(EngineErrorText, IsTheEnginesOwnMessageWithoutTheDriversWords) {
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("project.kvd"));
    QFile(project).open(QIODevice::WriteOnly);  // an empty file is an empty database
    {
        DatabaseConnection connection(project);
        ASSERT_TRUE(QSqlQuery(connection.database()).exec(QStringLiteral("CREATE TABLE Rooms (RoomNumber)")));
    }
    const QString notes = folder.filePath(QStringLiteral("notes.kvd"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("These are notes, not a database.\n").repeated(200));
    file.close();

    struct Case {
        const char* name;
        QSqlError error;
        QString expected;
    };
    const Case cases[] = {
        // Said in words naming the file, not as the engine's "attempt to write a readonly database".
        {"read-only file", statementError(project, QStringLiteral("INSERT INTO Rooms VALUES (1)"), true),
         QStringLiteral("The project file '%1' is read-only: changes cannot be saved.").arg(project)},
        {"no database", statementError(notes, QStringLiteral("SELECT * FROM Rooms")),
         QStringLiteral("file is not a database")},
        {"no table", statementError(project, QStringLiteral("SELECT * FROM Missing")),
         QStringLiteral("no such table: Missing")},
        {"driver only", QSqlError(QStringLiteral("Driver not loaded"), QString()),
         QStringLiteral("Driver not loaded")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineErrorText(c.error, project), c.expected)
            << c.name << ": " << c.error.text().toStdString();
}

}  // namespace
