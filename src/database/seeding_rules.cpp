#include "seeding_rules.h"

#include <QSet>
#include <QStringList>
#include <cmath>

namespace kestal::schema {

bool OneRowIfEmpty::run(TableAccess& table) const {
    const std::optional<int> rows = table.rowCount();
    if (!rows)
        return false;
    return *rows > 0 || table.insertRow(makeRow_());
}

namespace {

// Beyond this a real no longer holds every whole number exactly.
constexpr double kLargestExactWhole = 9007199254740992.0;

// A stored value as a whole number: "12", or a real such as "12.0", which a column of real numbers makes
// of every number written to it (read only as "12", such rows would be added again at every check).
std::optional<qint64> wholeNumber(QStringView value) {
    value = value.trimmed();
    bool isNumber = false;
    const qint64 number = value.toLongLong(&isNumber);
    if (isNumber)
        return number;
    const double real = value.toDouble(&isNumber);
    if (!isNumber || !(std::fabs(real) <= kLargestExactWhole) || std::trunc(real) != real)
        return std::nullopt;
    return static_cast<qint64>(real);
}

// The whole numbers in a column, read as one text rather than a row each: this runs at every start.
std::optional<QSet<qint64>> numbersIn(TableAccess& table, const QString& column) {
    const auto rows = table.sql().select(QStringLiteral("SELECT group_concat(%1, char(10)) FROM %2")
                                             .arg(SqlSession::quoted(column), table.quotedTable()));
    if (!rows || rows->isEmpty())
        return std::nullopt;
    QSet<qint64> numbers;
    const QString text = rows->first().first().toString();
    for (QStringView value : QStringView(text).split(QLatin1Char('\n'))) {
        if (const std::optional<qint64> number = wholeNumber(value))
            numbers.insert(*number);
    }
    return numbers;
}

}  // namespace

std::optional<QList<int>> NumberedRows::missingNumbers(TableAccess& table) const {
    QList<int> missing;
    if (!numberColumn_.isEmpty() && table.hasColumn(numberColumn_)) {
        const auto present = numbersIn(table, numberColumn_);
        if (!present)
            return std::nullopt;
        for (int n = 1; n <= count_; ++n) {
            if (!present->contains(n))
                missing.append(n);
        }
        return missing;
    }
    const std::optional<int> rows = table.rowCount();
    if (!rows)
        return std::nullopt;
    for (int n = *rows + 1; n <= count_; ++n)
        missing.append(n);
    return missing;
}

bool NumberedRows::run(TableAccess& table) const {
    const std::optional<QList<int>> missing = missingNumbers(table);
    if (!missing)
        return false;
    for (int n : *missing) {
        if (!table.insertRow(makeRow_(n)))
            return false;
    }
    return true;
}

bool NamedRow::run(TableAccess& table) const {
    // Without the name column the added row could never be found again: every check would add
    // another. Such a damaged table is left as it is.
    if (!table.hasColumn(nameColumn_))
        return true;
    const auto rows = table.sql().select(
        QStringLiteral("SELECT %1 FROM %2").arg(SqlSession::quoted(nameColumn_), table.quotedTable()));
    if (!rows)
        return false;
    for (const QVariantList& row : *rows) {
        if (!row.first().isNull() && row.first().toString() == name_)
            return true;
    }
    return table.insertRow(makeRow_());
}

bool FirstRowFill::run(TableAccess& table) const {
    RowValues fillable;
    QStringList columns{QStringLiteral("rowid")};
    for (const FieldValue& field : values_) {
        if (table.hasColumn(field.column)) {
            fillable.append(field);
            columns.append(SqlSession::quoted(field.column));
        }
    }
    const auto first = table.sql().select(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                                              .arg(columns.join(QLatin1Char(',')), table.quotedTable()));
    if (!first)
        return false;
    if (first->isEmpty())
        return true;
    const QVariantList& row = first->first();
    for (int i = 0; i < fillable.size(); ++i) {
        if (!row[i + 1].isNull())
            continue;
        if (!table.sql().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                  .arg(table.quotedTable(), SqlSession::quoted(fillable[i].column)),
                              {fillable[i].value, row[0]}))
            return false;
    }
    return true;
}

}  // namespace kestal::schema
