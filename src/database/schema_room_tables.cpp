// Link units, rooms, the remote's groups and audio zones, and the infra-red receiver records. The room
// editor owns the meaning of the Rooms encodings; this only creates and seeds them.
#include "common/number_text.h"
#include "project_tables.h"
#include "rooms_options_conversion.h"
#include "seeding_rules.h"

#include <QRandomGenerator>

namespace kestal::schema {

namespace {

// Length in characters of the all-zero text a seeded link unit gets as its Mapping.
constexpr int kLinkMapDigits = 1023;
// Wired unique identifiers run from 0 to 2047; a new link unit draws one below the last.
constexpr int kRandomLinkIdBound = 2047;
constexpr int kSceneFirstAdded = 5;
constexpr int kScenes = 16;
constexpr int kFadeRateEntries = 16;
constexpr int kGroups = 16;
constexpr int kGroupMembers = 16;
constexpr int kEmptyGroupMember = 255;
constexpr int kGroupFlags = 128;
constexpr int kInfraRedRecords = 10;
constexpr int kAudioZones = 6;
constexpr int kAudioSources = 8;

TableSchema canLinkTable() {
    TableSchema table{
        .name = QStringLiteral("canLink"), .appendsFirstColumn = false, .dropsPrimaryKeyIndex = true};
    table.columns = {
        textColumn(QStringLiteral("UniqudId"), 16),     textColumn(QStringLiteral("RoomNumber"), 16),
        textColumn(QStringLiteral("RoomName"), 32),     textColumn(QStringLiteral("Description"), 255),
        textColumn(QStringLiteral("DeviceNumber"), 16), memoColumn(QStringLiteral("Mapping"))};
    // The function runs only once the table is found empty, so the random UniqudId is drawn at
    // that moment and a table with any row keeps the identifiers it has.
    table.seeding = {std::make_shared<OneRowIfEmpty>([] {
        const int id = static_cast<int>(QRandomGenerator::global()->bounded(kRandomLinkIdBound));
        return RowValues{{QStringLiteral("Mapping"), repeated(QLatin1Char('0'), kLinkMapDigits)},
                         {QStringLiteral("UniqudId"), spacedNumber(qint64{id})},
                         {QStringLiteral("RoomNumber"), QStringLiteral("1003")},
                         {QStringLiteral("DeviceNumber"), QStringLiteral("1")},
                         {QStringLiteral("RoomName"), QStringLiteral("KIVLink 1")},
                         {QStringLiteral("Description"), QStringLiteral("Enter Description")}};
    })};
    return table;
}

TableSchema roomsTable() {
    // The columns listed below are not the whole table: the seeded row also sets roomName,
    // roomNumber and PowerUp, which no column here declares, so the table has to bring those
    // itself.
    TableSchema table{
        .name = QStringLiteral("Rooms"), .creation = Creation::Never, .dropsPrimaryKeyIndex = true};
    // These names count from 0, Channel0Faderates to Channel15Faderates, while scenes and group
    // members count from 1.
    for (int i = 0; i < kFadeRateEntries; ++i)
        table.columns.append(textColumn(QStringLiteral("Channel%1Faderates").arg(i), 16));
    // Both ends are included: scenes 5 to 16 give twelve pairs, from scene5Name and dimvals5 to
    // scene16Name and dimvals16. Scenes 1 to 4 are not listed here.
    for (int i = kSceneFirstAdded; i <= kScenes; ++i) {
        table.columns.append(textColumn(QStringLiteral("scene%1Name").arg(i), 50));
        table.columns.append(textColumn(QStringLiteral("dimvals%1").arg(i), 16));
    }
    table.columns +=
        {textColumn(QStringLiteral("ChannelEnable"), 16), textColumn(QStringLiteral("RoomType"), 16),
         integerColumn(QStringLiteral("SortOrder")), textColumn(QStringLiteral("ChannelTypes"), 64),
         textColumn(QStringLiteral("SceneOptions"), 16)};
    table.conversions = {std::make_shared<RoomsOptionsConversion>()};
    // One stored room is enough to keep the default from being added, whatever its name or number.
    table.seeding = {std::make_shared<OneRowIfEmpty>([] {
        return RowValues{{QStringLiteral("roomName"), QStringLiteral("Default Room")},
                         {QStringLiteral("roomNumber"), QStringLiteral("4")},
                         {QStringLiteral("PowerUp"), QStringLiteral("5555555555555555")}};
    })};
    return table;
}

TableSchema groupsTable() {
    TableSchema table{.name = QStringLiteral("Groups"), .appendsFirstColumn = false};
    table.columns = {integerColumn(QStringLiteral("groupNumber")),
                     integerColumn(QStringLiteral("groupFlags"))};
    // Gives groupMember1 to groupMember16. The seeding below builds the same names from the same
    // constant, so a change to the pattern has to be made in both loops.
    for (int k = 1; k <= kGroupMembers; ++k)
        table.columns.append(integerColumn(QStringLiteral("groupMember%1").arg(k)));
    table.columns += {textColumn(QStringLiteral("groupName"), 16), textColumn(QStringLiteral("Comment"), 16)};
    // Missing numbers are looked for in groupNumber, so the row built for n must store n there:
    // otherwise n would still be missing at the next check and be added again. With groups 1, 2
    // and 4 to 16 stored, only n = 3 is made.
    table.seeding = {std::make_shared<NumberedRows>(QStringLiteral("groupNumber"), kGroups, [](int n) {
        RowValues row{{QStringLiteral("groupNumber"), n}, {QStringLiteral("groupFlags"), kGroupFlags}};
        // An unused slot holds 255 rather than Null, so a new group starts with sixteen empty
        // members.
        for (int k = 1; k <= kGroupMembers; ++k)
            row.append({QStringLiteral("groupMember%1").arg(k), kEmptyGroupMember});
        row += {{QStringLiteral("groupName"), emptyText()}, {QStringLiteral("Comment"), emptyText()}};
        return row;
    })};
    return table;
}

TableSchema infraRedTable() {
    TableSchema table{.name = QStringLiteral("InfraRed")};
    for (const char* name :
         {"Mode", "RoomIncrement", "RC5Base", "Off", "S1", "S2", "S3", "S4", "Up", "Down", "Index", "spare1"})
        table.columns.append(integerColumn(QString::fromLatin1(name)));
    table.columns += {textColumn(QStringLiteral("spare2"), 32), textColumn(QStringLiteral("Comment"), 70)};
    // Index is the number column here, although it stands near the end of the list. New records
    // differ only in Index and Comment; spare1 and spare2 are given no value.
    table.seeding = {std::make_shared<NumberedRows>(QStringLiteral("Index"), kInfraRedRecords, [](int n) {
        return RowValues{{QStringLiteral("Mode"), 0},
                         {QStringLiteral("RoomIncrement"), 1},
                         {QStringLiteral("RC5Base"), 5},
                         {QStringLiteral("Off"), 0},
                         {QStringLiteral("S1"), 1},
                         {QStringLiteral("S2"), 2},
                         {QStringLiteral("S3"), 3},
                         {QStringLiteral("S4"), 4},
                         {QStringLiteral("Up"), 32},
                         {QStringLiteral("Down"), 33},
                         {QStringLiteral("Index"), n},
                         {QStringLiteral("Comment"), QStringLiteral("Profile ") + spacedNumber(qint64{n})}};
    })};
    return table;
}

TableSchema audioZonesTable() {
    TableSchema table{.name = QStringLiteral("KVHH_Audio")};
    table.columns = {textColumn(QStringLiteral("ZoneName"), 32), integerColumn(QStringLiteral("ZoneStatus"))};
    for (int s = 1; s <= kAudioSources; ++s)
        table.columns.append(textColumn(QStringLiteral("Source%1Name").arg(s), 32));
    table.columns.append(textColumn(QStringLiteral("Comment"), 70));
    // The zones carry no number column: they are filled up by their row count.
    table.seeding = {std::make_shared<NumberedRows>(QString(), kAudioZones, [](int n) {
        // With two zones stored, n runs from 3 to 6 and the new rows are Zone 3 to Zone 6. The
        // names already stored are not looked at, and ZoneStatus is given no value.
        const QString zone = QStringLiteral("Zone %1").arg(n);
        RowValues row{{QStringLiteral("ZoneName"), zone}};
        for (int s = 1; s <= kAudioSources; ++s)
            row.append({QStringLiteral("Source%1Name").arg(s), QStringLiteral("Source %1").arg(s)});
        row.append({QStringLiteral("Comment"), zone});
        return row;
    })};
    return table;
}

TableSchema audioKeyMapTable() {
    TableSchema table{.name = QStringLiteral("KVHH_Audio_KeyMap")};
    table.columns = {integerColumn(QStringLiteral("ZoneID")), integerColumn(QStringLiteral("Source")),
                     integerColumn(QStringLiteral("keyMap")), textColumn(QStringLiteral("keyName"), 32),
                     textColumn(QStringLiteral("Comment"), 70)};
    // Unlike the zones, the key map is not filled up to a count: one row of any kind keeps this
    // from adding anything, and zones 2 to 6 get no row of their own.
    table.seeding = {std::make_shared<OneRowIfEmpty>([] {
        return RowValues{{QStringLiteral("ZoneID"), 1},
                         {QStringLiteral("Source"), 1},
                         {QStringLiteral("keyMap"), 1},
                         {QStringLiteral("keyName"), QStringLiteral("New Button")},
                         {QStringLiteral("Comment"), QStringLiteral(" ")}};
    })};
    return table;
}

}  // namespace

// Each call builds the schemas anew. The seeding steps are held by shared pointers and their
// functions capture nothing, so they can run long after this has returned.
QList<TableSchema> roomTables() {
    return {canLinkTable(),  roomsTable(),      groupsTable(),
            infraRedTable(), audioZonesTable(), audioKeyMapTable()};
}

}  // namespace kestal::schema
