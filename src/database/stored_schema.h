#pragma once
// What the file holds: its tables with their columns and declared types, the tables made without row
// ids, and its indexes. Read from sqlite_master and the table pragmas; names are matched without regard to
// case, as the engine does.
#include "sql_session.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kestal::schema {

struct StoredColumn {
    QString name;
    QString declaredType;
};

// A name as a key that matches another when both are equal in lower case, without making lower-case
// copies: the check looks up every table and column of the project. It only points at the name, which
// must outlive the key.
class CaselessName {
  public:
    explicit CaselessName(QStringView name) : name_(name) {}
    friend bool operator==(const CaselessName& a, const CaselessName& b);
    friend size_t qHash(const CaselessName& key, size_t seed);

  private:
    QStringView name_;
};

class StoredSchema {
  public:
    // Reads every table and index of the file; false when the file cannot be read.
    bool load(SqlSession& sql);
    // Reads one table's columns again after a step changed them.
    void refreshTable(SqlSession& sql, const QString& table);

    bool hasTable(const QString& table) const;
    // False for a table made WITHOUT ROWID.
    bool hasRowIds(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // A generated column, which the columns above leave out (as of the file's reading).
    bool hasGeneratedColumn(const QString& table, const QString& column) const;
    std::optional<StoredColumn> column(const QString& table, const QString& column) const;
    // Whether `table` names a view, not a table (the tables above leave views out).
    bool isView(const QString& table) const;
    // The column that the engine makes the row id of `table` (one declared INTEGER PRIMARY KEY), if any.
    std::optional<QString> rowIdColumn(const QString& table) const;

    // The stored name of the index `index` when it belongs to `table`, else empty.
    QString indexOf(const QString& table, const QString& index) const;
    void forgetIndex(const QString& index);

  private:
    // A table's columns as the engine listed them, in one text, and each column's name and declared type
    // as parts of it: a file holds hundreds of columns, and a text of their own for each would cost more
    // than reading them.
    struct Table {
        QString name;
        QString listed;
        QHash<CaselessName, std::pair<QStringView, QStringView>> columns;  // keys point into `listed`
    };
    const Table* find(const QString& table) const;
    // Keeps the table `name` with the columns listed in `columns` (see stored_schema.cpp for the form).
    void keep(QString name, QString columns);

    QHash<CaselessName, Table> tables_;             // keys point into each table's name
    QSet<QString> tablesWithoutRowIds_;             // lower-case table names
    QHash<QString, QStringList> generatedColumns_;  // lower-case table name -> lower-case column names
    QSet<QString> views_;                           // lower-case view names
    QHash<QString, QString> rowIdColumns_;          // lower-case table name -> stored column name
    QHash<QString, QString> indexTables_;           // lower-case index name -> lower-case table name
    QHash<QString, QString> indexStoredNames_;      // lower-case index name -> stored name
};

}  // namespace kestal::schema
