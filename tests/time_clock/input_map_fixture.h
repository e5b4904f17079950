#pragma once
// The project's input maps as the tests write and read them: the MapData texts of table TZ4Map in
// stored order.
#include <QString>
#include <QStringList>

namespace kestal::test {

// Writes the texts into the first rows, in stored order.
void storeMapTexts(const QString& databasePath, const QStringList& texts);
// Writes one row's text (position 0 is map 1).
void storeMapText(const QString& databasePath, int position, const QString& text);
// The MapData of every row, in stored order.
QStringList storedMapTexts(const QString& databasePath);
// Deletes the rows from position `count` on.
void keepFirstMapRows(const QString& databasePath, int count);

// A distinct enabled radio map for each map number: room n, channel n mod 16, Scene 1, every day,
// starting macro n mod 64 + 1.
QString numberedMapText(int map);

}  // namespace kestal::test
