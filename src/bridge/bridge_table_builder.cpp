/*
 * Builds the name tables for the bridge from the project: lighting rooms with their channels and
 * scenes first, then audio zones as further rooms with their sources as channels. One builder
 * fills the caller's tables through a reference, and its three steps must run in the order
 * buildBridgeNameTables gives them, since the button count relies on the zones found before. A
 * query that fails ends its own step and leaves what is already there. The count labels are made
 * from the finished tables.
 */
#include "bridge_table_builder.h"

#include "common/number_text.h"
#include "common/project_database.h"
#include "rooms/rooms_fields.h"
#include "rooms/rooms_row_codec.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <array>

namespace kestal {

namespace {

using rooms::kRoomChannels;
using rooms::kRoomScenes;

constexpr int kHighestBridgeRoom = 1023;
// In the stored enable mask a set bit means off, for this room bit as for the channel bits.
constexpr int kRoomOffBit = 1 << rooms::kNotOnSmartRemoteBit;
constexpr int kCurtainsAndBlinds = 1;
constexpr int kSwitchOnOff = 2;
constexpr int kHighestSceneOption = 15;
constexpr int kAudioZoneAttribute = 4;
// Zone k is room 247 + k; the bridge's audio rooms end at 255.
constexpr int kZoneRoomBase = 247;
constexpr int kZones = 8;
constexpr int kZoneSources = 8;
constexpr int kZoneEnabledBit = 1;
constexpr int kZoneNameLength = 14;
constexpr int kSourceNameLength = 13;

// The scenes whose blank names get a default name, by the room's scene option.
int defaultSceneNames(int sceneOption) {
    switch (sceneOption) {
        case 0:  // "4 Scenes"
        case 1:  // "7 Scenes"
            return 1;
        case 2:  // "16 Scenes"
            return kRoomScenes;
        case kHighestSceneOption:  // "Named Scenes Only"
            return 0;
        default:
            return 4;
    }
}

// A stored name: empty for Null and for a single blank (what an empty box once stored).
QString storedName(const QSqlRecord& record, const QString& field) {
    const QString text = record.value(field).toString();
    return text == QLatin1String(" ") ? QString() : text;
}

int storedInt(const QSqlRecord& record, const QString& field) {
    return rooms::storedNumber(record.value(field).toString());
}

// Entries beyond the capacity are dropped silently, so with too many rooms or channels the sort
// order decides which ones stay.
void append(QList<BridgeNameEntry>& table, const BridgeNameEntry& entry) {
    if (table.size() < kBridgeTableCapacity)
        table.append(entry);
}

// Keeps references to the database, options and tables, so all three must outlive it. Between
// calls it carries two pieces of state: the level grid, refilled for each room, and the marks of
// the exported zones.
class TableBuilder {
  public:
    TableBuilder(QSqlDatabase& database, const BridgeTableOptions& options, BridgeNameTables& tables)
        : database_(database), options_(options), tables_(tables) {}

    void addRooms();
    void addAudioZones();
    void countAudioButtons();

  private:
    void addRoom(const QSqlRecord& record);
    void addScenes(const QSqlRecord& record, int roomNumber, int roomType);
    void addZone(const QSqlRecord& record, int zone, int status);

    QSqlDatabase& database_;
    const BridgeTableOptions& options_;
    BridgeNameTables& tables_;
    // Level grid of the room being added: [scene][channel], bridge levels.
    std::array<std::array<quint8, kRoomChannels + 1>, kRoomScenes + 1> levels_{};
    // Set by addAudioZones and read by countAudioButtons. Zones count from 1, so element 0 stays
    // unused.
    std::array<bool, kZones + 1> exported_{};
};

void TableBuilder::addRooms() {
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Rooms ") + roomOrderClause(options_.sortType)))
        return;
    while (query.next())
        addRoom(query.record());
}

void TableBuilder::addRoom(const QSqlRecord& record) {
    const quint16 enableMask = rooms::channelEnableMask(record.value(rooms::kChannelEnableField).toString());
    if (enableMask & kRoomOffBit)
        return;
    // A room without a number is no room 0, and no record addresses a room above 1023.
    if (record.value(rooms::kRoomNumberField).toString().trimmed().isEmpty())
        return;
    const int roomNumber = storedInt(record, rooms::kRoomNumberField);
    if (roomNumber < 0 || roomNumber > kHighestBridgeRoom)
        return;
    // Keeps the low four bits, so a stored 18 becomes 2; channel types above 15 become 0 instead.
    const int roomType = storedInt(record, rooms::kRoomTypeField) & 15;

    // Entry 0 is the room-wide choice, and entry c belongs to channel c.
    std::array<int, rooms::kRoomEntries> types =
        rooms::channelTypeValues(record.value(rooms::kChannelTypesField).toString());
    for (int& type : types) {
        if (type > 15)
            type = 0;
    }
    // A room-wide choice other than "Fade Up/Down" and "Per Channel" applies to every channel.
    if (types[0] < rooms::channelTypeChoices(true).size() - 2)
        types.fill(types[0]);

    BridgeNameEntry room;
    // The byte takes the low eight bits, so room 300 is stored as 44. The attribute byte is
    // therefore made from the full room number.
    room.room = static_cast<quint8>(roomNumber & 0xFF);
    room.attributeByte = bridgeAttributeByte(roomType, roomNumber);
    // Trimmed before it is cut, so leading blanks do not use up the permitted length.
    room.name = record.value(rooms::kRoomNameField).toString().trimmed().left(kBridgeRoomNameLength);
    append(tables_.rooms, room);

    // Without this reset, a room with missing level fields would take over the levels of the room
    // before it.
    levels_ = {};
    // Has to run before the channel loop, which copies its levels from the grid filled here.
    addScenes(record, roomNumber, roomType);

    for (int c = 1; c <= kRoomChannels; ++c) {
        QString description = storedName(record, rooms::channelDescriptionField(c));
        // Channel c has bit c - 1, so channel 3 tests the value 4, and a set bit leaves it out.
        // The blank test needs the stored description, so the default name is given only
        // afterwards.
        if ((options_.onlyEnabledChannels && (enableMask & (1u << (c - 1)))) ||
            (options_.ignoreBlankChannels && description.isEmpty()))
            continue;
        if (description.isEmpty())
            description = QStringLiteral("Channel ") + plainNumber(qint64(c));
        BridgeNameEntry channel;
        channel.room = room.room;
        channel.attributeByte = bridgeAttributeByte(types[c], roomNumber);
        channel.number = static_cast<qint16>(c);
        channel.name = description.left(kBridgeChannelNameLength);
        // The grid is indexed by scene first; this gathers one channel's column across all scenes.
        for (int s = 1; s <= kRoomScenes; ++s)
            channel.levels[s] = levels_[s][c];
        append(tables_.channels, channel);
    }
}

void TableBuilder::addScenes(const QSqlRecord& record, int roomNumber, int roomType) {
    int sceneOption = storedInt(record, rooms::kSceneOptionsField);
    // An option out of range counts as 0, so only scene 1 gets a default name.
    if (sceneOption < 0 || sceneOption > kHighestSceneOption)
        sceneOption = 0;
    const int defaults = defaultSceneNames(sceneOption);
    for (int s = 1; s <= kRoomScenes; ++s) {
        // The room editor shows scenes 1 to 4 in reverse field order; their levels are not reversed.
        const int nameField = s <= 4 ? 5 - s : s;
        // Scene 1 takes its name from field 4, scene 2 from field 3, and scene 5 from field 5.
        QString name = storedName(record, rooms::sceneNameField(nameField));
        if (name.isEmpty() && s <= defaults)
            name = QStringLiteral("Scene ") + plainNumber(qint64(s));
        // Comes after the default names so that it removes those too: curtains and blinds keep no
        // scene, a switch keeps scene 1 only.
        if (roomType == kCurtainsAndBlinds || (roomType == kSwitchOnOff && s > 1))
            name.clear();
        if (!name.isEmpty()) {
            BridgeNameEntry scene;
            scene.room = static_cast<quint8>(roomNumber & 0xFF);
            scene.attributeByte = bridgeAttributeByte(sceneOption, roomNumber);
            scene.number = static_cast<qint16>(s);
            scene.name = name;
            append(tables_.scenes, scene);
        }
        // Outside the name test on purpose: a scene without a name still passes its levels to the
        // channels. A Null field leaves them at 0.
        const QVariant levels = record.value(rooms::sceneLevelsField(s));
        if (levels.isNull())
            continue;
        const QString text = levels.toString();
        // One character per channel, the first for channel 1. A text of four characters sets
        // channels 1 to 4 and leaves the others at 0; characters beyond the last channel are
        // ignored.
        for (int c = 1; c <= std::min<int>(static_cast<int>(text.size()), kRoomChannels); ++c)
            levels_[s][c] = bridgeLevel(rooms::sceneLevelOf(text[c - 1]));
    }
}

void TableBuilder::addAudioZones() {
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM KVHH_Audio ORDER BY rowid")))
        return;
    // The zone number is the row's position in the table, so an inactive row still uses up its
    // number. If row 2 is inactive, row 3 remains zone 3 and becomes room 250.
    for (int zone = 1; query.next() && zone <= kZones; ++zone) {
        // Bit 0 marks the zone active. A status of 1 has nothing else set and 2 is not active, so
        // both are left out; 3 is the lowest that passes.
        const int status = storedInt(query.record(), QStringLiteral("ZoneStatus"));
        // Active, with at least one source or option set.
        if ((status & kZoneEnabledBit) && status > 1) {
            exported_[zone] = true;
            addZone(query.record(), zone, status);
        }
    }
}

void TableBuilder::addZone(const QSqlRecord& record, int zone, int status) {
    const auto room = static_cast<quint8>(kZoneRoomBase + zone);
    BridgeNameEntry entry;
    entry.room = room;
    entry.attributeByte = bridgeAttributeByte(kAudioZoneAttribute, 0);
    const QString zoneName = record.value(QStringLiteral("ZoneName")).toString();
    entry.name = zoneName.isEmpty() ? QStringLiteral("Zone ") + plainNumber(qint64(zone))
                                    : zoneName.left(kZoneNameLength);
    append(tables_.rooms, entry);
    for (int s = 1; s <= kZoneSources; ++s) {
        QString name = storedName(record, QStringLiteral("Source%1Name").arg(s));
        const bool defaultName = name.isEmpty();
        // Source s has bit s, as bit 0 belongs to the zone: source 1 tests the value 2. Here a set
        // bit means enabled, the reverse of the room's channel mask.
        if ((options_.onlyEnabledChannels && !(status & (1 << s))) ||
            (options_.ignoreBlankChannels && defaultName))
            continue;
        if (defaultName)
            name = QStringLiteral("Source ") + plainNumber(qint64(s));
        BridgeNameEntry source;
        source.room = room;
        source.attributeByte = bridgeAttributeByte(0, 0);
        source.number = static_cast<qint16>(s);
        source.name = name.left(kSourceNameLength);
        append(tables_.channels, source);
        ++tables_.audioChannels;
    }
}

void TableBuilder::countAudioButtons() {
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ZoneID FROM KVHH_Audio_KeyMap")))
        return;
    while (query.next()) {
        // ZoneID counts from 0 while zones count from 1, so 0 is zone 1. The range test must come
        // before the lookup, since a stored number may lie outside the array.
        const int zone = rooms::storedNumber(query.value(0).toString()) + 1;
        if (zone >= 1 && zone <= kZones && exported_[zone])
            ++tables_.audioButtons;
    }
}

}  // namespace

BridgeNameTables buildBridgeNameTables(const QString& databasePath, const BridgeTableOptions& options) {
    BridgeNameTables tables;
    DatabaseConnection connection(databasePath);
    // A project that cannot be opened yields empty tables, which the caller cannot tell from a
    // project without rooms.
    if (!connection.isOpen())
        return tables;
    TableBuilder builder(connection.database(), options, tables);
    builder.addRooms();
    // Taken before the zones are added, because they go into the same room table and would be
    // counted as lighting rooms.
    tables.lightingRooms = tables.roomCount();
    builder.addAudioZones();
    builder.countAudioButtons();
    return tables;
}

BridgeCountLabels bridgeCountLabels(const BridgeNameTables& tables) {
    BridgeCountLabels labels;
    // Uses the count taken before the audio zones, not the size of the room table.
    labels.rooms = QStringLiteral("Rooms = ") + spacedNumber(qint64(tables.lightingRooms));
    labels.channels = QStringLiteral("Channels = ") + spacedNumber(qint64(tables.channelCount()));
    labels.scenes = QStringLiteral("Scenes = ") + spacedNumber(qint64(tables.sceneCount()));
    labels.audioChannels = QStringLiteral("Audio Channels = ") + spacedNumber(qint64(tables.audioChannels));
    labels.audioButtons = QStringLiteral("Audio Buttons = ") + spacedNumber(qint64(tables.audioButtons));
    labels.showAudioButtons = tables.audioButtons > 0;
    return labels;
}

}  // namespace kestal
