/*
 * Drives the events window through its own controls, against a simulated clock and a project
 * database. Rows are stored before the window opens, since that is when it reads them; the tests
 * then click and type, and compare the list lines, the database and the clock's memory. Uploads
 * and downloads run inside the click that starts them, so whatever must happen midway is done from
 * a command handler of the simulator. The last test runs the same window over a pty, where the
 * cable can be pulled.
 */
#include "events_window.h"
#include "clock_event_list.h"
#include "clock_event_transfer.h"
#include "clock_memory_map.h"
#include "clock_transfer.h"
#include "clock_window_test.h"
#include "common/design_font.h"
#include "common/project_database.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "link/link_hooks.h"
#include "link/uploading_dialog.h"
#include "support/clipped_text.h"
#include "support/stub_windows.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <optional>

using namespace kestal;
using test::eventRow;

namespace {

// These lines are compared whole, so their padding and trailing blanks count; a comment is
// appended directly after them.
const QString kMorningLine =
    QStringLiteral("Active at 07:30      MTWTF    Set Scene:  1 in Room:  4  All Channels   ");
const QString kDuskLine =
    QStringLiteral("Disabled  Dusk -15 every day  Set Level: 50% Room: 12  Channel:   3   ");
const QString kDawnLine =
    QStringLiteral("Active at Dawn +20  S     S   Stop Macro:  5    (event ID = Room:  7)    ");

}  // namespace

class EventsWindowTest : public test::ClockWindowTest<EventsWindow, showEventsWindow> {
  protected:
    void store(const QList<EventRow>& rows) { test::storeEventRows(project.database(), rows); }
    // Reads the rows from the database afresh, so a test sees what was really stored and not what
    // the window holds. The reference points into rows_ and is good only until the next call; the
    // window must be open and have a current row.
    const EventRow& currentStored() const {
        rows_ = project.storedRows();
        return rows_[window()->currentPosition()];
    }

  private:
    mutable QList<EventRow> rows_;
};

TEST_F(EventsWindowTest, NamedControlsOfTheDesign) {
    store({test::morningScene(), test::duskLevel(), test::dawnMacroStop()});
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window()->objectName(), QStringLiteral("Events"));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Events"));
    EXPECT_EQ(window()->size(), QSize(671, 507));
    for (const char* name : {"List1",     "RoomFilter",  "Active",    "Room",     "Channel",   "Option1_0",
                             "Option1_1", "Option1_2",   "Hour",      "Minute",   "DDoffset",  "Option2_0",
                             "Option2_1", "Check1_0",    "Check1_6",  "Command4", "eType_0",   "eType_1",
                             "eType_2",   "SceneChoice", "Level",     "txtMacro", "cmboMacro", "Text8",
                             "cmdAdd",    "Command2",    "cmdUpload", "Download", "Command1",  "Command3"})
        control(QString::fromLatin1(name));
    EXPECT_EQ(button(QStringLiteral("Command2"))->text(), QStringLiteral("Delete"));
    EXPECT_EQ(button(QStringLiteral("Command1"))->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(button(QStringLiteral("Download"))->toolTip(), QStringLiteral("Reads the events from the TZ4"));
    // Both buttons lie beyond the right edge of the window, where a user cannot reach them. The
    // tests can still press Command1, because a simulated click is sent to the widget itself.
    for (const char* name : {"Command1", "Command3"})
        EXPECT_GE(control(QString::fromLatin1(name))->x(), window()->width()) << name;
    const QFont listFont = control(QStringLiteral("List1"))->font();
    // Fixed pitch as the user sees it: every character of the lines in one width.
    EXPECT_EQ(unevenCharacters(listFont, lines().join(QString())), QString());
    EXPECT_EQ(listFont.pointSize(), 10);
    EXPECT_FALSE(QFontInfo(listFont).bold());
    EXPECT_EQ(entries("cmboMacro"), (QStringList{"Start", "Stop"}));
    EXPECT_EQ(entries("SceneChoice"), (QStringList{"Off", "Scene 1", "Scene 2", "Scene 3", "Scene 4"}));
    // The index of an entry is the channel number, with 0 standing for ALL.
    EXPECT_EQ(combo("Channel")->count(), 16);
    EXPECT_EQ(combo("Channel")->itemText(0), QStringLiteral("ALL"));
    EXPECT_EQ(combo("Channel")->itemText(15), QStringLiteral("15"));
    // The rooms are in order of their numbers, not of the rows (4, 12, 7) and not of their text,
    // which would put " 12" first.
    EXPECT_EQ(entries("RoomFilter"), (QStringList{"All", " 4", " 7", " 12"}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    // The rows of a macro event and of a dawn event show other controls.
    clickLine(2);
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
}

TEST_F(EventsWindowTest, CaptionsFitInALargerFont) {
    // Must be set before the window is opened, as the layout is made for the font in force then;
    // the window has to grow beyond its design width of 671 to fit the captions.
    const test::ScopedFontSize font(12);
    store({test::dawnMacroStop()});
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_GT(window()->width(), 671);
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    window()->grab().save(QDir::temp().filePath(QStringLiteral("events_window_12pt.png")));
}

TEST_F(EventsWindowTest, ShowsTheExampleLinesAndTheRowsBehindThem) {
    store({test::morningScene(), test::duskLevel(), test::dawnMacroStop()});
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(lines(), (QStringList{kMorningLine, kDuskLine, kDawnLine}));
    EXPECT_EQ(window()->currentPosition(), 0);
    // The first row: a time of day, Monday to Friday, scene 1.
    EXPECT_TRUE(button(QStringLiteral("Active"))->isChecked());
    EXPECT_TRUE(button(QStringLiteral("Option1_2"))->isChecked());
    EXPECT_TRUE(box("Hour")->isVisibleTo(window()));
    EXPECT_FALSE(control(QStringLiteral("Frame2"))->isVisibleTo(window()));
    EXPECT_EQ(box("Hour")->text(), QStringLiteral("7"));
    EXPECT_EQ(box("Minute")->text(), QStringLiteral("30"));
    // Check1_0 is Sunday, so Monday to Friday are boxes 1 to 5.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(button(QStringLiteral("Check1_%1").arg(day))->isChecked(), day >= 1 && day <= 5) << day;
    EXPECT_TRUE(button(QStringLiteral("eType_0"))->isChecked());
    EXPECT_TRUE(combo("SceneChoice")->isEnabled());
    EXPECT_FALSE(box("Level")->isEnabled());
    EXPECT_FALSE(box("txtMacro")->isEnabled());
    EXPECT_EQ(combo("SceneChoice")->currentText(), QStringLiteral("Scene 1"));
    EXPECT_EQ(box("Room")->toolTip(), QString());

    clickLine(2);
    EXPECT_EQ(window()->currentPosition(), 2);
    EXPECT_TRUE(button(QStringLiteral("Option1_0"))->isChecked());
    EXPECT_FALSE(box("Hour")->isVisibleTo(window()));
    EXPECT_TRUE(control(QStringLiteral("Frame2"))->isVisibleTo(window()));
    EXPECT_EQ(box("DDoffset")->text(), QStringLiteral("20"));
    EXPECT_TRUE(button(QStringLiteral("Option2_1"))->isChecked());
    EXPECT_TRUE(button(QStringLiteral("eType_2"))->isChecked());
    EXPECT_EQ(box("txtMacro")->text(), QStringLiteral("5"));
    EXPECT_EQ(combo("cmboMacro")->currentText(), QStringLiteral("Stop"));
    EXPECT_TRUE(box("txtMacro")->isEnabled());
    EXPECT_FALSE(combo("SceneChoice")->isEnabled());
    EXPECT_TRUE(control(QStringLiteral("lblMacro"))->isEnabled());
    EXPECT_FALSE(control(QStringLiteral("lblScene"))->isEnabled());
    EXPECT_EQ(box("Room")->toolTip(),
              QStringLiteral("In Macro mode the Room number is only used to identify the event "));
    EXPECT_EQ(combo("Channel")->toolTip(), QStringLiteral("This is not used in Macro mode"));

    // A disabled event locks its room and channel boxes but still shows its values. The offset of
    // -15 is split between two controls: the box shows 15 and Option2_0 carries the minus.
    clickLine(1);
    EXPECT_FALSE(button(QStringLiteral("Active"))->isChecked());
    EXPECT_FALSE(box("Room")->isEnabled());
    EXPECT_FALSE(combo("Channel")->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("Option2_0"))->isChecked());
    EXPECT_EQ(box("DDoffset")->text(), QStringLiteral("15"));
    EXPECT_EQ(box("Level")->text(), QStringLiteral("50"));
    EXPECT_EQ(combo("Channel")->currentText(), QStringLiteral("3"));
}

TEST_F(EventsWindowTest, EditsGoIntoTheCurrentRow) {
    // The row to edit is put second, so that an edit landing in the first row by mistake shows up
    // in the check after the loop.
    store({test::duskLevel(), test::morningScene()});
    ASSERT_NE(open(), nullptr);
    clickLine(1);
    struct Case {
        const char* what;
        std::function<void()> act;
        EventField field;
        qint64 value;
        const char* lineStart;
    };
    // The steps build on each other and their order matters: "before" turns the 15 typed one step
    // earlier into -15, and the last lines show the hour 8 set in between. The days are a bit mask
    // with Sunday as 1, so Monday to Friday is 62, adding Sunday makes 63 and all days 127. A Stop
    // macro is stored as its number plus 128, hence 137 for macro 9.
    const Case cases[] = {
        {"disable", [this] { click(QStringLiteral("Active")); }, EventField::Enable, 0, "Disabled  07:30"},
        {"enable", [this] { click(QStringLiteral("Active")); }, EventField::Enable, 1, "Active at 07:30"},
        {"Sunday", [this] { click(QStringLiteral("Check1_0")); }, EventField::DOW, 63,
         "Active at 07:30     SMTWTF"},
        {"all days", [this] { click(QStringLiteral("Command4")); }, EventField::DOW, 127,
         "Active at 07:30    every day "},
        {"channel", [this] { choose("Channel", QStringLiteral("3")); }, EventField::Channel, 3, nullptr},
        {"dusk", [this] { click(QStringLiteral("Option1_1")); }, EventField::Trigger, 1,
         "Active at Dusk     every"},
        {"offset", [this] { retype(box("DDoffset"), QStringLiteral("15")); }, EventField::DDOffset, 15,
         "Active at Dusk +15"},
        {"before", [this] { click(QStringLiteral("Option2_0")); }, EventField::DDOffset, -15,
         "Active at Dusk -15"},
        {"time keeps the offset", [this] { click(QStringLiteral("Option1_2")); }, EventField::DDOffset, -15,
         "Active at 07:30"},
        {"hour", [this] { retype(box("Hour"), QStringLiteral("8")); }, EventField::Hour, 8, nullptr},
        {"level event", [this] { click(QStringLiteral("eType_1")); }, EventField::Type, 1, nullptr},
        {"level", [this] { retype(box("Level"), QStringLiteral("75")); }, EventField::Level, 75, nullptr},
        {"scene stays in a level event", [this] { choose("SceneChoice", QStringLiteral("Scene 4")); },
         EventField::Scene, 4, nullptr},
        {"macro event", [this] { click(QStringLiteral("eType_2")); }, EventField::Type, 2, nullptr},
        {"macro number", [this] { retype(box("txtMacro"), QStringLiteral("9")); }, EventField::Macro, 9,
         nullptr},
        {"stop", [this] { choose("cmboMacro", QStringLiteral("Stop")); }, EventField::Macro, 137,
         "Active at 08:30    every day  Stop Macro:  9    (event ID = Room:  4)    "},
        {"room",
         [this] {
             retype(box("Room"), QStringLiteral("21"));
             QTest::keyClick(box("Room"), Qt::Key_Return);
         },
         EventField::Room, 21, "Active at 08:30    every day  Stop Macro:  9    (event ID = Room: 21)    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // Checked straight after the action, mostly without Enter or a change of focus: a typed
        // value is in the database as soon as the text changes.
        EXPECT_EQ(currentStored().stored(c.field), c.value);
        if (c.lineStart)
            EXPECT_TRUE(lines().value(1).startsWith(QString::fromLatin1(c.lineStart)))
                << lines().value(1).toStdString();
    }
    EXPECT_EQ(project.storedRows()[0].values, test::duskLevel().values) << "the other row is untouched";

    // The list line is checked only after Enter, as it is for the room above.
    retype(box("Text8"), QStringLiteral("Porch"));
    QTest::keyClick(box("Text8"), Qt::Key_Return);
    EXPECT_EQ(currentStored().comment, QStringLiteral("Porch"));
    EXPECT_TRUE(lines().value(1).endsWith(QStringLiteral(")    Porch")));
}

TEST_F(EventsWindowTest, NumberBoxesCorrectThemselves) {
    store({test::morningScene()});
    ASSERT_NE(open(), nullptr);
    // A scene event has its Level box disabled and it would take no typing, so the event is made a
    // level event first.
    click(QStringLiteral("eType_1"));
    struct Case {
        const char* box;
        const char* typed;
        bool pasted;
        const char* shown;
        EventField field;
        std::optional<qint64> value;
    };
    // A number over the limit is cut to its last digit: typing 24 as an hour leaves 4, and 256 as
    // a room leaves 6. The "x" is dropped from "1.5x", which stays as 1.5 in the box but is stored
    // as 2. A lone letter becomes 0, whereas an empty box stays empty and stores null, not 0.
    const Case cases[] = {
        {"Hour", "24", false, "4", EventField::Hour, 4},
        {"Minute", "75", false, "5", EventField::Minute, 5},
        {"Level", "1.5x", false, "1.5", EventField::Level, 2},
        {"Level", "a", false, "0", EventField::Level, 0},
        {"Level", "", false, "", EventField::Level, std::nullopt},
        {"Room", "256", false, "6", EventField::Room, 6},
        {"Hour", "-12", true, "12", EventField::Hour, 12},
        {"Room", "-300", true, "0", EventField::Room, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        QLineEdit* edit = box(c.box);
        // Pasting brings the whole text in one change, so the correction cannot rely on seeing one
        // character at a time: "-12" loses its sign, and "-300" ends as 0, the last digit of a
        // number over 255.
        if (c.pasted) {
            edit->selectAll();
            edit->insert(QString::fromLatin1(c.typed));
        } else {
            retype(edit, QString::fromLatin1(c.typed));
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        // Correcting the text must leave the cursor at its end, or the next character typed would
        // land in front of the digits already there.
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
        EXPECT_EQ(currentStored().stored(c.field), c.value);
    }

    click(QStringLiteral("eType_2"));
    // The highest macro is below 65, so the same rule leaves 5; with Stop chosen it is stored as
    // 128 + 5 = 133.
    retype(box("txtMacro"), QStringLiteral("65"));
    EXPECT_EQ(box("txtMacro")->text(), QStringLiteral("5"));
    choose("cmboMacro", QStringLiteral("Stop"));
    EXPECT_EQ(currentStored().stored(EventField::Macro), 133);
    // Enter or leaving the box: at least 1.
    retype(box("txtMacro"), QStringLiteral("0"));
    // While typing, 0 is let through; Enter raises it to 1, stored as 129 because Stop is still
    // chosen. An empty box is treated alike when the focus leaves it.
    QTest::keyClick(box("txtMacro"), Qt::Key_Return);
    EXPECT_EQ(box("txtMacro")->text(), QStringLiteral("1"));
    EXPECT_EQ(currentStored().stored(EventField::Macro), 129);
    retype(box("txtMacro"), QString());
    box("Room")->setFocus();
    EXPECT_EQ(box("txtMacro")->text(), QStringLiteral("1"));
}

TEST_F(EventsWindowTest, RoomFilterAndItsRefill) {
    // Two rows share room 4, which must give one filter entry, and the row in room 0 gives none.
    store({eventRow({{EventField::Room, 4}}), eventRow({{EventField::Room, 12}}),
           eventRow({{EventField::Room, 4}}), eventRow({{EventField::Room, 0}})});
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(entries("RoomFilter"), (QStringList{"All", " 4", " 12"}));
    choose("RoomFilter", QStringLiteral(" 4"));
    EXPECT_EQ(lines().size(), 2);
    EXPECT_EQ(window()->listRecordPositions(), (QList<int>{0, 2}));
    choose("RoomFilter", QStringLiteral(" 12"));
    ASSERT_EQ(lines().size(), 1);
    clickLine(0);
    EXPECT_EQ(window()->currentPosition(), 1);
    click(QStringLiteral("Command2"));
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(entries("RoomFilter"), (QStringList{"All", " 4", " 12"})) << "refilled only when showing all";
    choose("RoomFilter", QStringLiteral("All"));
    // Three rows are left, the one in room 0 among them; it is listed under All although it has no
    // filter entry of its own.
    EXPECT_EQ(lines().size(), 3);
    EXPECT_EQ(entries("RoomFilter"), (QStringList{"All", " 4"}));
}

TEST_F(EventsWindowTest, AddRemembersTheRoomAndDeleteKeepsTheLastRow) {
    store({test::morningScene(), test::duskLevel()});
    ASSERT_NE(open(), nullptr);
    retype(box("Room"), QStringLiteral("9"));
    click(QStringLiteral("cmdAdd"));
    ASSERT_EQ(lines().size(), 3);
    EXPECT_EQ(lines()[2],
              QStringLiteral("Disabled  Dawn      No Days! Set lights Off in Room:  9  All Channels   "));
    EXPECT_EQ(control<QListWidget>(QStringLiteral("List1"))->currentRow(), 2);
    EXPECT_EQ(window()->currentPosition(), 2);
    // A new row takes only the room from the box; every other field must equal that of a freshly
    // made EventRow.
    EventRow added;
    added.set(EventField::Room, 9);
    EXPECT_EQ(currentStored().values, added.values);
    EXPECT_EQ(box("Room")->text(), QStringLiteral("9"));

    // Deleting the added row makes row 0 current, so the second click removes the former first row
    // and leaves the dusk event.
    click(QStringLiteral("Command2"));
    EXPECT_EQ(project.storedRows().size(), 2);
    EXPECT_EQ(window()->currentPosition(), 0);
    EXPECT_EQ(control<QListWidget>(QStringLiteral("List1"))->currentRow(), 0);
    click(QStringLiteral("Command2"));
    ASSERT_EQ(project.storedRows().size(), 1);
    EXPECT_EQ(project.storedRows()[0].values, test::duskLevel().values) << "the current row went";
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // Replaces the rows behind the window's back; Command1 makes it read them again, and without
    // that it would still work on the old table.
    store({test::morningScene()});
    click(QStringLiteral("Command1"));
    click(QStringLiteral("Command2"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("You can't delete the first record"));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Information"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    ASSERT_EQ(project.storedRows().size(), 1);
    // The only row is kept but switched off, so the click does have an effect besides the message.
    EXPECT_EQ(project.storedRows()[0].stored(EventField::Enable), 0);
    EXPECT_FALSE(button(QStringLiteral("Active"))->isChecked());
    EXPECT_TRUE(lines()[0].startsWith(QStringLiteral("Disabled  07:30")));
}

TEST_F(EventsWindowTest, ListStopsAt130Lines) {
    // One row more than the list takes; the positions must stop at the same count, or lines and
    // rows would no longer match.
    store(QList<EventRow>(131, test::morningScene()));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(lines().size(), 130);
    EXPECT_EQ(window()->listRecordPositions().size(), 130);
}

TEST_F(EventsWindowTest, UploadRunsWithTheWindowsDisabled) {
    store({test::morningScene(), test::duskLevel()});
    QList<bool> mainWindowEnabled;
    linkHooks().setMainWindowEnabled = [&](bool enabled) { mainWindowEnabled.append(enabled); };
    ASSERT_NE(open(), nullptr);
    // Leaves the first row, so that the check for position 0 after the upload proves a move.
    clickLine(1);
    bool seen = false;
    // Called for each line the clock receives. The one waited for announces the third page, so the
    // checks run in the middle of the upload; returning nothing leaves the answer to the simulated
    // clock. The seen flag proves afterwards that the checks ran at all.
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("eadd  2") && !seen) {
            seen = true;
            auto* dialog = WindowRegistry::loaded<UploadingDialog>();
            EXPECT_TRUE(dialog && dialog->isVisible());
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Uploading..."));
            EXPECT_EQ(dialog->progressBar()->maximum(), 17);
            EXPECT_EQ(dialog->progressBar()->value(), 9);
            EXPECT_FALSE(window()->isEnabled());
        }
        return std::nullopt;
    });
    click(QStringLiteral("cmdUpload"));
    EXPECT_TRUE(seen);
    // Disabled once and enabled once, in that order; a missing second call would leave the main
    // window locked after the upload.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(window()->isEnabled());
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    EXPECT_EQ(window()->currentPosition(), 0) << "the first row is current afterwards";
    // An event slot is 8 bytes, so the first 16 bytes hold the two rows in table order.
    EXPECT_EQ(clockBytes(0, 16), test::morningSceneSlot() + test::duskLevelSlot());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The hook refers to a local list of this test and must not outlive it.
    linkHooks().setMainWindowEnabled = nullptr;
}

// The window's close box pressed while the events' third page goes out.
TEST_F(EventsWindowTest, ClosingTheWindowDuringTheUploadAsksFirst) {
    store({test::morningScene(), test::duskLevel()});
    const QString partial =
        QStringLiteral("The time clock holds a partial upload of the events.  Please repeat the upload.");
    std::optional<bool> accepted;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // Closes only on the first match in each round; accepted is reset before the next upload.
        if (line == QLatin1String("eadd  2") && !accepted)
            accepted = window()->close();
        return std::nullopt;
    });
    const auto pagesSent = [this] {
        return int(sim.receivedLines().filter(QRegularExpression(QStringLiteral("^eadd"))).size());
    };
    int wholeUpload = 0;
    // The No round has to come first: it lets the upload finish and gives the page count that the
    // Yes round must stay below.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        ASSERT_NE(open(), nullptr);
        sim.clearReceived();
        env.messages.clear();
        env.messages.answers = {answer};
        accepted.reset();
        click(QStringLiteral("cmdUpload"));
        processPendingEvents();
        // The close is refused in both rounds, because the upload is still running inside the
        // window. After Yes the upload stops first, reports the partial state, and only then does
        // the window go.
        EXPECT_EQ(accepted, false);
        if (answer == MessageAnswer::No) {
            wholeUpload = pagesSent();
            EXPECT_EQ(env.messages.texts(), QStringList{"Cancel Incomplete Upload - Are you sure?"});
            EXPECT_EQ(clockBytes(0, 16), test::morningSceneSlot() + test::duskLevelSlot());
            EXPECT_TRUE(window()->isVisible());
        } else {
            EXPECT_LT(pagesSent(), wholeUpload);
            EXPECT_EQ(env.messages.texts(),
                      (QStringList{"Cancel Incomplete Upload - Are you sure?", partial}));
            EXPECT_TRUE(window() == nullptr || !window()->isVisible()) << "closed once the upload had ended";
        }
        EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    }
}

TEST_F(EventsWindowTest, DownloadShowsTheClocksEventsAndCancelKeepsTheTable) {
    test::putEventSlots(memory, {test::dawnMacroStopSlot(), test::morningSceneSlot()});
    ASSERT_NE(open(), nullptr);
    click(QStringLiteral("Download"));
    EXPECT_EQ(lines(), (QStringList{kDawnLine + QStringLiteral("Default"), kMorningLine}));

    // Cancel in the progress dialog while the third page is read.
    store({test::duskLevel()});
    click(QStringLiteral("Command1"));
    // Taken after the new row is stored and shown, so that the comparison after the cancel covers
    // only the second download. Two pages have been read by then, yet none of their events may
    // reach the table.
    const QString before = project.dump();
    sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("eadd  2"))
            QTest::mouseClick(WindowRegistry::loaded<UploadingDialog>()->findChild<QPushButton*>(
                                  QStringLiteral("CancelButton")),
                              Qt::LeftButton);
        return std::nullopt;
    });
    env.messages.clear();
    click(QStringLiteral("Download"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Cancel Incomplete Upload - Are you sure?"});
    EXPECT_EQ(project.dump(), before);
    EXPECT_EQ(lines(), QStringList{kDuskLine});
    EXPECT_TRUE(window()->isEnabled());
}

TEST_F(EventsWindowTest, VersionWarningOncePerRunAcrossWindowAndProject) {
    // 10499 is 1.04.99. The count of one covers a whole upload with two rows, so the warning does
    // not come once per event.
    gTimeClockVersion = 10499;
    store({test::duskLevel(), test::dawnMacroStop()});
    ASSERT_NE(open(), nullptr);
    click(QStringLiteral("cmdUpload"));
    EXPECT_EQ(env.messages.texts().count(kVersionProblemText), 1);

    // Another project opened: its windows are unloaded and loaded afresh.
    unloadSecondaryForms();
    // A window released with deleteLater lives on until its deferred delete event is handled;
    // sending it here makes sure the next open creates a new window and does not find the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window(), nullptr);
    const QString other = env.programFolder.filePath(QStringLiteral("other.kvd"));
    ASSERT_TRUE(QFile::copy(project.database(), other));
    // The window opens the project named here, so the path must change before the next open. The
    // silence that follows shows that the warning is remembered outside both the window and the
    // project.
    gDatabasePath = other;
    env.messages.clear();
    ASSERT_NE(open(), nullptr);
    click(QStringLiteral("cmdUpload"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // Reads the second byte of slot 1, which belongs to the macro event, to check what the upload
    // without a warning left there.
    EXPECT_EQ(quint8(clockBytes(clock_memory::eventSlotAddress(1) + 1, 1)[0]), 0);
}

TEST_F(EventsWindowTest, NoClockNoTraffic) {
    gTimeClockPresent = false;
    ASSERT_NE(open(), nullptr);
    click(QStringLiteral("cmdUpload"));
    click(QStringLiteral("Download"));
    // One message for each button, and both stop before anything is sent to the clock.
    EXPECT_EQ(env.messages.texts(), (QStringList{"TZ4 not detected.", "TZ4 not detected."}));
    EXPECT_TRUE(sim.received().isEmpty());
}

// The events window over the program's COM port, the clock at the far end of a pty.
class EventsWindowOverPtyTest
    : public test::ClockWindowTest<EventsWindow, showEventsWindow, test::ClockOverPty> {};

TEST_F(EventsWindowOverPtyTest, UploadAfterTheCablePulledMidUploadCameBackRunsWhole) {
    test::storeEventRows(project.database(), {test::morningScene(), test::duskLevel()});
    ASSERT_NE(open(), nullptr);
    int blockWrites = 0;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // Pulls the cable at the fifth block, with part of the events already written. The count
        // keeps rising during the second upload, so the cable is pulled only once although the
        // handler stays in place.
        if (line.startsWith(QLatin1String("BWRI")) && ++blockWrites == 5)
            pullCable();
        return std::nullopt;
    });
    click(QStringLiteral("cmdUpload"));
    EXPECT_EQ(env.messages.texts(), QStringList{kUploadProblemText});
    EXPECT_TRUE(window()->isEnabled());

    ASSERT_TRUE(plugCableBack());
    // Fills the whole event area, 17 blocks of 64 bytes, with a value that neither events nor
    // empty slots leave there, so a block skipped by the second upload would show. Clearing the
    // log removes the blocks of the broken run, which could otherwise hide a gap.
    memory.setBytes(0, 0, QByteArray(17 * 64, '\x55'));
    memory.clearBlockLog();
    env.messages.clear();
    click(QStringLiteral("cmdUpload"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    QList<int> blocks;
    for (int block = 0; block <= 16; ++block)
        blocks.append(block);
    EXPECT_EQ(memory.blocksWritten(), blocks);
    EXPECT_EQ(memory.bytes(0, 0, 16), test::morningSceneSlot() + test::duskLevelSlot());
    // The two events take 16 of the 1088 bytes; the other 1072 are 134 slots, which the upload
    // must write as empty and not leave as they were.
    EXPECT_EQ(memory.bytes(0, 16, 17 * 64 - 16), QByteArray(17 * 64 - 16, '\xFF')) << "the empty slots";
}
