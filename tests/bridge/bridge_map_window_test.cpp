// The bridge map window against the simulated bridge over loopback TCP: its lists as the start-up
// flags were when it loaded, editing and saving a map into the row, Copy and Paste, the audio action and
// the player finder, and Upload, Verify and Download by the bridge's firmware and type.
#include "bridge_map_window.h"
#include "bridge_window_fixture.h"
#include "common/audio_player_finder.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/uploading_dialog.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace kestal::test {
namespace {

// Map 1 in the "Fade Down" example: room 2, Time 7:05 earlier than, Sunday and Saturday, Set Scene 3
// with a 60 s fade and the default-value box ticked.
const QString kEditedMap = QStringLiteral("0102003201C5074100180000310103017E000000");

// Both flags are globals that outlive a window, so they are set before each test and put back
// after it; one test switches the toggles on through the console.
class BridgeMapWindowTest : public BridgeWindowFixture {
  protected:
    BridgeMapWindowTest() {
        gAudioControlEnabled = true;
        gMapTogglesEnabled = false;
    }
    ~BridgeMapWindowTest() override {
        gAudioControlEnabled = false;
        gMapTogglesEnabled = false;
    }
    // Returns null when no map window is loaded after the menu item was triggered, so callers
    // assert on the result. The checks in here are EXPECTs because ASSERT cannot be used in a
    // function that returns a value.
    BridgeMapWindow* openFromMenu() {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QStringLiteral("mnuBridgeMap"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return WindowRegistry::loaded<BridgeMapWindow>();
    }
    // The statement has no WHERE and writes every row. The tests call it before they open the
    // window, so that the lists are filled from the new image.
    void storeImage(const QString& image) {
        sql(QStringLiteral("UPDATE BridgeMaps SET MapData = '%1';").arg(image));
    }
    QString storedImage() const { return rows(QStringLiteral("SELECT MapData FROM BridgeMaps")).value(0); }
    // Maps count from 1 while list rows count from 0: map 2 is row 1 and starts at digit 40.
    QString storedMap(int map) const { return storedImage().mid(40 * (map - 1), 40); }
    static QListWidget* list(const QWidget* window) { return control<QListWidget>(window, "lstMaps"); }
    static QComboBox* combo(const QWidget* window, const char* name) {
        return control<QComboBox>(window, QString::fromLatin1(name));
    }
    // setText replaces the whole text without key events, so QLineEdit emits textChanged but not
    // textEdited. Tests that depend on real typing use retypeBox instead.
    static void type(const QWidget* window, const char* name, const QString& text) {
        control<QLineEdit>(window, QString::fromLatin1(name))->setText(text);
    }
    static QStringList items(const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    static UploadingDialog* uploading() { return WindowRegistry::instance<UploadingDialog>(); }
    // The window opened and activated on a project whose first map is kEditedMap.
    BridgeMapWindow* openOnEditedMap() {
        // The bridge and the stored image come first, because the window shows its lists and map 1
        // as soon as it opens.
        connectBridge();
        QString image(2560, QLatin1Char('0'));
        image.replace(0, 40, kEditedMap);
        storeImage(image);
        BridgeMapWindow* window = openFromMenu();
        if (window) {
            window->activateWindow();
            // Keyboard focus belongs to the active window, so typing into the boxes can start only
            // after the window system has reported the activation.
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
};

// The console command only sets the flag. The window that is already open keeps its ten actions,
// and the eleventh appears when a window is loaded after the close.
TEST_F(BridgeMapWindowTest, OpensWithItsListsAndTheToggleEntryOnlyAfterAReload) {
    connectBridge();
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "frmBridgeMap");
    EXPECT_EQ(window->windowTitle(), "Bridge Mapping");

    ASSERT_EQ(list(window)->count(), 64);
    EXPECT_EQ(list(window)->item(0)->text(), "MAP 1 Disabled");
    EXPECT_EQ(storedImage(), QString(2560, QLatin1Char('0'))) << "the seeded empty row is padded";
    EXPECT_EQ(combo(window, "Combo2")->count(), 19);
    EXPECT_EQ(combo(window, "Combo2")->itemText(18), "Fade Down");
    // 1024 rooms are exactly what the record can hold: eight bits in byte 1 and two more in byte
    // 0.
    EXPECT_EQ(combo(window, "cmboSRoom")->count(), 1024);
    EXPECT_EQ(combo(window, "cmboRemRoom")->count(), 1024);
    EXPECT_EQ(items(combo(window, "comboAction")),
              (QStringList{"Macro", "Set Scene", "Set Level", "Fade", "Audio Control", "Event Control",
                           "Holiday Mode", "Custom String", "Macro Control", "No Action"}));
    EXPECT_EQ(text(window, "lblInfo"), "");
    EXPECT_EQ(clippedTexts(window), QStringList());

    enterConsoleCommand(QStringLiteral("MAPTOGGLES"));
    EXPECT_TRUE(gMapTogglesEnabled);
    enterConsoleCommand(QStringLiteral("brmap"));
    // The command brings back the window that is already loaded instead of making a second one;
    // lower and upper case both work.
    EXPECT_EQ(WindowRegistry::loaded<BridgeMapWindow>(), window);
    EXPECT_EQ(combo(window, "comboAction")->count(), 10) << "an open window keeps its list";
    window->close();
    enterConsoleCommand(QStringLiteral("BRMAP"));
    // The pointer is fetched again because the close ended the window it referred to.
    window = WindowRegistry::loaded<BridgeMapWindow>();
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_EQ(combo(window, "comboAction")->count(), 11);
    // Toggle goes in before the last entry, so No Action moves from index 9 to 10 while the
    // indexes below 9, which other tests select by number, stay the same.
    EXPECT_EQ(combo(window, "comboAction")->itemText(9), "Toggle");

    // Event Control shows its guidance line and both event lists.
    combo(window, "comboAction")->setCurrentIndex(5);
    EXPECT_TRUE(combo(window, "cmboBoxType")->isVisible());
    EXPECT_EQ(combo(window, "cmboBoxType")->itemText(0), "From Event  1");
    EXPECT_EQ(text(window, "lblActionInfo"), "Set the room and channel to the address of the bridge.");
    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/frmBridgeMap.png"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// Builds kEditedMap through the controls alone, then moves it to map 2 through the clipboard. Each
// refused or cancelled paste is followed by a look at the stored map, which must still be all
// zeros.
TEST_F(BridgeMapWindowTest, SaveStoresTheMapAndCopyAndPasteMoveItAsText) {
    connectBridge();
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // The room index goes into byte 1 as 02, and entry 18, Fade Down, becomes bytes 3 and 4, 32
    // 01.
    combo(window, "cmboSRoom")->setCurrentIndex(2);
    combo(window, "Combo2")->setCurrentIndex(18);
    control<QCheckBox>(window, "Active")->click();
    // The two radio buttons add 40 and 80 hex to the minutes in byte 5: with 5 minutes that makes
    // C5.
    control<QRadioButton>(window, "Option1_3")->click();
    control<QRadioButton>(window, "Option2_0")->click();
    type(window, "Text1_3", QStringLiteral("7"));
    type(window, "Text1_1", QStringLiteral("5"));
    // The first box counts 1 and the seventh 64, so the day mask is 65, stored as 41 hex and shown
    // as 65 in Text3.
    control<QCheckBox>(window, "Check1_0")->click();
    control<QCheckBox>(window, "Check1_6")->click();
    combo(window, "comboAction")->setCurrentIndex(1);
    combo(window, "comboSubAction")->setCurrentIndex(3);
    control<QSlider>(window, "SliderAction")->setValue(60);
    EXPECT_EQ(control<QSlider>(window, "SliderAction")->toolTip(), "60seconds");
    control<QCheckBox>(window, "chkSubAction")->click();
    click(window, QStringLiteral("cmdSave"));

    EXPECT_EQ(storedMap(1), kEditedMap);
    EXPECT_EQ(list(window)->item(0)->text(), "MAP 1 r:2 ch:ALL Fade  ->  r:0 ch:ALL ::  Scene  3");
    // Save shows the map again from its record, which is why the typed "7" and "5" come back
    // padded.
    EXPECT_EQ(text(window, "Text1_3"), " 7");
    EXPECT_EQ(text(window, "Text1_1"), "05");
    EXPECT_EQ(text(window, "Text3"), "65");

    click(window, QStringLiteral("cmdCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kEditedMap);

    // Lower-case digits are stored upper-case at the selected line; wrong lengths are refused.
    list(window)->setCurrentRow(1);
    // The first byte is changed to 0f as well, so that the paste also shows what becomes of an
    // active field that reads neither 0 nor 1.
    const QString lower = kEditedMap.toLower().replace(0, 2, QStringLiteral("0f"));
    // One digit short, one too many, and the right length with a character that is no hex digit.
    for (const QString& wrong :
         {lower.left(39), lower + QLatin1Char('0'), lower.left(39) + QLatin1Char('g')}) {
        QGuiApplication::clipboard()->setText(wrong);
        click(window, QStringLiteral("cmdPaste"));
    }
    EXPECT_EQ(env.messages.texts(), (QStringList{"Invalid format!", "Invalid format!", "Invalid format!"}));
    EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
    EXPECT_EQ(storedMap(2), QString(40, QLatin1Char('0')));

    env.messages.clear();
    QGuiApplication::clipboard()->setText(lower);
    // Cancel answers the first question only. The second click on Paste asks again, and this time
    // the map is overwritten.
    env.messages.answers = {MessageAnswer::Cancel};
    click(window, QStringLiteral("cmdPaste"));
    EXPECT_EQ(storedMap(2), QString(40, QLatin1Char('0')));
    click(window, QStringLiteral("cmdPaste"));
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[1].text, "Overwrite current Map?");
    EXPECT_EQ(env.messages.shown()[1].title, "Import Map");
    EXPECT_EQ(env.messages.shown()[1].buttons, MessageButtons::OkCancel);
    // Byte 0 = 0x0F: bits 0-1 read 11, so the map shows and saves as disabled; its room bits stay.
    EXPECT_EQ(storedMap(2), QStringLiteral("0C") + kEditedMap.mid(2));
    EXPECT_EQ(list(window)->item(1)->text(), "MAP 2 Disabled");

    env.messages.clear();
    // Row -1 leaves no line selected, so Save has no map to write to and must say so.
    list(window)->setCurrentRow(-1);
    click(window, QStringLiteral("cmdSave"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Please select an Map."});
}

// A time box that holds no number, or only starts with one, is refused by name when Save is clicked:
// the map is stored neither at the number in front ("7x" as 7 o'clock) nor at 0 for no number.
TEST_F(BridgeMapWindowTest, SaveRefusesATimeBoxThatIsNoNumberAndStoresNothing) {
    BridgeMapWindow* window = openOnEditedMap();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(clippedTexts(window), QStringList());
    // Kept to show that a refused Save leaves the list line alone as well as the stored digits.
    const QString line = list(window)->item(0)->text();
    // Each text would pass a lenient conversion: "7x" and "05 min" start with a number, an empty
    // box could count as 0, and "0x20" is 32 where the base is detected from the prefix.
    const struct {
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"Text1_3", "7x", "The Hours box must hold a number."},
        {"Text1_3", "", "The Hours box must hold a number."},
        {"Text1_1", "05 min", "The Minutes box must hold a number."},
        {"Text1_1", "0x20", "The Minutes box must hold a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Clicking the line puts the stored map back into the boxes. Without it the bad hours of
        // the first two cases would still be there when the minutes are tested, and the message
        // would name the wrong box.
        clickLine(list(window), 0);
        retypeBox(control<QLineEdit>(window, QString::fromLatin1(c.box)), QString::fromLatin1(c.typed));
        env.messages.clear();
        clickControl(control<QPushButton>(window, "cmdSave"));
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        // The refused text stays in the box, so the user can correct it instead of typing it
        // again.
        EXPECT_EQ(text(window, c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(storedMap(1), kEditedMap);
        EXPECT_EQ(list(window)->item(0)->text(), line);
    }
    clickLine(list(window), 0);
    retypeBox(control<QLineEdit>(window, "Text1_3"), QStringLiteral("9"));
    env.messages.clear();
    clickControl(control<QPushButton>(window, "cmdSave"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // Digits 12 and 13 are byte 6, the hours. This accepted Save shows that the refusals above
    // came from the text and not from the way the test types.
    EXPECT_EQ(storedMap(1).mid(12, 2), "09");
}

TEST_F(BridgeMapWindowTest, AnAudioMapStoresThePlayerAndFindDevicesOpensTheFinder) {
    connectBridge();
    QStringList finderOpeners;
    // The opener is replaced by one that only notes who asked, so no finder window appears. It
    // refers to a local list and is therefore taken out again once the click has been checked.
    setAudioPlayerFinderOpener([&](const QString& originator) { finderOpeners << originator; });
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    control<QCheckBox>(window, "Active")->click();
    combo(window, "comboAction")->setCurrentIndex(4);
    // An audio action is aimed at a player's address, so the target room is hidden and the player
    // kind is shown, at first with nothing chosen.
    EXPECT_FALSE(combo(window, "cmboRemRoom")->isVisible());
    EXPECT_TRUE(combo(window, "cmboBoxType")->isVisible());
    EXPECT_EQ(combo(window, "cmboBoxType")->currentIndex(), -1);
    type(window, "txtIpAddr", QStringLiteral("192.168.1.300"));
    combo(window, "comboSubAction")->setCurrentIndex(5);
    control<QSlider>(window, "SliderAction")->setValue(40);
    click(window, QStringLiteral("cmdFindSonos"));
    EXPECT_EQ(finderOpeners, QStringList{"BRIDGEMAP"});
    setAudioPlayerFinderOpener({});
    const QString before = storedMap(1);
    env.messages.clear();
    click(window, QStringLiteral("cmdSave"));
    // A part above 255 is refused by Save, never stored as 0.
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Audio IP Address must be four whole numbers from 0 to 255 separated by dots."});
    EXPECT_EQ(storedMap(1), before);
    // 0 is a valid last part, the lower end of the allowed range, and must not be mistaken for a
    // part that could not be read.
    type(window, "txtIpAddr", QStringLiteral("192.168.1.0"));
    env.messages.clear();
    click(window, QStringLiteral("cmdSave"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // No player kind chosen counts as Sonos.
    EXPECT_EQ(storedMap(1).mid(18), "2000004000C0A801000628");
    EXPECT_EQ(list(window)->item(0)->text(),
              QString::fromUtf8("MAP 1 r:0 ch:ALL Sc: 0  ->  Sonos\u00AE:192.168.1.0 :: Set Volume = 40%"));
    EXPECT_EQ(text(window, "txtIpAddr"), "192.168.1.0");
    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/frmBridgeMap-audio.png"));
    {
        // The second window is built while the larger font is in force, so its layout is made for
        // that size; the block's end gives the font back.
        const ScopedFontSize larger(12);
        BridgeMapWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
    }
}

// The audio player's address box typed with what is no dotted address of four whole numbers 0 to 255:
// Save refuses it naming the box, and the stored map keeps its entry; never a part read as 0 or as the
// number in front of it.
TEST_F(BridgeMapWindowTest, AnAudioAddressThatIsNotFourWholeNumbersIsRefusedAndNothingIsStored) {
    connectBridge();
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    clickLine(list(window), 0);
    chooseEntry(combo(window, "comboAction"), 4);
    chooseEntry(combo(window, "comboSubAction"), 1);
    auto* box = control<QLineEdit>(window, "txtIpAddr");
    // A valid address is stored first. The refusals are then compared with a map that has
    // something to lose, and a part wrongly stored as 0 would show.
    retypeBox(box, QStringLiteral("10.0.0.9"));
    clickControl(control<QPushButton>(window, "cmdSave"));
    const QString stored = storedMap(1);
    // The action starts at digit 18, and its first five bytes come before the address, so the
    // address is at 18 + 10 = 28.
    ASSERT_EQ(stored.mid(28, 8), "0A000009");
    // Covers a part above 255, too few and too many parts, letters after a number, an empty box
    // and a negative part.
    for (const char* typed :
         {"10.0.0.300", "10.0.0", "10.0.0.9abc", "", "10.0.0.9.1", "10.0.0.-9", "10.0.0.9.5"}) {
        SCOPED_TRACE(typed);
        retypeBox(box, QString::fromLatin1(typed));
        env.messages.clear();
        clickControl(control<QPushButton>(window, "cmdSave"));
        EXPECT_EQ(
            env.messages.texts(),
            QStringList{"Audio IP Address must be four whole numbers from 0 to 255 separated by dots."});
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Save"));
        EXPECT_EQ(storedMap(1), stored);
        EXPECT_EQ(box->text(), QString::fromLatin1(typed));
    }
    EXPECT_EQ(clippedTexts(window), QStringList());
}

// A click on the row that is already current does not change the current row, so the window has to
// answer the click itself. Saving afterwards shows that the reloaded map, not the cleared tick, is
// what the editor holds.
TEST_F(BridgeMapWindowTest, TheShownLineChosenAgainShowsItsStoredMapAgain) {
    connectBridge();
    // Only map 1 is stored here, 40 digits; opening the window fills up the rest of the image.
    storeImage(kEditedMap);
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    clickLine(list(window), 0);
    ASSERT_TRUE(control<QCheckBox>(window, "Active")->isChecked());
    control<QCheckBox>(window, "Active")->click();
    clickLine(list(window), 0);
    EXPECT_TRUE(control<QCheckBox>(window, "Active")->isChecked());
    click(window, QStringLiteral("cmdSave"));
    EXPECT_EQ(storedMap(1), kEditedMap);
}

// An Upload while the editor shows changes not saved asks first: Cancel sends nothing, No sends the
// stored maps and says so, Yes saves the map and sends it. Verify says when it compared the stored maps.
TEST_F(BridgeMapWindowTest, AnUploadWithUnsavedChangesAsksWhetherToSaveThemFirst) {
    BridgeMapWindow* window = openOnEditedMap();
    ASSERT_NE(window, nullptr);
    const QString question =
        QStringLiteral("Map 1 has changes that are not saved.  Save them before the upload?");
    const auto clickButton = [window](const char* name) {
        clickControl(control<QPushButton>(window, QString::fromLatin1(name)));
    };
    // The new hour stays unsaved through the first two uploads and the first Verify, which is what
    // makes their messages appear.
    retypeBox(control<QLineEdit>(window, "Text1_3"), QStringLiteral("9"));
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }, {MessageAnswer::Cancel}),
              QStringList{question});
    // Cancel must stop the transfer before the first block is written.
    EXPECT_EQ(memory.blocksWritten(1), QList<int>());

    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }, {MessageAnswer::No}),
              (QStringList{question,
                           "The bridge was sent the maps as stored, not the changes shown to map 1, "
                           "which are not saved."}));
    // The maps start at block 20, and 1280 bytes are the whole image. The stored 40 digits are
    // padded with zeros to 2560 to compare them with it.
    EXPECT_EQ(bridgeBytes(1, 20, 1280),
              QByteArray::fromHex(kEditedMap.leftJustified(2560, QLatin1Char('0')).toLatin1()));
    EXPECT_EQ(storedMap(1), kEditedMap);
    // The comparison itself passes, since the bridge was sent the stored maps; the second sentence
    // is there because the editor still differs from them.
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdVerify"); }),
              QStringList{"Verify passed\r\nThe bridge was compared with the maps as stored, not the changes "
                          "shown to map 1, which are not saved."});

    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUpload"); }, {MessageAnswer::Yes}),
              QStringList{question});
    EXPECT_EQ(storedMap(1).mid(12, 2), "09");
    EXPECT_EQ(bridgeBytes(1, 20, 20), QByteArray::fromHex(storedMap(1).toLatin1()));
    // Once saved, Verify drops its extra sentence and Upload asks nothing. A successful Upload
    // shows no message, so one text is all that both clicks give.
    EXPECT_EQ(env.messages.textsOf([&] {
        clickButton("cmdVerify");
        clickButton("cmdUpload");
    }),
              QStringList{"Verify passed"});
}

TEST_F(BridgeMapWindowTest, TransfersFollowTheFirmwareAndErasedMapsComeBackAsZeros) {
    connectBridge();
    // A mark in block 0, outside the map area. It is read back after the upload to show that
    // nothing was written there.
    putBridgeBytes(1, 0, QByteArray::fromHex("5A07"));
    QString image(2560, QLatin1Char('0'));
    image.replace(0, 40, kEditedMap);
    // Map 4's fifth byte is image byte 64, the first byte of the second block.
    image.replace(120, 40, QStringLiteral("01000031AB000000000400000000000000000000"));
    storeImage(image);
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // 1280 bytes in blocks of 64 make 20 blocks, 20 to 39.
    EXPECT_EQ(memory.blocksWritten(1).first(), 20);
    EXPECT_EQ(memory.blocksWritten(1).last(), 39);
    EXPECT_EQ(bridgeBytes(1, 20, 1280), QByteArray::fromHex(image.toLatin1()));
    // Checks the join between two blocks by itself. The cast is needed because char may be signed,
    // and AB hex would then compare as a negative number.
    EXPECT_EQ(uint8_t(bridgeBytes(1, 21, 1)[0]), 0xAB);
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A07"));
    EXPECT_EQ(uploading()->progressBar()->maximum(), 1280);
    // The bar shows the offset of the last block, 19 * 64 = 1216, and not the bytes finished, so
    // it ends one block short of its maximum.
    EXPECT_EQ(uploading()->progressBar()->value(), 19 * 64);

    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify passed"});
    EXPECT_EQ(env.messages.shown()[0].title, "Verify");
    // Row 5 is map 6. Saving it as active changes the stored image but not the bridge, so the next
    // Verify has to find a difference.
    list(window)->setCurrentRow(5);
    control<QCheckBox>(window, "Active")->click();
    click(window, QStringLiteral("cmdSave"));
    env.messages.clear();
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify failed"});

    // A download asks nothing and turns never-written maps into zeros.
    memory.setErasedValue(0xFF);
    // The order matters: the whole area is filled with FF first, and map 1 is then laid over its
    // first 20 bytes.
    putBridgeBytes(1, 20, QByteArray(1280, char(0xFF)));
    putBridgeBytes(1, 20, QByteArray::fromHex(kEditedMap.toLatin1()));
    env.messages.clear();
    click(window, QStringLiteral("Download"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // Map 1 comes back as it was and the other 63 maps as zeros, 63 * 40 = 2520 digits. Map 6,
    // saved as active above, is overwritten without a question.
    EXPECT_EQ(storedImage(), kEditedMap + QString(2520, QLatin1Char('0')));
    EXPECT_EQ(list(window)->item(5)->text(), "MAP 6 Disabled");

    // Firmware 1.02.02 keeps its maps further up, taken at the transfer.
    changeBridge(QStringLiteral("Kivo V1.02.02 KVNET NOV-BRIDGE"));
    // The log is emptied so that the first and last block below belong to this upload alone. It is
    // again 20 blocks, 72 to 91, sent from the window that was opened under the earlier firmware.
    memory.clearBlockLog();
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(memory.blocksWritten(1).first(), 72);
    EXPECT_EQ(memory.blocksWritten(1).last(), 91);
    EXPECT_EQ(bridgeBytes(1, 72, 20), QByteArray::fromHex(kEditedMap.toLatin1()));
}

TEST_F(BridgeMapWindowTest, FailuresAndBridgeTypesEndTransfersWithTheirMessages) {
    connectBridge();
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    memory.setRefusingWrites(true);
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Upload aborted"});
    EXPECT_EQ(env.messages.shown()[0].title, "Abort");
    memory.setRefusingWrites(false);

    const QString before = storedImage();
    for (const char* button : {"cmdVerify", "Download"}) {
        // The replies are garbled anew for each button. The messages are not cleared in between,
        // so the list below still begins with the aborted Upload.
        memory.garbleReads(5);
        click(window, QString::fromLatin1(button));
    }
    EXPECT_EQ(env.messages.texts(), (QStringList{"Upload aborted", "Verify aborted", "Download aborted"}));
    // An aborted Download must leave the stored image whole and not mix in the blocks it had
    // already read.
    EXPECT_EQ(storedImage(), before);
    // A transfer that fails has to clean up like one that succeeds: the window can be used again
    // and the progress dialog is gone.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(uploading()->isVisible());

    env.messages.clear();
    changeBridge(QStringLiteral("Kivo V1.02.03 KVNET GMB-BRIDGE"));
    memory.clearBlockLog();
    click(window, QStringLiteral("cmdUpload"));
    // This type takes the Upload, all 20 blocks, without a word. The two messages below therefore
    // belong to Verify and Download.
    EXPECT_EQ(memory.blocksWritten(1).size(), 20);
    click(window, QStringLiteral("cmdVerify"));
    click(window, QStringLiteral("Download"));
    EXPECT_EQ(env.messages.texts(), (QStringList{"The connected Bridge does not support this feature.",
                                                 "The connected Bridge does not support this feature."}));

    const struct {
        const char* reply;
        const char* warning;
    } cases[] = {{"Kivo V1.02.03 KVNET SER-BRIDGE",
                  "Warning: The connected bridge only supports maps to custom strings!"},
                 {"Kivo V1.02.03 KVNET KV-BRIDGE",
                  "Warning: The connected bridge only supports Audio Maps (requires AQM module)!"},
                 {"Kivo V1.02.03 KVNET PLT-BRIDGE", ""}};
    for (const auto& c : cases) {
        changeBridge(QString::fromLatin1(c.reply));
        // The window is closed and opened for each type, so the label checked is the one a newly
        // opened window shows. The last type has no warning, which also shows that the earlier
        // text does not stay.
        window->close();
        window = openFromMenu();
        EXPECT_EQ(text(window, "lblInfo"), QString::fromLatin1(c.warning)) << c.reply;
        EXPECT_EQ(combo(window, "comboAction")->count(), 10) << c.reply;
        EXPECT_EQ(clippedTexts(window), QStringList()) << c.reply;
    }
}

TEST_F(BridgeMapWindowTest, AnUploadAfterTheBridgeCameBackRunsWhole) {
    connectBridge();
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // The bridge goes away at the sixth block and refuses connections until it is back.
    int writes = 0;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // Only write commands are counted, because && stops at any other line. The test is for
        // exactly 6: the count runs on during the second upload, so the bridge is not dropped
        // again.
        if (line.startsWith(QStringLiteral("BWRI")) && ++writes == 6) {
            // Connections are refused before the client is dropped, so that an immediate attempt
            // to reconnect cannot succeed.
            endpoint.setRefusing(true);
            endpoint.dropClient();
        }
        return std::nullopt;
    });
    onlyDeadlinesRemain();
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdUpload")), Qt::LeftButton);
    EXPECT_EQ(env.messages.texts().first(), "warning: The connection to the Kivo Bridge has been lost.");
    EXPECT_EQ(env.messages.texts().last(), "Upload aborted");
    // The sixth command arrived but its block was never written, which leaves the five before it.
    EXPECT_EQ(memory.blocksWritten(1).size(), 5);

    repliesExpected();
    endpoint.setRefusing(false);
    memory.clearBlockLog();
    env.messages.clear();
    // The log, the messages and the received lines of the failed attempt are dropped, so the
    // checks below see the second upload alone.
    sim.clearReceived();
    const QString image = storedImage();
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdUpload")), Qt::LeftButton);
    // The loss was told when it happened; the bridge that is back is connected again without a word.
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(memory.blocksWritten(1).size(), 20);
    EXPECT_EQ(bridgeBytes(1, 20, 1280), QByteArray::fromHex(image.toLatin1()));
    // The first connection and the one made by the second Upload. Had the window connected anew
    // for each block, the count would be higher.
    EXPECT_EQ(endpoint.connectionsAccepted(), 2);
}

// How an Upload is given up while the bridge takes no data: its time runs out, or the user cancels it
// a second into the stall; and where the stall begins: after the third block's offset (its write command
// is not read), or after its write command (the bridge waits for a data line it never reads).
struct StallCase {
    const char* name;
    // Start of the command line that begins the stall when it arrives for the third time.
    const char* stallsAfter;
    qint64 cancelAfterMs;  // negative: nobody cancels
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

// The window fixture is an ordinary test class, so the parameter is added through
// WithParamInterface, and each case gets the same set-up as the tests above.
class BridgeMapStallTest : public BridgeMapWindowTest, public ::testing::WithParamInterface<StallCase> {};

// The connection stops taking data in the middle of the third block. Once the Upload has said it was
// aborted nothing of it reaches the bridge, also when the bridge reads again; the next Upload then goes
// through whole.
TEST_P(BridgeMapStallTest, NothingOfAnUploadGivenUpReachesTheBridgeLaterAndTheNextGoesWhole) {
    const StallCase& c = GetParam();
    connectBridge();
    QString image;
    // Byte i is i * 7 modulo 256: 00, 07, 0E and so on. Neighbouring blocks differ, the second
    // starting with C0 and the third with 80, so a block that is skipped or swapped with its
    // neighbour shows in the comparison.
    for (int i = 0; i < 1280; ++i)
        image += QStringLiteral("%1").arg(i * 7 % 256, 2, 16, QLatin1Char('0')).toUpper();
    storeImage(image);
    BridgeMapWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    QObject context;
    int seen = 0;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // Lines of other commands leave the count alone. It goes on past 3 in the second upload,
        // so the stall happens only once.
        if (!line.startsWith(QLatin1String(c.stallsAfter)) || ++seen != 3)
            return std::nullopt;
        endpoint.setStalled(true);
        // The click on Upload returns only when the transfer is over, so the Cancel has to be
        // arranged beforehand and is run by the clock during the stall.
        if (c.cancelAfterMs >= 0)
            clock().callAt(clock().nowMs() + c.cancelAfterMs, &context, [] {
                // The dialog is looked up when the time comes, not when the stall begins, and
                // nothing is clicked if it is no longer loaded.
                if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
                    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")),
                                      Qt::LeftButton);
            });
        return std::nullopt;
    });
    onlyDeadlinesRemain();
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdUpload")), Qt::LeftButton);
    ASSERT_FALSE(env.messages.texts().isEmpty());
    EXPECT_EQ(env.messages.texts().last(), "Upload aborted");
    // Counted at the moment the user has been told of the abort; whatever arrives beyond this
    // number was sent too late.
    const qsizetype linesAtMessage = sim.receivedLines().size();

    // The path clears.
    repliesExpected();
    endpoint.setStalled(false);
    // The condition is never true, so this waits the full 300 ms and gives bytes left in a buffer
    // time to arrive. Without the wait the next check could pass too early.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(sim.receivedLines().mid(linesAtMessage), QStringList());
    // The stall came within the third block, so only the first two may have been written, even
    // after the path has cleared.
    EXPECT_EQ(memory.blocksWritten(1).size(), 2);

    memory.clearBlockLog();
    env.messages.clear();
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdUpload")), Qt::LeftButton);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(memory.blocksWritten(1).size(), 20);
    // The whole image is compared, because a remainder of the abandoned block at the front of the
    // new transfer would shift or spoil its data.
    EXPECT_EQ(bridgeBytes(1, 20, 1280), QByteArray::fromHex(image.toLatin1()));
}

// The first two cases stall at the offset line and differ in who ends the Upload, the deadline or
// a Cancel after 1000 ms. The third stalls one step later, when the bridge has the write command
// but not its data.
INSTANTIATE_TEST_SUITE_P(GivenUp, BridgeMapStallTest,
                         ::testing::Values(StallCase{"TimeRunsOut", "add ", -1},
                                           StallCase{"Cancelled", "add ", 1000},
                                           StallCase{"TimeRunsOutAfterTheWriteCommand", "BWRI", -1}),
                         [](const ::testing::TestParamInfo<StallCase>& info) {
                             // GoogleTest puts this text into the test's name, so a case's name
                             // must be unique and made of letters, digits or underscores, without
                             // spaces.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kestal::test
