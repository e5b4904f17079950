#pragma once
// The path of the open project database, and short-lived connections to it. Every window and query of
// the program works on the project at gDatabasePath.
#include <QSqlDatabase>
#include <QString>

namespace kestal {

inline QString gDatabasePath;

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
