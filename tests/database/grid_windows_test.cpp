/*
 * Drives the profiles and events grid windows, and the row model on its own, against a real
 * project file. Each test starts from a copy of the built factory database, puts in its own rows
 * with sqlite3, works the window through its named child widgets, and then reads the file again to
 * see what was written. The two windows differ in when they write: the profiles window saves an
 * edit as soon as another record becomes current, while the events window keeps edits until
 * Update. Messages the windows show are collected by the fixture and compared as text.
 */
#include "common/project_database.h"
#include "common/window_registry.h"
#include "database/events_grid_window.h"
#include "database/profiles_grid_window.h"
#include "database/table_rows_model.h"
#include "database_test_support.h"
#include "support/clipped_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace kestal::test {
namespace {

// Base of the window tests. The windows find their project through the global gDatabasePath, so it
// must be set before a window is opened and stay set until the windows are gone.
class GridWindowTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        gDatabasePath = path(QStringLiteral("project.kvd"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), gDatabasePath));
        // QFile::copy takes over the permissions of its source, so a read-only factory database
        // would give a project that cannot be edited.
        QFile::setPermissions(gDatabasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    void TearDown() override {
        // The windows come from a registry that outlives the test: one left loaded would carry
        // over into the next test, bound to a file that no longer exists.
        for (QWidget* window : WindowRegistry::loadedWindows())
            WindowRegistry::unload(window);
        // No event loop runs between tests, so deletions put off with deleteLater are carried out
        // by hand, while the project file is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gDatabasePath.clear();
        DatabaseTest::TearDown();
    }
    // Runs in a process of its own, so to an open window it is a change made by another program.
    void sql(const char* script) { runSqliteScript(gDatabasePath, QString::fromUtf8(script)); }
    QStringList rows(const char* query) { return queryRows(gDatabasePath, QString::fromUtf8(query)); }
    template <class T>
    static T* child(QWidget* window, const QString& name) {
        // The search goes through all levels below the window. A missing child is recorded as a
        // failure and comes back as null, which does not stop the caller.
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void click(QWidget* window, const char* name) {
        QTest::mouseClick(child<QPushButton>(window, QString::fromUtf8(name)), Qt::LeftButton);
    }
    // Replaces the whole text without key presses. QLineEdit then sends textChanged but not
    // textEdited, so a window that listened only to textEdited would miss these edits.
    static void type(QLineEdit* box, const QString& text) { box->setText(text); }
};

// The profiles window.

class ProfilesWindowTest : public GridWindowTest {
  protected:
    void SetUp() override {
        GridWindowTest::SetUp();
        // With the factory's own profile this makes four records: 0 is "Linear (Read Only)", 1 is
        // "Soft", 2 and 3 are the two alike. The tests below rely on these positions.
        sql("INSERT INTO Profiles VALUES ('Soft', 'abc'), ('Same', 'x'), ('Same', 'x');");
    }
    ProfilesGridWindow* open() {
        auto* window = WindowRegistry::instance<ProfilesGridWindow>();
        window->show();
        return window;
    }
    QString caption(ProfilesGridWindow* window) const {
        // Looks for the caption inside the Data1 widget, as the name alone could also match a
        // label elsewhere in the window.
        return child<QLabel>(child<QWidget>(window, QStringLiteral("Data1")), QStringLiteral("Caption"))
            ->text();
    }
};

TEST_F(ProfilesWindowTest, ShowsTheProfilesOfTheOpenProject) {
    ProfilesGridWindow* window = open();
    auto* grid = child<QTableView>(window, QStringLiteral("DBGrid1"));

    EXPECT_EQ(window->objectName(), "frmtemp");
    EXPECT_EQ(window->windowTitle(), "Profiles");
    // One factory profile and the three added in SetUp.
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Profile Name");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Data");
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "Soft");
    EXPECT_EQ(child<QLabel>(window, QStringLiteral("lblLabels"))->text(), "Profile Name:");
    EXPECT_EQ(child<QLineEdit>(window, QStringLiteral("txtFields"))->text(), "Linear (Read Only)");
    EXPECT_EQ(caption(window), "Record: 1");
    for (const char* name : {"cmdAdd", "cmdDelete", "cmdRefresh", "cmdUpdate", "cmdClose"})
        EXPECT_NE(window->findChild<QPushButton*>(QString::fromUtf8(name)), nullptr) << name;
    EXPECT_EQ(child<QPushButton>(window, QStringLiteral("cmdUpdate"))->text(), "&Update");
    // The sizes of the labels and boxes are settled only once the window is on the screen, so the
    // check for clipped texts has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(test::clippedTexts(window), QStringList());

    // Another project open: the window binds to it.
    WindowRegistry::unload(window);
    const QString other = path(QStringLiteral("other.kvd"));
    runSqliteScript(other, QStringLiteral("CREATE TABLE Profiles (\"Profile Name\" TEXT, data TEXT);"
                                          "INSERT INTO Profiles VALUES ('Only here', 'z');"));
    gDatabasePath = other;
    ProfilesGridWindow* reopened = open();
    EXPECT_EQ(child<QTableView>(reopened, QStringLiteral("DBGrid1"))->model()->rowCount(), 1);
    EXPECT_EQ(child<QLineEdit>(reopened, QStringLiteral("txtFields"))->text(), "Only here");
}

TEST_F(ProfilesWindowTest, EditsAreWrittenWhenAnotherRecordBecomesCurrentOrOnUpdate) {
    ProfilesGridWindow* window = open();
    auto* grid = child<QTableView>(window, QStringLiteral("DBGrid1"));
    auto* name = child<QLineEdit>(window, QStringLiteral("txtFields"));

    // Record 1 is "Soft", the only one whose data is 'abc'; the queries below find it by that
    // value whatever its name.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    type(name, QStringLiteral("Softer"));
    // Typing alone writes nothing: the file still has the old name until another record becomes
    // current.
    EXPECT_EQ(rows("SELECT \"Profile Name\" FROM Profiles WHERE data = 'abc'"), QStringList{"Soft"});
    grid->setCurrentIndex(grid->model()->index(2, 0));
    EXPECT_EQ(rows("SELECT \"Profile Name\" FROM Profiles WHERE data = 'abc'"), QStringList{"Softer"});
    // Records count from 0 in the code and from 1 in the caption, so record 2 reads "Record: 3".
    EXPECT_EQ(caption(window), "Record: 3");

    // One of two rows that are alike: only that one changes.
    grid->model()->setData(grid->model()->index(2, 1), QStringLiteral("y"));
    click(window, "cmdUpdate");
    // Both rows had the same name and data, so a write that looked for its row by the old values
    // would have changed both or been unable to choose. Only the first by rowid may read "y".
    EXPECT_EQ(rows("SELECT data FROM Profiles WHERE \"Profile Name\" = 'Same' ORDER BY rowid"),
              (QStringList{"y", "x"}));
    // Update leaves the current record where it was.
    EXPECT_EQ(window->currentRecord(), 2);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(ProfilesWindowTest, AddDeleteAndRefresh) {
    ProfilesGridWindow* window = open();
    auto* name = child<QLineEdit>(window, QStringLiteral("txtFields"));

    click(window, "cmdAdd");
    // The four stored records are 0 to 3, so the new one is 4.
    EXPECT_EQ(window->currentRecord(), 4);
    EXPECT_EQ(name->text(), "");
    click(window, "cmdRefresh");  // a new record left empty is not written
    EXPECT_EQ(rows("SELECT count(*) FROM Profiles"), QStringList{"4"});
    // Refresh goes back to the first record.
    EXPECT_EQ(window->currentRecord(), 0);

    click(window, "cmdAdd");
    type(name, QStringLiteral("Steep"));
    click(window, "cmdUpdate");
    // The newest row has the highest rowid, so this reads the record just added.
    EXPECT_EQ(rows("SELECT \"Profile Name\" FROM Profiles ORDER BY rowid DESC LIMIT 1"),
              QStringList{"Steep"});

    window->findChild<QTableView*>(QStringLiteral("DBGrid1"))
        ->setCurrentIndex(window->findChild<QTableView*>(QStringLiteral("DBGrid1"))->model()->index(1, 0));
    click(window, "cmdDelete");
    EXPECT_EQ(rows("SELECT count(*) FROM Profiles WHERE \"Profile Name\" = 'Soft'"), QStringList{"0"});
    // The records after the deleted one move up, so position 1 now holds the first "Same".
    EXPECT_EQ(window->currentRecord(), 1);
    EXPECT_EQ(name->text(), "Same");
    click(window, "cmdRefresh");
    // Four at the start, "Steep" added and "Soft" deleted: four again.
    EXPECT_EQ(child<QTableView>(window, QStringLiteral("DBGrid1"))->model()->rowCount(), 4);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// The row the user deletes, which another program has deleted meanwhile: said so, and no other row goes.
TEST_F(ProfilesWindowTest, DeletingARowAnotherProgramDeletedSaysSoAndDeletesNoOther) {
    ProfilesGridWindow* window = open();
    auto* grid = child<QTableView>(window, QStringLiteral("DBGrid1"));
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // The window has already read the row and still shows it, so its Delete goes to a row that is
    // no longer in the file.
    sql("DELETE FROM Profiles WHERE \"Profile Name\" = 'Soft';");

    click(window, "cmdDelete");

    EXPECT_EQ(
        messages.texts(),
        QStringList{QStringLiteral("Data error event hit err:The row of table 'Profiles' is no longer in the "
                                   "project file '%1' (another program may have deleted it): the change "
                                   "was not kept.")
                        .arg(gDatabasePath)});
    // The row after it, "Same", must survive: a delete that went by position would have taken it.
    EXPECT_EQ(rows("SELECT \"Profile Name\" FROM Profiles ORDER BY rowid"),
              (QStringList{"Linear (Read Only)", "Same", "Same"}));
}

TEST_F(ProfilesWindowTest, AFailedWriteIsShownAsADataError) {
    ProfilesGridWindow* window = open();
    // Done after the window has opened and read its rows, so the first thing to fail is the write.
    makeUnwritable(gDatabasePath);
    type(child<QLineEdit>(window, QStringLiteral("txtFields")), QStringLiteral("Renamed"));

    click(window, "cmdUpdate");

    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Data error event hit err:The project file '%1' is read-only: changes cannot be "
                             "saved.")
                  .arg(gDatabasePath));
}

// The events window.

class EventsWindowTest : public GridWindowTest {
  protected:
    // Leaves three events with rowids 1 to 3: "Morning" and "Evening" on channel 2 with "Other
    // channel" on 3 between them. The rows must be in place before the window opens, as it reads
    // them then.
    void SetUp() override {
        GridWindowTest::SetUp();
        sql("DELETE FROM Events;"
            "INSERT INTO Events (Enable, Room, Channel, Type, Scene, Level, Macro, Trigger, Hour, Minute, "
            "DOW, "
            "spare1, spare2, Comment) VALUES (1, 4, 2, 0, 1, 100, 0, 0, 7, 30, 127, 0, 's', 'Morning'), "
            "(1, 4, 3, 0, 2, 50, 0, 0, 8, 0, 31, 0, NULL, 'Other channel'), "
            "(0, 5, 2, 1, 0, 0, 3, 1, 22, 15, 96, 0, NULL, 'Evening');");
        window = WindowRegistry::instance<EventsGridWindow>();
        window->show();
    }
    // The boxes are numbered in the alphabetical order of their labels, not in the order of the
    // table's columns: 0 is Channel, 1 Comment, 4 Hour and 7 Minute.
    QLineEdit* box(int i) const { return child<QLineEdit>(window, QStringLiteral("txtFields_%1").arg(i)); }
    QStringList gridComments() const {
        auto* grid = child<QTableView>(window, QStringLiteral("grdDataGrid"));
        QStringList comments;
        // Column 1 of the grid holds the comment, which is different for each test event and so
        // tells which rows are listed.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            comments.append(grid->model()->index(r, 1).data().toString());
        return comments;
    }
    // Clicks the Next widget inside the record bar, which moves the whole window to the following
    // event.
    void next() const {
        QTest::mouseClick(
            child<QWidget>(child<QWidget>(window, QStringLiteral("datPrimaryRS")), QStringLiteral("Next")),
            Qt::LeftButton);
    }

    EventsGridWindow* window = nullptr;
};

TEST_F(EventsWindowTest, ShowsTheCurrentEventAndTheEventsOnItsChannel) {
    // Label i, value i and box i belong together. The values are those of the first event, put in
    // label order.
    const QStringList labels = {"Channel:", "Comment:", "DOW:",   "Enable:", "Hour:",   "Level:",   "Macro:",
                                "Minute:",  "Room:",    "Scene:", "spare1:", "spare2:", "Trigger:", "Type:"};
    const QStringList values = {"2",  "Morning", "127", "1", "7", "100", "0",
                                "30", "4",       "1",   "0", "s", "0",   "0"};
    EXPECT_EQ(window->objectName(), "frmEvents");
    EXPECT_EQ(window->windowTitle(), "Events");
    for (int i = 0; i < EventsGridWindow::kFields; ++i) {
        EXPECT_EQ(child<QLabel>(window, QStringLiteral("lblLabels_%1").arg(i))->text(), labels[i]);
        EXPECT_EQ(box(i)->text(), values[i]) << labels[i].toStdString();
    }
    // The grid lists only the events on the current event's channel: "Evening" is the third row of
    // the table, but on channel 2 like "Morning".
    EXPECT_EQ(gridComments(), (QStringList{"Morning", "Evening"}));
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("picButtons")), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(test::clippedTexts(window), QStringList());

    next();
    // Next steps through all events and not just those in the grid, so it comes to the one on
    // channel 3.
    EXPECT_EQ(box(1)->text(), "Other channel");
    EXPECT_EQ(gridComments(), QStringList{"Other channel"});
}

TEST_F(EventsWindowTest, EditsAndNewEventsAreWrittenTogetherOnUpdate) {
    box(1)->setText(QStringLiteral("Early"));
    box(7)->setText(QStringLiteral("45"));
    next();
    // Unlike in the profiles window, moving to another event does not write the edit; the file
    // keeps the old values until Update.
    EXPECT_EQ(rows("SELECT Comment, Minute FROM Events WHERE rowid = 1"), QStringList{"Morning|30"});

    click(window, "cmdAdd");
    // Events 0 to 2 are stored, so the new one is 3.
    EXPECT_EQ(window->currentRecord(), 3);
    EXPECT_EQ(box(1)->text(), "");
    box(0)->setText(QStringLiteral("9"));
    box(1)->setText(QStringLiteral("Added"));
    click(window, "cmdUpdate");

    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(rows("SELECT Comment, Minute FROM Events WHERE rowid = 1"), QStringList{"Early|45"});
    // Boxes that were never filled in are stored as Null, not as 0 or an empty text.
    EXPECT_EQ(rows("SELECT Channel, Comment, Enable FROM Events WHERE rowid = 4"),
              QStringList{"9|Added|NULL"});
    // The new event is current and is the only one on channel 9.
    EXPECT_EQ(gridComments(), QStringList{"Added"});
}

TEST_F(EventsWindowTest, DeleteMovesToTheNextEventOrTheLast) {
    click(window, "cmdDelete");
    // The deletion reaches the file at once, without Update.
    EXPECT_EQ(rows("SELECT Comment FROM Events ORDER BY rowid"), (QStringList{"Other channel", "Evening"}));
    EXPECT_EQ(box(1)->text(), "Other channel");
    // Two events are left and this moves to the last, "Evening". With nothing after it, deleting
    // it makes the one before, record 0, current.
    next();
    click(window, "cmdDelete");
    EXPECT_EQ(box(1)->text(), "Other channel");
    EXPECT_EQ(window->currentRecord(), 0);
    click(window, "cmdRefresh");
    EXPECT_EQ(rows("SELECT count(*) FROM Events"), QStringList{"1"});
}

TEST_F(EventsWindowTest, AValueThatIsNoNumberIsRefusedWithItsDescription) {
    // Box 4 is Hour, a number column.
    box(4)->setText(QStringLiteral("seven"));
    click(window, "cmdUpdate");
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, "Data type conversion error.");
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::None);
    EXPECT_EQ(rows("SELECT Hour FROM Events WHERE rowid = 1"), QStringList{"7"});
}

// An older release's number types are number columns too: what is typed is taken as a number, and text
// that is no number is refused as in a column declared INTEGER.
TEST_F(EventsWindowTest, AColumnOfAnOlderNumberTypeTakesOnlyNumbers) {
    // The window from SetUp is closed before its table is dropped, and a new one is opened on the
    // new table.
    WindowRegistry::unload(window);
    sql("DROP TABLE Events; CREATE TABLE Events (Enable YESNO, Room LONG, Channel SHORT, Type BIT, Scene "
        "LONG, "
        "Level LONG, Macro LONG, Trigger LONG, Hour long, Minute REAL, DOW LONG, spare1 LONG, spare2 "
        "VARCHAR(16), Comment VARCHAR(70));"
        "INSERT INTO Events VALUES (1, 4, 2, 0, 1, 100, 0, 0, 7, 30, 127, 0, 's', 'Morning');");
    window = WindowRegistry::instance<EventsGridWindow>();
    window->show();

    box(4)->setText(QStringLiteral("seven"));
    click(window, "cmdUpdate");
    EXPECT_EQ(messages.texts(), QStringList{"Data type conversion error."});
    // quote() shows how the value is stored: a number comes as 7, a text as '7'. A plain SELECT
    // would give the same result for both.
    EXPECT_EQ(rows("SELECT quote(Hour) FROM Events"), QStringList{"7"});

    // The collected messages add up, so the first refusal would still be counted below.
    messages.clear();
    box(4)->setText(QStringLiteral("9"));
    box(7)->setText(QStringLiteral("45"));
    click(window, "cmdUpdate");
    EXPECT_EQ(messages.texts(), QStringList());
    // Hour stays a whole number, while Minute is declared REAL, so SQLite stores 45 as 45.0.
    EXPECT_EQ(rows("SELECT quote(Hour), quote(Minute) FROM Events"), QStringList{"9|45.0"});
}

TEST_F(EventsWindowTest, AFailedWriteShowsTheEnginesMessage) {
    makeUnwritable(gDatabasePath);
    box(1)->setText(QStringLiteral("Early"));
    click(window, "cmdUpdate");
    click(window, "cmdDelete");
    // One message for Update and one for Delete. The text is the engine's alone, without the "Data
    // error event hit err:" that the profiles window puts in front.
    EXPECT_EQ(messages.texts(),
              QStringList(2, QStringLiteral("The project file '%1' is read-only: changes cannot be saved.")
                                 .arg(gDatabasePath)));
    EXPECT_EQ(rows("SELECT Comment FROM Events ORDER BY rowid"),
              (QStringList{"Morning", "Other channel", "Evening"}));
}

// A field longer than a box's usual cap of 32,767 characters is shown whole in both grid windows, and
// moving through the records and Update leave the project as it was.
TEST_F(GridWindowTest, AFieldLongerThanItsBoxIsShownWholeAndLeftAsStored) {
    // 40,003 characters, well past the cap. The different ending shows whether the tail was kept.
    const QString text = QString(40000, QLatin1Char('n')) + QStringLiteral("end");
    runSqliteScript(gDatabasePath, QStringLiteral("DELETE FROM Profiles; DELETE FROM Events;"
                                                  "INSERT INTO Profiles VALUES ('%1', 'a'), ('Hall', 'b');"
                                                  "INSERT INTO Events (Channel, Comment) VALUES (2, '%1'), "
                                                  "(3, 'Evening');")
                                       .arg(text));
    // Taken after the rows are in place and before a window opens, so a difference at the end can
    // come only from the windows.
    const QString before = sqliteDump(gDatabasePath);

    auto* profiles = WindowRegistry::instance<ProfilesGridWindow>();
    profiles->show();
    auto* grid = child<QTableView>(profiles, QStringLiteral("DBGrid1"));
    EXPECT_EQ(child<QLineEdit>(profiles, QStringLiteral("txtFields"))->text(), text);
    // Leaves the long record and comes back to it. Each move writes a changed record, so a box
    // that had cut its text would save the short one here.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    click(profiles, "cmdUpdate");
    WindowRegistry::unload(profiles);

    auto* events = WindowRegistry::instance<EventsGridWindow>();
    events->show();
    EXPECT_EQ(child<QLineEdit>(events, QStringLiteral("txtFields_1"))->text(), text);
    QTest::mouseClick(
        child<QWidget>(child<QWidget>(events, QStringLiteral("datPrimaryRS")), QStringLiteral("Next")),
        Qt::LeftButton);
    click(events, "cmdUpdate");
    WindowRegistry::unload(events);

    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join('|').toStdString();
    // Compared as a truth value, because a failed EXPECT_EQ would print both dumps, each holding
    // the long text twice.
    EXPECT_TRUE(sqliteDump(gDatabasePath) == before);
}

// The rows in the order of one of the model's own columns.

TEST_F(GridWindowTest, RowsComeInTheOrderOfAColumnOfTheirOwnList) {
    // The order in the table is 12 b, 4 a, 12 a. Sorted by number it is 4 a, 12 b, 12 a, so the
    // names read a, b, a.
    sql("DELETE FROM Rooms; INSERT INTO Rooms (RoomNumber, RoomName) VALUES (12, 'b'), (4, 'a'), (12, 'a');");
    TableRowsModel rooms(gDatabasePath, QStringLiteral("Rooms"),
                         {{QStringLiteral("RoomNumber"), {}}, {QStringLiteral("RoomName"), {}}});
    // The name differs from the listed column only in the case of a letter and must still be
    // accepted.
    rooms.setOrder(QStringLiteral("roomNumber"));
    ASSERT_TRUE(rooms.select());
    QStringList shown;
    for (int row = 0; row < rooms.rowCount(); ++row)
        shown.append(rooms.data(rooms.index(row, 1)).toString());
    // Equal numbers keep the table's order.
    EXPECT_EQ(shown, (QStringList{"a", "b", "a"}));
    // Goes from a row to its id and back again, which must end at the same row.
    EXPECT_EQ(rooms.rowOfId(*rooms.rowIdOf(1)), 1);

    // Options is a column of the factory's Rooms table, but not one of the two this model was
    // given. The select fails and the rows read before are gone as well, so no stale list stays
    // behind.
    rooms.setOrder(QStringLiteral("Options"));
    EXPECT_FALSE(rooms.select());
    EXPECT_EQ(rooms.rowCount(), 0);
}

}  // namespace
}  // namespace kestal::test
