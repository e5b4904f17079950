#pragma once
// What the conversions of one table change in its rows: each conversion says its part (a column given
// another type, a column given another's values), and the rows are rewritten once, in one pass, after
// all of them: a large project's table is not rewritten once per conversion.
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
    struct Retype {
        QString column;  // as the table names it when the pass runs
        QString declaredType;
    };
    struct Copy {
        QString from;  // both as the table names them when the pass runs
        QString to;
    };

    // `column` is given `declaredType`, values and all; a column given a type already keeps that one.
    void retype(const QString& column, const QString& declaredType);
    bool retypes(const QString& column) const;
    // `to` takes the values of `from`.
    void copy(const QString& from, const QString& to);

    const QList<Retype>& retyped() const { return retyped_; }
    // The column whose values `column` takes: its own unless a copy says otherwise.
    QString sourceOf(const QString& column) const;
    bool isEmpty() const { return retyped_.isEmpty() && copies_.isEmpty(); }

    // Rewrites the rows of `table` as said: the copies alone are one UPDATE; a column of another type is
    // the rebuild of the whole table (see TableRebuild), the copies made as its rows are. False when the
    // engine refused it (the session's lastError() says why); the caller undoes what was done.
    bool run(TableAccess& table, const PassProgress& progress) const;

  private:
    QList<Retype> retyped_;
    QList<Copy> copies_;
};

}  // namespace kestal::schema
