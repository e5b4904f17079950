/*
 * Drives the reception settings window with simulated clicks and keys and checks three places: the
 * controls, the record that readers see through receptionSettings(), and the reception row in the
 * database. A typed text that its box takes reaches the record at once, but the row only when the
 * window closes, is unloaded or pending edits are submitted. A window reads the row when it is
 * created, so the tests change the row by SQL while none is loaded and then open one. close()
 * deletes the window, so a test must take a new pointer from open() afterwards.
 */
#include "reception_mode.h"

#include "common/design_font.h"
#include "common/pending_edits.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/twips.h"
#include "common/window_registry.h"
#include "password_hash.h"
#include "reception_fixture.h"
#include "reception_registration.h"
#include "shell/main_window_seams.h"
#include "support/clipped_text.h"
#include "support/recording_style_dialogs.h"
#include "support/stub_windows.h"
#include "support/user_gestures.h"
#include "unlock_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace kestal::test {
namespace {

// Adds the gestures and lookups the tests share, and takes the subsystem's registration back for
// those tests that asked for it. Controls are found by object name, so these tests fix the names
// as much as the captions.
class ReceptionModeTest : public ReceptionTest {
  protected:
    void TearDown() override {
        // The menu entry and the two hooks live outside the fixture and would otherwise carry over
        // into the next test. They are removed before the base class unloads the windows and
        // forgets the project.
        if (registered_) {
            mainWindowSeams().menuWindows.remove(QStringLiteral("mnuReception"));
            unlockMainWindowOpener() = nullptr;
            receptionDeskUpdate() = nullptr;
        }
        ReceptionTest::TearDown();
    }
    // Registers the subsystem as the program does (its menu window, the desk behind the panel button);
    // the end of the test takes it back.
    void registerSubsystem() {
        registerReceptionSubsystem();
        registered_ = true;
    }
    ReceptionMode* open() {
        auto* window = WindowRegistry::instance<ReceptionMode>();
        // Showing is a step of its own, because the registry can hold this window loaded but
        // hidden.
        window->show();
        return window;
    }
    // Closes the window as the user does; it stores and goes away.
    void close(ReceptionMode* window) {
        window->close();
        // The window goes away through a deferred delete event, which no running event loop would
        // deliver here. Sending it by hand makes the window really go, so that the next open()
        // builds a new one from the row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(WindowRegistry::loaded<ReceptionMode>(), nullptr);
    }
    // The type is part of the search: a control of the right name but another class counts as
    // missing, and the test fails with that name in the message.
    template <class T>
    static T* child(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void click(QWidget* window, const char* name) {
        auto* control = child<QAbstractButton>(window, name);
        // A tick box takes clicks on its box and caption only: click its box.
        const QPoint at =
            qobject_cast<QCheckBox*>(control) ? QPoint(8, control->height() / 2) : control->rect().center();
        QTest::mouseClick(control, Qt::LeftButton, {}, at);
    }
    // Replaces the text key by key, so the box judges each intermediate text and not just the
    // final one. An empty text presses no key and leaves the old text standing, merely selected.
    static void type(QWidget* window, const char* name, const QString& text) {
        auto* box = child<QLineEdit>(window, name);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static QString boxText(QWidget* window, const char* name) {
        return child<QLineEdit>(window, name)->text();
    }
    static bool ticked(QWidget* window, const char* name) {
        return child<QCheckBox>(window, name)->isChecked();
    }
    // Reads what the rest of the program would see now, stored or not, whereas stored() reads the
    // row. Asking loads the window hidden if there is none.
    static QString held(const char* field) { return receptionSettings().text(QString::fromLatin1(field)); }

    RecordingMessageBoxes& boxes = messages;
    bool registered_ = false;
};

// Fixes what the window shows for the factory project: each listed control must exist with the
// right class, and its text must match character for character.
TEST_F(ReceptionModeTest, ShowsTheRecordUnderTheControlsNames) {
    ReceptionMode* window = open();
    EXPECT_EQ(window->objectName(), "ReceptionMode");
    EXPECT_EQ(window->windowTitle(), "Reception Desk");
    // A button's text() returns the raw caption, so a doubled ampersand stays doubled here
    // although the screen shows one. Runs of blanks are compared as well.
    const QList<std::pair<const char*, const char*>> captions = {
        {"Check1", "Start in Reception Desk Mode"},
        {"Check2", "Password Protect"},
        {"Command1", "Show/update Reception Mode Panel"},
        {"Command2", "Show Password"},
        {"Check3_7", "Start Full Screen"},
        {"Check4", "Enable   Drag   &&   Drop  (hold down Ctrl Key to drag)"},
        {"Check3_0", "Off"},
        {"Check3_4", "Scene 4"},
        {"Check3_5", "Fade buttons"},
        {"Check3_6", "User Defined Graphics"},
        {"Check3_8", "Background Image"},
        {"Check3_9", " Use non-blank Scene Names"},
        {"Check3_10", "Use Separate Scene NameText"},
        {"Check3_11", "2 button Curtains && Blinds mode"},
        {"Check5_0", "Show Channel Selector"},
        {"Check5_3", "Scenes control all channels"},
        {"Check5_4", "Show Sliders"},
        {"Command3", "Default"},
        {"Command4", "Default"},
        {"Command5", "Default"},
        {"Command6", "Change Font"},
        {"Command7", "..."},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(child<QAbstractButton>(window, name)->text(), QString::fromUtf8(caption)) << name;
    // Text10 shows 00000F, the last six digits of the system colour &H8000000F& in the record.
    // Text1 opens empty, and does so even when a password has been stored.
    const QList<std::pair<const char*, const char*>> texts = {
        {"Text1", ""},
        {"Text4_0", "Off"},
        {"Text4_1", "SC1"},
        {"Text4_5", "Up"},
        {"Text4_6", "Down"},
        {"Text6", "CustomIcon.gif"},
        {"Text9_0", "1212"},
        {"Text9_1", "732"},
        {"Text10", "00000F"},
        {"Text11_1", ""},
        {"Text13", "Reception Desk"},
        {"Text14", "Room"},
        {"Text15", "Unlock"},
        {"Text16", "About"},
        {"Text17", "About"},
        {"Text18", ""},
        {"Text19_0", ""},
        {"Text22", "All Channels"},
        {"Text24", "2940"},
        {"Text27", "1392"},
        {"Text28", "Sample Font"},
        {"Text29_1", "7095"},
        {"Text30_4", "840"},
        {"Text31_0", "5412"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(boxText(window, name), QString::fromUtf8(text)) << name;
    EXPECT_EQ(child<QLineEdit>(window, "Text1")->echoMode(), QLineEdit::Password);
    // Box Check3_n stands for bit n of BtnControl. The factory value is 63, that is 1+2+4+8+16+32,
    // so boxes 0 to 5 are ticked and the higher ones are not.
    for (int bit = 0; bit < kButtonOptionCount; ++bit)
        EXPECT_EQ(ticked(window, qPrintable(QStringLiteral("Check3_%1").arg(bit))), bit <= 5) << bit;
    EXPECT_FALSE(ticked(window, "Check1"));
    EXPECT_FALSE(ticked(window, "Check4"));
    EXPECT_FALSE(child<QListWidget>(window, "File1")->isVisible());
    EXPECT_EQ(child<QPlainTextEdit>(window, "Text7")->toPlainText(), held("Contact"));
    EXPECT_EQ(child<QSlider>(window, "Slider1_0")->maximum(), 255);
    // The hidden boxes of the record are no controls of the window.
    for (const char* hidden : {"Text2", "Text3", "Text5", "Text8", "Text23", "txtFont_0", "sliderPos_0"})
        EXPECT_EQ(window->findChild<QWidget*>(QString::fromLatin1(hidden)), nullptr) << hidden;
    // findChildren follows the object tree, so the captions are sorted to make the comparison
    // independent of the layout code. Comparing the whole list also catches a frame too many.
    const QStringList frames = [&] {
        QStringList captionsOfFrames;
        for (const QGroupBox* frame : window->findChildren<QGroupBox*>())
            captionsOfFrames.append(frame->title());
        captionsOfFrames.sort();
        return captionsOfFrames;
    }();
    EXPECT_EQ(frames, (QStringList{"Background Colour", "Button Control", "Button Size", "Channel Control",
                                   "Custom Descriptions", "Form size", "Grid Position", "Logo Position",
                                   "Scene Text"}));
}

class ReceptionModeFitTest : public ReceptionModeTest, public ::testing::WithParamInterface<double> {};

// Runs once for each font size given below. An empty list from clippedTexts means that the
// captions fit, and a failure prints the ones that do not.
TEST_P(ReceptionModeFitTest, EveryCaptionFitsWithThePictureListOpen) {
    // The font must be in force before the window is built and must last until the end of the
    // test, hence a named object in front of open().
    const ScopedFontSize font(GetParam());
    ReceptionMode* window = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
    // Command7 opens the picture list File1, and the captions must still fit with it on show.
    click(window, "Command7");
    EXPECT_EQ(clippedTexts(window), QStringList());
}

INSTANTIATE_TEST_SUITE_P(DesignAndLargerFont, ReceptionModeFitTest,
                         ::testing::Values(kDesignPointSize, 12.0));

// A stored 5 counts as ticked, yet the window writes just 0 or 1: the first click makes it 0, and
// the click after reopening makes it 1, not 5 again.
TEST_F(ReceptionModeTest, TheTwoSwitchesFollowTheirFields) {
    const struct {
        const char* box;
        const char* field;
    } switches[] = {{"Check1", "Enable"}, {"Check2", "PassEn"}};
    for (const auto& s : switches) {
        sql(QStringLiteral("UPDATE reception SET %1 = 5;").arg(QString::fromLatin1(s.field)));
        ReceptionMode* window = open();
        EXPECT_TRUE(ticked(window, s.box)) << s.box;
        click(window, s.box);
        EXPECT_EQ(held(s.field), "0");
        close(window);
        EXPECT_EQ(stored(QString::fromLatin1(s.field)), "0") << s.field;
        // Reopening proves that the 0 is read back from the row, since close() has deleted the
        // window that held it.
        window = open();
        EXPECT_FALSE(ticked(window, s.box));
        click(window, s.box);
        EXPECT_EQ(held(s.field), "1");
        close(window);
        EXPECT_EQ(stored(QString::fromLatin1(s.field)), "1") << s.field;
    }
    // Each round leaves its field at 1 and does not touch the other, so both readers must say yes.
    // No window is open at this point; the call reads the row through a new hidden one.
    EXPECT_TRUE(receptionSettings().startsInReceptionDesk());
    EXPECT_TRUE(receptionSettings().passwordProtected());
}

// Each click rebuilds the whole number from the boxes. From 63, clearing bit 2 gives 63-4=59,
// clearing bit 4 gives 59-16=43, and setting bit 11 gives 43+2048=2091.
TEST_F(ReceptionModeTest, ButtonBoxesRebuildTheFieldByMouseAndByKeyboard) {
    ReceptionMode* window = open();
    click(window, "Check3_2");
    EXPECT_FALSE(ticked(window, "Check3_2"));
    EXPECT_EQ(held("BtnControl"), "59");
    // A box ticked with the space bar counts as well.
    auto* scene4 = child<QCheckBox>(window, "Check3_4");
    // The space bar changes the box without any mouse press, so a window that listened to the
    // mouse alone would show the change and still hold 59.
    scene4->setFocus();
    QTest::keyClick(scene4, Qt::Key_Space);
    EXPECT_FALSE(scene4->isChecked());
    EXPECT_EQ(held("BtnControl"), "43");
    click(window, "Check3_11");
    EXPECT_EQ(held("BtnControl"), "2091");
    close(window);
    EXPECT_EQ(stored(QStringLiteral("BtnControl")), "2091");

    // 2047 is the sum of bits 0 to 10, so the boxes up to Check3_10 must be ticked and Check3_11
    // must not.
    sql(QStringLiteral("UPDATE reception SET BtnControl = '2047';"));
    window = open();
    for (int bit = 0; bit < kButtonOptionCount; ++bit)
        EXPECT_EQ(ticked(window, qPrintable(QStringLiteral("Check3_%1").arg(bit))), bit <= 10) << bit;
}

// Bit 6 disables the seven Text4 boxes and enables them again at once, without the window being
// closed. The second click matters because it shows that the boxes come back.
TEST_F(ReceptionModeTest, UserDefinedGraphicsDisablesTheCustomCaptions) {
    ReceptionMode* window = open();
    click(window, "Check3_6");
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(child<QLineEdit>(window, qPrintable(QStringLiteral("Text4_%1").arg(i)))->isEnabled())
            << i;
    click(window, "Check3_6");
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(child<QLineEdit>(window, qPrintable(QStringLiteral("Text4_%1").arg(i)))->isEnabled())
            << i;
}

// Loading and rewriting differ on purpose in this test. 37 is 32+4+1; bits 0 and 2 tick their
// boxes, while 32 ticks none and survives just as long as no box is clicked.
TEST_F(ReceptionModeTest, ChannelOptionsLoadAsTheirBoxesAndAreRewritten) {
    sql(QStringLiteral("UPDATE reception SET ChannelOptions = '37';"));
    ReceptionMode* window = open();
    for (int bit = 0; bit < kChannelOptionCount; ++bit)
        EXPECT_EQ(ticked(window, qPrintable(QStringLiteral("Check5_%1").arg(bit))), bit == 0 || bit == 2)
            << bit;
    close(window);
    // Shown, not changed: the row keeps what it held.
    EXPECT_EQ(stored(QStringLiteral("ChannelOptions")), "37");

    window = open();
    // The number is now rebuilt from the ticked boxes 0, 2 and 4: 1+4+16=21. The 32 that was in
    // the stored 37 drops out.
    click(window, "Check5_4");
    EXPECT_EQ(held("ChannelOptions"), "21");
    EXPECT_TRUE(receptionSettings().channelOption(ChannelOption::ShowSliders));
    close(window);
    EXPECT_EQ(stored(QStringLiteral("ChannelOptions")), "21");

    // A number beyond 16 bits reads as 0 and the window works on.
    sql(QStringLiteral("UPDATE reception SET ChannelOptions = '99999', BtnControl = '99999';"));
    window = open();
    for (int bit = 0; bit < kChannelOptionCount; ++bit)
        EXPECT_FALSE(ticked(window, qPrintable(QStringLiteral("Check5_%1").arg(bit)))) << bit;
    EXPECT_FALSE(ticked(window, "Check3_0"));
    // The new number comes from the boxes, which are all clear, and not from 99999, so a single
    // tick gives exactly 1.
    click(window, "Check5_0");
    EXPECT_EQ(held("ChannelOptions"), "1");
}

// The record writes a plain colour as 00 followed by blue, green and red, two hexadecimal digits
// each, and sliders 0, 1 and 2 follow the same order. Blue at 255 gives &H00FF0000&; red at 255 on
// top of it gives &H00FF00FF&.
TEST_F(ReceptionModeTest, ReleasingAColourSliderWritesTheColour) {
    ReceptionMode* window = open();
    auto* blue = child<QSlider>(window, "Slider1_0");
    auto* swatch = child<QFrame>(window, "Frame3");
    // Dragging shows the colour in the swatch and writes nothing yet.
    blue->setSliderDown(true);
    // With the slider marked as held down, this counts as a drag. Without that mark the same call
    // would write the colour at once, as a key does.
    blue->setValue(255);
    EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(held("backColour"), "&H8000000F&");
    blue->setSliderDown(false);
    // The release writes all three sliders together. Red comes out as 00 and not as the 0F that
    // Text10 had been showing, so the digits of a system colour are not loaded into the sliders.
    EXPECT_EQ(held("backColour"), "&H00FF0000&");
    EXPECT_EQ(boxText(window, "Text10"), "FF0000");
    // A key on a slider writes at once: there is no release to wait for.
    auto* red = child<QSlider>(window, "Slider1_2");
    red->setFocus();
    QTest::keyClick(red, Qt::Key_End);
    EXPECT_EQ(held("backColour"), "&H00FF00FF&");
    EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(255, 0, 255));
    close(window);
    EXPECT_EQ(stored(QStringLiteral("backColour")), "&H00FF00FF&");

    // A stored colour moves the sliders: blue, green, red from the digits.
    sql(QStringLiteral("UPDATE reception SET backColour = '&H000000FF&';"));
    window = open();
    // FF in the last pair is red, so slider 2 alone stands at 255. Reading the digits in the usual
    // web order would move slider 0 instead.
    EXPECT_EQ(child<QSlider>(window, "Slider1_0")->value(), 0);
    EXPECT_EQ(child<QSlider>(window, "Slider1_1")->value(), 0);
    EXPECT_EQ(child<QSlider>(window, "Slider1_2")->value(), 255);
    EXPECT_EQ(boxText(window, "Text10"), "0000FF");
}

// A system colour such as &H8000000F& is no mix of red, green and blue, and typed digits do not
// replace it. They stay visible in Text10 even after Command3, which finds the default colour
// already set.
TEST_F(ReceptionModeTest, TheSixDigitBoxDoesNothingWhileASystemColourIsSet) {
    ReceptionMode* window = open();
    type(window, "Text10", QStringLiteral("0000FF"));
    EXPECT_EQ(held("backColour"), "&H8000000F&");
    click(window, "Command3");
    EXPECT_EQ(held("backColour"), "&H8000000F&");
    EXPECT_EQ(boxText(window, "Text10"), "0000FF");
    // A released slider writes a plain colour; typing works from then on.
    auto* green = child<QSlider>(window, "Slider1_1");
    green->setSliderDown(true);
    green->setValue(16);
    green->setSliderDown(false);
    // 16 is hexadecimal 10 and lands in the middle pair, which is green. Red is 00, so the FF
    // typed earlier never reached its slider.
    EXPECT_EQ(held("backColour"), "&H00001000&");
    type(window, "Text10", QStringLiteral("0000FF"));
    EXPECT_EQ(held("backColour"), "&H000000FF&");
    // Red is the low byte, so the typed 0000FF reads back as red 255, and slider 2 follows the
    // box.
    EXPECT_EQ(receptionSettings().colour(QStringLiteral("backColour")), ColourNumber{.red = 255});
    EXPECT_EQ(child<QSlider>(window, "Slider1_2")->value(), 255);
    // This time there is a plain colour to undo, so Command3 does change the record, and closing
    // stores the system colour.
    click(window, "Command3");
    EXPECT_EQ(held("backColour"), "&H8000000F&");
    close(window);
    EXPECT_EQ(stored(QStringLiteral("backColour")), "&H8000000F&");
}

// Command4 restores the button size without asking. Command5 asks before it overwrites the
// positions, and the answer No must leave them alone.
TEST_F(ReceptionModeTest, TheDefaultButtonsRestoreSizesAndPositions) {
    ReceptionMode* window = open();
    type(window, "Text9_0", QStringLiteral("2000"));
    type(window, "Text9_1", QStringLiteral("1000"));
    click(window, "Command4");
    EXPECT_EQ(boxText(window, "Text9_0"), "1212");
    EXPECT_EQ(boxText(window, "Text9_1"), "732");

    // The answer has to be set before the click, since the question is asked and answered while
    // the click is being handled.
    boxes.answers = {MessageAnswer::No};
    click(window, "Command5");
    ASSERT_EQ(boxes.shown().size(), 1);
    const MessageRequest question = boxes.shown().constFirst();
    EXPECT_EQ(question.text, "Reset positions to defaults?");
    EXPECT_EQ(question.title, "Confirm");
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    // The box was empty from the start, so an empty box here shows that No filled in nothing.
    EXPECT_EQ(boxText(window, "Text11_1"), "");

    boxes.answers = {MessageAnswer::Yes};
    click(window, "Command5");
    const QList<std::pair<const char*, const char*>> positions = {
        {"Text11_0", "6120"}, {"Text11_4", "6120"}, {"Text11_5", "7560"}, {"Text11_6", "7560"},
        {"Text12_0", "4200"}, {"Text12_1", "120"},  {"Text12_2", "1080"}, {"Text12_3", "2040"},
        {"Text12_4", "3000"}, {"Text12_5", "1440"}, {"Text12_6", "2440"}};
    for (const auto& [name, text] : positions)
        EXPECT_EQ(boxText(window, name), QString::fromUtf8(text)) << name;
    close(window);
    // SQLite joins the three columns into one text, so one query covers an X position, a Y
    // position and a size.
    EXPECT_EQ(stored(QStringLiteral("BX0 || ',' || BYD || ',' || IconWidth")), "6120,2440,1212");
}

// A refused text is announced when the box is left, not while it is typed. That takes real focus
// changes, which is why the window must be active and each box is left by a click elsewhere.
TEST_F(ReceptionModeTest, PositionAndSizeBoxesRefuseTextWithoutANumber) {
    registerSubsystem();
    ReceptionMode* window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto leaveFor = [window](const char* next) {
        QTest::mouseClick(child<QLineEdit>(window, next), Qt::LeftButton);
    };
    // Letters in the button width, then the panel button: the width is refused, the buttons stay.
    child<QLineEdit>(window, "Text9_0")->setFocus();
    type(window, "Text9_0", QStringLiteral("abc"));
    EXPECT_EQ(held("IconWidth"), "1212") << "no reader ever sees the letters";
    // The click takes the focus from the box, which brings up the refusal, and the desk still
    // opens with the kept width of 1212.
    click(window, "Command1");
    ASSERT_EQ(boxes.texts(), QStringList{"Width (Pixels) must be a whole number from 1 to 999999."});
    EXPECT_EQ(boxes.shown().constFirst().title, "Reception Desk");
    EXPECT_EQ(boxes.shown().constFirst().icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxText(window, "Text9_0"), "1212");
    QWidget* desk = WindowRegistry::byName(QStringLiteral("reception"));
    ASSERT_NE(desk, nullptr);
    for (const char* button : {"Command3_0", "Command3_1", "Command3_4", "Command1_0"}) {
        EXPECT_TRUE(desk->findChild<QWidget*>(QString::fromLatin1(button))->isVisible()) << button;
        // The record counts in twips, so the expected width goes through twipsToPixels, although
        // the caption of the box speaks of pixels.
        EXPECT_EQ(desk->findChild<QWidget*>(QString::fromLatin1(button))->width(), twipsToPixels(1212))
            << button;
    }

    struct Case {
        const char* box;
        const char* field;
        const char* typed;
        const char* held;     // what the record holds once the box is left
        const char* refusal;  // empty: none
    };
    // Keys arrive one at a time, so the last text the box took stays in force: 12abc leaves 12,
    // because 1 and 12 were taken and 12a was not, and 0x20 leaves 0. With -400 the first key is
    // already refused and 732 stays. &H20 and a number with blanks around it are taken and kept
    // exactly as typed.
    const Case cases[] = {
        {"Text11_2", "BX2", "x", "",
         "Scene 2 X Position must be a whole number from 0 to 999999, or left empty."},
        {"Text12_6", "BYD", "-", "",
         "Down Y Position must be a whole number from 0 to 999999, or left empty."},
        {"Text19_1", "FormHeight", ".", "",
         "Form Height must be a whole number from 1 to 999999, or left empty."},
        {"Text20_0", "LogoX", "?", "", "Logo X must be a whole number from 0 to 999999, or left empty."},
        {"Text31_0", "GridWidth", "wide", "5412",
         "Grid Width must be a whole number from 1 to 999999, or left empty."},
        {"Text26", "ChannelWidth", "abc", "2772", "Channel Width must be a whole number from 1 to 999999."},
        {"Text29_3", "S3SeparateTxtX", "abc", "7095",
         "Scene 3 Text X Position must be a whole number from 0 to 999999, or left empty."},
        // Every key of a refused text leaves the record as it was; the number typed before the letters
        // is the last one it took.
        {"Text9_1", "IconHeight", "-400", "732", "Height (Pixels) must be a whole number from 1 to 999999."},
        {"Text21_1", "GridY", "12abc", "12",
         "Grid Y must be a whole number from 0 to 999999, or left empty."},
        {"Text24", "ChannelX", "", "2940", "Channel X must be a whole number from 0 to 999999."},
        {"Text11_3", "BX3", ".5", "",
         "Scene 3 X Position must be a whole number from 0 to 999999, or left empty."},
        {"Text20_1", "LogoY", "0x20", "0", "Logo Y must be a whole number from 0 to 999999, or left empty."},
        {"Text12_1", "BY1", "&H20", "&H20", ""},
        {"Text11_1", "BX1", " 500 ", " 500 ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        boxes.clear();
        child<QLineEdit>(window, c.box)->setFocus();
        type(window, c.box, QString::fromLatin1(c.typed));
        // For the empty case type() has merely selected the old text; Backspace then deletes it,
        // as a user would.
        if (*c.typed == '\0')
            QTest::keyClick(child<QLineEdit>(window, c.box), Qt::Key_Backspace);
        // Text13 holds the form title and has no number to check, so moving there raises no
        // message of its own that could mix with the expected one.
        leaveFor("Text13");
        EXPECT_EQ(held(c.field), QString::fromLatin1(c.held));
        EXPECT_EQ(boxText(window, c.box), QString::fromLatin1(c.held));
        EXPECT_EQ(boxes.texts(), *c.refusal ? QStringList{QString::fromLatin1(c.refusal)} : QStringList());
    }
    close(window);
    // IFNULL is needed because joining a Null makes the whole text Null. BX2 never took a number
    // in this test, and the row keeps Null for it, not an empty text.
    EXPECT_EQ(stored(QStringLiteral("IconWidth || ',' || IFNULL(BX2, 'NULL') || ',' || GridWidth || ',' || "
                                    "IconHeight")),
              "1212,NULL,5412,732");
}

// As a user empties a box: Ctrl+A, Backspace, letters, then Tab to leave it. No key of a text the box
// refuses reaches the record, and so neither the desk nor the project: the record keeps the number it
// held until a number the box takes is typed. Leaving names the box and its range and shows that number
// again; only the boxes whose emptiness the desk reads as "not set" take nothing.
TEST_F(ReceptionModeTest, AnEmptiedOrLetteredNumberBoxLeavesTheRecordAsItWas) {
    // The panel button at the end of the test needs the desk that this puts behind it.
    registerSubsystem();
    ReceptionMode* window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
    const QString fromZero = QStringLiteral(" must be a whole number from 0 to 999999");
    const QString fromOne = QStringLiteral(" must be a whole number from 1 to 999999");
    struct Box {
        const char* name;
        const char* field;
        const char* caption;
        bool fromOne;     // sizes: 1 and up
        bool mayBeEmpty;  // empty means "not set"
    };
    const Box numberBoxes[] = {
        {"Text9_0", "IconWidth", "Width (Pixels)", true, false},
        {"Text9_1", "IconHeight", "Height (Pixels)", true, false},
        {"Text26", "ChannelWidth", "Channel Width", true, false},
        {"Text27", "ChannelHeight", "Channel Height", true, false},
        {"Text24", "ChannelX", "Channel X", false, false},
        {"Text25", "ChannelY", "Channel Y", false, false},
        {"Text19_0", "FormWidth", "Form Width", true, true},
        {"Text19_1", "FormHeight", "Form Height", true, true},
        {"Text31_0", "GridWidth", "Grid Width", true, true},
        {"Text31_1", "GridHeight", "Grid Height", true, true},
        {"Text21_0", "GridX", "Grid X", false, true},
        {"Text21_1", "GridY", "Grid Y", false, true},
        {"Text20_0", "LogoX", "Logo X", false, true},
        {"Text20_1", "LogoY", "Logo Y", false, true},
        {"Text11_0", "BX0", "Off X Position", false, true},
        {"Text11_4", "BX4", "Scene 4 X Position", false, true},
        {"Text11_5", "BXU", "Up X Position", false, true},
        {"Text12_0", "BY0", "Off Y Position", false, true},
        {"Text12_6", "BYD", "Down Y Position", false, true},
        {"Text29_1", "S1SeparateTxtX", "Scene 1 Text X Position", false, true},
        {"Text30_4", "S4SeparateTxtY", "Scene 4 Text Y Position", false, true},
    };
    // Positions first, so that every box holds a number to keep.
    boxes.answers = {MessageAnswer::Yes};
    // Command5 asks for confirmation, so the Yes must already be waiting. It fills the button
    // positions but stores nothing until the window closes.
    click(window, "Command5");
    for (const Box& b : numberBoxes) {
        SCOPED_TRACE(b.name);
        auto* box = child<QLineEdit>(window, b.name);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        const QString before = held(b.field);
        // Boxes that Command5 does not fill, such as those of the logo, may still be empty. They
        // get 480, because a box without a number could not show whether one is kept.
        if (before.isEmpty()) {
            QTest::keyClicks(box, QStringLiteral("480"));
            ASSERT_EQ(held(b.field), "480");
        }
        const QString kept = held(b.field);
        boxes.clear();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Where empty means "not set", emptying is a valid edit and reaches the record at once.
        // The letters that follow are refused on top of it, so the field stays empty instead of
        // returning to the earlier number.
        EXPECT_EQ(held(b.field), b.mayBeEmpty ? QString() : kept) << "emptied";
        QTest::keyClicks(box, QStringLiteral("abc"));
        EXPECT_EQ(held(b.field), b.mayBeEmpty ? QString() : kept) << "letters";
        QTest::keyClick(box, Qt::Key_Tab);
        // Builds the message from the caption and the two flags. Text19_0 gives "Form Width must
        // be a whole number from 1 to 999999, or left empty.", while Text24 starts its range at 0
        // and ends with a plain full stop.
        const QString refusal = QString::fromLatin1(b.caption) + (b.fromOne ? fromOne : fromZero) +
                                (b.mayBeEmpty ? QStringLiteral(", or left empty.") : QStringLiteral("."));
        EXPECT_EQ(boxes.texts(), QStringList{refusal});
        EXPECT_EQ(box->text(), held(b.field));
        // Emptied and left: refused where the desk would read 0, "not set" elsewhere.
        boxes.clear();
        retypeBox(box, QString());
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(boxes.texts(), b.mayBeEmpty ? QStringList() : QStringList{refusal});
        EXPECT_EQ(box->text(), b.mayBeEmpty ? QString() : kept);
        EXPECT_EQ(held(b.field), b.mayBeEmpty ? QString() : kept);
    }
    // The desk shows the buttons at the size the record kept.
    boxes.clear();
    // Each box was left with a value it accepts, so this click must open the desk without any
    // message.
    click(window, "Command1");
    EXPECT_EQ(boxes.texts(), QStringList());
    QWidget* desk = WindowRegistry::byName(QStringLiteral("reception"));
    ASSERT_NE(desk, nullptr);
    for (const char* button : {"Command3_0", "Command3_2", "Command1_1"}) {
        const QWidget* shown = desk->findChild<QWidget*>(QString::fromLatin1(button));
        EXPECT_EQ(shown->size(), QSize(twipsToPixels(1212), twipsToPixels(732))) << button;
    }
    // Stored as the record held them; a box emptied where that means "not set" stays as it was stored.
    close(window);
    // LogoX and BX0 did hold numbers during the test, but only in the record. They were emptied
    // again before the close, so the row ends with the Null it had before.
    for (const auto& [column, value] : {std::pair{"IconWidth", "1212"},
                                        {"IconHeight", "732"},
                                        {"ChannelX", "2940"},
                                        {"ChannelWidth", "2772"},
                                        {"LogoX", "NULL"},
                                        {"BX0", "NULL"}})
        EXPECT_EQ(stored(QString::fromLatin1(column)), QString::fromLatin1(value)) << column;
}

TEST_F(ReceptionModeTest, TheSixDigitBoxTakesHexadecimalDigitsOnly) {
    ReceptionMode* window = open();
    auto* red = child<QSlider>(window, "Slider1_2");
    // Red is moved first to replace the factory's system colour, under which the box would write
    // nothing. No drag is marked, so the value is written at once.
    red->setValue(255);
    EXPECT_EQ(held("backColour"), "&H000000FF&");
    type(window, "Text10", QStringLiteral("zzzzzz"));
    EXPECT_EQ(held("backColour"), "&H000000FF&");
    type(window, "Text10", QStringLiteral("00ff00"));
    // The digits keep the case they were typed in, so the record holds ff here where a slider
    // writes FF. The reader below understands it all the same.
    EXPECT_EQ(held("backColour"), "&H0000ff00&");
    EXPECT_EQ(receptionSettings().colour(QStringLiteral("backColour")), ColourNumber{.green = 255});
}

TEST_F(ReceptionModeTest, TheFontDialogWritesTheSceneLabelsFont) {
    // Must exist before Command6 is clicked: it supplies the outcome of each font dialog and
    // records the font the dialog was opened with.
    RecordingFontDialogs fonts;
    ReceptionMode* window = open();
    fonts.choose({QStringLiteral("DejaVu Serif"), 10.5, true, false, true, false, 255});
    click(window, "Command6");
    ASSERT_EQ(fonts.shown().size(), 1);
    // The dialog starts from the record.
    EXPECT_EQ(fonts.shown().constFirst().font,
              (FontChoice{QStringLiteral("MS Sans Serif"), 8, false, false, false, false, 0}));
    // The switches are held as the words True and False, and the colour as a decimal number with
    // red in the low byte. 255 is therefore pure red, which the colour of the sample confirms.
    const QList<std::pair<const char*, const char*>> written = {
        {"FontName", "DejaVu Serif"}, {"FontSize", "10.5"},      {"FontBold", "True"},
        {"FontItalic", "False"},      {"FontUnderline", "True"}, {"FontStrikeThro", "False"},
        {"FontColour", "255"}};
    for (const auto& [field, text] : written)
        EXPECT_EQ(held(field), QString::fromUtf8(text)) << field;
    auto* sample = child<QLineEdit>(window, "Text28");
    EXPECT_TRUE(sample->font().bold());
    EXPECT_TRUE(sample->font().underline());
    EXPECT_FALSE(sample->font().italic());
    EXPECT_EQ(sample->font().pointSizeF(), 10.5);
    EXPECT_EQ(sample->palette().color(QPalette::Text), QColor(255, 0, 0));

    // Cancel changes nothing and says nothing; a failure says what failed.
    fonts.cancel();
    fonts.fail(32755, QStringLiteral("The dialog failed."));
    click(window, "Command6");
    click(window, "Command6");
    EXPECT_EQ(held("FontName"), "DejaVu Serif");
    EXPECT_EQ(held("FontBold"), "True");
    EXPECT_EQ(boxes.texts(), QStringList{"Error # 32755 - The dialog failed."});
    // The last dialog opened with the font chosen in the first one, so the cancelled dialog in
    // between did not reset the record.
    EXPECT_EQ(fonts.shown().constLast().font.name, "DejaVu Serif");
    close(window);
    EXPECT_EQ(stored(QStringLiteral("FontName || ',' || FontSize || ',' || FontColour")),
              "DejaVu Serif,10.5,255");
}

// Text28 displays the chosen font and is no input, so keys sent to it must change nothing.
TEST_F(ReceptionModeTest, TheSampleKeepsItsText) {
    ReceptionMode* window = open();
    auto* sample = child<QLineEdit>(window, "Text28");
    QTest::keyClicks(sample, QStringLiteral("xyz"));
    EXPECT_EQ(sample->text(), "Sample Font");
}

// Command7 opens and closes the list by turns. The folder is created after the first opening, so
// the second one also shows that the files are read again and not remembered.
TEST_F(ReceptionModeTest, ThePictureListOffersTheGraphicsFolder) {
    ReceptionMode* window = open();
    auto* list = child<QListWidget>(window, "File1");
    // No folder: an empty list, and the window works on.
    click(window, "Command7");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 0);
    click(window, "Command7");
    EXPECT_FALSE(list->isVisible());

    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("graphics")));
    // Empty files are enough, as the list goes by the name. B.JPG must be offered despite its
    // capitals, and notes.txt must be left out.
    for (const char* name : {"lobby.bmp", "B.JPG", "c.gif", "notes.txt"})
        QFile(path(QStringLiteral("graphics/") + QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    click(window, "Command7");
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered.append(list->item(i)->text());
    EXPECT_EQ(offered, (QStringList{"B.JPG", "c.gif", "lobby.bmp"}));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // visualItemRect is given in viewport coordinates, so the click goes to the viewport and not
    // to the list itself. Row 2 is lobby.bmp; picking it fills Text18 and closes the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(boxText(window, "Text18"), "lobby.bmp");
    EXPECT_FALSE(list->isVisible());
    close(window);
    EXPECT_EQ(stored(QStringLiteral("BackgroundImage")), "lobby.bmp");
}

// The row holds a hash, from which the password cannot be shown again. The box therefore starts
// empty each time, and an empty box does not mean that no password is set.
TEST_F(ReceptionModeTest, ThePasswordShowsOnlyWhatWasTyped) {
    ReceptionMode* window = open();
    auto* box = child<QLineEdit>(window, "Text1");
    auto* toggle = child<QPushButton>(window, "Command2");
    click(window, "Command2");
    EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(toggle->text(), "Hide Password");
    QTest::keyClicks(box, QStringLiteral("Front Desk"));
    // displayText is what the screen shows after any masking, so it proves that the letters are
    // readable, which text() would not.
    EXPECT_EQ(box->displayText(), "Front Desk");
    click(window, "Command2");
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(toggle->text(), "Show Password");
    // The typed password is already in force here, before the window has stored anything.
    EXPECT_TRUE(receptionSettings().isReceptionPassword(QStringLiteral("Front Desk")));
    close(window);
    const QString password = stored(QStringLiteral("password"));
    EXPECT_TRUE(isPasswordHash(password));
    // The dump covers the whole database, so the clear text must not turn up in any other table
    // either.
    EXPECT_FALSE(sqliteDump(gDatabasePath).contains(QStringLiteral("Front Desk")));
    // Reopened, the box is empty again; the stored password is in force.
    window = open();
    EXPECT_EQ(boxText(window, "Text1"), "");
    EXPECT_TRUE(receptionSettings().isReceptionPassword(QStringLiteral("Front Desk")));
}

// Zeros let the length alone decide: sixteen of them still read as 0, which a position box takes,
// while sixteen nines would break the upper bound of 999999.
TEST_F(ReceptionModeTest, BoxesTakeNoMoreThanTheirFieldsSize) {
    ReceptionMode* window = open();
    type(window, "Text11_1", QString(20, QLatin1Char('0')));
    EXPECT_EQ(boxText(window, "Text11_1"), QString(16, QLatin1Char('0')));
    type(window, "Text13", QString(40, QLatin1Char('t')));
    EXPECT_EQ(held("FormTitle").size(), 32);
    auto* contact = child<QPlainTextEdit>(window, "Text7");
    contact->selectAll();
    QTest::keyClicks(contact, QStringLiteral("Front desk"));
    QTest::keyClick(contact, Qt::Key_Return);
    QTest::keyClicks(contact, QString(300, QLatin1Char('c')));
    // The line break counts as two characters, carriage return and line feed. The first line takes
    // 10, the break 2, and 243 of the 300 letters fill up the 255.
    EXPECT_EQ(held("Contact").size(), 255);
    EXPECT_TRUE(held("Contact").startsWith(QStringLiteral("Front desk\r\ncc")));
    close(window);
    EXPECT_EQ(stored(QStringLiteral("length(BX1) || ',' || length(Contact)")), "16,255");
}

// The width is stored, changed by SQL while no window is loaded, and read again on reopening. The
// tick of Check4 is not kept: it ends with the window that held it.
TEST_F(ReceptionModeTest, ReopeningReloadsTheRow) {
    ReceptionMode* window = open();
    type(window, "Text19_0", QStringLiteral("8000"));
    click(window, "Check4");
    EXPECT_TRUE(receptionSettings().dragArrangingEnabled());
    close(window);
    EXPECT_EQ(stored(QStringLiteral("FormWidth")), "8000");
    sql(QStringLiteral("UPDATE reception SET FormWidth = '9000';"));
    window = open();
    EXPECT_EQ(boxText(window, "Text19_0"), "9000");
    EXPECT_FALSE(ticked(window, "Check4"));
    EXPECT_FALSE(receptionSettings().dragArrangingEnabled());
}

TEST_F(ReceptionModeTest, AReaderCreatesTheWindowHidden) {
    // This call alone loads the window, because the settings live in it. Code that merely reads a
    // setting must therefore not make it appear on screen.
    EXPECT_EQ(receptionSettings().text(QStringLiteral("FormTitle")), "Reception Desk");
    ReceptionMode* window = WindowRegistry::loaded<ReceptionMode>();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    // A value the window holds is what every reader sees before it is stored.
    type(window, "Text13", QStringLiteral("Front Desk"));
    EXPECT_EQ(held("FormTitle"), "Front Desk");
    EXPECT_EQ(stored(QStringLiteral("FormTitle")), "Reception Desk");
}

// Covers two ways of storing without the user closing the window. Submitting pending edits writes
// the row and keeps the window, whereas unloading the secondary forms writes it and deletes the
// window.
TEST_F(ReceptionModeTest, QuittingAndChangingTheProjectStorePendingEdits) {
    ReceptionMode* window = open();
    type(window, "Text13", QStringLiteral("Front Desk"));
    submitAllPendingEdits();
    EXPECT_EQ(stored(QStringLiteral("FormTitle")), "Front Desk");
    EXPECT_EQ(WindowRegistry::loaded<ReceptionMode>(), window);

    type(window, "Text14", QStringLiteral("Suite"));
    unloadSecondaryForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored(QStringLiteral("RoomTitle")), "Suite");
    EXPECT_EQ(WindowRegistry::loaded<ReceptionMode>(), nullptr);
    // Neither way may raise a message when the store succeeds.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ReceptionModeTest, AStoreThatFailsIsReported) {
    ReceptionMode* window = open();
    type(window, "Text13", QStringLiteral("Front Desk"));
    // The file is made unwritable after the edit and before the close, so the store made on
    // closing is the step that fails.
    makeUnwritable(gDatabasePath);
    // close() also checks that the window is gone, so a failed store does not hold it open. The
    // row keeps the old title, as the last check shows.
    close(window);
    ASSERT_EQ(boxes.shown().size(), 1);
    // Only the start is compared, since the reason given after the line break may vary.
    EXPECT_TRUE(boxes.shown().constFirst().text.startsWith(
        QStringLiteral("The reception settings could not be saved:\r")));
    EXPECT_EQ(boxes.shown().constFirst().title, "Trouble");
    EXPECT_EQ(boxes.shown().constFirst().icon, MessageIcon::Critical);
    EXPECT_EQ(stored(QStringLiteral("FormTitle")), "Reception Desk");
}

TEST_F(ReceptionModeTest, TheMenuShowsTheWindowAndThePanelButtonCallsTheDesk) {
    registerSubsystem();
    // Registering has put a function under this menu name; calling it is what choosing the menu
    // entry comes down to, and it must both load and show the window.
    mainWindowSeams().menuWindows.value(QStringLiteral("mnuReception"))();
    ReceptionMode* window = WindowRegistry::loaded<ReceptionMode>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The panel button shows the desk.
    click(window, "Command1");
    // The desk is looked up by its registered name, so this test needs to know nothing of its
    // class.
    QWidget* desk = WindowRegistry::byName(QStringLiteral("reception"));
    ASSERT_NE(desk, nullptr);
    EXPECT_TRUE(desk->isVisible());
}

}  // namespace
}  // namespace kestal::test
