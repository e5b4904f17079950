#include "room_map.h"

#include "common/number_text.h"
#include "common/project_database.h"
#include "sql_session.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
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

// A row of the room table that names a room of the map.
struct RoomRow {
    int room = 0;     // 1 to 255
    QString sortKey;  // the name without regard to case
    QString name;
    QString descriptions[kDescribedChannels + 1];  // 1 to 15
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

// The query of the room columns the map reads, and where each stands in it (-1 when the table lacks
// it): only those columns, as reading a row costs for every column it holds, and only the ones the table
// has, so a project made before some channel descriptions existed still lists its rooms.
struct RoomQuery {
    QString sql;
    int name = -1;
    int number = -1;
    int descriptions[kDescribedChannels + 1] = {};
};

std::optional<RoomQuery> roomQuery(QSqlDatabase& database) {
    const QSqlRecord stored = database.record(QStringLiteral("Rooms"));
    if (stored.isEmpty())
        return std::nullopt;
    RoomQuery query;
    QStringList selected;
    const auto select = [&](const QString& column) {
        if (stored.indexOf(column) < 0)
            return -1;
        selected.append(schema::SqlSession::quoted(column));
        return static_cast<int>(selected.size() - 1);
    };
    query.name = select(QStringLiteral("RoomName"));
    query.number = select(QStringLiteral("RoomNumber"));
    for (int channel = 1; channel <= kDescribedChannels; ++channel)
        query.descriptions[channel] = select(QStringLiteral("Channel%1Description").arg(channel));
    // Rows whose number is stored as a number outside the map are left in the engine, unread; a number
    // kept as text is read and tested like any other.
    query.sql = QStringLiteral(
                    "SELECT %1 FROM Rooms WHERE RoomNumber IS NOT NULL AND NOT (typeof(RoomNumber) IN "
                    "('integer', 'real') AND (RoomNumber < %2 OR RoomNumber > %3))")
                    .arg(selected.join(QLatin1Char(',')))
                    .arg(kFirstRoom - 0.5)
                    .arg(kLastRoom + 0.5);
    return query;
}

QString text(const QSqlQuery& query, int column) {
    return column < 0 ? QString() : query.value(column).toString();
}

// The rows that name rooms 1 to 255 (the others have no place in the map), by name without regard to
// case (an empty name first); rows of equal names keep the table's order, so the later of two rows with
// one room number wins.
std::optional<QList<RoomRow>> readRooms(QSqlDatabase& database) {
    const std::optional<RoomQuery> columns = roomQuery(database);
    if (!columns)
        return std::nullopt;
    if (columns->number < 0)
        return QList<RoomRow>{};  // no row names a room
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(columns->sql) || !query.exec())
        return std::nullopt;
    QList<RoomRow> rows;
    while (query.next()) {
        const std::optional<int> room = shortValue(query.value(columns->number));
        if (!room || *room < kFirstRoom || *room > kLastRoom)
            continue;
        RoomRow& row = rows.emplace_back();
        row.room = *room;
        row.name = text(query, columns->name);
        row.sortKey = row.name.toCaseFolded();
        for (int channel = 1; channel <= kDescribedChannels; ++channel)
            row.descriptions[channel] = text(query, columns->descriptions[channel]);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RoomRow& a, const RoomRow& b) { return a.sortKey < b.sortKey; });
    return rows;
}

void addRoom(const RoomRow& row) {
    gRoomPresent[row.room] = true;
    gRoomNames[row.room] = row.name;
    for (int channel = 1; channel <= kDescribedChannels; ++channel) {
        if (!row.descriptions[channel].isEmpty())
            gChannelNames[row.room][channel] = row.descriptions[channel];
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
    // Names of the project that was open before must not show under this one's room numbers.
    clearRooms();
    DatabaseConnection connection(gDatabasePath);
    if (!connection.isOpen())
        return;
    const std::optional<QList<RoomRow>> rows = readRooms(connection.database());
    if (!rows)
        return;
    for (const RoomRow& row : *rows)
        addRoom(row);
    addAudioZones(connection.database());
}

}  // namespace kestal
