#pragma once
// What the conversions of one table change in it: columns given another type or another name, columns
// added at its end, and where the new columns take their values from. Each conversion says its part, and
// the table is rebuilt once, after all of them (see TableRebuild): a large project's table is rewritten
// once, and no column is renamed in place, which the engine would carry into the user's own views,
// triggers and indexes (or refuse over a view of the user's it cannot read).
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kestal::schema {

class TableAccess;

// Told how far a long pass over a table has come: `done` of `total` rows.
using PassProgress = std::function<void(qint64 done, qint64 total)>;

class RowRewrite {
  public:
    // A column of the table as it stands, and what it becomes.
    struct Change {
        QString column;
        std::optional<QString> declaredType;  // its new type, values and all
        std::optional<QString> name;          // its new name
    };
    // A column added at the end of the table.
    struct Added {
        QString name;
        QString declaredType;
        QString defaultValue;  // as the definition writes it ("''")
    };

    // `column` is given `declaredType`.
    void retype(const QString& column, const QString& declaredType);
    // `column` takes the name `name`.
    void rename(const QString& column, const QString& name);
    void add(const Added& column);
    // The new table's column `to` takes its values from the old table's `from` (by default a column
    // takes the values it held, an added one its default).
    void copy(const QString& from, const QString& to);

    // Whether a conversion already changes `column` (of the table as it stands): the next keeps off it.
    bool changes(const QString& column) const;
    const QList<Change>& changed() const { return changes_; }
    const QList<Added>& added() const { return added_; }
    // The name `column` (of the table as it stands) has in the new table.
    QString newNameOf(const QString& column) const;
    // The old table's column the new table's `column` takes its values from; empty when none does.
    QString sourceOf(const QString& column) const;
    bool isEmpty() const { return changes_.isEmpty() && added_.isEmpty() && copies_.isEmpty(); }

    // Rebuilds `table` as said. False when the engine refused it (the session's lastError() says why);
    // the caller undoes what was done.
    bool run(TableAccess& table, const PassProgress& progress) const;

  private:
    struct Copy {
        QString from;
        QString to;
    };
    Change& changeOf(const QString& column);

    QList<Change> changes_;
    QList<Added> added_;
    QList<Copy> copies_;
};

}  // namespace kestal::schema
