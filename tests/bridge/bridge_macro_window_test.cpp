// The bridge macro window against the simulated bridge over loopback TCP: rows of BridgeMacro shown and
// edited step by step, and Upload, Download and Verify of one macro or all 60, checked in the bridge's
// memory, with a Cancel, failed blocks, an erased bridge and a bridge that keeps custom strings instead.
#include "bridge_macro_window.h"
#include "bridge_window_fixture.h"
#include "common/program_state.h"
#include "common/twips.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "database/room_map.h"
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
#include <QTest>

namespace kestal::test {
namespace {

// Steps as a row stores them, 24 hex digits each: scene 3 in room 4, and a delay of 90 seconds.
// Both are enabled.
const QString kSceneStep = QStringLiteral("011804003101030000000000");
const QString kDelayStep = QStringLiteral("21005A000000000000000000");

// The tests work the window through its menu item and its named controls, and check the outcome in
// four places: the controls, the BridgeMacro rows, the simulated bridge's memory and the messages
// shown. Edits stay in the window until the row is left or submitPendingEdits is called, so a
// check that an edit is stored has to follow one of these.
class BridgeMacroWindowTest : public BridgeWindowFixture {
  protected:
    // The program turns audio control on at the end of its start.
    BridgeMacroWindowTest() {
        env.clock.setGraceMs(kInProcessPeersGraceMs);
        gAudioControlEnabled = true;
    }
    // gAudioControlEnabled is global, so it is put back for the tests that follow.
    ~BridgeMacroWindowTest() override { gAudioControlEnabled = false; }
    // Goes through the menu item, so the window opens the way a user opens it. The result can be
    // null when that fails, so callers check it before use.
    BridgeMacroWindow* openFromMenu() {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QStringLiteral("mnuBridgeMacro"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return WindowRegistry::loaded<BridgeMacroWindow>();
    }
    // Writes the row without the window's knowledge, so call it before that row is shown. The data
    // goes between the quotes unchanged and must not contain one; hex digits never do.
    void storeMacro(int macro, const QString& data) {
        sql(QStringLiteral("UPDATE BridgeMacro SET macroData = '%1' WHERE macroNum = %2;")
                .arg(data)
                .arg(macro));
    }
    // Reads the table and not the window, so edits still pending do not show. If there is no such
    // row the result is an empty string.
    QString storedMacro(int macro) const {
        return rows(QStringLiteral("SELECT macroData FROM BridgeMacro WHERE macroNum = %1").arg(macro))
            .value(0);
    }
    // Builds a whole macro of 768 digits, 32 steps of 24, with zeros in between. Each step given
    // must have 24 digits, or the length is no longer right. The last step replaces the digits
    // from 744 on.
    static QString macroText(const QString& firstStep, const QString& lastStep = QString()) {
        QString text = firstStep + QString(768 - 24, QLatin1Char('0'));
        if (!lastStep.isEmpty())
            text.replace(768 - 24, 24, lastStep);
        return text;
    }
    static QListWidget* list(const QWidget* window) { return control<QListWidget>(window, "List1"); }
    static void choose(const QWidget* window, const char* name) {
        control<QRadioButton>(window, QString::fromLatin1(name))->click();
    }
    // The progress dialog outlives a transfer, so tests can connect to it beforehand and read its
    // title and bar afterwards.
    static UploadingDialog* uploading() { return WindowRegistry::instance<UploadingDialog>(); }
    // The window opened and activated on macro 1 holding kDelayStep in step 1.
    BridgeMacroWindow* openOnDelayStep() {
        // The order matters: the row is filled before the window reads it, and the window is
        // active before the simulated typing and clicks, which need the focus.
        connectBridge();
        storeMacro(1, macroText(kDelayStep));
        BridgeMacroWindow* window = openFromMenu();
        if (window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    // Both ends are included.
    static QList<int> blockRange(int first, int last) {
        QList<int> blocks;
        for (int block = first; block <= last; ++block)
            blocks << block;
        return blocks;
    }
};

TEST_F(BridgeMacroWindowTest, OpensOnMacroOneWithItsStepsListedAndStepOneShown) {
    connectBridge();
    gRoomNames[4] = QStringLiteral("Lounge");
    // Only 24 of the 768 digits are stored, so this also covers a short row: the list still has
    // its full length, with step 2 shown as Disabled.
    storeMacro(1, kSceneStep);
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "frmBridgeMacro");
    EXPECT_EQ(window->windowTitle(), "Bridge Macros");
    EXPECT_EQ(window->size(), QSize(twipsToPixels(14790), twipsToPixels(8730)));
    EXPECT_EQ(control<RecordNavigator>(window, "Data1")->caption(), "Macro 1");
    EXPECT_EQ(text(window, "txtComment"), "Macro  1");
    EXPECT_EQ(text(window, "lblInfo"), "");

    // 32 steps and the two implied lines after them. A shorter list stops the test, as the next
    // checks read its last items.
    ASSERT_EQ(list(window)->count(), 34);
    EXPECT_EQ(list(window)->item(0)->text(), "Step  1  Ro: 4 (Lounge) Ch: 0  Scene: 3");
    EXPECT_EQ(list(window)->item(1)->text(), "Step  2 Disabled");
    EXPECT_EQ(list(window)->item(32)->text(), "      - ---- Pause ----");
    EXPECT_EQ(list(window)->item(33)->text(), "      - Goto Step 1");
    EXPECT_EQ(list(window)->currentRow(), 0);
    // Counted from 0 like the list's rows, while the texts count from 1.
    EXPECT_EQ(window->selectedStep(), 0);
    EXPECT_EQ(text(window, "txtBuffer"), kSceneStep);
    EXPECT_TRUE(control<QCheckBox>(window, "Check1")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "optType_0")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(window, "optType_3")->isVisibleTo(window));
    // The room list starts at room 0, so index and room number are the same.
    EXPECT_EQ(control<QComboBox>(window, "cmboRoom")->currentIndex(), 4);
    EXPECT_EQ(control<QComboBox>(window, "comboAction")->currentText(), "Set Scene");
    EXPECT_EQ(control<QComboBox>(window, "comboAction")->count(), 9);
    EXPECT_EQ(control<QComboBox>(window, "comboSubAction")->currentText(), "Scene  3");
    EXPECT_TRUE(control<QCheckBox>(window, "chkSubAction")->isChecked());

    // Holiday offers "Play" first; the player kind stands where the hidden channel picker is.
    auto* action = control<QComboBox>(window, "comboAction");
    // Actions are chosen by their position in the list of nine counted above.
    action->setCurrentIndex(4);
    EXPECT_EQ(control<QComboBox>(window, "comboSubAction")->currentText(), "Play");
    action->setCurrentIndex(6);
    auto* kind = control<QComboBox>(window, "cmboBoxType");
    auto* channel = control<QComboBox>(window, "comboChannel");
    EXPECT_TRUE(kind->isVisibleTo(window));
    EXPECT_FALSE(channel->isVisibleTo(window));
    // Compared in window coordinates, because a plain pos() depends on each control's parent.
    EXPECT_EQ(kind->mapTo(window, QPoint()), channel->mapTo(window, QPoint()));
    action->setCurrentIndex(0);

    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/frmBridgeMacro.png"));
    {
        // The font grows before the second window is made, so that its layout is worked out with
        // the larger text.
        const ScopedFontSize larger(12);
        BridgeMacroWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
        grown.grab().save(QStringLiteral("/tmp/frmBridgeMacro-12pt.png"));
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The room names are global, so the name is taken out again for the next test.
    gRoomNames[4].clear();
}

TEST_F(BridgeMacroWindowTest, StepsAreEditedSavedDeletedAndPastedIntoTheRow) {
    connectBridge();
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    // An implied line cannot be edited: step 32 is chosen instead.
    list(window)->setCurrentRow(33);
    // Row 33 is the implied Goto, which has no digits in the macro. The window moves the selection
    // to the last real step, so an edit cannot be aimed past the 768 digits.
    EXPECT_EQ(env.messages.texts(),
              QStringList{"The bottom 2 entries are implied steps that show what happens "
                          "when the macro finishes.  They are not editable."});
    EXPECT_EQ(env.messages.shown()[0].title, "Information");
    EXPECT_EQ(list(window)->currentRow(), 31);
    EXPECT_EQ(window->selectedStep(), 31);

    // The step was all zeros and therefore disabled; this click enables it and gives the 01 in its
    // flags.
    control<QCheckBox>(window, "Check1")->click();
    choose(window, "optType_2");
    choose(window, "Option2_1");
    control<QLineEdit>(window, "Text2")->setText(QStringLiteral("32"));
    control<QLineEdit>(window, "txtGotoNumber")->setText(QStringLiteral("1"));
    click(window, QStringLiteral("Command3"));
    // Step 32 is 0x20 in byte 5 and macro 1 is 00 in byte 4; 0x80 in byte 1 is the Local choice.
    EXPECT_EQ(text(window, "txtMacro").right(24), "058000000020000000000000");
    EXPECT_EQ(list(window)->item(31)->text(), "Step  32  Goto Step  32");
    EXPECT_EQ(list(window)->currentRow(), 31);

    // A delay in step 2, then a Delete of it, stored in the row when another row becomes current.
    list(window)->setCurrentRow(1);
    control<QCheckBox>(window, "Check1")->click();
    choose(window, "optType_1");
    control<QLineEdit>(window, "Text1_1")->setText(QStringLiteral("1"));
    control<QLineEdit>(window, "Text1_2")->setText(QStringLiteral("30"));
    click(window, QStringLiteral("Command3"));
    EXPECT_EQ(list(window)->item(1)->text(), "Step  2  Delay: 90");
    // Saving shows the step again from its stored bytes, so the typed 1 is now 01.
    EXPECT_EQ(text(window, "Text1_1"), "01");
    EXPECT_EQ(storedMacro(1), QString(768, QLatin1Char('0'))) << "not stored before the row is left";
    // Does what leaving the row would do: the edits kept in the window go to the table.
    window->submitPendingEdits();
    QString expected = macroText(QString(24, QLatin1Char('0')), QStringLiteral("058000000020000000000000"));
    // Step 2 occupies digits 24 to 47.
    expected.replace(24, 24, kDelayStep);
    EXPECT_EQ(storedMacro(1), expected);

    click(window, QStringLiteral("cmdDelete"));
    EXPECT_EQ(list(window)->item(1)->text(), "Step  2 Deleted");

    // Copy and Paste: the pasted step is stored as the editor encodes it.
    env.messages.clear();
    // Lower case on purpose: the digits are decoded and encoded again, and come out in upper case.
    QGuiApplication::clipboard()->setText(QStringLiteral("21005a000000000000000000"));
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite current Step?"});
    EXPECT_EQ(text(window, "txtMacro").mid(24, 24), kDelayStep);
    click(window, QStringLiteral("Command4"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kDelayStep);
    QGuiApplication::clipboard()->setText(QStringLiteral("020000000000000000000000"));
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(list(window)->item(1)->text(), "Step  2 Disabled") << "the deleted mark is not re-encoded";
    env.messages.clear();
    QGuiApplication::clipboard()->setText(kDelayStep + QLatin1Char('0'));
    click(window, QStringLiteral("Command5"));
    // A text one digit too long is refused before the overwrite question is asked, so this is the
    // only message.
    EXPECT_EQ(env.messages.texts(), QStringList{"Invalid format!"});

    // Delete All, answered Cancel and then OK; the next row keeps the selected step.
    env.messages.clear();
    // Only the first question has a scripted answer. The second gets the default, which accepts.
    env.messages.answers = {MessageAnswer::Cancel};
    click(window, QStringLiteral("cmdDelAll"));
    EXPECT_EQ(list(window)->item(0)->text(), "Step  1 Disabled");
    click(window, QStringLiteral("cmdDelAll"));
    EXPECT_EQ(env.messages.texts(), (QStringList{"Delete all steps?", "Delete all steps?"}));
    EXPECT_EQ(list(window)->item(0)->text(), "Step  1 Deleted");
    // Two copies, because step 2 stays selected when the row changes and has to hold the scene as
    // well.
    storeMacro(2, kSceneStep.repeated(2));
    // Rows count from 0, so this is macro 2. Leaving macro 1 is what stores its deleted steps.
    control<RecordNavigator>(window, "Data1")->moveRequested(1);
    EXPECT_EQ(storedMacro(1), QStringLiteral("020000000000000000000000").repeated(32));
    EXPECT_EQ(control<RecordNavigator>(window, "Data1")->caption(), "Macro 2");
    EXPECT_EQ(list(window)->currentRow(), 1);
    EXPECT_EQ(text(window, "txtBuffer"), kSceneStep);
}

// A box the step's kind reads that holds no number, or only starts with one, is refused by name when
// Save is clicked: the step is stored neither with the number in front ("3abc" as step 3) nor with the
// 0 or 1 that no number would become, and the macro keeps the step.
TEST_F(BridgeMacroWindowTest, SaveRefusesAStepBoxThatIsNoNumberAndStoresNothing) {
    BridgeMacroWindow* window = openOnDelayStep();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(clippedTexts(window), QStringList());
    // Taken before any typing, to show that no refused Save altered the macro or its line in the
    // list.
    const QString before = text(window, "txtMacro");
    const QString line = list(window)->item(0)->text();
    const struct {
        const char* type;
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"optType_1", "Text1_1", "12abc", "The Minutes box must hold a number."},
        {"optType_1", "Text1_3", "", "The Hours box must hold a number."},
        {"optType_1", "Text1_2", "30 s", "The Seconds box must hold a number."},
        {"optType_2", "txtGotoNumber", "2abc", "The Macro Number box must hold a number."},
        {"optType_2", "Text2", "3abc", "The Macro Step box must hold a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Choosing the line again loads the stored step, which drops the bad text of the case
        // before.
        clickLine(list(window), 0);
        clickControl(control<QRadioButton>(window, QString::fromLatin1(c.type)));
        // A jump reads two boxes, and the stored delay has no values for them. Both get a valid 1
        // first, so that the message can only be about the box under test.
        if (QString::fromLatin1(c.type) == QStringLiteral("optType_2")) {
            retypeBox(control<QLineEdit>(window, "txtGotoNumber"), QStringLiteral("1"));
            retypeBox(control<QLineEdit>(window, "Text2"), QStringLiteral("1"));
        }
        retypeBox(control<QLineEdit>(window, QString::fromLatin1(c.box)), QString::fromLatin1(c.typed));
        // Cleared just before Save, so the list holds the message of this Save only.
        env.messages.clear();
        clickControl(control<QPushButton>(window, "Command3"));
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        // What was typed stays in the box, where the user can correct it.
        EXPECT_EQ(text(window, c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(text(window, "txtMacro"), before);
        EXPECT_EQ(list(window)->item(0)->text(), line);
    }
    // Sends anything pending to the table, so that an unwanted change would be seen there.
    window->submitPendingEdits();
    EXPECT_EQ(storedMacro(1), macroText(kDelayStep));
}

// Covers both ends of the range, macros 1 and 60, then a single macro in between, and last the
// layout of older firmware.
TEST_F(BridgeMacroWindowTest, AFullUploadWritesEveryMacroInItsBlocksAndVerifyAndDownloadReadThemBack) {
    connectBridge();
    putBridgeBytes(1, 0, QByteArray::fromHex("5A07"));
    storeMacro(1, macroText(kSceneStep));
    storeMacro(60, macroText(kDelayStep, kSceneStep));
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // A row other than the first shows that the upload comes back to it. It also makes macro 5 the
    // current one for the second half of the test.
    control<RecordNavigator>(window, "Data1")->moveRequested(4);

    click(window, QStringLiteral("cmdUploadCurrent"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // 60 macros of 6 blocks are 360 blocks, 40 to 399.
    EXPECT_EQ(memory.blocksWritten(1), blockRange(40, 399));
    // 768 digits are 384 bytes, which is 6 blocks of 64.
    EXPECT_EQ(bridgeBytes(1, 40, 384), QByteArray::fromHex(macroText(kSceneStep).toLatin1()));
    EXPECT_EQ(bridgeBytes(1, 394, 384), QByteArray::fromHex(macroText(kDelayStep, kSceneStep).toLatin1()));
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A07")) << "the header stays";
    EXPECT_EQ(uploading()->windowTitle(), "Uploading current..");
    // The bar counts macros, not blocks.
    EXPECT_EQ(uploading()->progressBar()->maximum(), 60);
    EXPECT_EQ(uploading()->progressBar()->value(), 60);
    EXPECT_FALSE(uploading()->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->currentRow(), 4) << "the former row is current again";

    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify Passed"});

    // "Current" works on the row shown only.
    memory.clearBlockLog();
    choose(window, "optComMode_1");
    click(window, QStringLiteral("cmdUploadCurrent"));
    // Macro 5 begins 4 * 6 blocks after block 40.
    EXPECT_EQ(memory.blocksWritten(1), blockRange(64, 69));
    // Changes step 1 in the bridge's memory only, so that row and bridge differ.
    putBridgeBytes(1, 64, QByteArray::fromHex(kDelayStep.toLatin1()));
    env.messages.clear();
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify failed"});
    // The first Download is answered No and must leave the step as it was; the second gets the
    // default answer and goes on.
    env.messages.answers = {MessageAnswer::No};
    click(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(list(window)->item(0)->text(), "Step  1 Disabled");
    click(window, QStringLiteral("cmdDownload"));
    // Skips the message of the failed Verify, which is still in the list.
    EXPECT_EQ(env.messages.texts().mid(1),
              (QStringList{"Overwrite Existing Macros with data from the Bridge?",
                           "Overwrite Existing Macros with data from the Bridge?"}));
    EXPECT_EQ(env.messages.shown()[2].title, "Overwrite");
    EXPECT_EQ(list(window)->item(0)->text(), "Step  1  Delay: 90");
    window->submitPendingEdits();
    EXPECT_EQ(storedMacro(5), macroText(kDelayStep));

    // Older firmware keeps the macros further up.
    changeBridge(QStringLiteral("Kivo V1.02.02 KVNET NOV-BRIDGE"));
    // Without this the blocks of the earlier upload would be counted along with those of the older
    // layout.
    memory.clearBlockLog();
    choose(window, "optComMode_0");
    click(window, QStringLiteral("cmdUploadCurrent"));
    EXPECT_EQ(memory.blocksWritten(1), blockRange(136, 495));
    EXPECT_EQ(clippedTexts(window), QStringList());
}

// An Upload while the step editor shows changes not saved asks first: Cancel sends nothing, No sends the
// macro as its step list shows it and says so, Yes saves the step and sends it. Verify says when it
// compared without the changes.
TEST_F(BridgeMacroWindowTest, AnUploadWithUnsavedStepChangesAsksWhetherToSaveThemFirst) {
    BridgeMacroWindow* window = openOnDelayStep();
    ASSERT_NE(window, nullptr);
    // Limits the transfers to the edited macro, blocks 40 to 45.
    clickControl(control<QRadioButton>(window, "optComMode_1"));
    ASSERT_EQ(window->selectedStep(), 0);
    const QString question =
        QStringLiteral("Step 1 of macro 1 has changes that are not saved.  Save them before the upload?");
    const auto clickButton = [window](const char* name) {
        clickControl(control<QPushButton>(window, QString::fromLatin1(name)));
    };
    retypeBox(control<QLineEdit>(window, "Text1_1"), QStringLiteral("05"));
    // textsOf runs the action with the given answers and returns the messages it caused, so each
    // step of the test is judged by its own messages.
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUploadCurrent"); }, {MessageAnswer::Cancel}),
              QStringList{question});
    EXPECT_EQ(memory.blocksWritten(1), QList<int>());

    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUploadCurrent"); }, {MessageAnswer::No}),
              (QStringList{question,
                           "The bridge was sent macro 1 as stored, not the changes shown to step 1, "
                           "which are not saved."}));
    EXPECT_EQ(memory.blocksWritten(1), blockRange(40, 45));
    // The bridge has the 90 seconds still stored, not the 5 minutes and 30 seconds on screen.
    EXPECT_EQ(bridgeBytes(1, 40, 12), QByteArray::fromHex(kDelayStep.toLatin1()));
    EXPECT_EQ(text(window, "Text1_1"), "05") << "the change is still shown";
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdVerify"); }),
              QStringList{"Verify Passed\r\nThe bridge was compared with macro 1 as stored, not the changes "
                          "shown to step 1, which are not saved."});

    memory.clearBlockLog();
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdUploadCurrent"); }, {MessageAnswer::Yes}),
              QStringList{question});
    // 5 minutes and 30 seconds are 330 = 0x014A, stored low byte first as 4A 01.
    const QString saved = QStringLiteral("21004A010000000000000000");
    EXPECT_EQ(text(window, "txtMacro").left(24), saved);
    EXPECT_EQ(bridgeBytes(1, 40, 12), QByteArray::fromHex(saved.toLatin1()));
    // Once the step is saved, the editor and the macro agree, so neither button asks or adds a
    // note. A successful upload has no message of its own, which leaves one text.
    EXPECT_EQ(env.messages.textsOf([&] {
        clickButton("cmdVerify");
        clickButton("cmdUploadCurrent");
    }),
              QStringList{"Verify Passed"});
    window->submitPendingEdits();
    EXPECT_EQ(storedMacro(1), macroText(saved));
}

TEST_F(BridgeMacroWindowTest, CancelDuringMacroTenLeavesTheRestUnwrittenAndTheWindowAsItWas) {
    connectBridge();
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    control<RecordNavigator>(window, "Data1")->moveRequested(2);
    // The handler runs inside the upload, as the bar moves. The bar reaches 10 before macro 10 is
    // sent, so the click stops the transfer between two macros.
    const QMetaObject::Connection cancel =
        QObject::connect(uploading()->progressBar(), &QProgressBar::valueChanged, uploading(), [](int value) {
            if (value == 10)
                uploading()->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        });
    click(window, QStringLiteral("cmdUploadCurrent"));
    // The dialog lives on, and the handler would cancel any later transfer that reaches 10.
    QObject::disconnect(cancel);
    // The cancel question has no scripted answer and gets the default, which confirms. The second
    // message follows because the macros already written stay in the bridge.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Cancel Incomplete Upload - Are you sure?",
                           "The bridge holds a partial upload of the macros.  Please repeat the upload."}));
    // 9 macros of 6 blocks are 54 blocks, 40 to 93.
    EXPECT_EQ(memory.blocksWritten(1), blockRange(40, 93)) << "macros 1 to 9 written, 10 to 60 not sent";
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
    EXPECT_FALSE(uploading()->isVisible());
    EXPECT_EQ(window->currentRow(), 2);
}

TEST_F(BridgeMacroWindowTest, DownloadFromAnErasedBridgeStoresZerosAndVerifyFailsUntilAnUpload) {
    connectBridge();
    // Each macro now reads as 768 F digits, which the Download turns into zeros before it stores
    // them.
    memory.setErasedValue(0xFF);
    storeMacro(3, macroText(kSceneStep));
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite Existing Macros with data from the Bridge?"});
    EXPECT_EQ(uploading()->windowTitle(), "");
    // A single distinct value means that each row was replaced, macro 3 with its scene included.
    // No submitPendingEdits comes first: a full Download stores the rows itself.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT macroData FROM BridgeMacro")),
              QStringList{QString(768, QLatin1Char('0'))});
    EXPECT_EQ(memory.blockWrites(), 0);

    env.messages.clear();
    // Verify compares the bytes as they are in the bridge, FF against the zeros just stored. It
    // passes only after the Upload has written real zeros.
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify failed"});
    click(window, QStringLiteral("cmdUploadCurrent"));
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), (QStringList{"Verify failed", "Verify Passed"}));
}

TEST_F(BridgeMacroWindowTest, TheShownStepChosenAgainShowsItsStoredStepAgain) {
    connectBridge();
    storeMacro(1, kSceneStep);
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(list(window)->currentRow(), 0);
    // Changes the editor without saving: the enabled step is switched off and turned into a pause.
    control<QCheckBox>(window, "Check1")->click();
    choose(window, "optType_1");
    // The row is already current, so the list reports no change of row; the click itself has to
    // bring the stored step back.
    clickLine(list(window), 0);
    EXPECT_TRUE(control<QCheckBox>(window, "Check1")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "optType_0")->isChecked());
    EXPECT_EQ(text(window, "txtBuffer"), kSceneStep);
}

TEST_F(BridgeMacroWindowTest, AFailedBlockEndsEachTransferWithItsMessageAndChangesNoRow) {
    connectBridge();
    storeMacro(1, macroText(kSceneStep));
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    memory.setRefusingWrites(true);
    click(window, QStringLiteral("cmdUploadCurrent"));
    // One message, although there are 60 macros to send: the first refused block ends the upload.
    EXPECT_EQ(env.messages.texts(), QStringList{"Upload aborted"});
    EXPECT_EQ(env.messages.shown()[0].title, "Abort");
    memory.setRefusingWrites(false);

    env.messages.clear();
    // Block 42 is the third of macro 1, so two blocks can be read before the transfer fails. Their
    // bytes must not reach the row or the list.
    memory.setBlockUnreadable(42);
    choose(window, "optComMode_1");
    click(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Overwrite Existing Macros with data from the Bridge?", "Download aborted"}));
    EXPECT_EQ(list(window)->item(0)->text().left(12), "Step  1  Ro:");
    // If the window had kept a part of the download, this would store it and the next check would
    // see it.
    window->submitPendingEdits();
    EXPECT_EQ(storedMacro(1), macroText(kSceneStep));
    env.messages.clear();
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify aborted"});

    // A full Download stops at macro 1 and stores nothing for it.
    env.messages.clear();
    choose(window, "optComMode_0");
    click(window, QStringLiteral("cmdDownload"));
    // Block 42 still cannot be read. Taking the last message passes over the overwrite question.
    EXPECT_EQ(env.messages.texts().last(), "Download aborted");
    EXPECT_EQ(storedMacro(1), macroText(kSceneStep));
    // A failed transfer, too, must leave the window ready for use.
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(BridgeMacroWindowTest, TheBridgeTypeDecidesTheWarningAndAnRs232BridgeAsksBeforeAnUpload) {
    connectBridge();
    changeBridge(QStringLiteral("Kivo V1.02.03 KVNET SER-BRIDGE"));
    BridgeMacroWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text(window, "lblInfo"), "Warning: The connected bridge does not support Macros!");
    // This type of bridge keeps custom strings from block 40 on, where the macros would go, hence
    // the question before anything is written. No must leave its memory untouched.
    env.messages.answers = {MessageAnswer::No};
    click(window, QStringLiteral("cmdUploadCurrent"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, "Overwrite");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(memory.blockWrites(), 0);
    // The default answer accepts this time: the upload is not forbidden, and all 60 macros are
    // sent.
    click(window, QStringLiteral("cmdUploadCurrent"));
    EXPECT_EQ(memory.blocksWritten(1), blockRange(40, 399));

    env.messages.clear();
    click(window, QStringLiteral("cmdVerify"));
    click(window, QStringLiteral("cmdDownload"));
    // Both buttons are turned down at once: the Download does not even get to its overwrite
    // question.
    EXPECT_EQ(env.messages.texts(), (QStringList{"The connected Bridge does not support this feature.",
                                                 "The connected Bridge does not support this feature."}));
    EXPECT_EQ(clippedTexts(window), QStringList());
}

}  // namespace
}  // namespace kestal::test
