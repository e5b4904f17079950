#pragma once
// The project's table TZ4Map as the time clock's map editor and transfers use it: the n-th row in
// stored order (row id) is map n, whatever its MapNum says. Rows are read and written by row id with
// bound values; the editor never adds or deletes one.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

namespace kestal {

struct InputMapRow {
    qint64 rowId = -1;
    QVariant mapNum;
    QString mapData;
    QString comment;
};

class InputMapTable {
  public:
    explicit InputMapTable(QString databasePath);

    // Reads every row again. False (no rows) when the table cannot be read.
    bool load();
    const QList<InputMapRow>& rows() const { return rows_; }
    int size() const { return static_cast<int>(rows_.size()); }
    // The position of the row with that row id, or -1.
    int positionOf(qint64 rowId) const;

    // Writes one field of a row at once; false (the row as it was) when the write failed.
    bool setMapData(int position, const QString& text);
    bool setComment(int position, const QString& comment);

    QString lastError() const { return lastError_; }

  private:
    bool write(int position, const QString& column, const QString& value);

    QString databasePath_;
    QList<InputMapRow> rows_;
    QString lastError_;
};

// Every row of the project's table in stored order; nullopt with the engine's text in `error`.
std::optional<QList<InputMapRow>> readInputMapRows(const QString& databasePath, QString* error);

// Writes map texts by row id, all or nothing. False, with the engine's text in `error`, when nothing
// was changed.
bool storeInputMapTexts(const QString& databasePath, const QList<std::pair<qint64, QString>>& texts,
                        QString* error);

}  // namespace kestal
