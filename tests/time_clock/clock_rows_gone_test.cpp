// The time clock's stores into a row that another program deleted after the editor read it: each says
// the row is no longer in the project file, and no other row takes what was meant for it.
#include "clock_event_table.h"
#include "clock_fixture.h"
#include "common/project_database.h"
#include "input_map_table.h"
#include "macro_table.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>
#include <ostream>

using namespace kestal;

namespace {

struct GoneCase {
    const char* name;
    const char* noun;
    // The store into the first row of `table` (read before it was deleted); false when refused, with
    // the reason in `error`.
    std::function<bool(const QString& database, QString* error)> store;
};

void PrintTo(const GoneCase& c, std::ostream* out) {
    *out << c.name;
}

class ClockRowsGoneTest : public ::testing::TestWithParam<GoneCase> {
  protected:
    test::LinkTestEnvironment env;
    test::ClockProject project{env.programFolder};
};

TEST_P(ClockRowsGoneTest, AStoreIntoARowDeletedMeanwhileIsSaid) {
    const GoneCase& c = GetParam();
    test::storeEventRows(project.database(), {test::morningScene(), test::duskLevel()});
    QString error;
    EXPECT_FALSE(c.store(project.database(), &error));
    EXPECT_EQ(error, QStringLiteral("The %1 is no longer in the project file '%2' (another program may have "
                                    "deleted it): the change was not kept.")
                         .arg(QLatin1String(c.noun), QFileInfo(project.database()).absoluteFilePath()));
    EXPECT_FALSE(project.dump().contains(QStringLiteral("Lobby"))) << "no other row took it";
}

// Another program deletes the first row of `table` (one of the fixed names below).
void deleteFirstRowElsewhere(const QString& database, const QString& table) {
    DatabaseConnection other(database);
    QSqlQuery(other.database())
        .exec(QStringLiteral("DELETE FROM %1 WHERE rowid = (SELECT min(rowid) FROM %1)").arg(table));
}

// Each case reads its table, lets another program delete the first row, then stores into it.
const GoneCase kCases[] = {
    {"EventComment", "event",
     [](const QString& database, QString* error) {
         EventTable table(database);
         if (!table.load())
             return true;
         deleteFirstRowElsewhere(database, QStringLiteral("Events"));
         const bool stored = table.setComment(0, QStringLiteral("Lobby"));
         *error = table.lastError();
         return stored;
     }},
    {"EventRemoved", "event",
     [](const QString& database, QString* error) {
         EventTable table(database);
         if (!table.load())
             return true;
         deleteFirstRowElsewhere(database, QStringLiteral("Events"));
         const bool removed = table.remove(0);
         *error = table.lastError();
         return removed;
     }},
    {"InputMapComment", "input map entry",
     [](const QString& database, QString* error) {
         InputMapTable table(database);
         if (!table.load() || table.size() == 0)
             return true;
         deleteFirstRowElsewhere(database, QStringLiteral("TZ4Map"));
         const bool stored = table.setComment(0, QStringLiteral("Lobby"));
         *error = table.lastError();
         return stored;
     }},
    {"InputMapTexts", "input map entry",
     [](const QString& database, QString* error) {
         const std::optional<QList<InputMapRow>> rows = readInputMapRows(database, error);
         if (!rows || rows->isEmpty())
             return true;
         deleteFirstRowElsewhere(database, QStringLiteral("TZ4Map"));
         return storeInputMapTexts(database, {{rows->constFirst().rowId, QStringLiteral("Lobby")}}, error);
     }},
    {"MacroHalves", "macro",
     [](const QString& database, QString* error) {
         const std::optional<QList<MacroRow>> rows = readMacroRows(database, error);
         if (!rows || rows->isEmpty())
             return true;
         deleteFirstRowElsewhere(database, QStringLiteral("Macro"));
         return writeMacroHalves(database, {{rows->constFirst().rowId, QStringLiteral("Lobby"), QString()}},
                                 error);
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryStore, ClockRowsGoneTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return info.param.name; });

}  // namespace
