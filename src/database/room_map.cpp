#include "room_map.h"

#include "common/number_text.h"
#include "common/project_database.h"
#include "sql_session.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace kestal {

QString gRoomNames[kRoomMapRooms + 1];
QString gChannelNames[kRoomMapRooms + 1][kRoomMapChannels + 1];

namespace {

constexpr int kFirstRoom = 1;
constexpr int kLastRoom = 255;
constexpr int kDescribedChannels = 15;
constexpr int kFirstZoneRoom = 248;
constexpr int kLastZoneRoom = 253;
constexpr int kActiveZoneBit = 1;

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

// The names of the room table's columns as one text, separated by a character no name can hold (NUL);
// nothing when there is no such table. One text rather than a record of fields: the map is made for
// every project read.
constexpr QChar kNameSeparator(0);

std::optional<QString> roomColumnNames(QSqlDatabase& database) {
    if (!database.isOpen())
        return std::nullopt;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT group_concat(name, char(0)) FROM pragma_table_info('Rooms')")) ||
        !query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toString();
}

// The channel description columns, named once: the map is made for every project read.
const std::array<QString, kDescribedChannels + 1>& descriptionColumns() {
    static const auto names = [] {
        std::array<QString, kDescribedChannels + 1> made;
        for (int channel = 1; channel <= kDescribedChannels; ++channel)
            made[channel] = QStringLiteral("Channel%1Description").arg(channel);
        return made;
    }();
    return names;
}

std::optional<RoomQuery> roomQuery(QSqlDatabase& database) {
    const std::optional<QString> names = roomColumnNames(database);
    if (!names)
        return std::nullopt;
    const QList<QStringView> stored = QStringView(*names).split(kNameSeparator);
    const auto has = [&](const QString& column) {
        for (QStringView name : stored) {
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    RoomQuery query;
    QStringList selected;
    const auto select = [&](const QString& column) {
        if (!has(column))
            return -1;
        selected.append(schema::SqlSession::quoted(column));
        return static_cast<int>(selected.size() - 1);
    };
    query.name = select(QStringLiteral("RoomName"));
    query.number = select(QStringLiteral("RoomNumber"));
    for (int channel = 1; channel <= kDescribedChannels; ++channel)
        query.descriptions[channel] = select(descriptionColumns()[channel]);
    // The engine skips the rows whose number is stored as a number outside the map; a number kept as
    // text is read and tested here like any other.
    query.sql = QStringLiteral(
                    "SELECT %1 FROM Rooms WHERE RoomNumber IS NOT NULL AND NOT (typeof(RoomNumber) IN "
                    "('integer', 'real') AND (RoomNumber < %2 OR RoomNumber > %3)) ORDER BY rowid")
                    .arg(selected.join(QLatin1Char(',')))
                    .arg(kFirstRoom - 0.5)
                    .arg(kLastRoom + 0.5);
    return query;
}

QString text(const QSqlQuery& query, int column) {
    return column < 0 ? QString() : query.value(column).toString();
}

// Of two rows, the one read later comes later in name order unless its name sorts before the other's
// (names compare without regard to case, an empty name first).
bool comesLater(const QString& name, const QString& earlierName) {
    return name.compare(earlierName, Qt::CaseInsensitive) >= 0;
}

// Which row each channel description came from: an index into the names of the rows that gave one, -1
// before the first. Only the rooms the table names get a line of channels, so a map costs what its rows
// hold.
class DescriptionSources {
  public:
    DescriptionSources() { lineOfRoom_.fill(-1); }
    const QString* source(int room, int channel) const {
        const int line = lineOfRoom_[room];
        const int row = line < 0 ? -1 : lines_[line][channel];
        return row < 0 ? nullptr : &names_[row];
    }
    void set(int room, int channel, const QString& rowName) {
        if (names_.isEmpty() || names_.last() != rowName)
            names_.append(rowName);
        if (lineOfRoom_[room] < 0) {
            lineOfRoom_[room] = static_cast<short>(lines_.size());
            lines_.emplace_back();
            lines_.back().fill(-1);
        }
        lines_[lineOfRoom_[room]][channel] = static_cast<int>(names_.size() - 1);
    }

  private:
    QStringList names_;
    std::array<short, kLastRoom + 1> lineOfRoom_;
    std::vector<std::array<int, kDescribedChannels + 1>> lines_;
};

// Fills rooms 1 to 255 from the room table. Its rows count in name order (rows of equal names in the
// table's order): a room takes the name of its last row, and each channel the last description that is
// not empty. Read in the table's order, a value replaces the one kept when its row comes later, so no
// row is kept or sorted. False when the table cannot be read.
bool addRooms(QSqlDatabase& database) {
    const std::optional<RoomQuery> columns = roomQuery(database);
    if (!columns)
        return false;
    if (columns->number < 0)
        return true;  // no row names a room
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(columns->sql) || !query.exec())
        return false;
    DescriptionSources sources;
    while (query.next()) {
        const std::optional<int> room = shortValue(query.value(columns->number));
        if (!room || *room < kFirstRoom || *room > kLastRoom)
            continue;
        const QString name = text(query, columns->name);
        if (!gRoomPresent[*room] || comesLater(name, gRoomNames[*room])) {
            gRoomPresent[*room] = true;
            gRoomNames[*room] = name;
        }
        for (int channel = 1; channel <= kDescribedChannels; ++channel) {
            const QString description = text(query, columns->descriptions[channel]);
            const QString* source = sources.source(*room, channel);
            if (!description.isEmpty() && (!source || comesLater(name, *source))) {
                gChannelNames[*room][channel] = description;
                sources.set(*room, channel, name);
            }
        }
    }
    return true;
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
    if (addRooms(database))
        addAudioZones(database);
}

void clearRoomMap() {
    std::fill(std::begin(gRoomPresent), std::end(gRoomPresent), false);
    for (QString& name : gRoomNames)
        name.clear();
    for (auto& room : gChannelNames)
        for (QString& name : room)
            name.clear();
}

}  // namespace kestal
