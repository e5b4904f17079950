#pragma once
// Reading and writing one field of a project's Config row, as tests prepare and inspect projects.
#include <QString>
#include <QVariant>

namespace kestal::test {

// Column names come from the tests' own fixed texts; values are bound. False when the write failed.
bool writeConfigField(const QString& database, const QString& column, const QVariant& value);
QVariant readConfigField(const QString& database, const QString& column);

}  // namespace kestal::test
