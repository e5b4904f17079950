#pragma once
// Statements on one open database: prepared, with bound values, and with the engine's error kept. Table
// and column names come only from the fixed schema lists and are quoted here. Each statement is prepared
// once per session and run again with new values: the schema check writes hundreds of rows with a
// handful of statements.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kestal::schema {

class SqlSession {
  public:
    explicit SqlSession(QSqlDatabase& database) : database_(database) {}

    // A statement that may write (or change the schema).
    bool exec(const QString& sql, const QVariantList& values = {});
    // A store into one row the caller read (an update or a delete by its row id): it must change exactly
    // that row. A row no longer there (another program deleted it) is said with `noun` (rowGoneText),
    // and a write the engine refuses names the file and that the change was not kept (refusedWriteText).
    bool storeRow(const QString& sql, const QVariantList& values, const QString& noun);
    // A statement that may write, and how many rows it changed; nothing when it failed.
    std::optional<qint64> execChanging(const QString& sql, const QVariantList& values = {});
    // Every row of a query, or nothing when it fails. Queries only read.
    std::optional<QList<QVariantList>> select(const QString& sql, const QVariantList& values = {});
    QString lastError() const { return lastError_; }
    // Whether the last failure was a write refused because the file or its folder may not be written.
    bool lastErrorReadOnly() const { return lastErrorReadOnly_; }
    // The engine's primary result code of the last statement that failed (SQLITE_CONSTRAINT for a row a
    // CHECK or a unique key refused, SQLITE_ERROR for a statement it cannot make sense of, ...).
    int lastErrorCode() const;
    // A failure the caller found, in its words (a failure of the file's own, not a read-only one).
    void setLastError(const QString& text);

    // Runs `step` inside a savepoint: its changes stay when it returns true and are undone when it
    // returns false, so a failing step leaves nothing half done. The savepoint is opened by the step's
    // first write: a step that only reads (the usual case on a current file) costs no statement.
    bool inSavepoint(const std::function<bool()>& step);

    static QString quoted(const QString& identifier);

  private:
    bool run(const QString& sql, const QVariantList& values);
    // The statement prepared from `sql`, run with `values`; nothing when it failed (lastError() says why).
    QSqlQuery* execute(const QString& sql, const QVariantList& values);
    void keepError(const QSqlError& error);
    bool openStepSavepoint();

    QSqlDatabase& database_;
    QHash<QString, QSqlQuery> statements_;
    QString lastError_;
    QSqlError lastSqlError_;
    bool lastErrorReadOnly_ = false;
    bool inStep_ = false;
    bool savepointOpen_ = false;
};

}  // namespace kestal::schema
