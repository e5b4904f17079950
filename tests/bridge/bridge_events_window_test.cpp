// The bridge events window against the simulated bridge over loopback TCP: its list and editor from the
// stored row, editing, saving and deleting a slot into the row, and Upload, Verify and Download with
// their messages, a Cancel, a refused write and a bridge type that refuses the read-backs.
#include "bridge_events_window.h"
#include "bridge_window_fixture.h"
#include "common/twips.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/uploading_dialog.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace kestal::test {
namespace {

// One slot is 32 hex digits, 16 bytes. The ones the tests below bear out are 01 for active, 1E for
// minute 30, 07 for hour 7, 3E for the days and, as the seventh byte, 04 for the room. 3E is
// binary 0111110, so bits 1 to 5 are set, and those are the day boxes 1 to 5 that come up ticked.
const QString kExampleSlot = QStringLiteral("011E073E00180400310101000D000000");
// The list text of the slot above. The number has one blank in front whatever its length, as " 64
// Disabled" shows further down, so the columns after it are not lined up by the number.
const QString kExampleLine = QStringLiteral(" 1 Active at 07:30     MTWTF     Room:4  Cha:ALL : Scene  1");

// The tests work on three copies of the events: the EventData text in the database row, the
// controls of the window, and the bytes held by the simulated bridge. Save and Delete move data
// from the controls to the row, Upload from the row to the bridge, Download from the bridge to the
// row, and Verify only compares row and bridge. Most checks therefore look at one copy after an
// action and make sure that the others did or did not follow.
class BridgeEventsWindowTest : public BridgeWindowFixture {
  protected:
    // Triggers the menu item as a user would and returns the loaded window, or null if none was
    // loaded, so callers assert on the result before using it. The main window is loaded on first
    // use, which lets a test call this again after closing the events window.
    BridgeEventsWindow* openFromMenu() {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QStringLiteral("mnuBridgeEvents"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return WindowRegistry::loaded<BridgeEventsWindow>();
    }
    // Writes the text as given, without padding or a change of case. The window takes its events
    // from the row when it opens, so a test calls this before openFromMenu.
    void storeImage(const QString& image) {
        sql(QStringLiteral("UPDATE BridgeEvents SET EventData = '%1';").arg(image));
    }
    // The first row's text, or an empty string when the query gives no row, so a missing row shows
    // up as a failed comparison and not as a crash.
    QString storedImage() const {
        return rows(QStringLiteral("SELECT EventData FROM BridgeEvents")).value(0);
    }
    static QListWidget* list(const QWidget* window) { return control<QListWidget>(window, "lstEvents"); }
    static QComboBox* combo(const QWidget* window, const char* name) {
        return control<QComboBox>(window, QString::fromLatin1(name));
    }
    static void type(const QWidget* window, const char* name, const QString& text) {
        control<QLineEdit>(window, QString::fromLatin1(name))->setText(text);
    }
    static UploadingDialog* uploading() { return WindowRegistry::instance<UploadingDialog>(); }
    // A Cancel pressed when the bar reaches `value`, answered Yes.
    static QMetaObject::Connection cancelAt(int value) {
        return QObject::connect(
            uploading()->progressBar(), &QProgressBar::valueChanged, uploading(), [value](int v) {
                if (v == value)
                    uploading()->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
            });
    }
    // Builds a whole image of 64 slots of 32 digits, 2048 in all, zero except for one slot. Slots
    // count from 1, so slot 2 starts at digit 32. `digits` has to be exactly 32 long: a longer
    // text would make the image longer than 2048.
    static QString imageWith(int slot, const QString& digits) {
        QString image(2048, QLatin1Char('0'));
        image.replace(32 * (slot - 1), 32, digits);
        return image;
    }
};

TEST_F(BridgeEventsWindowTest, OpensWithTheStoredEventsListedAndTheFirstShown) {
    connectBridge();
    storeImage(kExampleSlot);
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "frmBridgeEvents");
    EXPECT_EQ(window->windowTitle(), "Bridge Events");
    EXPECT_EQ(window->size(), QSize(twipsToPixels(13392), twipsToPixels(7740)));
    // The window is closed and then brought back by the console command. The same object has to
    // return, which keeps the pointer taken from the menu usable for the checks below.
    window->close();
    enterConsoleCommand(QStringLiteral("brevent"));
    EXPECT_EQ(WindowRegistry::loaded<BridgeEventsWindow>(), window);
    EXPECT_TRUE(window->isVisible());

    // Only 32 digits were stored, yet the list has a line for each of the 64 slots. The missing
    // 2016 digits count as zeros, and a slot of zeros reads as disabled.
    ASSERT_EQ(list(window)->count(), 64);
    EXPECT_EQ(list(window)->item(0)->text(), kExampleLine);
    EXPECT_EQ(list(window)->item(1)->text(), " 2 Disabled");
    EXPECT_EQ(list(window)->item(63)->text(), " 64 Disabled");
    EXPECT_EQ(storedImage(), imageWith(1, kExampleSlot)) << "the short image is padded into the row";
    EXPECT_EQ(text(window, "lblInfo"), "");

    EXPECT_TRUE(control<QCheckBox>(window, "Active")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "Option1_2")->isChecked());
    // The hour is padded with a blank to two places, so hour 7 reads " 7" and a comparison with
    // "7" would fail.
    EXPECT_EQ(text(window, "Hour"), " 7");
    EXPECT_EQ(text(window, "Minute"), "30");
    // isVisibleTo asks whether the frame would show inside the window, whatever the state of the
    // window itself. The frame belongs to the dawn and dusk offset, so it stays hidden for an
    // event at a clock time.
    EXPECT_FALSE(control<QWidget>(window, "Frame1")->isVisibleTo(window));
    // The expected ticks follow from 3E: day 0 is bit 0 and clear, days 1 to 5 are set, and day 6
    // is clear again.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(control<QCheckBox>(window, QStringLiteral("Check1_%1").arg(day))->isChecked(),
                  day >= 1 && day <= 5);
    EXPECT_EQ(combo(window, "cmboRoom")->currentIndex(), 4);
    EXPECT_EQ(combo(window, "comboChannel")->currentText(), "All Channels");
    EXPECT_EQ(combo(window, "comboAction")->count(), 6);
    EXPECT_EQ(combo(window, "comboAction")->currentText(), "Set Scene");
    EXPECT_EQ(combo(window, "comboSubAction")->currentText(), "Scene  1");
    EXPECT_EQ(control<QSlider>(window, "SliderAction")->value(), 2);
    EXPECT_EQ(control<QSlider>(window, "SliderAction")->toolTip(), " 2Sec");

    EXPECT_EQ(clippedTexts(window), QStringList());
    // The result of save is not checked, so a picture that cannot be written does not fail the
    // test.
    window->grab().save(QStringLiteral("/tmp/frmBridgeEvents.png"));
    {
        // The larger size is set before the second window is built, so its layout is made with it.
        // The block ends both again in reverse order, the window first and then the size.
        const ScopedFontSize larger(12);
        BridgeEventsWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
        grown.grab().save(QStringLiteral("/tmp/frmBridgeEvents-12pt.png"));
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(BridgeEventsWindowTest, TheShownLineChosenAgainShowsItsStoredEventAgain) {
    connectBridge();
    storeImage(kExampleSlot);
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // The line must already be the current one, or the click below would be an ordinary change of
    // row and the test would prove nothing. A click on the current line changes no row, so the
    // window has to reload on the click itself.
    ASSERT_EQ(list(window)->currentRow(), 0);
    control<QCheckBox>(window, "Active")->click();
    type(window, "Hour", QStringLiteral("9"));
    clickLine(list(window), 0);
    EXPECT_TRUE(control<QCheckBox>(window, "Active")->isChecked());
    EXPECT_EQ(text(window, "Hour"), " 7");
    // Saving straight after the reload shows that what Save reads is back to the stored event, not
    // only the two controls checked above.
    click(window, QStringLiteral("cmdSave"));
    EXPECT_EQ(storedImage(), imageWith(1, kExampleSlot));
}

TEST_F(BridgeEventsWindowTest, SaveStoresTheSlotAsTheControlsShowItAndDeleteMarksIt) {
    connectBridge();
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // List rows count from 0 and slots from 1, so row 1 is slot 2, whose digits start at 32 in the
    // image.
    list(window)->setCurrentRow(1);
    control<QCheckBox>(window, "Active")->click();
    // Values past the end of the clock are wrapped and not refused: 25 Mod 24 is 1 and 75 Mod 60
    // is 15. The minutes carry nothing into the hour, so the event is stored as 01:15 and not as
    // 02:15.
    type(window, "Hour", QStringLiteral("25"));
    type(window, "Minute", QStringLiteral("75"));
    click(window, QStringLiteral("cmdWeekDay"));
    combo(window, "cmboRoom")->setCurrentIndex(3);
    // Choosing the action fills the second box, so the action is set before "Level" is checked and
    // the slider is moved. The assertion stops the test here if the slider would stand for
    // something else.
    combo(window, "comboAction")->setCurrentIndex(4);
    ASSERT_EQ(combo(window, "comboSubAction")->currentText(), "Level");
    control<QSlider>(window, "SliderAction")->setValue(50);
    click(window, QStringLiteral("cmdSave"));

    // In these digits 0F is minute 15, 01 hour 1, 3E the weekdays and 03 the room, each at the
    // same place as in the example slot.
    const QString saved = QStringLiteral("010F013E000C030033817F0000000000");
    EXPECT_EQ(storedImage(), imageWith(2, saved));
    EXPECT_EQ(list(window)->currentRow(), 1);
    EXPECT_EQ(list(window)->item(1)->text(), " 2 Active at 01:15     MTWTF     Room:3  Cha:ALL : Toggle");
    EXPECT_EQ(text(window, "Minute"), "15") << "the controls show the stored form";
    EXPECT_EQ(text(window, "Hour"), " 1");
    // The slider still reads 50 after the save has put the stored form back into the controls, so
    // the conversion to a byte and back loses nothing for this value.
    EXPECT_EQ(control<QSlider>(window, "SliderAction")->value(), 50);

    // Dawn with an offset: the editor adds 64 and Before adds 128.
    control<QRadioButton>(window, "Option1_0")->click();
    // Frame1 and the hour box take turns: a dawn event shows the offset frame and hides the hour.
    EXPECT_TRUE(control<QWidget>(window, "Frame1")->isVisibleTo(window));
    EXPECT_FALSE(control<QWidget>(window, "Hour")->isVisibleTo(window));
    type(window, "DDoffset", QStringLiteral("5"));
    control<QRadioButton>(window, "Option2_0")->click();
    click(window, QStringLiteral("cmdSave"));
    // Digits 32 to 35 are the first two bytes of slot 2. The second one is 5 + 64 + 128 = 197,
    // which is C5 in hex.
    EXPECT_EQ(storedImage().mid(32, 4), "05C5");
    EXPECT_EQ(list(window)->item(1)->text().left(21), " 2 Active at Dawn-05 ");

    // One answer is queued and the first click uses it up. The second click on Delete further down
    // finds none queued and goes ahead with the deletion.
    env.messages.answers = {MessageAnswer::No};
    click(window, QStringLiteral("Command2"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Delete current record?");
    EXPECT_EQ(env.messages.shown()[0].title, "Delete?");
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNo);
    // After No the line must still be that of an active event. Only its first 13 characters are
    // compared, as the rest was checked after the save.
    EXPECT_EQ(list(window)->item(1)->text().left(13), " 2 Active at ");

    click(window, QStringLiteral("Command2"));
    // A deletion leaves the slot in its place and writes 02 followed by zeros. That is why the
    // list can tell a deleted slot from a disabled one, which starts with 00.
    EXPECT_EQ(storedImage().mid(32, 32), "02000000000000000000000000000000");
    EXPECT_EQ(list(window)->item(1)->text(), " 2 Deleted");
    EXPECT_EQ(combo(window, "comboAction")->currentText(), "No Action");

    // Saving the deleted slot stores a disabled event with No Action.
    click(window, QStringLiteral("cmdSave"));
    EXPECT_EQ(storedImage().mid(32, 32), "0000000000040000FF00000000000000");
    EXPECT_EQ(list(window)->item(1)->text(), " 2 Disabled");

    env.messages.clear();
    // Row -1 leaves no line current. Save and Delete must then stop with their own notice. Just
    // two messages are expected, so Delete may not get as far as its question.
    list(window)->setCurrentRow(-1);
    click(window, QStringLiteral("cmdSave"));
    click(window, QStringLiteral("Command2"));
    EXPECT_EQ(env.messages.texts(), (QStringList{"Please select an event.", "Please select a record."}));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(storedImage().mid(32, 32), "0000000000040000FF00000000000000");
}

// A box number too large to hold is not saturated and wrapped into some hour or minute: Save refuses the
// slot with a message naming the box, and the stored image keeps the slot.
TEST_F(BridgeEventsWindowTest, SaveRefusesABoxNumberTooLargeToHold) {
    connectBridge();
    storeImage(imageWith(1, kExampleSlot));
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // Read after the window has opened, so anything the opening itself writes to the row is not
    // taken for an effect of Save.
    const QString before = storedImage();
    const struct {
        const char* box;
        const char* text;
        int trigger;  // Option1 index: 0 dawn, 2 time
        // Each text is a well-formed number, so the refusal is about size. 1e30 fits a double but
        // no integer type, twenty nines are more than 64 bits hold, and 1e400 is past the range of
        // a double as well. The trigger picks the boxes that Save reads: hour and minute for a
        // clock time, the offset for dawn.
        const char* message;
    } cases[] = {
        {"Hour", "1e30", 2, "The Hour box holds a number too large to use."},
        {"Hour", "99999999999999999999", 2, "The Hour box holds a number too large to use."},
        {"Minute", "-1e30", 2, "The Minute box holds a number too large to use."},
        {"DDoffset", "1e400", 0, "The Offset box holds a number too large to use."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        list(window)->setCurrentRow(0);
        control<QRadioButton>(window, QStringLiteral("Option1_%1").arg(c.trigger))->click();
        type(window, c.box, QString::fromLatin1(c.text));
        env.messages.clear();
        click(window, QStringLiteral("cmdSave"));
        ASSERT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(env.messages.shown()[0].title, "Save");
        EXPECT_EQ(storedImage(), before);
        EXPECT_EQ(list(window)->item(0)->text(), kExampleLine);
    }
}

// A box the event reads that holds no number, or only starts with one, is refused by name when Save is
// clicked: the slot is stored neither with the number in front ("12abc" as minute 12) nor with 0 for
// no number, and the list and the stored image keep the event.
TEST_F(BridgeEventsWindowTest, SaveRefusesABoxThatIsNoNumberAndStoresNothing) {
    connectBridge();
    storeImage(imageWith(1, kExampleSlot));
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    // Key presses go to the box that has the focus in the active window, so the test waits for
    // that before it types anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
    const QString before = storedImage();
    const struct {
        const char* box;
        const char* typed;
        int trigger;  // Option1 index: 0 dawn, 1 dusk, 2 time
        // Hex notation and a blank between digits do not count as numbers, and an empty box is not
        // taken as 0. The offset is tried once with dawn and once with dusk, since both read it.
        const char* message;
    } cases[] = {
        {"Minute", "12abc", 2, "The Minute box must hold a number."},
        {"Minute", "", 2, "The Minute box must hold a number."},
        {"Hour", "0x20", 2, "The Hour box must hold a number."},
        {"Hour", "7 30", 2, "The Hour box must hold a number."},
        {"DDoffset", "5abc", 0, "The Offset box must hold a number."},
        {"DDoffset", "abc", 1, "The Offset box must hold a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // The click loads the stored event into the controls again, so a text refused in one round
        // cannot cause the message of the next. The trigger is chosen after it, because the reload
        // would set it back to clock time.
        clickLine(list(window), 0);
        clickControl(control<QRadioButton>(window, QStringLiteral("Option1_%1").arg(c.trigger)));
        retypeBox(control<QLineEdit>(window, QString::fromLatin1(c.box)), QString::fromLatin1(c.typed));
        env.messages.clear();
        clickControl(control<QPushButton>(window, "cmdSave"));
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(env.messages.shown().value(0).title, "Save");
        EXPECT_EQ(text(window, c.box), QString::fromLatin1(c.typed)) << "the box keeps what was typed";
        EXPECT_EQ(storedImage(), before);
        EXPECT_EQ(list(window)->item(0)->text(), kExampleLine);
    }
    // A number with blanks around it is that number, shown back as stored.
    clickLine(list(window), 0);
    retypeBox(control<QLineEdit>(window, "Minute"), QStringLiteral(" 45 "));
    env.messages.clear();
    clickControl(control<QPushButton>(window, "cmdSave"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // Digits 2 and 3 are the minute byte, and 2D is 45.
    EXPECT_EQ(storedImage().mid(2, 2), "2D");
    EXPECT_EQ(text(window, "Minute"), "45");
}

TEST_F(BridgeEventsWindowTest, UploadWritesBlocks4To19AndVerifyAndDownloadCompareAndFetch) {
    connectBridge();
    // Two marker bytes at the very start of the bridge's memory, ahead of the events at offset 4.
    // They show whether an upload writes over what stands before its own data.
    putBridgeBytes(1, 0, QByteArray::fromHex("5A07"));
    // A second event goes into slot 64, digits 2016 to 2047, so the last block carries data too.
    // With zeros there, an upload that stopped one block short could still match.
    const QString image = imageWith(1, kExampleSlot).replace(32 * 63, 32, "0985077F001400003201000000000000");
    storeImage(image);
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    click(window, QStringLiteral("cmdUpload"));
    // A completed upload says nothing. A message here would mean a failure or a question.
    EXPECT_EQ(env.messages.texts(), QStringList());
    QList<int> blocks;
    for (int block = 4; block <= 19; ++block)
        blocks << block;
    // The lists are compared in order, so each block has to go out once and ascending. Sixteen
    // blocks for 1024 bytes makes 64 bytes of events in each.
    EXPECT_EQ(memory.blocksWritten(1), blocks);
    EXPECT_EQ(bridgeBytes(1, 4, 1024), QByteArray::fromHex(image.toLatin1()));
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A07")) << "the header stays";
    EXPECT_EQ(uploading()->windowTitle(), "Uploading");
    // The bar counts from 0, so 15 stands for the last of the 16 blocks.
    EXPECT_EQ(uploading()->progressBar()->maximum(), 15);
    EXPECT_FALSE(uploading()->isVisible());
    EXPECT_TRUE(window->isEnabled());

    click(window, QStringLiteral("cmdVerify"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Verify Passed.");
    EXPECT_EQ(env.messages.shown()[0].title, "Verify");
    // The same dialog serves both transfers and only its caption changes.
    EXPECT_EQ(uploading()->windowTitle(), "Verifying");

    // An edit that was not uploaded.
    list(window)->setCurrentRow(2);
    control<QCheckBox>(window, "Active")->click();
    click(window, QStringLiteral("cmdSave"));
    env.messages.clear();
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify Failed."});

    // Download answered No reads nothing; Yes stores the bridge's copy.
    env.messages.clear();
    env.messages.answers = {MessageAnswer::No};
    // Taken before the download to show at the end that fetching the events writes no block to the
    // bridge.
    const int writesBefore = memory.blockWrites();
    click(window, QStringLiteral("Download"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Overwrite Existing mappings with data from the Bridge?");
    EXPECT_EQ(env.messages.shown()[0].title, "Download");
    // The row still holds the edit of slot 3 after No. This also makes the equality after the
    // second click meaningful, as the row differed from the bridge until then.
    EXPECT_NE(storedImage(), image);
    click(window, QStringLiteral("Download"));
    EXPECT_EQ(storedImage(), image);
    EXPECT_EQ(list(window)->item(2)->text(), " 3 Disabled");
    // The list is filled again from the fetched events, but the line the user was on stays
    // current.
    EXPECT_EQ(list(window)->currentRow(), 2);
    EXPECT_EQ(memory.blockWrites(), writesBefore);
}

// An Upload while the editor shows changes not saved asks first: Cancel sends nothing, No sends the
// stored events and says so, Yes saves the event and sends it. Verify compares with the stored events
// and says so while the changes are shown. A change Save refuses sends nothing on Yes.
TEST_F(BridgeEventsWindowTest, AnUploadWithUnsavedChangesAsksWhetherToSaveThemFirst) {
    connectBridge();
    const QString image = imageWith(1, kExampleSlot);
    storeImage(image);
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString question =
        QStringLiteral("Event 1 has changes that are not saved.  Save them before the upload?");
    const QString note = QStringLiteral(
        "The bridge was sent the events as stored, not the changes shown to event 1, which are not saved.");
    const auto clickButton = [window](const char* name) {
        clickControl(control<QPushButton>(window, QString::fromLatin1(name)));
    };
    // Shown as stored: nothing to ask.
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }), QStringList());
    // The upload just made would otherwise count in the block checks that follow.
    memory.clearBlockLog();

    retypeBox(control<QLineEdit>(window, "Hour"), QStringLiteral("9"));
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }, {MessageAnswer::Cancel}),
              QStringList{question});
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(env.messages.shown()[0].title, "Upload");
    EXPECT_EQ(memory.blocksWritten(1), QList<int>());

    // The question comes before the transfer and the note after it, as the order of the two texts
    // shows.
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }, {MessageAnswer::No}),
              (QStringList{question, note}));
    EXPECT_EQ(memory.blocksWritten(1).size(), 16);
    EXPECT_EQ(bridgeBytes(1, 4, 1024), QByteArray::fromHex(image.toLatin1()));
    EXPECT_EQ(storedImage(), image);
    // The box reads "9" just as typed. Had the upload reloaded the editor, the hour would be the
    // stored one, padded with a blank.
    EXPECT_EQ(text(window, "Hour"), "9") << "the change is still shown";

    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdVerify"); }),
              QStringList{"Verify Passed.\r\nThe bridge was compared with the events as stored, not the "
                          "changes shown to event 1, which are not saved."});

    // A change Save refuses: Yes shows the refusal and sends nothing.
    retypeBox(control<QLineEdit>(window, "Minute"), QStringLiteral("30x"));
    // The log is emptied so that the blocks of the upload answered No are not mistaken for blocks
    // sent after the refused save.
    memory.clearBlockLog();
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }, {MessageAnswer::Yes}),
              (QStringList{question, "The Minute box must hold a number."}));
    EXPECT_EQ(memory.blocksWritten(1), QList<int>());
    // The minute is put back to its stored value, so the hour is the one difference left to save.
    retypeBox(control<QLineEdit>(window, "Minute"), QStringLiteral("30"));

    // Yes saves what is shown and sends it; nothing is left to ask or to tell.
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }, {MessageAnswer::Yes}),
              QStringList{question});
    // Only the hour byte differs from the example slot, 09 in place of 07.
    const QString saved = imageWith(1, QStringLiteral("011E093E00180400310101000D000000"));
    EXPECT_EQ(storedImage(), saved);
    EXPECT_EQ(bridgeBytes(1, 4, 1024), QByteArray::fromHex(saved.toLatin1()));
    // With the save done, the controls match the row again. Verify therefore drops its extra
    // sentence, and the second Upload starts without a question.
    EXPECT_EQ(env.messages.textsOf([&] {
        clickButton("cmdVerify");
        clickButton("cmdUpload");
    }),
              QStringList{"Verify Passed."});
}

TEST_F(BridgeEventsWindowTest, ALowerCaseImageFailsVerifyUntilADownloadStoresItUpperCase) {
    connectBridge();
    // Slot 1 starts macro 33, which the editor cannot show: it shows macro 1 and a Save stores that.
    const QString slot = QStringLiteral("017f0c7f000c000030012000000000000");
    // The literal is one digit longer than a slot, so it is cut to 32 to keep the image at 2048
    // digits.
    storeImage(imageWith(1, slot.left(32)));
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // The list decodes the slot as it is, without limits: the minute byte 7f is 127, shown as 63
    // once its 64 is taken off. Byte 20 is 32 and counts from 0, which gives macro 33.
    EXPECT_EQ(list(window)->item(0)->text(), " 1 Active at 12:63   every day   Room:0  Cha:ALL : Macro  33");
    EXPECT_EQ(combo(window, "ComboSubSelect")->currentText(), "Macro  1");
    EXPECT_EQ(combo(window, "comboSubAction")->currentText(), "Start");

    // The bridge receives the same bytes whichever case the digits have. Verify still fails,
    // because the digits it reads back are upper case and the comparison minds the case.
    click(window, QStringLiteral("cmdUpload"));
    click(window, QStringLiteral("cmdVerify"));
    click(window, QStringLiteral("Download"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Verify Failed.", "Overwrite Existing mappings with data from the Bridge?"}));
    EXPECT_EQ(storedImage(), imageWith(1, slot.left(32).toUpper()));
    click(window, QStringLiteral("cmdSave"));
    // The minute box showed 63, which is stored as 63 Mod 60.
    EXPECT_EQ(storedImage().left(32), "01030C7F000C00003001000000000000");
}

TEST_F(BridgeEventsWindowTest, ACancelOrAFailedBlockEndsEachTransferWithItsMessage) {
    connectBridge();
    storeImage(imageWith(1, kExampleSlot));
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    // With every write refused, no block reaches the bridge. Just the abort message is expected,
    // without the notice about a partial upload that the cancelled transfer below brings.
    memory.setRefusingWrites(true);
    click(window, QStringLiteral("cmdUpload"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Uplaod aborted.");
    EXPECT_EQ(env.messages.shown()[0].title, "Abort");
    // A transfer that fails must leave both windows usable, just like one that completes.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
    memory.setRefusingWrites(false);

    env.messages.clear();
    memory.clearBlockLog();
    const QMetaObject::Connection cancel = cancelAt(3);
    click(window, QStringLiteral("cmdUpload"));
    // Verify and Download below move the same progress bar. Left connected, the hook would press
    // Cancel in them when the bar reaches 3.
    QObject::disconnect(cancel);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Cancel Incomplete Upload - Are you sure?",
                           "The bridge holds a partial upload of the events.  Please repeat the upload.",
                           "Uplaod aborted."}));
    // The bar stood at 3 when Cancel was pressed, so three blocks had gone out. That is why the
    // messages include the one about a partial upload.
    EXPECT_EQ(memory.blocksWritten(1), (QList<int>{4, 5, 6}));
    EXPECT_FALSE(uploading()->isVisible());

    env.messages.clear();
    memory.garbleReads(5);
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify aborted."});

    env.messages.clear();
    const QString before = storedImage();
    memory.garbleReads(5);
    click(window, QStringLiteral("Download"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Overwrite Existing mappings with data from the Bridge?", "Download aborted."}));
    EXPECT_EQ(env.messages.shown()[1].title, "Verify");
    // A download that breaks off must not store the part it has read, so the row is compared with
    // its text from before.
    EXPECT_EQ(storedImage(), before);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(BridgeEventsWindowTest, TheBridgeTypeDecidesTheWarningAndTheReadBacks) {
    connectBridge();
    // This type takes an upload and shows no warning, but cannot have its events read back.
    changeBridge(QStringLiteral("Kivo V1.02.03 KVNET GMB-BRIDGE"));
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text(window, "lblInfo"), "");
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(memory.blocksWritten(1).size(), 16);
    click(window, QStringLiteral("cmdVerify"));
    // The refusal comes in place of the question about overwriting, so the user is not asked to
    // confirm something the bridge cannot do.
    click(window, QStringLiteral("Download"));
    EXPECT_EQ(env.messages.texts(), (QStringList{"The connected Bridge does not support this feature.",
                                                 "The connected Bridge does not support this feature."}));

    // The warning is decided when the window loads.
    changeBridge(QStringLiteral("Kivo V1.02.03 KVNET SER-BRIDGE"));
    // The label keeps its old text while the window stays open, even though the connected type has
    // changed. Closing and opening the window is what brings the warning up.
    EXPECT_EQ(text(window, "lblInfo"), "");
    window->close();
    window = openFromMenu();
    EXPECT_EQ(text(window, "lblInfo"), "Warning: The connected bridge does not support Events!");
    EXPECT_EQ(clippedTexts(window), QStringList());
}

// The console's commands that write the bridge's own records, entered while the events go out: each is
// turned away as a click is, its line stays in the input line with no failure shown, the record is not
// written, and the events go out whole.
TEST_F(BridgeEventsWindowTest, ConsoleRecordCommandsEnteredDuringTheUploadAreTurnedAwayWithoutAFailure) {
    connectBridge();
    const QString image = imageWith(1, kExampleSlot);
    storeImage(image);
    BridgeEventsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // A first command is entered so that the console window exists and can be looked up by name on
    // the next line.
    enterConsoleCommand(QStringLiteral("CLEAR"));
    QWidget* console = WindowRegistry::byName(QStringLiteral("Diagnostic"));
    ASSERT_NE(console, nullptr);
    auto* input = control<QLineEdit>(console, QStringLiteral("Text2"));
    // The delayed call is tied to this object, and Qt drops such a call once its object is gone.
    QObject context;
    QString typed;
    bool entered = false;
    int writes = 0;
    // Typed once the bridge has taken the third block's write command.
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QStringLiteral("BWRI")) && ++writes == 3)
            QTimer::singleShot(0, &context, [&] {
                // Records whether a transfer was really under way when the command was entered.
                // Without this, a command that came too early or too late could pass the other
                // checks by chance.
                entered = TransferActivity::isRunning();
                enterConsoleCommand(typed);
            });
        return std::nullopt;
    });
    for (const QString& command : {QStringLiteral("CLOCKADJUST 5"), QStringLiteral("ERASEBACKUP")}) {
        typed = command;
        entered = false;
        writes = 0;
        // Marker bytes are laid in the two places where the commands' records are checked, afresh
        // for each command. A command that got through would change them.
        putBridgeBytes(3, 0, QByteArray::fromHex("1234"));
        putBridgeBytes(0, 30720, QByteArray::fromHex("77"));
        memory.clearBlockLog();
        env.messages.clear();
        click(window, QStringLiteral("cmdUpload"));
        EXPECT_TRUE(entered) << typed.toStdString();
        EXPECT_EQ(input->text(), typed);
        EXPECT_EQ(env.messages.texts(), QStringList{kTransferInProgressNotice}) << typed.toStdString();
        EXPECT_EQ(bridgeBytes(3, 0, 2), QByteArray::fromHex("1234")) << typed.toStdString();
        EXPECT_EQ(bridgeBytes(0, 30720, 1), QByteArray::fromHex("77")) << typed.toStdString();
        // All 16 blocks and the whole image are checked, since a command let in halfway could also
        // have broken the upload.
        EXPECT_EQ(memory.blocksWritten(1).size(), 16) << typed.toStdString();
        EXPECT_EQ(bridgeBytes(1, 4, 1024), QByteArray::fromHex(image.toLatin1())) << typed.toStdString();
        EXPECT_EQ(clippedTexts(console), QStringList());
    }
}

}  // namespace
}  // namespace kestal::test
