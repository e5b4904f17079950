#pragma once
// The definition a table was made with, as the file keeps it ("CREATE TABLE Rooms (RoomNumber INTEGER,
// comment MEMO NOT NULL, ...)"), read only as far as its column names and declared types: a table that
// is made again with some columns of another type keeps everything else its definition says (sizes,
// defaults, NOT NULL, keys, CHECK constraints, collations), word for word. The text comes from the file,
// so nothing in it is trusted: a definition not read as the engine reads it gives nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal::schema {

class CreateTableText {
  public:
    struct Column {
        QString name;        // without its quotes
        QString storedType;  // the declared type as the engine reports it (pragma table_info)
        qsizetype nameStart;
        qsizetype nameLength;
        qsizetype typeStart;  // where the declared type stands in the text (after the name when it has none)
        qsizetype typeLength;
        // The words of the type the engine leaves out ("GENERATED ALWAYS") after it.
        qsizetype typeLeftOutLength;
    };
    // A column to give another declared type or name: `storedType` is what the engine reports for it now
    // (it must be what the text says).
    struct Change {
        QString column;
        QString storedType;
        std::optional<QString> newType;
        std::optional<QString> newName;
    };

    // Nothing when the text is no table definition with a list of columns.
    static std::optional<CreateTableText> read(const QString& sql);

    const QList<Column>& columns() const { return columns_; }
    // The definition of a table named `table` (quoted here) with each of `changes` made, the columns
    // `added` (each as its definition says it: name and type) after the last column, and every other word
    // as it was; nothing when a column is not in the definition, is there twice, or is not declared there
    // as the engine reports it.
    std::optional<QString> rewritten(const QString& table, const QList<Change>& changes,
                                     const QStringList& added = {}) const;

  private:
    QString typeText(const Column& column, const QString& newType) const;

    QString sql_;
    qsizetype columnsStart_ = 0;  // the "(" that opens the columns
    qsizetype columnsEnd_ = 0;    // the end of the last column's definition
    QList<Column> columns_;
};

}  // namespace kestal::schema
