// A table's definition comes from the project file, written by any program. Whatever the text, reading it
// ends cleanly; where the engine takes it as a table and it is read, every column is read as the engine
// reads it (name and declared type); the definition with every column given another type, and a column
// added, is one the engine takes, with those types and nothing else changed; and with every column given
// another name too, it is one the engine takes with those names, or one it refuses because another part
// of it names a column by its old name (a CHECK, a key, a computed column).
#include "database/create_table_text.h"

#include <sqlite3.h>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <utility>

using namespace kestal::schema;

namespace {

using Columns = QList<std::pair<QString, QString>>;  // name and declared type

// A database of its own for each input, in memory.
class Engine {
  public:
    Engine() {
        if (sqlite3_open(":memory:", &engine_) != SQLITE_OK)
            std::abort();
    }
    ~Engine() { sqlite3_close(engine_); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    operator sqlite3*() const { return engine_; }

  private:
    sqlite3* engine_ = nullptr;
};

// Runs `sql` when it is one statement (as a table's definition in a file is); false otherwise, or when
// the engine refuses it.
bool runOneStatement(sqlite3* engine, const QByteArray& sql) {
    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(engine, sql.constData(), static_cast<int>(sql.size()), &statement, &rest) !=
            SQLITE_OK ||
        !statement) {
        sqlite3_finalize(statement);
        return false;
    }
    const bool alone = QByteArray(rest, sql.constData() + sql.size() - rest).trimmed().isEmpty();
    const bool done = alone && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

// The columns the engine makes of `sql`; nothing when it refuses it.
std::optional<Columns> engineColumns(sqlite3* engine, const QString& sql, const QString& table) {
    if (!runOneStatement(engine, sql.toUtf8()))
        return std::nullopt;
    sqlite3_stmt* statement = nullptr;
    const QByteArray query = "SELECT name, type FROM pragma_table_xinfo(?) ORDER BY cid";
    if (sqlite3_prepare_v2(engine, query.constData(), -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_TRANSIENT);
    Columns columns;
    bool wholeCharacters = true;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray columnName(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        // The engine cuts a quoted type by bytes, and may leave part of a character: what the program
        // then reads (through the check of the table it makes) differs, and the rebuild stops there.
        wholeCharacters = wholeCharacters && QString::fromUtf8(type).toUtf8() == type;
        columns.append({QString::fromUtf8(columnName), QString::fromUtf8(type)});
    }
    sqlite3_finalize(statement);
    if (!wholeCharacters)
        return Columns();
    return columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<CreateTableText> text = CreateTableText::read(sql);
    if (!text)
        return 0;
    const Engine engine;
    // Only a definition of a table named t counts: the engine gives no name to others.
    const std::optional<Columns> made = engineColumns(engine, sql, QStringLiteral("t"));
    if (!made || made->isEmpty())
        return 0;
    Columns read;
    for (const CreateTableText::Column& column : text->columns())
        read.append({column.name, column.storedType});
    if (read != *made)
        std::abort();
    const QString longText = QStringLiteral("LONGTEXT");
    const QString added = QStringLiteral("added");
    for (const bool renamed : {false, true}) {
        QList<CreateTableText::Change> changes;
        for (const CreateTableText::Column& column : text->columns()) {
            changes.append({column.name, column.storedType, longText,
                            renamed ? std::optional(column.name + QLatin1Char('_')) : std::nullopt});
        }
        const std::optional<QString> rewritten = text->rewritten(
            QStringLiteral("t converted"), changes, {QStringLiteral("\"added\" LONGTEXT DEFAULT ''")});
        // Only a column named twice (which the engine refuses) is left unwritten.
        if (!rewritten)
            std::abort();
        const std::optional<Columns> remade =
            engineColumns(engine, *rewritten, QStringLiteral("t converted"));
        if (!remade && renamed)
            continue;
        if (!remade || remade->size() != made->size() + 1 || remade->last() != std::pair(added, longText))
            std::abort();
        for (qsizetype i = 0; i < made->size(); ++i) {
            const QString name = (*made)[i].first + (renamed ? QStringLiteral("_") : QString());
            if ((*remade)[i] != std::pair(name, longText))
                std::abort();
        }
    }
    return 0;
}
