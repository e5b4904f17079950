// The Receiver Mapping window on the default project with two receivers: its lists, the lines that
// picking, typing and Ident send, edits and new records in MapData, the report, and the uploads against
// the simulated installation (over a pty for the exact lines and memory, over the cable for a silent
// interface and Cancel).
#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/project_database.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "diagram_preview_window.h"
#include "link/link_state.h"
#include "mapping_window.h"
#include "sim_on_com_port.h"
#include "support/answered_printer_dialogs.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/refused_writes.h"
#include "support/silence_then_cancel.h"
#include "support/user_gestures.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kestal;
using radio::MappingWindow;

namespace {

// Drives the Receiver Mapping window as a user would, by clicks and keys on its named controls,
// then checks three results: the lines sent to the installation, the rows of MapData and the
// messages shown. SetUp fills the table before the program is loaded, open() brings up the window
// and forgets the lines sent so far, and the helpers then work on that one loaded window. They
// dereference it and its controls without a check, so a test must first assert that open() gave a
// window.
class MappingWindowTest : public test::RadioModulesFixture {
  protected:
    // Three mappings belong to receiver 200/3 and one to 100/1, which stands between them in the
    // table. Record 2 of the first receiver is therefore row 3 of mapRows(). The second and third
    // mappings share box 2, circuit 3, to exercise the count of uses, and the comments cover NULL,
    // empty and quoted text.
    void SetUp() override {
        test::runSqliteScript(defaultDatabase(), QStringLiteral(R"(
DELETE FROM MapData;
INSERT INTO MapData (ReceiverRoom, ReceiverChannel, Active, Room, Channel, BoxAddress, BoxChannel, Profile, Comment)
VALUES (200, 3, 1, 12, 3, 2, 6, 0, 'Hall'), (200, 3, 0, 13, 1, 2, 3, 0, NULL),
       (100, 1, 1, 1, 2, 0, 1, 0, 'Porch "east"'), (200, 3, 1, 14, 15, 2, 3, 0, '');
)"));
    }
    // Clearing the lines last keeps what loading and opening sent out of the tests' expectations.
    // The result is null if the menu item brought up no window.
    MappingWindow* open() {
        loadProgram();
        runMenu(QStringLiteral("mnuMapping"));
        clearLines();
        return window();
    }
    static MappingWindow* window() { return WindowRegistry::loaded<MappingWindow>(); }
    // The diagram's preview, its printer choice answered with the PDF file `pdf`; its Print is the test's.
    radio::DiagramPreviewWindow* previewPrintingTo(test::AnsweredPrinterDialogs& printers,
                                                   const QString& pdf) {
        // The answer must be in place before Command2 asks for a printer. The dialogs object
        // belongs to the test, so it is still there when the test clicks Print.
        printers.choosePdf(pdf);
        if (!open())
            return nullptr;
        press("cmdDiagram");
        auto* preview = WindowRegistry::loaded<radio::DiagramPreviewWindow>();
        if (preview)
            click(preview, "Command2");
        // Messages from opening and from choosing the printer are dropped, so that a test sees
        // just those of its own print.
        env.messages.clear();
        return preview;
    }
    template <class W>
    static W* control(const QString& name) {
        return window()->findChild<W*>(name);
    }
    static QStringList items(const QString& list) {
        QStringList texts;
        auto* widget = control<QListWidget>(list);
        for (int row = 0; row < widget->count(); ++row)
            texts << widget->item(row)->text();
        return texts;
    }
    static QStringList comboItems(const QString& name) {
        QStringList texts;
        auto* combo = control<QComboBox>(name);
        for (int k = 0; k < combo->count(); ++k)
            texts << combo->itemText(k);
        return texts;
    }
    // A real mouse click in the middle of the row, so the window reacts as it does to a user's
    // pick and not to a row set by code. The row must exist, and pending events are run before the
    // caller looks at the result.
    static void pickLine(const QString& list, int row) {
        auto* widget = control<QListWidget>(list);
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                          widget->visualItemRect(widget->item(row)).center());
        processPendingEvents();
    }
    static void pickItem(const QString& combo, int index) {
        test::chooseEntry(control<QComboBox>(combo), index);
    }
    void press(const QString& button) { click(window(), button); }
    // Rows come in the order they were inserted, their nine columns joined by bars. A NULL and an
    // empty text both show as nothing between the bars.
    QStringList mapRows() const {
        return rows(
            QStringLiteral("SELECT ReceiverRoom, ReceiverChannel, Active, Room, Channel, BoxAddress, "
                           "BoxChannel, Profile, Comment FROM MapData ORDER BY rowid"));
    }
};

TEST_F(MappingWindowTest, ListsShowTheReceiversAndTheirMappingsInTheirFormats) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window()->windowTitle(), "Receiver Mapping");
    // Receivers are listed in the order they first occur in MapData, not by number: 200 stands
    // before 100.
    EXPECT_EQ(items("lstReceivers"), QStringList({"Room:200    Channel:3", "Room:100    Channel:1"}));
    EXPECT_EQ(items("lstMap"),
              QStringList({"Room:12    Channel:3     ->    Box:2     Circuit:6     Hall", "Disabled",
                           "Room:14    Channel:15     ->    Box:2     Circuit:3     "}));
    EXPECT_EQ(control<QLineEdit>("Text2")->text(), "200");
    EXPECT_EQ(control<QComboBox>("Combo6")->currentText(), " 3");
    EXPECT_EQ(control<QComboBox>("Combo1")->count(), 255);
    // The room and channel lists start at 1, so index 11 is room 12, index 2 is channel 3 and,
    // further down, index 5 is circuit 6.
    EXPECT_EQ(control<QComboBox>("Combo1")->currentIndex(), 11);
    EXPECT_EQ(control<QComboBox>("Combo2")->currentIndex(), 2);
    EXPECT_EQ(control<QComboBox>("Combo3")->currentText(), "2");
    // Circuits 3 and 6 of box 2 are marked because mappings of this receiver use them. The short
    // mark does not tell that circuit 3 is used twice.
    EXPECT_EQ(comboItems("Combo4"), QStringList({"1", "2", "3(in use)", "4", "5", "6(in use)", "7", "8"}));
    EXPECT_EQ(control<QComboBox>("Combo4")->currentIndex(), 5);
    EXPECT_EQ(comboItems("Combo5"), QStringList({"Use channel's Own Data"}));
    EXPECT_TRUE(test::clippedTexts(window()).isEmpty())
        << test::clippedTexts(window()).join('\n').toStdString();
    // A picture for looking at by hand, taken when the variable is set. No expectation depends on
    // it.
    if (!qEnvironmentVariableIsEmpty("KEEP_SCREENSHOT"))
        window()->grab().save(QStringLiteral("/tmp/Mapping.png"));

    // The box losing focus shows the circuits in full: the mapping itself counts.
    pickLine("lstMap", 2);
    // The disabled second mapping counts as a use too, which makes circuit 3 used 2 times.
    press("cmdUpdate");
    EXPECT_EQ(comboItems("Combo4"),
              QStringList({"1", "2", "3 (in use  2 times!)", "4", "5", "6 (in use)", "7", "8"}));
    EXPECT_EQ(control<QComboBox>("Combo4")->currentIndex(), 2);
    EXPECT_TRUE(lines().isEmpty()) << lines().join(' ').toStdString();  // rebuilds address nothing
}

TEST_F(MappingWindowTest, PickingTypingAndIdentAddressTheUnit) {
    ASSERT_NE(open(), nullptr);
    pickLine("lstReceivers", 1);
    // The blank after "ch:" is that of the channel list's entries, such as " 3". Ident, further
    // down, sends the channel without it.
    EXPECT_EQ(lines(), QStringList({"ro:100", "ch: 1"}));
    EXPECT_EQ(items("lstMap"),
              QStringList({"Room:1    Channel:2     ->    Box:0     Circuit:1     Porch \"east\""}));

    struct Case {
        const char* typed;
        const char* shown;
        QStringList sent;
    };
    // A line goes out at each key, so the expected lists trace the typing: 3, then 30, then 300
    // cut to 00. The dropped letter in "5a" still sends the room again. Emptying the box
    // beforehand sends nothing.
    const Case cases[] = {
        {"300", "00", {"ro:3", "ro:30", "ro:00"}},  // above 255: the last two digits
        {"5a", "5", {"ro:5", "ro:5"}},              // a letter is dropped
        {"x", "0", {"ro:0"}},
    };
    for (const Case& c : cases) {
        clearLines();
        auto* box = control<QLineEdit>("Text2");
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), c.shown) << c.typed;
        EXPECT_EQ(lines(), c.sent) << c.typed;
    }
    clearLines();
    pickItem("Combo6", 4);
    EXPECT_EQ(lines(), QStringList({"ch: 5"}));
    // The Nodix address chosen again is no change: nothing goes.
    clearLines();
    pickItem("Combo6", 4);
    EXPECT_EQ(lines(), QStringList());
    clearLines();
    press("Command3");
    // Ident goes to the receiver picked in the list, 100/1, and not to the room 0 and channel 5
    // that the boxes were left with.
    EXPECT_EQ(lines(), QStringList({"ro:100", "ch:1", "com:8"}));
}

// A fraction typed into the address box keeps the whole number in front of it, and a whole number in
// another form goes out as the number it is: the unit is addressed as the room the box shows, and a new
// receiver stores that room, never a fraction the unit reads as the number in front or a rounded one.
TEST_F(MappingWindowTest, TheAddressBoxAddressesAndStoresTheRoomItShows) {
    ASSERT_NE(open(), nullptr);
    auto* address = control<QLineEdit>("Text2");
    test::retypeBox(address, QStringLiteral("4.7"));
    EXPECT_EQ(address->text(), "4");
    // One line for each of the keys 4, point and 7, all naming the whole number in front.
    EXPECT_EQ(lines(), QStringList({"ro:4", "ro:4", "ro:4"}));
    press("Command5");
    // The new receiver joins the room shown with channel 3, still chosen in the channel list. Its
    // mapping columns stay empty.
    EXPECT_EQ(mapRows().value(4), "4|3|||||||");

    test::retypeBox(address, QString());
    clearLines();
    // Pasted, because typing it would pass through the box key by key and lose the letter, as "5a"
    // does. A paste is a single change, so a single line goes out for room 100.
    QGuiApplication::clipboard()->setText(QStringLiteral("1e2"));
    QTest::keyClick(address, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lines(), QStringList({"ro:100"}));
    EXPECT_TRUE(test::clippedTexts(window()).isEmpty())
        << test::clippedTexts(window()).join('\n').toStdString();
}

TEST_F(MappingWindowTest, EditsAddsDeletesAndNewReceiversReachMapData) {
    ASSERT_NE(open(), nullptr);
    pickLine("lstMap", 2);
    control<QCheckBox>("Check1")->click();
    processPendingEvents();
    EXPECT_FALSE(control<QComboBox>("Combo1")->isEnabled());
    EXPECT_EQ(items("lstMap").value(2), "Disabled");
    // The mapping is enabled again first, since the room list takes no choice while it is
    // disabled.
    control<QCheckBox>("Check1")->click();
    pickItem("Combo1", 19);
    pickItem("Combo2", 4);
    pickItem("Combo4", 7);
    auto* comment = control<QLineEdit>("Text1");
    comment->setFocus();
    comment->selectAll();
    QTest::keyClicks(comment, "Stairs");
    QTest::keyClick(comment, Qt::Key_Return);
    // Index 19 is room 20, index 4 channel 5 and index 7 circuit 8. The box stays 2, as it was not
    // touched. The row is the fourth of the table, though the mapping is the third of its
    // receiver.
    EXPECT_EQ(mapRows().value(3), "200|3|1|20|5|2|8|0|Stairs");

    press("cmdAdd");
    // An added mapping starts with its receiver's address and nothing else. It becomes the current
    // record, number 3 counted from 0.
    EXPECT_EQ(mapRows().value(4), "200|3|||||||");
    EXPECT_EQ(window()->currentRecord(), 3);
    EXPECT_EQ(items("lstMap").size(), 4);

    // Answers are used up in order, so the first delete is declined and must leave all five rows,
    // and the second goes through.
    env.messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
    press("cmdDelete");
    EXPECT_EQ(mapRows().size(), 5);
    press("cmdDelete");
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[1].text, "Are you sure you want to delete the selectd mapping?");
    EXPECT_EQ(env.messages.shown()[1].title, "Deletion Confirmation");
    EXPECT_EQ(mapRows().size(), 4);
    EXPECT_EQ(window()->currentRecord(), 1);  // the record set's first, then one on

    env.messages.clear();
    press("Command5");  // the receiver shown
    EXPECT_EQ(env.messages.texts(), QStringList({"Box already exists.  Choose new room and channel."}));
    EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
    EXPECT_EQ(mapRows().size(), 4);
    auto* address = control<QLineEdit>("Text2");
    address->clear();
    QTest::keyClicks(address, "201");
    // Room 201 with the unchanged channel 3 is a new pair, so it is accepted where 200/3 was
    // refused. The window moves on to the new receiver, whose one record is the empty mapping just
    // made.
    press("Command5");
    EXPECT_EQ(mapRows().value(4), "201|3|||||||");
    EXPECT_EQ(items("lstReceivers").size(), 3);
    EXPECT_EQ(window()->records().size(), 1);
}

// A comment longer than the comment box's cap of 70 is shown whole: the focus passing through the box
// and another mapping shown leave MapData as it was.
TEST_F(MappingWindowTest, ALongCommentIsShownWholeAndLeftAsStored) {
    // 75 letters and " hall" make 80 characters, ten over the cap. Text cut to 70 would lose the
    // ending and show up in the comparison.
    const QString comment = QString(75, QLatin1Char('c')) + QStringLiteral(" hall");
    test::sqliteQuery(defaultDatabase(),
                      QStringLiteral("UPDATE MapData SET Comment = '%1' WHERE Room = 12;").arg(comment));
    ASSERT_NE(open(), nullptr);
    const QStringList before = mapRows();
    pickLine("lstMap", 0);
    auto* box = control<QLineEdit>("Text1");
    EXPECT_EQ(box->text(), comment);
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    // Entering and leaving the box without typing is the moment at which a shortened text could be
    // stored. Picking another mapping afterwards covers the other way of leaving the record.
    box->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    control<QListWidget>("lstMap")->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    pickLine("lstMap", 1);
    EXPECT_EQ(mapRows(), before);
}

// The box list typed with text that only starts with a number, a fraction or nothing names no box: when
// it is left the mapping keeps its box, which the list shows again, and an upload sends that box, never
// the number in front of the text or box 0.
TEST_F(MappingWindowTest, ABoxTypedWithoutAWholeNumberKeepsTheMappingsBox) {
    ASSERT_NE(open(), nullptr);
    pickLine("lstMap", 0);
    auto* box = control<QComboBox>("Combo3");
    ASSERT_EQ(box->currentText(), "2");
    const QStringList before = mapRows();
    clearLines();
    press("Command1");
    // The upload of the untouched mapping serves as the yardstick: after all the refused texts the
    // same lines must go out again.
    const QStringList upload = lines();
    for (const char* typed : {"3abc", "1.5", "", "0x3"}) {
        SCOPED_TRACE(std::string("\"") + typed + "\"");
        test::retypeBox(box->lineEdit(), QString::fromLatin1(typed));
        // Picking the mapping takes the focus from the box list, which makes the window judge the
        // typed text, and shows the record afresh.
        pickLine("lstMap", 0);
        EXPECT_EQ(mapRows(), before);
        EXPECT_EQ(box->currentText(), "2");
    }
    clearLines();
    press("Command1");
    EXPECT_EQ(lines(), upload);
    // A whole box number is taken.
    test::retypeBox(box->lineEdit(), QStringLiteral(" 3 "));
    pickLine("lstMap", 0);
    EXPECT_EQ(mapRows().value(0), "200|3|1|12|3|3|6|0|Hall");
}

TEST_F(MappingWindowTest, ReportWritesEveryReceiverAndKeepsTheViewAndTheUnit) {
    QTemporaryDir dir;
    ASSERT_NE(open(), nullptr);
    pickLine("lstMap", 1);
    clearLines();
    // The name has no extension. The dialog is asked to add the one of its filter, so the file
    // read below is Mapping.csv.
    dialogs.choose(dir.filePath("Mapping"));
    press("Command6");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].filter, "CSV Files (*.csv)");
    EXPECT_EQ(dialogs.shown()[0].defaultName, "Mapping");
    EXPECT_TRUE(dialogs.shown()[0].suffixFromFilter);
    EXPECT_TRUE(dialogs.shown()[0].confirmOverwrite);
    // Records end in a carriage return and line feed, quotes inside a text are doubled, and the
    // receiver's running number stands unquoted. The disabled mapping is written with its room and
    // channel, although the window's list says just "Disabled".
    EXPECT_EQ(
        test::fileBytes(dir.filePath("Mapping.csv")),
        QByteArray(
            "\"Receiver \",1,\" Address \",\"R/C\",\"200\",\"3\"\r\n"
            "\"Enabled\",\"Room\",\"Channel\",\"\",\"Box Address\",\"Box "
            "Channel\",\"Profile\",\"Comment\"\r\n"
            "\"Yes\",\"12\",\"3\",\"->\",\"2\",\"6 (in use)\",\"Use channel's Own Data\",\"Hall\"\r\n"
            "\"No\",\"13\",\"1\",\"->\",\"2\",\"3 (in use  2 times!)\",\"Use channel's Own Data\",\"\"\r\n"
            "\"Yes\",\"14\",\"15\",\"->\",\"2\",\"3 (in use  2 times!)\",\"Use channel's Own Data\",\"\"\r\n"
            "\"Receiver \",2,\" Address \",\"R/C\",\"100\",\"1\"\r\n"
            "\"Enabled\",\"Room\",\"Channel\",\"\",\"Box Address\",\"Box "
            "Channel\",\"Profile\",\"Comment\"\r\n"
            "\"Yes\",\"1\",\"2\",\"->\",\"0\",\"1 (in use)\",\"Use channel's Own Data\",\"Porch "
            "\"\"east\"\"\"\r\n"));
    // Writing the report goes through both receivers, so the selection made before it has to be
    // put back: mapping 1 of the first receiver. No line may go out on the way.
    EXPECT_EQ(window()->currentRecord(), 1);
    EXPECT_EQ(control<QListWidget>("lstReceivers")->currentRow(), 0);
    EXPECT_TRUE(lines().isEmpty());

    dialogs.choose(dir.filePath("other.txt"));
    press("Command6");
    EXPECT_EQ(env.messages.texts(), QStringList({"Please don't specify the extension for the filename."}));
    EXPECT_EQ(env.messages.shown()[0].title, "Wrong Extension");
    EXPECT_FALSE(QFile::exists(dir.filePath("other.txt")));

    env.messages.clear();
    dialogs.choose(dir.filePath("missing folder/Mapping.csv"));
    press("Command6");
    EXPECT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().value(0).title, "Trouble");
}

// A report the disk refuses says where and why, and leaves no part of it beside an old file kept whole.
TEST_F(MappingWindowTest, AReportTheDiskRefusesSaysWhyAndLeavesNoPartOfIt) {
    QTemporaryDir dir;
    ASSERT_NE(open(), nullptr);
    // Compares the folder before and after the attempt, hidden files included, so a temporary file
    // left behind is noticed. The message must name the full path and the system's reason.
    const auto refused = [&](const QString& path, const QString& why) {
        const QStringList before = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        env.messages.clear();
        dialogs.choose(path);
        press("Command6");
        EXPECT_EQ(env.messages.texts(),
                  QStringList{QStringLiteral("The report could not be written to %1: %2").arg(path, why)});
        EXPECT_EQ(env.messages.shown().value(0).title, "Trouble");
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), before);
    };
    const QString path = dir.filePath("Mapping.csv");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report");
    old.close();
    {
        // The limit of 64 bytes is less than the report's first two lines need, so the write fails
        // part way. The block ends it before the old file is read and the next case starts.
        const test::FileSizeLimit limit(64);
        refused(path, QStringLiteral("File too large"));
    }
    EXPECT_EQ(test::fileBytes(path), QByteArray("an older report"));
    refused(dir.filePath("missing folder/Mapping.csv"), QStringLiteral("No such file or directory"));

    test::SmallFilesystem disk(4096);
    // Where such a disk cannot be set up, the remaining case is skipped. The checks above have
    // already run by then.
    if (!disk.isReady())
        GTEST_SKIP() << disk.whyNot();
    ASSERT_TRUE(disk.makeReadOnly());
    refused(disk.filePath(QStringLiteral("Mapping.csv")), QStringLiteral("Read-only file system"));
}

// A disk that refuses the report's sync or close (a network share, a quota, a failing disk): said as a
// refused write is, the old report whole and nothing beside it.
TEST_F(MappingWindowTest, AReportWhoseSyncOrCloseIsRefusedSaysWhyAndKeepsTheOldReport) {
    QTemporaryDir dir;
    ASSERT_NE(open(), nullptr);
    const QString path = dir.filePath("Mapping.csv");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report");
    old.close();
    for (const test::LateRefusal& refusal : test::kFileRefusals) {
        SCOPED_TRACE(test::describe(refusal));
        env.messages.clear();
        dialogs.choose(path);
        {
            // The refusal lasts for this one report. Asking refused() proves that the failing call
            // was reached, without which the check of the message would say nothing about it.
            const test::FailingSync disk(refusal, dir.path());
            press("Command6");
            EXPECT_TRUE(disk.refused());
        }
        EXPECT_EQ(env.messages.texts(),
                  QStringList{QStringLiteral("The report could not be written to %1: %2")
                                  .arg(path, qt_error_string(refusal.error))});
        EXPECT_EQ(test::fileBytes(path), QByteArray("an older report"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Mapping.csv"});
    }
}

// Only the folder's sync refused, after the report took its name: the report is there, whole, and
// said to be written, its lasting through a power loss not assured (not that it could not be written).
TEST_F(MappingWindowTest, AReportWhoseFolderSyncIsRefusedIsSaidToBeWrittenButNotAssured) {
    QTemporaryDir dir;
    ASSERT_NE(open(), nullptr);
    const QString path = dir.filePath("Mapping.csv");
    dialogs.choose(path);
    // A first report without trouble gives the bytes to compare with. It is then removed, so that
    // the file found later can only come from the second attempt.
    press("Command6");
    ASSERT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'|').toStdString();
    const QByteArray whole = test::fileBytes(path);
    ASSERT_TRUE(whole.startsWith("\"Receiver \",1,"));
    QFile::remove(path);
    dialogs.choose(path);
    {
        // The first sync, that of the file, passes, and the second, that of the folder, fails with
        // EIO. The count depends on this order of the two syncs.
        const test::FailingSync disk({test::RefusedCall::Sync, 2, EIO}, dir.path());
        press("Command6");
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(env.messages.texts(), QStringList{test::unassuredWords(path)});
    ASSERT_FALSE(env.messages.shown().isEmpty());
    EXPECT_EQ(env.messages.shown().constLast().icon, MessageIcon::Exclamation);
    EXPECT_EQ(env.messages.shown().constLast().title, "Trouble");
    EXPECT_EQ(test::fileBytes(path), whole);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Mapping.csv"});
}

// A comment of the project that a spreadsheet would run as a formula is written as text.
TEST_F(MappingWindowTest, ReportWritesACommentThatLooksLikeAFormulaAsText) {
    test::runSqliteScript(
        defaultDatabase(),
        QStringLiteral("UPDATE MapData SET Comment = '=HYPERLINK(\"http://x\",\"y\")' "
                       "WHERE Room = 12; UPDATE MapData SET Comment = '-1+2' WHERE Room = 13;"));
    QTemporaryDir dir;
    ASSERT_NE(open(), nullptr);
    dialogs.choose(dir.filePath("Mapping"));
    press("Command6");
    const QByteArray report = test::fileBytes(dir.filePath("Mapping.csv"));
    // An apostrophe goes in front of the text, inside the quotes, and the quotes of the formula
    // itself are doubled as in other texts. A leading minus gets the same treatment as a leading
    // equals sign.
    EXPECT_TRUE(
        report.contains("\"Yes\",\"12\",\"3\",\"->\",\"2\",\"6 (in use)\",\"Use channel's Own "
                        "Data\",\"'=HYPERLINK(\"\"http://x\"\","
                        "\"\"y\"\")\"\r\n"))
        << report.toStdString();
    EXPECT_TRUE(report.contains(",\"'-1+2\"\r\n")) << report.toStdString();
}

TEST_F(MappingWindowTest, ReportStartsInTheProjectsFolderThenInTheFolderLastChosen) {
    QTemporaryDir dir;
    ASSERT_NE(open(), nullptr);
    dialogs.choose(dir.filePath("Mapping"));
    press("Command6");
    // The second dialog is cancelled because its starting folder is all that matters. A report
    // that went through before has set that folder.
    dialogs.cancel();
    press("Command6");
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].folder, QFileInfo(gDatabasePath).absolutePath());
    EXPECT_EQ(dialogs.shown()[1].folder, dir.path());
}

TEST_F(MappingWindowTest, DiagramPreviewsAndPrintsTheReceivers) {
    QTemporaryDir dir;
    test::AnsweredPrinterDialogs printers;
    printers.choosePdf(dir.filePath("map.pdf"));
    ASSERT_NE(open(), nullptr);
    press("cmdDiagram");
    auto* preview = WindowRegistry::loaded<radio::DiagramPreviewWindow>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->findChild<QTabBar*>("TabStrip1")->count(), 1);
    // Command2 takes the printer choice, answered with the PDF file, and Command1 prints. Without
    // the first click there would be no file to read.
    click(preview, "Command2");
    click(preview, "Command1");
    QProcess text;
    // The text is taken back out of the PDF by the pdftotext program, which has to be installed
    // for this test. Both receivers must be in the one document.
    text.start("pdftotext", {dir.filePath("map.pdf"), "-"});
    text.waitForFinished();
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("200/3")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("100/1"));
    // A tab without its page is harmless.
    preview->TabStrip1_Click(7);
}

// A PDF file the disk refuses is said, not passed over.
TEST_F(MappingWindowTest, ADiagramPrintTheDiskRefusesSaysSo) {
    test::SmallFilesystem disk(4096);
    if (!disk.isReady())
        GTEST_SKIP() << disk.whyNot();
    ASSERT_TRUE(disk.makeReadOnly());
    const QString pdf = disk.filePath(QStringLiteral("map.pdf"));
    test::AnsweredPrinterDialogs printers;
    auto* preview = previewPrintingTo(printers, pdf);
    ASSERT_NE(preview, nullptr);
    click(preview, "Command1");
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral("The diagram could not be printed to %1.").arg(pdf)});
    EXPECT_FALSE(QFile::exists(pdf));
}

// A PDF the disk stops taking part way (here at a file-size limit) is said, and no part of it is left:
// the print engine itself reports no refused write.
TEST_F(MappingWindowTest, ADiagramPrintTheDiskCutsShortSaysSoAndLeavesNoPartOfIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("map.pdf"));
    test::AnsweredPrinterDialogs printers;
    auto* preview = previewPrintingTo(printers, pdf);
    ASSERT_NE(preview, nullptr);
    {
        // The limit covers the print alone, so the window and its preview open undisturbed. The
        // diagram's PDF is larger than these 4096 bytes.
        const test::FileSizeLimit limit(4096);
        click(preview, "Command1");
    }
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral("The diagram could not be printed to %1.").arg(pdf)});
    // The whole folder is listed, hidden entries too, so neither a cut PDF nor a temporary file
    // can go unseen.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

// Only the folder's sync refused, after the PDF took its name: the diagram is printed, whole, and the
// words say only that its lasting through a power loss is not assured.
TEST_F(MappingWindowTest, ADiagramPdfWhoseFolderSyncIsRefusedIsSaidToBeWrittenButNotAssured) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("map.pdf"));
    test::AnsweredPrinterDialogs printers;
    auto* preview = previewPrintingTo(printers, pdf);
    ASSERT_NE(preview, nullptr);
    {
        // Here the count is of syncs of the folder itself, so the first is the one to fail. The
        // report's test counts the file's sync as well and therefore needs 2.
        const test::FailingSync disk({test::RefusedCall::Sync, 1, EIO}, folder.path(),
                                     test::kTheFolderItself);
        click(preview, "Command1");
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(env.messages.texts(), QStringList{test::unassuredWords(pdf)});
    ASSERT_FALSE(env.messages.shown().isEmpty());
    EXPECT_EQ(env.messages.shown().constLast().icon, MessageIcon::Exclamation);
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("200/3"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("map.pdf")});
}

// A PDF printed again over an old one keeps what the old file had: its permissions, and a link of its
// name still points to it.
TEST_F(MappingWindowTest, ADiagramPrintedOverAnOldPdfKeepsItsPermissionsAndItsLink) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("kept")));
    const QString kept = folder.filePath(QStringLiteral("kept/map.pdf"));
    const QString link = folder.filePath(QStringLiteral("map.pdf"));
    {
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The owner may read and write and others may read, but the group may not. A newly made file
    // would hardly get this mix by itself, so finding it afterwards shows that it was carried
    // over.
    const QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(kept, permissions));
    ASSERT_TRUE(QFile::link(kept, link));
    test::AnsweredPrinterDialogs printers;
    auto* preview = previewPrintingTo(printers, link);
    ASSERT_NE(preview, nullptr);
    click(preview, "Command1");
    EXPECT_EQ(env.messages.texts(), QStringList{});
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The old content was 3 bytes long, so a larger file shows that the print reached the target
    // through the link.
    EXPECT_GT(QFileInfo(kept).size(), 3);
    // Qt also reports what the current user may do. These flags were not among those set and are
    // masked out before comparing.
    EXPECT_EQ(QFileInfo(kept).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("kept"), QStringLiteral("map.pdf")}));
}

TEST_F(MappingWindowTest, CaptionsFitInALargerFont) {
    // The font must be larger before the window is built, as its layout is what is under test.
    const test::ScopedFontSize font(12);
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(test::clippedTexts(window()).isEmpty())
        << test::clippedTexts(window()).join('\n').toStdString();
    press("cmdDiagram");
    auto* preview = WindowRegistry::loaded<radio::DiagramPreviewWindow>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(test::clippedTexts(preview).isEmpty())
        << test::clippedTexts(preview).join('\n').toStdString();
}

TEST_F(MappingWindowTest, AMappingTheUnitCannotHoldIsNotUploaded) {
    // A room has one byte in the unit, so 300 does not fit. The mapping is the first of its
    // receiver, which gives the number in the message.
    test::runSqliteScript(defaultDatabase(),
                          QStringLiteral("UPDATE MapData SET Room = 300 WHERE Comment = 'Hall';"));
    ASSERT_NE(open(), nullptr);
    press("Command1");
    EXPECT_EQ(env.messages.texts(), QStringList({"Mapping 1 was not uploaded: Room 300."}));
    EXPECT_EQ(env.messages.shown().value(0).title, "Trouble");
    EXPECT_TRUE(lines().isEmpty());

    // Upload All leaves it out, says so, and still writes the others and clears the rest.
    env.messages.clear();
    press("Command2");
    EXPECT_EQ(env.messages.texts(), QStringList({"Mapping 1 was not uploaded: Room 300."}));
    // Address 32 would take the refused mapping's room, and 37 belongs to the second mapping. The
    // upload ends with 128, the mark of an unused entry.
    EXPECT_FALSE(lines().contains("add: 32"));
    EXPECT_TRUE(lines().contains("add: 37"));
    EXPECT_EQ(lines().last(), "dat: 128");
}

// The uploads over the program's COM port, the installation at the far end of a pty.
class MappingUploadOverPtyTest : public MappingWindowTest {
  protected:
    // The base class fills MapData. Clearing the flag for the cable then makes the program use its
    // COM port, where the simulated installation is listening.
    void SetUp() override {
        MappingWindowTest::SetUp();
        gFtdiConnected = false;
    }
    test::SimOnComPort comPort{env};
};

// Each pair becomes two lines, first the memory address, then the value for it, in the order
// given.
QStringList writes(const QList<std::pair<int, int>>& bytes) {
    QStringList lines;
    for (const auto& [address, value] : bytes)
        lines << QStringLiteral("add: %1").arg(address) << QStringLiteral("dat: %1").arg(value);
    return lines;
}

TEST_F(MappingUploadOverPtyTest, UploadsPutTheEntriesIntoTheUnit) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(comPort.open());
    comPort.sim.clearReceived();
    press("Command1");
    // Entry k of the unit starts at address 32 + 4 * k, so the first mapping fills 32 to 35: the
    // room goes to 32 and the box to 34. Address 33 is written before 32.
    const QStringList first =
        QStringList{"ro:200", "ch:3"} + writes({{33, 83}, {32, 12}, {34, 2}, {35, 128}});
    EXPECT_EQ(comPort.sim.receivedLines(), first);
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "Update");

    pickLine("lstMap", 2);
    comPort.sim.clearReceived();
    watchMainWindow();
    press("Command2");
    // The disabled mapping writes a single byte, 32 + 1 with channel 1 in it. The active third one
    // has 64 more and channel 15: 64 + 32 + 15 = 111. Both are addressed anew before their bytes.
    QStringList expected = first + QStringList{"ro:200", "ch:3"} + writes({{37, 32 + 1}}) +
                           QStringList{"ro:200", "ch:3"} +
                           writes({{41, 64 + 32 + 15}, {40, 14}, {42, 2}, {43, 0}});
    // The unit has 24 entries. Those without a mapping, 3 to 23, are marked unused by 128 in their
    // second byte, at addresses 45 to 125. They need no address lines of their own.
    for (int entry = 3; entry < 24; ++entry)
        expected += writes({{33 + 4 * entry, 128}});
    EXPECT_EQ(comPort.sim.receivedLines(), expected);
    const QList<std::pair<int, int>> memory{{32, 12}, {33, 83},  {34, 2}, {35, 128}, {37, 33},
                                            {40, 14}, {41, 111}, {43, 0}, {45, 128}, {125, 128}};
    for (const auto& [address, value] : memory)
        EXPECT_EQ(comPort.sim.moduleMemory(200, 3, address), value) << address;
    // The main window is locked once for the whole upload and freed once at its end. The window
    // also returns to record 2, which was shown before.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(window()->isEnabled());
    EXPECT_EQ(window()->currentRecord(), 2);
    EXPECT_TRUE(env.messages.texts().isEmpty());
}

TEST_F(MappingUploadOverPtyTest, UploadAllLeavesNoEarlierMappingInTheEntryOfARefusedRecord) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(comPort.open());
    press("Command2");
    // Shows that the entry really held a mapping before, so the 128 expected later cannot be a
    // leftover of empty memory.
    ASSERT_EQ(comPort.sim.moduleMemory(200, 3, 41), 64 + 32 + 15) << "the third mapping, active";

    // The third mapping now follows a room the unit cannot hold.
    test::runSqliteScript(defaultDatabase(),
                          QStringLiteral("UPDATE MapData SET Room = 300 WHERE Room = 14;"));
    // The rows were changed behind the window's back, so it has to read them again before the
    // upload.
    press("cmdUpdate");
    comPort.sim.clearReceived();
    env.messages.clear();
    press("Command2");
    EXPECT_EQ(env.messages.texts(), QStringList({"Mapping 3 was not uploaded: Room 300."}));
    // The refused mapping's entry gets 128 at address 41, without new address lines, since the
    // second record has just addressed the unit. Leaving the entry alone would keep the earlier
    // mapping at work in the unit.
    QStringList expected = QStringList{"ro:200", "ch:3"} + writes({{33, 83}, {32, 12}, {34, 2}, {35, 128}}) +
                           QStringList{"ro:200", "ch:3"} + writes({{37, 33}}) + writes({{41, 128}});
    for (int entry = 3; entry < 24; ++entry)
        expected += writes({{33 + 4 * entry, 128}});
    EXPECT_EQ(comPort.sim.receivedLines(), expected);
    EXPECT_EQ(comPort.sim.moduleMemory(200, 3, 41), 128);

    // Refused as the first record, its unit is addressed for the unused entry all the same.
    test::runSqliteScript(defaultDatabase(),
                          QStringLiteral("UPDATE MapData SET Room = 300 WHERE Comment = 'Hall';"
                                         "UPDATE MapData SET Room = 14 WHERE Room = 300 AND Comment = '';"));
    press("cmdUpdate");
    comPort.sim.clearReceived();
    press("Command2");
    EXPECT_EQ(comPort.sim.receivedLines().mid(0, 4), (QStringList{"ro:200", "ch:3", "add: 33", "dat: 128"}));
    EXPECT_EQ(comPort.sim.moduleMemory(200, 3, 33), 128);
    EXPECT_EQ(comPort.sim.moduleMemory(200, 3, 41), 64 + 32 + 15);
}

TEST_F(MappingUploadOverPtyTest, UploadAllAfterTheCablePulledMidUploadCameBackRunsWhole) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(comPort.open());
    press("Command2");
    const QStringList whole = comPort.sim.receivedLines();

    int written = 0;
    QObject::connect(&comPort.sim, &sim::SimInstallation::moduleMemoryWritten, &comPort.sim, [&] {
        // The first mapping takes four writes, so the fifth is the second mapping's byte and the
        // upload is cut between records. The counter runs on past 5, so the later upload is not
        // cut again.
        if (++written == 5)
            comPort.pullCable();
    });
    env.messages.clear();
    press("Command2");
    EXPECT_EQ(env.messages.texts(),
              (QStringList{
                  "Communication Failure.  Check COMM port and try again.",
                  "The module holds a partial upload of the receiver mapping.  Please repeat the upload."}));
    EXPECT_TRUE(window()->isEnabled());

    ASSERT_TRUE(comPort.plugCableBack());
    comPort.sim.clearReceived();
    env.messages.clear();
    // The repeat must start from the first mapping and not where the cut one stopped, which the
    // comparison with the undisturbed upload shows.
    press("Command2");
    EXPECT_EQ(env.messages.texts(), QStringList());
    // A carriage return and the receiver's address the cut upload had given the interface (not the main
    // window's room), then all of it.
    EXPECT_EQ(comPort.sim.receivedLines(), (QStringList{"", "ro:200", "ch:3"} + whole));
    EXPECT_EQ(comPort.sim.moduleMemory(200, 3, 41), 64 + 32 + 15);
    EXPECT_EQ(comPort.sim.moduleMemory(200, 3, 125), 128);
}

TEST_F(MappingWindowTest, ASilentInterfaceOrCancelStopsUploadAllAndGivesTheWindowsBack) {
    ASSERT_NE(open(), nullptr);
    pickLine("lstMap", 1);
    watchMainWindow();
    int seen = 0;
    cable.sim.addCommandHandler([&](const QString&) -> std::optional<QString> {
        if (++seen == 11)  // after the first record's lines
            cable.sim.setFault(sim::Fault::Silence);
        return std::nullopt;
    });
    press("Command2");
    // Both address lines of the second record are sent and left unanswered, hence two failure
    // messages. Nothing more goes out: none of its bytes, and none of the marks for unused
    // entries.
    EXPECT_EQ(lines().size(), 12);
    EXPECT_EQ(lines().mid(10), QStringList({"ro:200", "ch:3"}));
    const QString partial = QStringLiteral(
        "The module holds a partial upload of the receiver mapping.  Please repeat the upload.");
    EXPECT_EQ(env.messages.texts(), QStringList(2, "Communication Failure.  Check COMM port and try again.")
                                        << partial);
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(window()->isEnabled());
    EXPECT_EQ(window()->currentRecord(), 1);

    cable.sim.clearFaults();
    clearLines();
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    // Cancel falls on the second record's first byte: 10 lines of the first record, 2 address
    // lines and "add: 37" itself. Its value is not sent any more, so 13 lines remain.
    cancelOn(QStringLiteral("add: 37"));
    press("Command2");
    EXPECT_EQ(lines().size(), 10 + 2 + 1);
    EXPECT_EQ(env.messages.texts(), QStringList({"Cancel Incomplete Upload - Are you sure?", partial}));
    EXPECT_TRUE(window()->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
    // A cancelled upload brings back the shown record just as a failed one does.
    EXPECT_EQ(window()->currentRecord(), 1);
}

TEST_F(MappingWindowTest, CancelWhileTheInterfaceIsSilentEndsUploadAllAtOnce) {
    ASSERT_NE(open(), nullptr);
    pickLine("lstMap", 1);
    watchMainWindow();
    // Silent from the second record's address lines on; Cancel 2 s into the wait for the first.
    int seen = 0;
    test::SilenceThenCancel cancel(
        cable.sim, [&seen](const QString&) { return ++seen == 11; }, 2000);
    press("Command2");
    // The upload has to end within 1.5 s of Cancel and not sit out the silence. No further line
    // may follow, and no communication failure is reported, as the user ended the upload.
    EXPECT_TRUE(cancel.endedWithin(1500));
    EXPECT_EQ(cancel.linesSincePress(), QStringList());
    EXPECT_EQ(env.messages.texts(),
              QStringList({"Cancel Incomplete Upload - Are you sure?",
                           "The module holds a partial upload of the receiver mapping.  Please repeat the "
                           "upload."}));
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(window()->isEnabled());
}

}  // namespace
