// The Pronto codes window: the listing as built, copying a code by double-click only with "Auto Clip",
// the user's clipboard left alone otherwise, and a multi-room build abandoned by a settings change.
#include "pronto_codes_window.h"
#include "common/design_font.h"
#include "support/clipped_text.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace kestal;
using namespace kestal::radio;

namespace {

// Each test starts with a shown but unbuilt window and a marked clipboard. `settings` is declared
// before `window` because the window's source reads it: members are destroyed in reverse order, so
// the window goes first.
class ProntoCodesWindowTest : public testing::Test {
  protected:
    ProntoCodesWindowTest() {
        // A known text on the clipboard, so that a test can tell whether the window wrote there.
        QGuiApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));
        settings.commands = {12, 1, 2, 3, 4, 32, 48};
        // The source hands over a copy at each call, so a test changes `settings` directly and the
        // next build picks the change up.
        window.setSettingsSource([this] { return settings; });
        window.show();
    }

    QPlainTextEdit* text1() { return window.findChild<QPlainTextEdit*>(QStringLiteral("Text1")); }
    QLineEdit* text2() { return window.findChild<QLineEdit*>(QStringLiteral("Text2")); }

    // Double-clicks the middle of the first occurrence of `text` in the listing.
    void doubleClickOn(const QString& text) {
        // The found cursor selects the match. Moving it to the middle of the text gives a
        // rectangle inside the word, in viewport coordinates, which is why the double-click goes
        // to the viewport.
        QTextCursor cursor = text1()->document()->find(text);
        ASSERT_FALSE(cursor.isNull()) << text.toStdString();
        cursor.setPosition(cursor.selectionStart() + text.size() / 2);
        const QPoint point = text1()->cursorRect(cursor).center();
        QTest::mouseDClick(text1()->viewport(), Qt::LeftButton, {}, point);
    }

    ProntoSettings settings;
    ProntoCodesWindow window;
};

}  // namespace

TEST_F(ProntoCodesWindowTest, RefreshShowsTheListingAndLeavesTheClipboardAlone) {
    EXPECT_EQ(window.objectName(), QStringLiteral("ProntoCodes"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pronto codes"));
    EXPECT_TRUE(text2()->text().isEmpty());
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(window.listing(), prontoListing(settings));
    // The listing itself ends its lines with CR LF; the text box gives them back as plain LF.
    EXPECT_TRUE(
        text1()->toPlainText().startsWith(QStringLiteral("Single Room Mode\n================\nOFF  ")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));
    // The padded name column lines up: every character of the listing is drawn in one width.
    EXPECT_EQ(unevenCharacters(text1()->font(), text1()->toPlainText()), QString());
    EXPECT_EQ(test::clippedTexts(&window), QStringList());
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("Command2")), Qt::LeftButton);
    EXPECT_TRUE(window.isHidden());
}

TEST_F(ProntoCodesWindowTest, ADoubleClickCopiesACodeOnlyWithAutoClip) {
    window.command1Click();
    doubleClickOn(QStringLiteral("Scene 2"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));

    // System 0 and command 12 give the code on the OFF row, so the text is found in the listing
    // built above.
    const QString code = prontoCode(0, 12);
    doubleClickOn(code);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
    EXPECT_EQ(text2()->text(), code);
    EXPECT_TRUE(text1()->toolTip().isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));
    // Auto Clip was on until this click. Turning it off hides the copied-code box and brings up
    // the tool tip.
    window.findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
    EXPECT_TRUE(text2()->isHidden());
    EXPECT_EQ(text1()->toolTip(), QStringLiteral("Pronto codes for Kivo functions"));
    // The double-click still selects the whole code, but the clipboard keeps the text put there
    // above.
    doubleClickOn(prontoCode(0, 3));
    EXPECT_EQ(text1()->textCursor().selectedText(), prontoCode(0, 3));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));
}

TEST_F(ProntoCodesWindowTest, ASettingsChangeAbandonsAMultiRoomBuildAndRefreshMeanwhileIsIgnored) {
    settings.modeIndex = 2;
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    // Stays 0 if the timer never fires during the build, so the check for 256 also proves that the
    // lambda ran.
    int seenMaximum = 0;
    // A zero timer fires when events are next processed, which here happens inside
    // updateProntoCodes(). The refresh in it must not start a second build, and the settings mark
    // must end the first.
    QTimer::singleShot(0, &window, [&] {
        seenMaximum = progress->maximum();
        EXPECT_TRUE(window.isBuilding());
        window.command1Click();
        window.markSettingsChanged();
    });
    window.updateProntoCodes();
    EXPECT_EQ(seenMaximum, 256);
    EXPECT_FALSE(window.isBuilding());
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(window.listing(), QString::fromUtf16(kProntoStaleNotice));

    // Abandoning a build leaves no lasting state: the next refresh gives the full listing.
    window.command1Click();
    EXPECT_EQ(window.listing(), prontoListing(settings));
}
