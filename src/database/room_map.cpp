#include "room_map.h"

#include "common/number_text.h"
#include "common/project_database.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kestal {

namespace {

constexpr int kFirstRoom = 1;
constexpr int kLastRoom = 255;
constexpr int kDescribedChannels = 15;
constexpr int kFirstZoneRoom = 248;
constexpr int kLastZoneRoom = 253;
constexpr int kActiveZoneBit = 1;

struct RoomRow {
    QVariant name;
    QVariant number;
    QVariant descriptions[kDescribedChannels + 1];  // 1 to 15
};

// A stored value read as a 16-bit integer (fractions to the even neighbour); nothing when it is empty,
// not a number or out of range.
std::optional<int> shortValue(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const qint64 rounded = roundHalfEven(number);
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return static_cast<int>(rounded);
}

void clearRooms() {
    gRoomPresent[0] = false;
    for (int room = kFirstRoom; room <= kLastRoom; ++room) {
        gRoomPresent[room] = false;
        gRoomNames[room].clear();
        for (int channel = 1; channel <= kDescribedChannels; ++channel)
            gChannelNames[room][channel].clear();
    }
}

RoomRow roomRowOf(const QSqlRecord& record) {
    RoomRow row{record.value(QStringLiteral("RoomName")), record.value(QStringLiteral("RoomNumber")), {}};
    for (int channel = 1; channel <= kDescribedChannels; ++channel)
        row.descriptions[channel] = record.value(QStringLiteral("Channel%1Description").arg(channel));
    return row;
}

void addRoom(const RoomRow& row) {
    const std::optional<int> room = shortValue(row.number);
    if (!room || *room < kFirstRoom || *room > kLastRoom)
        return;
    gRoomPresent[*room] = true;
    gRoomNames[*room] = row.name.toString();
    for (int channel = 1; channel <= kDescribedChannels; ++channel) {
        const QString description = row.descriptions[channel].toString();
        if (!description.isEmpty())
            gChannelNames[*room][channel] = description;
    }
}

struct ListedZone {
    int position = 0;  // in the table's order, from 1
    QString name;
};

// The active zones in the table's order, as many as there are zone rooms.
QList<ListedZone> activeAudioZones(QSqlDatabase& database) {
    QList<ListedZone> zones;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT ZoneName, ZoneStatus FROM KVHH_Audio")) || !query.exec())
        return zones;
    int position = 0;
    while (zones.size() <= kLastZoneRoom - kFirstZoneRoom && query.next()) {
        ++position;
        const std::optional<int> status = shortValue(query.value(1));
        if (status && (*status & kActiveZoneBit))
            zones.append({position, query.value(0).toString()});
    }
    return zones;
}

void addAudioZones(QSqlDatabase& database) {
    int room = kFirstZoneRoom;
    for (const ListedZone& zone : activeAudioZones(database)) {
        const qint64 ordinal = room - kFirstZoneRoom + 1;
        gRoomPresent[room] = true;
        gRoomNames[room] =
            zone.name + QStringLiteral(" (Audio Zone ") + spacedNumber(ordinal) + QStringLiteral(")");
        ++room;
    }
}

}  // namespace

std::optional<QList<QSqlRecord>> roomRecordsByName(QSqlDatabase& database) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Every column, so a project made before some channel descriptions existed still lists its rooms.
    if (!query.prepare(QStringLiteral("SELECT * FROM Rooms")) || !query.exec())
        return std::nullopt;
    QList<QSqlRecord> records;
    while (query.next())
        records.append(query.record());
    // Rows of equal names keep the table's order, so the later of two rows with one room number wins.
    std::stable_sort(records.begin(), records.end(), [](const QSqlRecord& a, const QSqlRecord& b) {
        return a.value(QStringLiteral("RoomName"))
                   .toString()
                   .compare(b.value(QStringLiteral("RoomName")).toString(), Qt::CaseInsensitive) < 0;
    });
    return records;
}

QList<int> listedAudioZonePositions() {
    QList<int> positions;
    DatabaseConnection connection(gDatabasePath);
    if (!connection.isOpen())
        return positions;
    for (const ListedZone& zone : activeAudioZones(connection.database()))
        positions.append(zone.position);
    return positions;
}

void makeRoomMap() {
    // Names of the project that was open before must not show under this one's room numbers.
    clearRooms();
    DatabaseConnection connection(gDatabasePath);
    if (!connection.isOpen())
        return;
    const std::optional<QList<QSqlRecord>> records = roomRecordsByName(connection.database());
    if (!records)
        return;
    for (const QSqlRecord& record : *records)
        addRoom(roomRowOf(record));
    addAudioZones(connection.database());
}

}  // namespace kestal
