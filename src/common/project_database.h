#pragma once
// The path of the open project database, and short-lived connections to it. Every window and query of
// the program works on the project at gDatabasePath.
#include <QSqlDatabase>
#include <QString>

class QSqlError;

namespace kestal {

inline QString gDatabasePath;

// The engine's own message of a database error ("no such table: Rooms"), without the driver's words that
// Qt adds to it. Every message that shows a database error takes its text here. A write refused because
// the file or its folder may not be written is said in words naming `path`, the file the error came
// from (readOnlyProjectText).
QString engineErrorText(const QSqlError& error, const QString& path = gDatabasePath);

// Whether the engine refused a write because the file or its folder may not be written.
bool isReadOnlyError(const QSqlError& error);
// "The project file '<full path>' is read-only: changes cannot be saved."
QString readOnlyProjectText(const QString& path);
// A write the engine refused, in words naming the file, the engine's reason and that the change was not
// kept: "The project file '<full path>' could not be written (database or disk is full): the change was
// not kept." A read-only file is said as readOnlyProjectText says it.
QString refusedWriteText(const QSqlError& error, const QString& path = gDatabasePath);
// A write that found its row no longer there: "The <noun> is no longer in the project file '<full
// path>' (another program may have deleted it): the change was not kept."
QString rowGoneText(const QString& noun, const QString& path = gDatabasePath);

// A connection of its own to a database file for the life of this object, closed and removed after.
// The file is not created when it is missing: opening fails instead.
class DatabaseConnection {
  public:
    explicit DatabaseConnection(const QString& path = gDatabasePath);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    bool isOpen() const { return database_.isOpen(); }
    QSqlDatabase& database() { return database_; }
    // The engine's error text of a failed open.
    QString errorText() const;

  private:
    QString name_;
    QSqlDatabase database_;
};

}  // namespace kestal
