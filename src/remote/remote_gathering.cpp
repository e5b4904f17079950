/*
 * Rebuilds the four upload lists from three project tables. Lighting rooms come first, each
 * bringing its scenes and channels; audio zones follow as further rooms with their sources as
 * channels; virtual buttons come last. That order matters, because the lighting count is taken
 * from the room list before the zones join it, and the button step relies on the flags the zone
 * step leaves in the shared zone array. A table that cannot be read does not stop the later steps,
 * though without zones no button is taken.
 */
#include "remote_gathering.h"

#include "audio_zone_rules.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "remote_config_lists.h"
#include "stored_number.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <optional>

namespace kestal {

namespace {

constexpr int kScenes = 4;
constexpr int kChannels = 15;
constexpr int kNameLength = 14;
constexpr int kHighestRoom = 255;
constexpr int kRoomOffBit = 1 << 15;
constexpr int kTypeBits = 15;
// Added to a small number to form its code byte: scene 1 becomes 65 and channel 15 becomes 79.
constexpr quint8 kCodeBase = 64;
constexpr quint8 kAudioZoneType = 67;

// Zone z (its position in the table, from 1) is room 247 + z on the remote, whose rooms end at 255.
constexpr int kZones = 8;
constexpr int kZoneRoomBase = 247;

// What the zone step learns of each zone for the button step; zones beyond the table's rows keep
// all flags false.
struct ZoneFlags {
    bool taken = false;
    bool copiesZone1 = false;
    bool ignoresButtons = false;
};
using Zones = std::array<ZoneFlags, kZones + 1>;  // 1 to 8

QString text(const QSqlRecord& record, const QString& column) {
    return record.value(column).toString();
}

// The switched-off mask: 16 bits, written either way round (32768 or -32768 for bit 15). Nothing when
// the value is no such mask.
std::optional<int> channelMask(const QVariant& value) {
    const double number = numericValue(value.toString());
    // The negated test also turns away a NaN, and it bounds the value before it is rounded to an
    // integer. The second test settles the halves: 65535.5 rounds to the even 65536 and is
    // refused, while -32768.5 rounds to -32768 and passes.
    if (!(number >= -32768.5 && number <= 65535.5))
        return std::nullopt;
    const qint64 whole = roundHalfEven(number);
    if (whole < -32768 || whole > 65535)
        return std::nullopt;
    // Both spellings end as the same bits: -32768 and 32768 each give 0x8000.
    return static_cast<int>(whole & 0xFFFF);
}

// Every row of a table (its name from this file's fixed names) in the table's order.
std::optional<QList<QSqlRecord>> tableRecords(QSqlDatabase& database, const QString& table) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Row order carries meaning for the zone table, where a row's position is its zone number.
    if (!query.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)) || !query.exec())
        return std::nullopt;
    QList<QSqlRecord> records;
    while (query.next())
        records.append(query.record());
    return records;
}

// The rooms by name without regard to case (an empty name first), rows of equal names in the table's
// order, as the room tables take them.
std::optional<QList<QSqlRecord>> roomsByName(QSqlDatabase& database) {
    std::optional<QList<QSqlRecord>> records = tableRecords(database, QStringLiteral("Rooms"));
    if (records) {
        std::stable_sort(records->begin(), records->end(), [](const QSqlRecord& a, const QSqlRecord& b) {
            return text(a, QStringLiteral("RoomName"))
                       .compare(text(b, QStringLiteral("RoomName")), Qt::CaseInsensitive) < 0;
        });
    }
    return records;
}

void gatherRoom(const QSqlRecord& record, const GatheringFilters& filters, RemoteConfigLists& lists) {
    const std::optional<int> mask = channelMask(record.value(QStringLiteral("ChannelEnable")));
    const QVariant numberField = record.value(QStringLiteral("RoomNumber"));
    // A room without a number is no room 0.
    const std::optional<int> number =
        numberField.toString().trimmed().isEmpty() ? std::nullopt : storedShort(numberField);
    // A room refused here, also for an unreadable mask, brings no scenes or channels either.
    if (!mask || (*mask & kRoomOffBit) || !number || *number < 0 || *number > kHighestRoom)
        return;
    const auto room = static_cast<qint16>(*number);
    const std::optional<int> type = storedShort(record.value(QStringLiteral("RoomType")));
    // Only the low four bits of the type count: 18 gives 2 and so the code 66; an unreadable type
    // gives 64.
    lists.rooms.add({room, static_cast<quint8>(kCodeBase + (type ? (*type & kTypeBits) : 0)),
                     text(record, QStringLiteral("RoomName")).left(kNameLength)});

    // The room editor keeps scene k's name in field Scene(5 - k)Name.
    for (int k = 1; k <= kScenes; ++k) {
        // Scene 1, code 65, is thus read from Scene4Name, and scene 4, code 68, from Scene1Name.
        const QString name = text(record, QStringLiteral("Scene%1Name").arg(kScenes + 1 - k));
        if (!name.isEmpty())
            lists.scenes.add({room, static_cast<quint8>(kCodeBase + k), 0, name});
    }
    for (int c = 1; c <= kChannels; ++c) {
        const QString description = text(record, QStringLiteral("Channel%1Description").arg(c));
        // A set bit means switched off, so channel 3 is left out when the mask holds 4 and only
        // enabled channels are wanted.
        if ((filters.onlyEnabledChannels && (*mask & (1 << (c - 1)))) ||
            (filters.ignoreBlankChannels && description.isEmpty()))
            continue;
        lists.channels.add({room, static_cast<quint8>(kCodeBase + c), 0, description.left(kNameLength)});
    }
}

// The zone's status bits; 0 for a missing or unreadable status.
int zoneStatus(const QSqlRecord& record) {
    return storedShort(record.value(QStringLiteral("ZoneStatus"))).value_or(0);
}

qint16 zoneRoom(int zone) {
    return static_cast<qint16>(kZoneRoomBase + zone);
}

// Adds the zone's room and its sources; returns how many source channels it added.
int gatherZone(const QSqlRecord& record, int z, int status, const GatheringFilters& filters,
               const Zones& zones, RemoteConfigLists& lists) {
    QString zoneName = text(record, QStringLiteral("ZoneName"));
    if (zoneName.isEmpty())
        zoneName = QStringLiteral("Zone ") + plainNumber(qint64(z));
    lists.rooms.add({zoneRoom(z), kAudioZoneType, zoneName.left(kNameLength)});

    int added = 0;
    for (int s = 1; s <= kZoneSources; ++s) {
        const QVariant stored = record.value(QStringLiteral("Source%1Name").arg(s));
        const bool blank = stored.isNull() || stored.toString() == QLatin1String(" ");
        const QString name = (blank ? QStringLiteral("Source ") + plainNumber(qint64(s)) : stored.toString())
                                 .left(kNameLength);
        // Here a set bit means switched on, the reverse of the room mask, and source s uses bit s.
        if ((filters.onlyEnabledChannels && !(status & (1 << s))) || (filters.ignoreBlankChannels && blank))
            continue;
        const auto code = static_cast<quint8>(kCodeBase + s);
        // A zone that copies zone 1 takes zone 1's sources, interleaved with them, instead of its own.
        if (z == 1 || !zones[z].copiesZone1) {
            lists.channels.add({zoneRoom(z), code, 0, name});
            ++added;
        }
        if (z != 1)
            continue;
        // With zones 2 and 5 copying, source 1 goes to rooms 248, 249 and 252 before source 2
        // follows, and counts as three channels.
        for (int k = 2; k <= kZones; ++k) {
            if (zones[k].copiesZone1) {
                lists.channels.add({zoneRoom(k), code, 0, name});
                ++added;
            }
        }
    }
    return added;
}

int gatherZones(QSqlDatabase& database, const GatheringFilters& filters, Zones& zones,
                RemoteConfigLists& lists) {
    const std::optional<QList<QSqlRecord>> records = tableRecords(database, QStringLiteral("KVHH_Audio"));
    if (!records)
        return 0;
    // Rows past the eighth have no room number left and are ignored.
    const int considered = std::min<int>(kZones, static_cast<int>(records->size()));
    // The flags of all zones are collected before any is gathered, because zone 1 comes first and
    // already needs to know which later zones copy it.
    for (int z = 1; z <= considered; ++z) {
        const int status = zoneStatus(records->at(z - 1));
        zones[z].copiesZone1 = status & kCopiesZone1Bit;
        zones[z].ignoresButtons = status & kIgnoresButtonsBit;
    }
    int audioChannels = 0;
    for (int z = 1; z <= considered; ++z) {
        const int status = zoneStatus(records->at(z - 1));
        // Enabled, with at least one other option set.
        if (!(status & kZoneEnabledBit) || status <= 1)
            continue;
        // Buttons are later taken only from records of zones marked here.
        zones[z].taken = true;
        audioChannels += gatherZone(records->at(z - 1), z, status, filters, zones, lists);
    }
    return audioChannels;
}

// Turns the button records of the gathered zones into list entries. ZoneID counts from 0, so 0
// means zone 1, and a position outside the eight zones is refused before it can index the array.
void gatherButtons(QSqlDatabase& database, const Zones& zones, RemoteConfigLists& lists) {
    const std::optional<QList<QSqlRecord>> records =
        tableRecords(database, QStringLiteral("KVHH_Audio_KeyMap"));
    if (!records)
        return;
    for (const QSqlRecord& record : *records) {
        const std::optional<int> position = storedShort(record.value(QStringLiteral("ZoneID")));
        const QVariant storedSource = record.value(QStringLiteral("Source"));
        const QVariant storedId = record.value(QStringLiteral("keyMap"));
        const std::optional<int> source = storedShort(storedSource);
        const std::optional<int> id = storedShort(storedId);
        if (!position || *position < 0 || *position >= kZones || !zones[*position + 1].taken)
            continue;
        // Withdrawn records, and records the remote could not take: no source, an id it does not know.
        if (storedSource.isNull() || !source || *source == kWithdrawnSource || *source < 0 ||
            *source >= kZoneSources || storedId.isNull() || !id || *id < kLowestButtonId ||
            *id > kHighestButtonId)
            continue;
        const auto code = static_cast<quint8>(kCodeBase + *source);
        const QString name = text(record, QStringLiteral("keyName"));
        const int zone = *position + 1;
        // Zone 1 ignoring its buttons stops only its own entry; zones that copy it can still
        // receive them below.
        if (!zones[zone].ignoresButtons)
            lists.buttons.add({zoneRoom(zone), code, static_cast<quint8>(*id), name});
        if (zone != 1)
            continue;
        for (int k = 2; k <= kZones; ++k) {
            if (zones[k].copiesZone1 && !zones[k].ignoresButtons)
                lists.buttons.add({zoneRoom(k), code, static_cast<quint8>(*id), name});
        }
    }
}

}  // namespace

// The lists are emptied before the project is opened, so a failed open leaves them empty with a
// zero summary instead of the previous gathering.
GatheringSummary gatherRemoteConfig(const QString& databasePath, const GatheringFilters& filters,
                                    RemoteConfigLists& lists) {
    lists.rooms.clear();
    lists.channels.clear();
    lists.scenes.clear();
    lists.buttons.clear();
    GatheringSummary summary;
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return summary;
    if (const std::optional<QList<QSqlRecord>> rooms = roomsByName(connection.database())) {
        for (const QSqlRecord& record : *rooms)
            gatherRoom(record, filters, lists);
    }
    // Counted now, because the zones are about to add their own rooms to this list.
    summary.lightingRooms = lists.rooms.count();
    Zones zones{};
    summary.audioChannels = gatherZones(connection.database(), filters, zones, lists);
    gatherButtons(connection.database(), zones, lists);
    return summary;
}

// Rooms and audio channels come from the summary, since the lists no longer tell them from the
// rest; the other counts are whole lists.
GatheringLabels gatheringLabels(const GatheringSummary& summary, const RemoteConfigLists& lists) {
    GatheringLabels labels;
    labels.rooms = QStringLiteral("Rooms = ") + spacedNumber(qint64(summary.lightingRooms));
    labels.channels = QStringLiteral("Channels = ") + spacedNumber(qint64(lists.channels.count()));
    labels.scenes = QStringLiteral("Scenes = ") + spacedNumber(qint64(lists.scenes.count()));
    labels.audioChannels = QStringLiteral("Audio Channels = ") + spacedNumber(qint64(summary.audioChannels));
    labels.audioButtons = QStringLiteral("Audio Buttons = ") + spacedNumber(qint64(lists.buttons.count()));
    labels.showAudioButtons = lists.buttons.count() > 0;
    return labels;
}

}  // namespace kestal
