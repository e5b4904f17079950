/*
 * Checks which built-in plate map templates ensureDatabaseSchema adds to a project and what they
 * contain. The parameterised test starts from a file that has only the canPlateMaps table with a
 * few names, runs the schema check twice and compares the names in rowid order after each run. The
 * last test begins with an empty table and looks at the map data and descriptions that were filled
 * in.
 */
#include "database/schema_check.h"
#include "database_test_support.h"

namespace kestal::test {
namespace {

// The order matters: it is the order in which the templates are added, and the tests compare names
// by rowid.
const QStringList kBuiltInNames{"QPM020 - Standard 2 Button",
                                "QPM030 - Standard 3 Button",
                                "QPM060 - Standard 6 Button",
                                "QPM070 - Standard 7 Button",
                                "QPM071 - 7 Button Audio Plate",
                                "QPM100 - Standard 10 Button",
                                "QPM101 - Custom 10 Button",
                                "Standard 3 Button",
                                "Reverse 3 Button"};

// The built-ins still to be added when the given ones are already stood for, in unchanged order.
// Names are matched exactly, so a misspelt one takes nothing out.
QStringList builtInsWithout(const QStringList& left) {
    QStringList names = kBuiltInNames;
    for (const QString& name : left)
        names.removeAll(name);
    return names;
}

// Makes a project whose only table is canPlateMaps, with one row for each name, and returns its
// path so it can be used in place. Description and map data stay Null. The names go into the SQL
// text as they are, so they must not contain a single quote.
QString templateFile(const DatabaseTest& test, const QString& path, const QStringList& names) {
    QString script = QStringLiteral(
        "CREATE TABLE canPlateMaps (mapName VARCHAR(32), mapDescription VARCHAR(255), MapData LONGTEXT, "
        "MapType VARCHAR(16));");
    for (const QString& name : names)
        script += QStringLiteral("INSERT INTO canPlateMaps (mapName, MapType) VALUES ('%1', 'WALLPLATE');")
                      .arg(name);
    runSqliteScript(path, script);
    return path;
}

// One starting state and its result. namesAfter lists the rows that were kept first and the added
// built-ins after them, as new rows get higher rowids.
struct TemplateCase {
    const char* name;
    QStringList existing;
    QStringList namesAfter;
};

// GoogleTest finds this by its name and the argument's namespace; without it a failure would show
// the parameter as raw bytes.
void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.name;
}

class MapTemplates : public DatabaseTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(MapTemplates, EachBuiltInIsAddedOnceUnlessARowStandsForIt) {
    const QString file = templateFile(*this, path(QStringLiteral("maps.kvd")), GetParam().existing);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT mapName FROM canPlateMaps ORDER BY rowid")),
              GetParam().namesAfter);
    // The second run meets the rows the first one added, so each of them must now stand for its
    // template and nothing may be added twice.
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT mapName FROM canPlateMaps ORDER BY rowid")),
              GetParam().namesAfter);
}

// A model code counts anywhere in a name and in any case: "my qpm070 plate" keeps QPM070 out,
// giving 1 + 8 = 9 rows. Two retired names are removed, but "Standard 7 Button Extra" stays,
// giving 1 + 9 = 10. The curtain names have no code and must match to the letter: "standard 3
// button" does not stand for "Standard 3 Button", so that one is added too, giving 2 + 8 = 10. The
// case names become test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Database, MapTemplates,
    ::testing::Values(TemplateCase{"Empty", {}, kBuiltInNames},
                      TemplateCase{
                          "ModelCodeInOtherCase",
                          {"my qpm070 plate"},
                          QStringList{"my qpm070 plate"} + builtInsWithout({"QPM070 - Standard 7 Button"})},
                      TemplateCase{"RetiredNamesGoOthersStay",
                                   {"Standard 7 Button", "7 Button Audio Plate", "Standard 7 Button Extra"},
                                   QStringList{"Standard 7 Button Extra"} + kBuiltInNames},
                      TemplateCase{"TenButtonPlatesAreTold",
                                   {"QPM100 - Standard 10 Button"},
                                   QStringList{"QPM100 - Standard 10 Button"} +
                                       builtInsWithout({"QPM100 - Standard 10 Button"})},
                      TemplateCase{"AudioPlateWithModelCodeStays",
                                   {"QPM071 - 7 Button Audio Plate"},
                                   QStringList{"QPM071 - 7 Button Audio Plate"} +
                                       builtInsWithout({"QPM071 - 7 Button Audio Plate"})},
                      TemplateCase{"CurtainNamesMatchExactly",
                                   {"standard 3 button", "Reverse 3 Button"},
                                   QStringList{"standard 3 button", "Reverse 3 Button"} +
                                       builtInsWithout({"Reverse 3 Button"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, BuiltInTemplatesCarryTheirMapsAndTexts) {
    const QString file = templateFile(*this, path(QStringLiteral("maps.kvd")), {});
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    const QString sharedEntry = QStringLiteral("000000000000000000040000FF00000000000000");
    const QString zeroEntry(40, QLatin1Char('0'));
    // Entries of 40 digits: 0 and 9 (first and last listed of the ten-button plates), 12 and 18 (shared by
    // the wall plates), 23 (never used).
    const QString entries = QStringLiteral(
        "SELECT MapType, length(MapData), substr(MapData, 1, 40), substr(MapData, 361, 40), "
        "substr(MapData, 481, 40), substr(MapData, 721, 40), substr(MapData, 921, 40) FROM canPlateMaps "
        "WHERE mapName = '%1'");
    const QStringList tenButton{"WALLPLATE",
                                "960",
                                "0002000002863E00005BFF003101010000000000",
                                "A000002000B0000005547B003201000000000000",
                                sharedEntry,
                                sharedEntry,
                                zeroEntry};
    EXPECT_EQ(queryRows(file, entries.arg(QStringLiteral("QPM101 - Custom 10 Button"))),
              QStringList{tenButton.join(QLatin1Char('|'))});
    // The curtain plates do not have the wall plates' shared entries: 12 and 18 are all zeros
    // here, as are 9 and 23.
    const QStringList curtain{"ZICUB",   "960",     "000000143EB63E00005BFF0031000100A2000000",
                              zeroEntry, zeroEntry, zeroEntry,
                              zeroEntry};
    EXPECT_EQ(queryRows(file, entries.arg(QStringLiteral("Reverse 3 Button"))),
              QStringList{curtain.join(QLatin1Char('|'))});
    // Entry 1 of the two curtain plates differs only in its eighth digit, 0 against 2, so a mix-up
    // of the two maps would show here.
    EXPECT_EQ(
        queryRows(file, QStringLiteral("SELECT substr(MapData, 41, 40) FROM canPlateMaps WHERE mapName IN "
                                       "('Standard 3 Button', 'Reverse 3 Button') ORDER BY rowid")),
        (QStringList{"1B7F003000A20000005BFF00310002009F000000",
                     "1B7F003200A20000005BFF00310002009F000000"}));
    EXPECT_EQ(
        queryRows(file, QStringLiteral("SELECT mapDescription FROM canPlateMaps WHERE mapName IN "
                                       "('QPM030 - Standard 3 Button', 'Standard 3 Button') ORDER BY rowid")),
        (QStringList{"3 button curtain/blind controller. No leds active. Raise  Stop  Lower of local room",
                     "Standard 2 button plate.  Up, Stop and Down."}));
    // The GLOB pattern matches a map with any character outside 0-9 and A-F. GLOB minds case, so
    // lower-case digits would fail as well. All nine built-ins must pass, and a Null map would not
    // be counted.
    EXPECT_EQ(
        queryRows(file, QStringLiteral("SELECT count(*) FROM canPlateMaps WHERE length(MapData) = 960 AND "
                                       "MapData NOT GLOB '*[^0-9A-F]*'")),
        QStringList{"9"});
}

}  // namespace
}  // namespace kestal::test
