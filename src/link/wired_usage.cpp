#include "wired_usage.h"

#include "common/number_text.h"
#include "common/project_database.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kestal {

namespace {

// A wall plate whose UID lies above the last one a device can hold marks this one instead.
constexpr int kOversizedPlateUid = 1999;
constexpr int kLastPlateUid = 2047;
constexpr int kFirstDevice = 1;
constexpr int kLastDevice = 255;
constexpr int kFirstRoom = 1;
constexpr int kLastRoom = 1023;

// The number at the start of a field's text, to the nearest whole number (halves to even); nothing for
// a Null field or a number beyond 32 bits.
std::optional<qint64> fieldNumber(const QVariant& field) {
    if (field.isNull())
        return std::nullopt;
    const double value = numericValue(field.toString());
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return std::nullopt;
    return roundHalfEven(value);
}

bool fits16Bits(qint64 value) {
    return value >= -32768 && value <= 32767;
}

enum class UsageTable { Links, Plates };

void markRow(UsageTable table, const QVariant& uidField, const QVariant& roomField,
             const QVariant& deviceField) {
    if (std::optional<qint64> uid = fieldNumber(uidField)) {
        if (table == UsageTable::Plates && *uid > kLastPlateUid)
            uid = kOversizedPlateUid;
        if (*uid >= 0 && *uid <= kMaxWiredUid)
            gUidInUse[*uid] = true;
    }
    const std::optional<qint64> room = fieldNumber(roomField);
    const std::optional<qint64> device = fieldNumber(deviceField);
    if (!room || !device || !fits16Bits(*room) || !fits16Bits(*device))
        return;
    if (*device >= kFirstDevice && *device <= kLastDevice && *room >= kFirstRoom && *room <= kLastRoom)
        gAddressInUse[*room][*device] = true;
}

void markTable(QSqlDatabase& database, UsageTable table) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Fixed statements: the table and column names come from this list only.
    const QString statement = table == UsageTable::Links
                                  ? QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber FROM canLink")
                                  : QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber FROM canPlate");
    if (!query.prepare(statement) || !query.exec())
        return;
    while (query.next())
        markRow(table, query.value(0), query.value(1), query.value(2));
}

}  // namespace

void clearCanUsage() {
    std::fill(std::begin(gUidInUse), std::end(gUidInUse), false);
    std::fill(&gAddressInUse[0][0], &gAddressInUse[0][0] + (kMaxUsageRoom + 1) * (kMaxUsageDevice + 1),
              false);
}

void loadCanUsage() {
    clearCanUsage();
    DatabaseConnection connection(gDatabasePath);
    if (!connection.isOpen())
        return;
    markTable(connection.database(), UsageTable::Links);
    markTable(connection.database(), UsageTable::Plates);
}

}  // namespace kestal
