// The RS-232 bridge's custom strings window against the simulated bridge over loopback TCP: a row decoded
// into the boxes, Save storing the record (with the destination boxes), Paste, and Upload, Download and
// Verify of the stored rows in bank 1 block n + 39.
#include "bridge_custom_strings_window.h"
#include "bridge_window_fixture.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "shell/program_exit.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

namespace kestal::test {
namespace {

const QString kSerBridge = QStringLiteral("Kivo V1.02.03 KVNET SER-BRIDGE");

class BridgeCustomStringsWindowTest : public BridgeWindowFixture {
  protected:
    BridgeCustomStringsWindowTest() { env.clock.setGraceMs(kInProcessPeersGraceMs); }
    BridgeCustomStringsWindow* openFromMenu() {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QStringLiteral("mnuCustomStrings"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return WindowRegistry::loaded<BridgeCustomStringsWindow>();
    }
    void storeString(int number, const QString& record) {
        sql(QStringLiteral("UPDATE CustomString SET String = '%1' WHERE StringNum = %2;")
                .arg(record)
                .arg(number));
    }
    QString storedString(int number) const {
        return rows(QStringLiteral("SELECT String FROM CustomString WHERE StringNum = %1").arg(number))
            .value(0);
    }
    static QString padded(const QString& digits) { return digits.leftJustified(128, QLatin1Char('0')); }
    static void type(const QWidget* window, const char* name, const QString& text) {
        control<QLineEdit>(window, QString::fromLatin1(name))->setText(text);
    }
    static QPlainTextEdit* edit(const QWidget* window) { return control<QPlainTextEdit>(window, "txtEdit"); }
};

TEST_F(BridgeCustomStringsWindowTest, OpensOnStringOneDecodedAndRefusesTransfersToOtherBridges) {
    connectBridge();
    storeString(1, QStringLiteral("0DC8010203045000") + QByteArray("Hello\r\n").toHex().toUpper());
    BridgeCustomStringsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "frmBridge232");
    EXPECT_EQ(window->windowTitle(), "232 Bridge Custom Strings");
    EXPECT_EQ(window->size(), QSize(twipsToPixels(11730), twipsToPixels(7440)));
    EXPECT_EQ(control<RecordNavigator>(window, "Data1")->caption(), "String 1");
    EXPECT_EQ(text(window, "txtComment"), "String  1");
    EXPECT_TRUE(control<QCheckBox>(window, "chkEnabled")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "optOutput_1")->isChecked());
    EXPECT_EQ(text(window, "txtLength"), " 56");
    EXPECT_EQ(text(window, "txtIpDot_0"), " 1");
    EXPECT_EQ(text(window, "txtIpDot_3"), " 4");
    EXPECT_EQ(text(window, "txtPort"), " 80");
    EXPECT_EQ(edit(window)->toPlainText(), "Hello\\r\\n" + QStringLiteral("\\x000").repeated(49));
    EXPECT_EQ(text(window, "txtBuffer").size(), 128);

    EXPECT_EQ(text(window, "lblWarning"), "Not supported on connected bridge");
    for (const char* name : {"cmdVerify", "cmdDownload", "cmdUploadCurrent"})
        EXPECT_FALSE(control<QPushButton>(window, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(control<QRadioButton>(window, "optComMode_1")->isChecked());
    EXPECT_EQ(window->focusWidget(), control<QRadioButton>(window, "optComMode_1"));
    EXPECT_EQ(control<QRadioButton>(window, "optComMode_1")->nextInFocusChain(),
              control<QRadioButton>(window, "optComMode_0"));
    EXPECT_EQ(control<QRadioButton>(window, "optComMode_0")->nextInFocusChain(),
              control<QPushButton>(window, "cmdVerify"));

    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/frmBridge232.png"));
    {
        const ScopedFontSize larger(12);
        BridgeCustomStringsWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
        grown.grab().save(QStringLiteral("/tmp/frmBridge232-12pt.png"));
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(BridgeCustomStringsWindowTest, SaveStoresTheRecordWithItsDestinationAndKeepsTheFirst56Bytes) {
    connectBridge();
    BridgeCustomStringsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    control<RecordNavigator>(window, "Data1")->moveRequested(4);
    EXPECT_EQ(control<RecordNavigator>(window, "Data1")->caption(), "String 5");
    control<QCheckBox>(window, "chkEnabled")->click();
    control<QRadioButton>(window, "optOutput_2")->click();
    type(window, "txtIpDot_0", QStringLiteral("192"));
    type(window, "txtIpDot_1", QStringLiteral("168"));
    type(window, "txtIpDot_3", QStringLiteral("20"));
    type(window, "txtPort", QStringLiteral("4001"));
    edit(window)->setPlainText(QStringLiteral("ON\\x041\nok"));
    click(window, QStringLiteral("cmdSave"));
    EXPECT_EQ(storedString(5), padded(QStringLiteral("0907C0A80014A10F4F4E410D0A6F6B")));
    EXPECT_EQ(edit(window)->toPlainText(), "ONA\\r\\nok");
    EXPECT_EQ(text(window, "txtLength"), " 7");
    EXPECT_EQ(window->currentRow(), 4);

    // A box outside its range refuses the Save, naming itself and its range as every number box does.
    type(window, "txtPort", QStringLiteral("65536"));
    click(window, QStringLiteral("cmdSave"));
    type(window, "txtPort", QStringLiteral("80"));
    type(window, "txtIpDot_2", QStringLiteral("x"));
    click(window, QStringLiteral("cmdSave"));
    EXPECT_EQ(env.messages.texts(), (QStringList{"Port must be a whole number from 0 to 65535.",
                                                 "IP Address 3 must be a whole number from 0 to 255."}));
    EXPECT_EQ(storedString(5), padded(QStringLiteral("0907C0A80014A10F4F4E410D0A6F6B")));

    // 57 bytes: the first 56 are kept.
    env.messages.clear();
    type(window, "txtIpDot_2", QStringLiteral("0"));
    edit(window)->setPlainText(QString(57, QLatin1Char('a')));
    click(window, QStringLiteral("cmdSave"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "String too long.  It will be truncated to  56 Characters.");
    EXPECT_EQ(env.messages.shown()[0].title, "Size error");
    EXPECT_EQ(storedString(5), QStringLiteral("0938C0A800145000") + QStringLiteral("61").repeated(56));

    // Paste: checked, confirmed, stored when the row is left.
    env.messages.clear();
    QGuiApplication::clipboard()->setText(QString(127, QLatin1Char('0')));
    click(window, QStringLiteral("cmdPaste"));
    const QString pasted = padded(QStringLiteral("01020000000000004142"));
    QGuiApplication::clipboard()->setText(pasted.toLower());
    env.messages.answers = {MessageAnswer::Cancel};
    click(window, QStringLiteral("cmdPaste"));
    click(window, QStringLiteral("cmdPaste"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Invalid format!", "Overwrite current Text?", "Overwrite current Text?"}));
    EXPECT_EQ(env.messages.shown()[1].title, "Import Text");
    EXPECT_EQ(edit(window)->toPlainText(), "AB");
    EXPECT_NE(storedString(5), pasted.toLower());
    control<RecordNavigator>(window, "Data1")->moveRequested(0);
    EXPECT_EQ(storedString(5), pasted.toLower());
}

TEST_F(BridgeCustomStringsWindowTest, TransfersMoveTheStoredRowsToBlocksNPlus39) {
    connectBridge();
    changeBridge(kSerBridge);
    storeString(1, QStringLiteral("0103") + QByteArray("abc").toHex().toUpper());
    storeString(128, QStringLiteral("01010000000000007A"));
    BridgeCustomStringsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(control<QLabel>(window, "lblWarning")->isVisible());
    // An edit not saved travels only when the user says so: No sends the stored string, and says so.
    const QString storedText = edit(window)->toPlainText();
    edit(window)->setPlainText(QStringLiteral("unsaved"));
    env.messages.answers = {MessageAnswer::No};
    click(window, QStringLiteral("cmdUploadCurrent"));
    EXPECT_EQ(memory.blocksWritten(1), QList<int>{40});
    EXPECT_EQ(bridgeBytes(1, 40, 64), QByteArray::fromHex(padded(QStringLiteral("0103616263")).toLatin1()));
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{"String 1 has changes that are not saved.  Save them before the upload?",
                     "The bridge was sent string 1 as stored, not the changes shown, which are not saved."}));
    env.messages.clear();
    // Typed back, the string is as stored again: nothing to ask.
    edit(window)->setPlainText(storedText);

    memory.clearBlockLog();
    control<QRadioButton>(window, "optComMode_0")->click();
    click(window, QStringLiteral("cmdUploadCurrent"));
    QList<int> blocks;
    for (int block = 40; block <= 167; ++block)
        blocks << block;
    EXPECT_EQ(memory.blocksWritten(1), blocks);
    EXPECT_EQ(bridgeBytes(1, 167, 9), QByteArray::fromHex("01010000000000007A"));
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify passed"});

    // The bridge's copy changes: Verify fails, Download stores it in the row.
    putBridgeBytes(1, 60, QByteArray::fromHex("0501"));
    env.messages.clear();
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify failed"});
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    click(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(storedString(21), padded(QStringLiteral("0501")));
    EXPECT_EQ(storedString(1), padded(QStringLiteral("0103616263")));

    // "Current" with a number no row carries fails to verify; a row numbered 0 is a data error for an
    // upload and ends a download.
    env.messages.clear();
    control<QRadioButton>(window, "optComMode_1")->click();
    type(window, "txtNum", QStringLiteral("129"));
    click(window, QStringLiteral("cmdVerify"));
    type(window, "txtNum", QStringLiteral("1"));
    sql(QStringLiteral("UPDATE CustomString SET StringNum = 0 WHERE StringNum = 2;"));
    control<QRadioButton>(window, "optComMode_0")->click();
    memory.clearBlockLog();
    click(window, QStringLiteral("cmdUploadCurrent"));
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{"Verify failed\r\nThe bridge was compared with string 129 as stored, not the changes "
                     "shown, which are not saved.",
                     "Data error"}));
    EXPECT_EQ(memory.blocksWritten(1).size(), 127);

    // A string that cannot be read ends the run and is named; its row is kept.
    env.messages.clear();
    memory.setBlockUnreadable(40);
    click(window, QStringLiteral("cmdDownload"));
    click(window, QStringLiteral("cmdVerify"));
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{"String 1 could not be read from the bridge.  Download stopped.", "Verify failed"}));
    EXPECT_EQ(storedString(1), padded(QStringLiteral("0103616263")));
    memory.setBlockUnreadable(40, false);

    env.messages.clear();
    memory.setRefusingWrites(true);
    control<QRadioButton>(window, "optComMode_1")->click();
    click(window, QStringLiteral("cmdUploadCurrent"));
    EXPECT_EQ(env.messages.texts(),
              QStringList{"String 1 could not be written to the bridge.  Upload stopped."});
    for (const char* name : {"cmdVerify", "cmdDownload", "cmdUploadCurrent"})
        EXPECT_TRUE(control<QPushButton>(window, QString::fromLatin1(name))->isEnabled()) << name;
}

// As a user edits the shown string and clicks Upload without saving: the window asks whether to save
// first. Cancel sends nothing; No sends the stored string and says so afterwards; Yes stores what is
// shown and sends it. Verify compares with the stored string and says so while the edit is not saved.
TEST_F(BridgeCustomStringsWindowTest, AnUploadWithUnsavedChangesAsksWhetherToSaveThemFirst) {
    connectBridge();
    changeBridge(kSerBridge);
    const QString storedRecord = padded(QStringLiteral("0103") + QByteArray("abc").toHex().toUpper());
    storeString(1, storedRecord);
    BridgeCustomStringsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
    const QByteArray storedBytes = QByteArray::fromHex(storedRecord.toLatin1());
    const auto clickButton = [window](const char* name) {
        QTest::mouseClick(control<QPushButton>(window, QString::fromLatin1(name)), Qt::LeftButton);
        processPendingEvents();
    };
    // An option button takes clicks on its round box.
    const auto chooseScope = [window](const char* name) {
        auto* option = control<QRadioButton>(window, QString::fromLatin1(name));
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        EXPECT_TRUE(option->isChecked()) << name;
    };
    const QString question =
        QStringLiteral("String 1 has changes that are not saved.  Save them before the upload?");
    const QString storedNote =
        QStringLiteral("The bridge was sent string 1 as stored, not the changes shown, which are not saved.");

    // The escaped text typed anew.
    QPlainTextEdit* text = edit(window);
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("Lights on\\r"));

    env.messages.answers = {MessageAnswer::Cancel};
    clickButton("cmdUploadCurrent");
    ASSERT_EQ(env.messages.texts(), QStringList{question});
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(env.messages.shown()[0].title, "Upload");
    EXPECT_EQ(memory.blocksWritten(1), QList<int>());
    EXPECT_EQ(storedString(1), storedRecord);

    env.messages.clear();
    env.messages.answers = {MessageAnswer::No};
    clickButton("cmdUploadCurrent");
    EXPECT_EQ(env.messages.texts(), (QStringList{question, storedNote}));
    EXPECT_EQ(memory.blocksWritten(1), QList<int>{40});
    EXPECT_EQ(bridgeBytes(1, 40, 64), storedBytes);
    EXPECT_EQ(storedString(1), storedRecord);
    EXPECT_EQ(text->toPlainText(), "Lights on\\r") << "the edit is still shown";

    env.messages.clear();
    clickButton("cmdVerify");
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Verify passed\r\nThe bridge was compared with string 1 as stored, not the changes "
                          "shown, which are not saved."});

    // "All" asks the same and names the string whose changes stay unsaved.
    env.messages.clear();
    memory.clearBlockLog();
    chooseScope("optComMode_0");
    env.messages.answers = {MessageAnswer::No};
    clickButton("cmdUploadCurrent");
    EXPECT_EQ(env.messages.texts(),
              (QStringList{question,
                           "The bridge was sent the strings as stored, not the changes shown to string "
                           "1, which are not saved."}));
    EXPECT_EQ(memory.blocksWritten(1).size(), 128);
    EXPECT_EQ(bridgeBytes(1, 40, 64), storedBytes);
    chooseScope("optComMode_1");

    // Yes stores what is shown and sends that; Verify then compares it without a note.
    env.messages.clear();
    memory.clearBlockLog();
    env.messages.answers = {MessageAnswer::Yes};
    clickButton("cmdUploadCurrent");
    const QString shownRecord =
        padded(QStringLiteral("010A616263000000") + QByteArray("Lights on\r").toHex().toUpper());
    EXPECT_EQ(env.messages.texts(), QStringList{question});
    EXPECT_EQ(storedString(1), shownRecord);
    EXPECT_EQ(memory.blocksWritten(1), QList<int>{40});
    EXPECT_EQ(bridgeBytes(1, 40, 64), QByteArray::fromHex(shownRecord.toLatin1()));
    env.messages.clear();
    clickButton("cmdVerify");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify passed"});
    clickButton("cmdUploadCurrent");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verify passed"}) << "nothing unsaved: nothing to ask";
}

// A Download over changes not saved asks first: No downloads nothing; Yes downloads and the window shows
// the downloaded string as stored, so no later move writes the text shown before back over it. Without
// changes the window shows the downloaded string at once; a changed comment, which never travels, stays.
TEST_F(BridgeCustomStringsWindowTest, ADownloadOverUnsavedChangesAsksAndThenShowsWhatIsStored) {
    connectBridge();
    changeBridge(kSerBridge);
    storeString(1, padded(QStringLiteral("0103000000000000") + QByteArray("abc").toHex().toUpper()));
    const QString bridgeRecord =
        padded(QStringLiteral("0102000000000000") + QByteArray("on").toHex().toUpper());
    putBridgeBytes(1, 40, QByteArray::fromHex(bridgeRecord.toLatin1()));
    BridgeCustomStringsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
    const QString storedRecord = storedString(1);
    const QString question = QStringLiteral(
        "String 1 has changes that are not saved.  The download replaces them.  Download anyway?");
    const auto clickButton = [window](const char* name) {
        QTest::mouseClick(control<QPushButton>(window, QString::fromLatin1(name)), Qt::LeftButton);
        processPendingEvents();
    };
    // The escaped text typed anew, not saved.
    QPlainTextEdit* shown = edit(window);
    QTest::mouseClick(shown->viewport(), Qt::LeftButton);
    QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(shown, QStringLiteral("Lights off"));

    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdDownload"); }, {MessageAnswer::No}),
              QStringList{question});
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(env.messages.shown()[0].title, "Download");
    EXPECT_EQ(storedString(1), storedRecord);
    EXPECT_EQ(shown->toPlainText(), "Lights off");

    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdDownload"); }, {MessageAnswer::Yes}),
              QStringList{question});
    EXPECT_EQ(storedString(1), bridgeRecord);
    EXPECT_EQ(shown->toPlainText().left(2), "on") << "the downloaded string is shown";
    EXPECT_EQ(text(window, "txtLength"), " 2");
    // Moving away and back keeps the download in the row.
    click(control<RecordNavigator>(window, "Data1"), QStringLiteral("Next"));
    click(control<RecordNavigator>(window, "Data1"), QStringLiteral("Previous"));
    EXPECT_EQ(storedString(1), bridgeRecord);
    EXPECT_EQ(edit(window)->toPlainText().left(2), "on");

    // A pasted record, which the row takes when it is left: after a Download answered Yes the move
    // keeps the downloaded string, not the pasted one.
    const QString pasted = padded(QStringLiteral("0101000000000000") + QByteArray("P").toHex().toUpper());
    QGuiApplication::clipboard()->setText(pasted);
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    clickButton("cmdPaste");
    EXPECT_EQ(edit(window)->toPlainText().left(1), "P");
    clickButton("cmdDownload");
    EXPECT_EQ(env.messages.texts(), (QStringList{"Overwrite current Text?", question}));
    click(control<RecordNavigator>(window, "Data1"), QStringLiteral("Next"));
    click(control<RecordNavigator>(window, "Data1"), QStringLiteral("Previous"));
    EXPECT_EQ(storedString(1), bridgeRecord);
    EXPECT_EQ(edit(window)->toPlainText().left(2), "on");

    // Without changes nothing is asked; the window shows the new download at once. The comment stays.
    putBridgeBytes(1, 40, QByteArray::fromHex(storedRecord.toLatin1()));
    retypeBox(control<QLineEdit>(window, "txtComment"), QStringLiteral("Porch"));
    EXPECT_EQ(env.messages.textsOf([&] { clickButton("cmdDownload"); }), QStringList());
    EXPECT_EQ(storedString(1), storedRecord);
    EXPECT_EQ(edit(window)->toPlainText().left(3), "abc");
    EXPECT_EQ(text(window, "txtComment"), "Porch");
    EXPECT_EQ(rows(QStringLiteral("SELECT Comment FROM CustomString WHERE StringNum = 1")),
              QStringList{"Porch"});
}

// The string number box holds a whole number of the 128 strings before the row or a transfer takes it:
// text that only starts with one, or none, is never string 0, stored as no number, or the number it
// starts with.
TEST_F(BridgeCustomStringsWindowTest, AStringNumberThatIsNoWholeNumberIsRefused) {
    connectBridge();
    changeBridge(kSerBridge);
    BridgeCustomStringsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString refusal = QStringLiteral("String Number must be a whole number from 1 to 128.");
    auto* number = control<QLineEdit>(window, "txtNum");
    for (const char* typed : {"5abc", "abc", "", "2.5", "0", "129"}) {
        SCOPED_TRACE(typed);
        retypeBox(number, QString::fromLatin1(typed));
        env.messages.clear();
        memory.clearBlockLog();
        env.messages.answers = {MessageAnswer::Yes};
        QTest::mouseClick(control<QPushButton>(window, "cmdUploadCurrent"), Qt::LeftButton);
        processPendingEvents();
        EXPECT_EQ(env.messages.texts(),
                  (QStringList{"String " + QString::fromLatin1(typed) +
                                   " has changes that are not saved.  Save them before the upload?",
                               refusal}));
        EXPECT_EQ(memory.blocksWritten(1), QList<int>());
        // The navigator keeps the row shown; its number stays.
        env.messages.clear();
        click(control<RecordNavigator>(window, "Data1"), QStringLiteral("Next"));
        EXPECT_EQ(env.messages.texts(), QStringList{refusal});
        EXPECT_EQ(window->currentRow(), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT StringNum FROM CustomString WHERE rowid = 1")),
                  QStringList{"1"});
    }
}

// The program's end asked for while every string goes to the bridge: it asks the transfer's question
// first. No lets the upload run whole; Yes stops it at the string in hand, says what the bridge holds and
// then ends the program.
TEST_F(BridgeCustomStringsWindowTest, QuittingDuringTheUploadAsksFirstAndEndsOnceItHasEnded) {
    connectBridge();
    changeBridge(kSerBridge);
    BridgeCustomStringsWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    control<QRadioButton>(window, "optComMode_0")->click();
    std::optional<bool> accepted;
    int writes = 0;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QLatin1String("BWRI")) && ++writes == 10)
            accepted = mainWindow()->close();
        return std::nullopt;
    });
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        memory.clearBlockLog();
        env.messages.clear();
        env.messages.answers = {answer};
        writes = 0;
        accepted.reset();
        click(window, QStringLiteral("cmdUploadCurrent"));
        processPendingEvents();
        EXPECT_EQ(accepted, false) << "the main window stays while the upload runs";
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(memory.blocksWritten(1).size(), 128);
            EXPECT_EQ(env.messages.texts(), QStringList{"Cancel Incomplete Upload - Are you sure?"});
            EXPECT_FALSE(programExit().isRequested());
        } else {
            EXPECT_LE(memory.blocksWritten(1).size(), 10);
            EXPECT_EQ(env.messages.texts(),
                      (QStringList{"Cancel Incomplete Upload - Are you sure?",
                                   "The bridge holds a partial upload of the custom strings.  Please repeat "
                                   "the upload."}));
            EXPECT_TRUE(programExit().isRequested());
            EXPECT_FALSE(mainWindow()->isVisible());
        }
    }
}

}  // namespace
}  // namespace kestal::test
