#pragma once
// What the file holds: its tables with their columns and declared types, and its indexes. Read from
// sqlite_master and PRAGMA table_info; names are matched without regard to case, as the engine does.
#include "sql_session.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kestal::schema {

struct StoredColumn {
    QString name;
    QString declaredType;
};

class StoredSchema {
  public:
    // Reads every table and index of the file; false when the file cannot be read.
    bool load(SqlSession& sql);
    // Reads one table's columns again after a step changed them.
    void refreshTable(SqlSession& sql, const QString& table);

    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    std::optional<StoredColumn> column(const QString& table, const QString& column) const;

    // The stored name of the index `index` when it belongs to `table`, else empty.
    QString indexOf(const QString& table, const QString& index) const;
    void forgetIndex(const QString& index);

  private:
    struct Table {
        QHash<QString, StoredColumn> columns;  // by lower-case name
    };
    const Table* find(const QString& table) const;

    QHash<QString, Table> tables_;              // by lower-case name
    QHash<QString, QString> indexTables_;       // lower-case index name -> lower-case table name
    QHash<QString, QString> indexStoredNames_;  // lower-case index name -> stored name
};

}  // namespace kestal::schema
