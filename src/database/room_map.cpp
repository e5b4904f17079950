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

// A column of the row by name (names match without regard to case); Null when the table lacks it.
QVariant field(const QSqlQuery& query, const QString& column) {
    const int index = query.record().indexOf(column);
    return index < 0 ? QVariant() : query.value(index);
}

std::optional<QList<RoomRow>> readRooms(QSqlDatabase& database) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Every column, so a project made before some channel descriptions existed still lists its rooms.
    if (!query.prepare(QStringLiteral("SELECT * FROM Rooms")) || !query.exec())
        return std::nullopt;
    QList<RoomRow> rows;
    while (query.next()) {
        RoomRow row{field(query, QStringLiteral("RoomName")), field(query, QStringLiteral("RoomNumber")), {}};
        for (int channel = 1; channel <= kDescribedChannels; ++channel)
            row.descriptions[channel] = field(query, QStringLiteral("Channel%1Description").arg(channel));
        rows.append(row);
    }
    // By name without regard to case (an empty name first); rows of equal names keep the table's order,
    // so the later of two rows with one room number wins.
    std::stable_sort(rows.begin(), rows.end(), [](const RoomRow& a, const RoomRow& b) {
        return a.name.toString().compare(b.name.toString(), Qt::CaseInsensitive) < 0;
    });
    return rows;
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

void addAudioZones(QSqlDatabase& database) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT ZoneName, ZoneStatus FROM KVHH_Audio")) || !query.exec())
        return;
    int room = kFirstZoneRoom;
    while (room <= kLastZoneRoom && query.next()) {
        const std::optional<int> status = shortValue(query.value(1));
        if (!status || !(*status & kActiveZoneBit))
            continue;
        const qint64 ordinal = room - kFirstZoneRoom + 1;
        gRoomPresent[room] = true;
        gRoomNames[room] = query.value(0).toString() + QStringLiteral(" (Audio Zone ") +
                           spacedNumber(ordinal) + QStringLiteral(")");
        ++room;
    }
}

}  // namespace

void makeRoomMap() {
    DatabaseConnection connection(gDatabasePath);
    if (!connection.isOpen()) {
        clearRooms();
        return;
    }
    makeRoomMap(connection.database());
}

void makeRoomMap(QSqlDatabase& database) {
    // Names of the project that was open before must not show under this one's room numbers.
    clearRooms();
    const std::optional<QList<RoomRow>> rows = readRooms(database);
    if (!rows)
        return;
    for (const RoomRow& row : *rows)
        addRoom(row);
    addAudioZones(database);
}

}  // namespace kestal
