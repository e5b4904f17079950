#include "table_rebuild.h"

#include "create_table_text.h"
#include "table_schema.h"

#include <QStringList>
#include <limits>

namespace kestal::schema {

namespace {

// Rows moved in one pass: the file grows by about this many rows before the old table's pages come free.
constexpr qint64 kRowsPerPass = 1000;
constexpr int kEngineError = 1;        // SQLITE_ERROR: a statement the engine cannot make sense of
constexpr int kEngineConstraint = 19;  // SQLITE_CONSTRAINT: a row the table's definition refuses

QString quoted(const QString& name) {
    return SqlSession::quoted(name);
}

}  // namespace

std::optional<QList<TableRebuild::StoredColumn>> TableRebuild::columnsOf(const QString& table) {
    const auto rows = table_.sql().select(
        QStringLiteral("SELECT name, type, \"notnull\", ifnull('=' || dflt_value, ''), pk, hidden FROM "
                       "pragma_table_xinfo(?) ORDER BY cid"),
        {table});
    if (!rows)
        return std::nullopt;
    QList<StoredColumn> columns;
    for (const QVariantList& row : *rows) {
        columns.append({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(),
                        row[4].toString(), row[5].toInt()});
    }
    return columns;
}

// The table made holds the old one's columns in their order, each as it was but for the planned types and
// names, and then the columns added: the definition was read as the engine reads it.
bool TableRebuild::columnsAsPlanned(const QList<StoredColumn>& old, const QList<StoredColumn>& made) const {
    QList<StoredColumn> expected;
    for (StoredColumn column : old) {
        for (const RowRewrite::Change& change : rewrite_.changed()) {
            if (change.column.compare(column.name, Qt::CaseInsensitive) != 0)
                continue;
            column.type = change.declaredType.value_or(column.type);
            column.name = change.name.value_or(column.name);
        }
        expected.append(column);
    }
    for (const RowRewrite::Added& added : rewrite_.added())
        expected.append({added.name, added.declaredType, QStringLiteral("0"),
                         QLatin1Char('=') + added.defaultValue, QStringLiteral("0"), 0});
    return made == expected;
}

bool TableRebuild::copyRows(const QString& from, const QString& to, const QList<StoredColumn>& columns,
                            const PassProgress& progress) {
    SqlSession& sql = table_.sql();
    // Computed columns are made by the new table itself, and an added column that takes no values gets
    // its default. The row ids go along: the rows keep their order, and a view or another program that
    // names a row by its id finds it again.
    QStringList targets{QStringLiteral("rowid")};
    QStringList sources{QStringLiteral("rowid")};
    for (const StoredColumn& column : columns) {
        const QString source = rewrite_.sourceOf(column.name);
        if (column.hidden != 0 || source.isEmpty())
            continue;
        targets.append(quoted(column.name));
        sources.append(quoted(source));
    }
    const auto total = sql.select(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(from)));
    if (!total)
        return false;
    const qint64 rows = total->value(0).value(0).toLongLong();
    const QString pass =
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE rowid >= ? ORDER BY rowid LIMIT ?")
            .arg(quoted(to), targets.join(QLatin1Char(',')), sources.join(QLatin1Char(',')), quoted(from));
    const QString lastMoved = QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(to));
    const QString freeMoved = QStringLiteral("DELETE FROM %1 WHERE rowid <= ?").arg(quoted(from));
    qint64 next = std::numeric_limits<qint64>::min();
    qint64 done = 0;
    for (;;) {
        const std::optional<qint64> moved = sql.execChanging(pass, {next, kRowsPerPass});
        if (!moved)
            return false;
        if (*moved == 0)
            return true;
        const auto last = sql.select(lastMoved);
        if (!last)
            return false;
        const qint64 lastRowId = last->value(0).value(0).toLongLong();
        if (!sql.exec(freeMoved, {lastRowId}))
            return false;
        done += *moved;
        if (progress)
            progress(done, rows);
        if (lastRowId == std::numeric_limits<qint64>::max())
            return true;
        next = lastRowId + 1;
    }
}

bool TableRebuild::renameTable(const QString& from, const QString& to) {
    SqlSession& sql = table_.sql();
    // The engine's own renaming would read every view and trigger that names the old table again, and
    // find the table missing; the older way renames the table alone, and they find it under its name.
    const auto legacy = sql.select(QStringLiteral("PRAGMA legacy_alter_table"));
    if (!legacy)
        return false;
    const bool wasLegacy = legacy->value(0).value(0).toInt() != 0;
    if (!wasLegacy && !sql.exec(QStringLiteral("PRAGMA legacy_alter_table = ON")))
        return false;
    const bool renamed =
        sql.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(from), quoted(to)));
    if (!wasLegacy)
        sql.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    return renamed;
}

bool TableRebuild::refused(const QString& what, const QString& remedy) {
    SqlSession& sql = table_.sql();
    const int code = sql.lastErrorCode();
    if (sql.lastErrorReadOnly() || (code != kEngineError && code != kEngineConstraint))
        return false;  // the file or the disk refused it: the engine's words say so
    QStringList types;
    for (const RowRewrite::Change& change : rewrite_.changed()) {
        if (change.declaredType)
            types.append(
                QStringLiteral("'%1' as %2").arg(rewrite_.newNameOf(change.column), *change.declaredType));
    }
    for (const RowRewrite::Added& added : rewrite_.added())
        types.append(QStringLiteral("'%1' as %2").arg(added.name, added.declaredType));
    sql.setLastError(
        QStringLiteral("the project's table '%1' cannot be brought up to date: %2 refuses it once the "
                       "table keeps %3, as the program does (%4). %5 with another program, such as "
                       "sqlite3, then open the project again")
            .arg(table_.table(), what, types.join(QStringLiteral(" and ")), sql.lastError(), remedy));
    return false;
}

bool TableRebuild::unreadableDefinition(const QString& table) {
    table_.sql().setLastError(
        QStringLiteral("the project's table '%1' cannot be brought up to date: the program "
                       "cannot read its definition. Make the table again with another "
                       "program, such as sqlite3, then open the project again")
            .arg(table));
    return false;
}

bool TableRebuild::run(const PassProgress& progress) {
    SqlSession& sql = table_.sql();
    const auto stored = sql.select(
        QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {table_.table()});
    if (!stored || stored->isEmpty())
        return false;
    const QString name = stored->first().value(0).toString();
    const std::optional<QList<StoredColumn>> old = columnsOf(name);
    const auto foreignKeys = sql.select(QStringLiteral("PRAGMA foreign_keys"));
    if (!old || !foreignKeys)
        return false;
    // With foreign keys enforced, the old rows deleted would take other tables' rows with them. The
    // program's connections leave them off, as the engine does.
    if (foreignKeys->value(0).value(0).toInt() != 0) {
        sql.setLastError(QStringLiteral("the project's table '%1' cannot be rebuilt while foreign keys are "
                                        "enforced")
                             .arg(name));
        return false;
    }

    QString newName = name + QStringLiteral(" converted");
    for (;;) {
        const auto taken = sql.select(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {newName});
        if (!taken)
            return false;
        if (taken->isEmpty())
            break;
        newName += QLatin1Char('_');
    }
    QList<CreateTableText::Change> changes;
    for (const RowRewrite::Change& change : rewrite_.changed()) {
        const auto column = std::find_if(old->begin(), old->end(), [&](const StoredColumn& c) {
            return c.name.compare(change.column, Qt::CaseInsensitive) == 0;
        });
        if (column == old->end())
            return unreadableDefinition(name);
        changes.append({column->name, column->type, change.declaredType, change.name});
    }
    QStringList added;
    for (const RowRewrite::Added& column : rewrite_.added())
        added.append(QStringLiteral("%1 %2 DEFAULT %3")
                         .arg(quoted(column.name), column.declaredType, column.defaultValue));
    const std::optional<CreateTableText> definition =
        CreateTableText::read(stored->first().value(1).toString());
    const std::optional<QString> made =
        definition ? definition->rewritten(newName, changes, added) : std::nullopt;
    if (!made)
        return unreadableDefinition(name);
    const auto refusedByDefinition = [this] {
        return refused(QStringLiteral("its own definition"), QStringLiteral("Change the table's definition"));
    };

    // The indexes and triggers of the table, made again once it is back under its name. Dropped first:
    // the old rows deleted as they move then neither update an index nor run a trigger of the user's.
    const auto objects =
        sql.select(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? "
                                  "COLLATE NOCASE AND type IN ('index', 'trigger') AND sql IS "
                                  "NOT NULL ORDER BY type = 'trigger', rowid"),
                   {name});
    if (!objects)
        return false;
    QList<UserObject> userObjects;
    for (const QVariantList& row : *objects) {
        const UserObject object{row[0].toString(), row[1].toString(), row[2].toString()};
        if (!sql.exec(QStringLiteral("DROP %1 %2").arg(object.type.toUpper(), quoted(object.name))))
            return false;
        userObjects.append(object);
    }

    if (!sql.exec(*made))
        return refusedByDefinition();
    const std::optional<QList<StoredColumn>> madeColumns = columnsOf(newName);
    if (!madeColumns)
        return false;
    if (!columnsAsPlanned(*old, *madeColumns))
        return unreadableDefinition(name);
    if (!copyRows(name, newName, *madeColumns, progress))
        return refusedByDefinition();
    if (!sql.exec(QStringLiteral("DROP TABLE %1").arg(quoted(name))) || !renameTable(newName, name))
        return false;
    for (const UserObject& object : userObjects) {
        if (!sql.exec(object.sql))
            return refused(QStringLiteral("its %1 '%2'").arg(object.type, object.name),
                           QStringLiteral("Change or remove the %1 '%2'").arg(object.type, object.name));
    }
    return true;
}

}  // namespace kestal::schema
