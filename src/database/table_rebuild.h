#pragma once
// Makes the changes of a RowRewrite to a table the way the engine documents for changes its ALTER TABLE
// cannot make: a new table is made from the old one's own definition with only those types and names
// changed and those columns added, the rows are copied into it, the old table is dropped and the new one
// takes its name, and the indexes and triggers of the table are made again as they were. The user's own
// objects are kept: views and triggers elsewhere, which name the table and its columns, are left as they
// are and find them again, and none of them is read on the way (the engine's ALTER TABLE reads them all,
// and refuses to go on over one it cannot make sense of).
//
// The rows move in passes, each taking the next rows from the old table and deleting them there, so the
// new table reuses the old one's pages as they come free: the file grows by about one pass, not by the
// table, and the table is written once.
#include "row_rewrite.h"

namespace kestal::schema {

class TableRebuild {
  public:
    TableRebuild(TableAccess& table, const RowRewrite& rewrite) : table_(table), rewrite_(rewrite) {}

    // False when the engine refused a step (the session's lastError() says why, and for a row the
    // table's definition refuses, or an index or trigger that cannot be made again, what to do about
    // it); the caller undoes what was done.
    bool run(const PassProgress& progress);

  private:
    struct StoredColumn {
        QString name;
        QString type;
        QString notNull;
        QString defaultValue;  // "=" and the default's text, or nothing for none
        QString key;
        int hidden = 0;
        bool operator==(const StoredColumn&) const = default;
    };
    struct UserObject {
        QString type;  // "index" or "trigger"
        QString name;
        QString sql;
    };

    std::optional<QList<StoredColumn>> columnsOf(const QString& table);
    // `columns` are the new table's.
    bool columnsAsPlanned(const QList<StoredColumn>& old, const QList<StoredColumn>& made) const;
    bool copyRows(const QString& from, const QString& to, const QList<StoredColumn>& columns,
                  const PassProgress& progress);
    bool renameTable(const QString& from, const QString& to);
    // The failure of the last statement, said with what refused the table's rebuild (`what`: the table's
    // definition, or one of its indexes or triggers) and what the user can do about it (`remedy`).
    bool refused(const QString& what, const QString& remedy);
    bool unreadableDefinition(const QString& table);

    TableAccess& table_;
    const RowRewrite& rewrite_;
};

}  // namespace kestal::schema
