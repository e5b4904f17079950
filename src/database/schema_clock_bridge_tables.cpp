// The time clock's events, macros and input maps, and the bridge's custom strings, events, maps and
// macros. Device memory is kept as hex image text; a default image is all zero bytes.
#include "common/number_text.h"
#include "project_tables.h"
#include "seeding_rules.h"

namespace kestal::schema {

namespace {

// Row counts and image lengths are set here once. The lengths count hex digits, two to a byte: 128
// digits of a clock macro image are 64 bytes, and 2560 digits of a bridge map image are 1280. A
// length has to stay even, or the last byte would have only half its text.
constexpr int kClockMacros = 64;
constexpr int kClockMacroDigits = 128;
constexpr int kCustomStrings = 128;
constexpr int kCustomStringDigits = 128;
constexpr int kClockMaps = 128;
constexpr int kClockMapDigits = 16;
// The bridge images go into memo columns, which are declared without a length. The clock images
// and custom strings go into text columns that name one, so their digit counts have to fit it.
constexpr int kBridgeEventDigits = 2048;
constexpr int kBridgeMapDigits = 2560;
constexpr int kBridgeMacros = 60;
constexpr int kBridgeMacroDigits = 768;

QString zeros(int digits) {
    return repeated(QLatin1Char('0'), digits);
}

// A numbered row's comment: the prefix, one blank, and the number written with its leading blank.
QString numberedComment(const QString& prefix, int n) {
    // Callers pass a prefix that already ends in a blank and spacedNumber adds its own, so "Macro
    // " with 5 gives "Macro  5", with two blanks.
    return prefix + spacedNumber(qint64{n});
}

// Only describes the table. The lambda in the seeding step builds the default row later, when the
// step asks for it.
TableSchema eventsTable() {
    TableSchema table{.name = QStringLiteral("Events")};
    // These columns differ only in their names, so one loop makes them. Each name must match the
    // spelling used in the default row below.
    for (const char* name : {"Enable", "Room", "Channel", "Type", "Scene", "Level", "Macro", "Trigger",
                             "Hour", "Minute", "DOW", "DDOffset", "spare1"})
        table.columns.append(integerColumn(QString::fromLatin1(name)));
    table.columns += {textColumn(QStringLiteral("spare2"), 32), textColumn(QStringLiteral("Comment"), 70)};
    // The values are given as text although all columns here but Comment are integer ones. Scene,
    // DDOffset, spare1 and spare2 get no value from this row.
    table.seeding = {std::make_shared<OneRowIfEmpty>([] {
        return RowValues{{QStringLiteral("Enable"), QStringLiteral("0")},
                         {QStringLiteral("Room"), QStringLiteral("4")},
                         {QStringLiteral("Channel"), QStringLiteral("0")},
                         {QStringLiteral("Type"), QStringLiteral("0")},
                         {QStringLiteral("Level"), QStringLiteral("100")},
                         {QStringLiteral("Macro"), QStringLiteral("0")},
                         {QStringLiteral("Trigger"), QStringLiteral("0")},
                         {QStringLiteral("Hour"), QStringLiteral("00")},
                         {QStringLiteral("Minute"), QStringLiteral("00")},
                         {QStringLiteral("DOW"), QStringLiteral("127")},
                         {QStringLiteral("Comment"), QStringLiteral("Default")}};
    })};
    return table;
}

TableSchema clockMacroTable() {
    TableSchema table{.name = QStringLiteral("Macro")};
    table.columns = {
        integerColumn(QStringLiteral("macroNum")),     textColumn(QStringLiteral("macroData1"), 128),
        textColumn(QStringLiteral("macroData2"), 128), integerColumn(QStringLiteral("macroOpts")),
        integerColumn(QStringLiteral("spare1")),       textColumn(QStringLiteral("spare2"), 128),
        textColumn(QStringLiteral("Comment"), 70)};
    // The step gets the key column, the number of rows and a function that makes one row. That
    // function stores n under the same key column and repeats it in the comment, so macroNum 5
    // goes with "Macro  5".
    table.seeding = {std::make_shared<NumberedRows>(QStringLiteral("macroNum"), kClockMacros, [](int n) {
        // One image serves both data columns. Its 128 digits fill the declared 128 exactly, so a
        // longer image needs wider columns too.
        const QString image = zeros(kClockMacroDigits);
        return RowValues{{QStringLiteral("macroNum"), n},
                         {QStringLiteral("macroData1"), image},
                         {QStringLiteral("macroData2"), image},
                         {QStringLiteral("macroOpts"), 0},
                         {QStringLiteral("spare1"), 0},
                         {QStringLiteral("spare2"), QStringLiteral("0")},
                         {QStringLiteral("Comment"), numberedComment(QStringLiteral("Macro "), n)}};
    })};
    return table;
}

TableSchema customStringTable() {
    TableSchema table{.name = QStringLiteral("CustomString")};
    // String is declared with 136, eight more than the 128 digits of the default image.
    table.columns = {integerColumn(QStringLiteral("StringNum")), textColumn(QStringLiteral("String"), 136),
                     textColumn(QStringLiteral("Comment"), 90)};
    table.seeding = {std::make_shared<NumberedRows>(QStringLiteral("StringNum"), kCustomStrings, [](int n) {
        // The key is written stringnum here and StringNum in the column list. SQLite compares
        // column names without regard to case, so both name one column.
        return RowValues{{QStringLiteral("stringnum"), n},
                         {QStringLiteral("String"), zeros(kCustomStringDigits)},
                         {QStringLiteral("Comment"), numberedComment(QStringLiteral("String "), n)}};
    })};
    return table;
}

TableSchema clockMapTable() {
    TableSchema table{.name = QStringLiteral("TZ4Map")};
    table.columns = {integerColumn(QStringLiteral("MapNum")), textColumn(QStringLiteral("MapData"), 32),
                     integerColumn(QStringLiteral("spare1")), textColumn(QStringLiteral("spare2"), 32),
                     textColumn(QStringLiteral("Comment"), 70)};
    // A default map is 16 digits, or 8 bytes, half of what MapData is declared to hold. The
    // mapData spelling in the row again relies on SQLite ignoring case.
    table.seeding = {std::make_shared<NumberedRows>(QStringLiteral("MapNum"), kClockMaps, [](int n) {
        return RowValues{{QStringLiteral("MapNum"), n},
                         {QStringLiteral("mapData"), zeros(kClockMapDigits)},
                         {QStringLiteral("spare1"), 0},
                         {QStringLiteral("spare2"), QStringLiteral("0")},
                         {QStringLiteral("Comment"), numberedComment(QStringLiteral("Map "), n)}};
    })};
    return table;
}

// The bridge's event or map memory: one row holding the whole image.
TableSchema bridgeImageTable(const QString& name, const QString& imageColumn, int digits,
                             const QString& comment) {
    TableSchema table{.name = name};
    table.columns = {memoColumn(imageColumn), textColumn(QStringLiteral("Comment"), 70)};
    // The lambda runs after this function has returned, so it copies the name, length and comment.
    // Captured references could point to arguments that no longer exist. The copied column name
    // also keeps the row in step with the column declared above.
    table.seeding = {std::make_shared<OneRowIfEmpty>([imageColumn, digits, comment] {
        return RowValues{{imageColumn, zeros(digits)}, {QStringLiteral("Comment"), comment}};
    })};
    return table;
}

// Unlike a clock macro, which has two text columns of 128, a bridge macro keeps its 768 digits
// (384 bytes) in a single memo column.
TableSchema bridgeMacroTable() {
    TableSchema table{.name = QStringLiteral("BridgeMacro")};
    table.columns = {integerColumn(QStringLiteral("macroNum")),  memoColumn(QStringLiteral("macroData")),
                     integerColumn(QStringLiteral("macroOpts")), integerColumn(QStringLiteral("spare1")),
                     textColumn(QStringLiteral("spare2"), 128),  textColumn(QStringLiteral("Comment"), 70)};
    table.seeding = {std::make_shared<NumberedRows>(QStringLiteral("macroNum"), kBridgeMacros, [](int n) {
        return RowValues{{QStringLiteral("macroNum"), n},
                         {QStringLiteral("macroData"), zeros(kBridgeMacroDigits)},
                         {QStringLiteral("macroOpts"), 0},
                         {QStringLiteral("spare1"), 0},
                         {QStringLiteral("spare2"), QStringLiteral("0")},
                         {QStringLiteral("Comment"), numberedComment(QStringLiteral("Macro "), n)}};
    })};
    return table;
}

}  // namespace

// The returned list holds copies of the table descriptions, and the copies share their seeding
// steps through the shared pointers.
QList<TableSchema> clockBridgeTables() {
    return {eventsTable(),
            clockMacroTable(),
            customStringTable(),
            clockMapTable(),
            bridgeImageTable(QStringLiteral("BridgeEvents"), QStringLiteral("EventData"), kBridgeEventDigits,
                             QStringLiteral("Event Data ")),
            bridgeImageTable(QStringLiteral("BridgeMaps"), QStringLiteral("MapData"), kBridgeMapDigits,
                             QStringLiteral("Map Data ")),
            bridgeMacroTable()};
}

}  // namespace kestal::schema
