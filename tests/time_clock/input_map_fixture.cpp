/*
 * Prepares and inspects the input map table of a project database for tests. The helpers take a
 * database path and open the database anew for their work, so nothing is shared between calls but
 * the file itself. Rows are addressed by their place in rowid order, not by a stored map number.
 * The writing helpers report trouble through ASSERT, which ends the helper but not the calling
 * test.
 */
#include "input_map_fixture.h"

#include "common/project_database.h"
#include "input_map_record.h"
#include "input_map_table.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

namespace kestal::test {

namespace {

// Past the last row the subquery yields NULL, which matches no rowid. The statement then succeeds
// with 0 rows changed, which is why the row count is checked too.
bool updateRow(QSqlDatabase& database, int position, const QString& text) {
    QSqlQuery query(database);
    query.prepare(
        QStringLiteral("UPDATE TZ4Map SET MapData = ? WHERE rowid = "
                       "(SELECT rowid FROM TZ4Map ORDER BY rowid LIMIT 1 OFFSET ?)"));
    query.addBindValue(text);
    query.addBindValue(position);
    return query.exec() && query.numRowsAffected() == 1;
}

}  // namespace

void storeMapTexts(const QString& databasePath, const QStringList& texts) {
    DatabaseConnection connection(databasePath);
    ASSERT_TRUE(connection.isOpen());
    // One transaction: a commit each would wait for the disk 128 times.
    ASSERT_TRUE(connection.database().transaction());
    for (int position = 0; position < texts.size(); ++position)
        ASSERT_TRUE(updateRow(connection.database(), position, texts[position])) << position;
    ASSERT_TRUE(connection.database().commit());
}

void storeMapText(const QString& databasePath, int position, const QString& text) {
    DatabaseConnection connection(databasePath);
    ASSERT_TRUE(connection.isOpen());
    ASSERT_TRUE(updateRow(connection.database(), position, text)) << position;
}

QStringList storedMapTexts(const QString& databasePath) {
    QString error;
    QStringList texts;
    // A failed read gives an empty list, just as an empty table does, and the error text is
    // dropped.
    for (const InputMapRow& row : readInputMapRows(databasePath, &error).value_or(QList<InputMapRow>()))
        texts.append(row.mapData);
    return texts;
}

void keepFirstMapRows(const QString& databasePath, int count) {
    DatabaseConnection connection(databasePath);
    ASSERT_TRUE(connection.isOpen());
    QSqlQuery query(connection.database());
    query.prepare(
        QStringLiteral("DELETE FROM TZ4Map WHERE rowid NOT IN "
                       "(SELECT rowid FROM TZ4Map ORDER BY rowid LIMIT ?)"));
    query.addBindValue(count);
    ASSERT_TRUE(query.exec());
}

QString numberedMapText(int map) {
    InputMapFields fields;
    fields.enabled = true;
    // The room keeps the texts distinct, since channel and macro repeat: map 70 gives room 70,
    // channel 6 and macro 7.
    fields.sourceRoom = QString::number(map);
    fields.sourceChannel = map % 16;
    fields.dayMask = QStringLiteral("127");
    fields.action = MapAction::Macro;
    fields.firstOperation = 3;
    fields.firstMacro = map % 64;
    return encodeInputMap(fields);
}

}  // namespace kestal::test
