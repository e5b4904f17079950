// Radio-module and wired-device tables. The wired-device tables keep every value as decimal text.
#include "common/windows1252.h"
#include "project_tables.h"
#include "seeding_rules.h"

#include <cmath>

namespace kestal::schema {

namespace {

// This text serves both as the name the step looks for and as the name in the row it makes, so the
// two cannot drift apart.
const QString kLinearProfileName = QStringLiteral("Linear (Read Only)");
constexpr int kProfilePoints = 64;
// 1024 digits are 512 bytes, which is 64 digits more than the 960 of a template image. The two
// lengths are set separately.
constexpr int kWiredMapDigits = 1024;
// 256 digits of F are 1024 bits, all set.
constexpr int kHolidayMaskDigits = 256;

// Wraps a row function in a seeding step. The function is moved into the step, which keeps it
// until the row is wanted.
TableStepPtr oneRow(std::function<RowValues()> makeRow) {
    return std::make_shared<OneRowIfEmpty>(std::move(makeRow));
}

TableSchema mapDataTable() {
    TableSchema table{.name = QStringLiteral("MapData"), .appendsFirstColumn = false};
    // Index is a reserved word in SQLite, so SQL that names this column has to quote it.
    table.columns = {integerColumn(QStringLiteral("Index")),
                     integerColumn(QStringLiteral("ReceiverRoom")),
                     integerColumn(QStringLiteral("ReceiverChannel")),
                     booleanColumn(QStringLiteral("Active")),
                     integerColumn(QStringLiteral("Room")),
                     integerColumn(QStringLiteral("Channel")),
                     integerColumn(QStringLiteral("BoxAddress")),
                     integerColumn(QStringLiteral("BoxChannel")),
                     integerColumn(QStringLiteral("Profile")),
                     textColumn(QStringLiteral("Comment"), 70)};
    // Room, Channel, BoxAddress, BoxChannel and Comment get no value from this row.
    table.seeding = {oneRow([] {
        return RowValues{{QStringLiteral("Index"), QStringLiteral("1")},
                         {QStringLiteral("ReceiverRoom"), QStringLiteral("255")},
                         {QStringLiteral("ReceiverChannel"), QStringLiteral("1")},
                         {QStringLiteral("Active"), QStringLiteral("0")},
                         {QStringLiteral("Profile"), QStringLiteral("1")}};
    })};
    return table;
}

// Marked as a table that the check does not create, and it has no seeding step. The two columns
// matter for a project that already has the table.
TableSchema configTable() {
    TableSchema table{.name = QStringLiteral("Config"), .creation = Creation::Never};
    table.columns = {textColumn(QStringLiteral("TimeZone"), 16), textColumn(QStringLiteral("SortType"), 16)};
    return table;
}

// No columns are listed, so this description asks for none to be added; it only provides for the
// one named row. The column "Profile Name" contains a blank and needs quoting in SQL.
TableSchema profilesTable() {
    TableSchema table{.name = QStringLiteral("Profiles"), .creation = Creation::Never};
    // The curve is computed inside the lambda, so the work is done only when the row is built.
    table.seeding = {std::make_shared<NamedRow>(QStringLiteral("Profile Name"), kLinearProfileName, [] {
        return RowValues{{QStringLiteral("Profile Name"), kLinearProfileName},
                         {QStringLiteral("data"), linearProfileCurve()}};
    })};
    return table;
}

TableSchema voltFreePirTable() {
    // With seedingFailureEndsCheck, a default row that cannot be written ends the whole check:
    // ensureDatabaseSchema then rolls back its transaction and reports the error. No other table
    // in this list sets it.
    TableSchema table{
        .name = QStringLiteral("voltFreePIR"), .dropsPrimaryKeyIndex = true, .seedingFailureEndsCheck = true};
    table.columns = {textColumn(QStringLiteral("RoomNumber"), 16),
                     textColumn(QStringLiteral("ChannelNumber"), 16), textColumn(QStringLiteral("data"), 32),
                     textColumn(QStringLiteral("type"), 16), textColumn(QStringLiteral("notes"), 255)};
    table.seeding = {oneRow([] {
        // Room and channel numbers are text here, as the columns are. The notes value is a single
        // blank, not an empty string.
        return RowValues{{QStringLiteral("RoomNumber"), QStringLiteral("4")},
                         {QStringLiteral("ChannelNumber"), QStringLiteral("15")},
                         {QStringLiteral("data"), QStringLiteral("5A00C00007FE")},
                         {QStringLiteral("type"), QStringLiteral("PIR")},
                         {QStringLiteral("notes"), QStringLiteral(" ")}};
    })};
    return table;
}

TableSchema holidayEnableTable() {
    TableSchema table{.name = QStringLiteral("holidayEnable"), .dropsPrimaryKeyIndex = true};
    table.columns = {memoColumn(QStringLiteral("roomEnable"))};
    // The default is a full mask of 256 F digits, in contrast to the device images, which start as
    // zeros.
    table.seeding = {oneRow([] {
        return RowValues{{QStringLiteral("roomEnable"), repeated(QLatin1Char('F'), kHolidayMaskDigits)}};
    })};
    return table;
}

TableSchema canDmxTable() {
    TableSchema table{
        .name = QStringLiteral("canDmx"), .appendsFirstColumn = false, .dropsPrimaryKeyIndex = true};
    table.columns = {
        textColumn(QStringLiteral("UniqudId"), 16),      textColumn(QStringLiteral("RoomNumber"), 16),
        textColumn(QStringLiteral("Name"), 32),          textColumn(QStringLiteral("DeviceNumber"), 16),
        textColumn(QStringLiteral("channelOffset"), 16), textColumn(QStringLiteral("DMXStart"), 16),
        textColumn(QStringLiteral("Options"), 32),       textColumn(QStringLiteral("SceneLimit"), 32),
        textColumn(QStringLiteral("Comment"), 255)};
    // The names in the row must repeat the column list letter for letter, including UniqudId;
    // another spelling would name another column.
    table.seeding = {oneRow([] {
        return RowValues{{QStringLiteral("UniqudId"), QStringLiteral("1")},
                         {QStringLiteral("RoomNumber"), QStringLiteral("4")},
                         {QStringLiteral("Name"), QStringLiteral("Default DMX")},
                         {QStringLiteral("DeviceNumber"), QStringLiteral("100")},
                         {QStringLiteral("channelOffset"), QStringLiteral("1")},
                         {QStringLiteral("DMXStart"), QStringLiteral("1")},
                         {QStringLiteral("Options"), QStringLiteral("0")},
                         {QStringLiteral("SceneLimit"), QStringLiteral("0")},
                         {QStringLiteral("Comment"), QStringLiteral("Default Device")}};
    })};
    return table;
}

// The wired devices that carry a map of 24 entries; `inputs` are the extra columns of the sensors.
TableSchema wiredDeviceTable(const QString& name, const QString& deviceNumber,
                             const QList<TableColumn>& inputs, const RowValues& inputDefaults) {
    TableSchema table{.name = name, .appendsFirstColumn = false, .dropsPrimaryKeyIndex = true};
    table.columns = {
        textColumn(QStringLiteral("UniqudId"), 16),     textColumn(QStringLiteral("RoomNumber"), 16),
        textColumn(QStringLiteral("RoomName"), 32),     memoColumn(QStringLiteral("MapData")),
        textColumn(QStringLiteral("DeviceNumber"), 16), textColumn(QStringLiteral("Options"), 32)};
    // The extra columns follow the common ones. For a device without inputs the list is empty and
    // nothing is added.
    table.columns += inputs;
    // The device number and the input defaults are copied into the lambda, because it runs after
    // the caller's arguments are gone.
    table.seeding = {oneRow([deviceNumber, inputDefaults] {
        RowValues row{{QStringLiteral("UniqudId"), QStringLiteral("1")},
                      {QStringLiteral("RoomNumber"), QStringLiteral("4")},
                      {QStringLiteral("RoomName"), QStringLiteral("Default Room")},
                      {QStringLiteral("MapData"), repeated(QLatin1Char('0'), kWiredMapDigits)},
                      {QStringLiteral("DeviceNumber"), deviceNumber},
                      {QStringLiteral("Options"), QStringLiteral("0")}};
        // Joins the common values and the device's own. Each name in inputDefaults must be among
        // the columns passed as inputs.
        return row + inputDefaults;
    })};
    return table;
}

}  // namespace

// Makes one character per profile point. The level rises from 0 to 100 and is stored as the
// character code 32 plus level, so codes run from 32 to 132.
QString linearProfileCurve() {
    QString curve;
    for (int k = 0; k < kProfilePoints; ++k) {
        // Dividing by 63, not 64, makes the last point exactly 100. Point 1 is 1.59 and rounds to
        // 2, point 32 is 50.79 and rounds to 51. The 100.0 keeps the division out of integers,
        // which would cut 1.59 down to 1.
        const int level = static_cast<int>(std::lround(100.0 * k / (kProfilePoints - 1)));
        // Levels above 95 give codes from 128 up, where Windows-1252 differs from Latin-1: code
        // 132 is the low double quotation mark, U+201E. A plain cast to QChar would store another
        // character.
        curve.append(windows1252ToUnicode(static_cast<uchar>(32 + level)));
    }
    return curve;
}

QList<TableSchema> radioModuleTables() {
    // The sensors' input defaults are written as numbers; their text columns keep the decimal text.
    const QList<TableColumn> inputs{textColumn(QStringLiteral("InputEnable"), 32),
                                    textColumn(QStringLiteral("InputInvert"), 32)};
    // Only canPIR gets these two columns, and its default row gives them no value.
    const QList<TableColumn> pirTimes{textColumn(QStringLiteral("autoOffTime"), 32),
                                      textColumn(QStringLiteral("exitDelayTime"), 32)};
    const QString one = QStringLiteral("1");
    const QString hundred = QStringLiteral("100");
    // The two sensor tables start with device number 100, ziCub and canPlate with 1. Columns and
    // defaults are passed separately, so a new input column needs an entry in both only if it is
    // to have a default.
    return {mapDataTable(),
            configTable(),
            profilesTable(),
            voltFreePirTable(),
            holidayEnableTable(),
            canDmxTable(),
            wiredDeviceTable(QStringLiteral("ziCub"), one, {}, {}),
            wiredDeviceTable(QStringLiteral("canPIR"), hundred, inputs + pirTimes,
                             {{QStringLiteral("InputEnable"), 1}, {QStringLiteral("InputInvert"), 0}}),
            wiredDeviceTable(QStringLiteral("canVFR"), hundred, inputs,
                             {{QStringLiteral("InputEnable"), 15934}, {QStringLiteral("InputInvert"), 0}}),
            wiredDeviceTable(QStringLiteral("canPlate"), one, {}, {})};
}

}  // namespace kestal::schema
