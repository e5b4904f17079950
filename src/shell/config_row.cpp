/*
 * Passes the settings row's fields to and from the main window's boxes as text, turning typed text
 * into bounded whole numbers on the way in.
 */
#include "config_row.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>

namespace kestal {

namespace {

// Bounded to the range of the database's long integers.
constexpr double kFieldBound = 2147483647.0;

}  // namespace

ConfigRow::ConfigRow() : row_(QStringLiteral("Config"), {kHouseColumn, kRoomColumn, kOptionsColumn}) {
    row_.setRowNoun(QStringLiteral("project's settings record"));
}

bool ConfigRow::load(const QString& databasePath) {
    return row_.load(databasePath);
}

QString ConfigRow::text(const QString& column) const {
    const QVariant value = row_.value(column);
    return value.isNull() ? QString() : value.toString();
}

bool ConfigRow::write(const QString& column, const QString& boxText) {
    if (boxText.trimmed().isEmpty())
        return row_.setValue(column, QVariant());
    // The fraction is cut towards zero, so 12.7 gives 12 and -3.9 gives -3. Bounding comes before
    // the cast, because casting a double outside the range of qint64 is undefined.
    const double value = std::clamp(std::trunc(numericValue(boxText)), -kFieldBound, kFieldBound);
    return row_.setValue(column, static_cast<qint64>(value));
}

}  // namespace kestal
