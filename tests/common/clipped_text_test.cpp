/*
 * Checks how captions that do not fit their controls are found and reported, using a real window
 * on screen. The fixture lays out controls with room to spare, then each test shrinks, hides or
 * restores some of them and compares the complete list of "name: caption" entries. Because whole
 * lists are compared, an unexpected extra entry fails a test just as a missing one does. The
 * window must be shown first, since one that is not gives a single entry saying so instead of
 * measurements. Every test builds a fresh window, so changes left in place do not reach the next.
 */
#include "support/clipped_text.h"

#include "common/caption_fit.h"
#include "common/wait.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace kestal;

namespace {

// A window of one control of each kind that shows a caption, each roomy enough for its text.
class ClippedTextTest : public ::testing::Test {
  protected:
    // The order of creation matters: the expected list of captions in the first test follows it.
    ClippedTextTest() {
        window.setObjectName(QStringLiteral("Sample"));
        window.resize(600, 400);
        add(new QLabel(QStringLiteral("House"), &window), "Label5", {10, 10, 120, 20});
        auto* buddied = add(new QLabel(QStringLiteral("&Name:"), &window), "lblName", {10, 40, 120, 20});
        // With a buddy set, the label treats the ampersand as a shortcut mark and shows "Name:";
        // without one it would show the ampersand itself.
        buddied->setBuddy(add(new QLineEdit(&window), "txtName", {140, 40, 100, 20}));
        add(new QPushButton(QStringLiteral("&Update"), &window), "cmdUpdate", {10, 70, 120, 30});
        add(new QCheckBox(QStringLiteral("Show PCB"), &window), "Check1", {10, 110, 150, 20});
        add(new QRadioButton(QStringLiteral("Volt Free"), &window), "Option1", {10, 140, 150, 20});
        add(new QGroupBox(QStringLiteral("Control Groups"), &window), "Frame1", {300, 10, 200, 80});
        auto* wrapped =
            add(new QLabel(QStringLiteral("It is not possible to change the HOUSE address."), &window),
                "Label1", {300, 100, 200, 60});
        // Wrapping lets the sentence spread over the 60 pixels of height instead of needing a
        // single line within 200 pixels.
        wrapped->setWordWrap(true);
        model.setHorizontalHeaderLabels({QStringLiteral("Profile Name"), QStringLiteral("Data")});
        auto* grid = add(new QTableView(&window), "DBGrid1", {10, 200, 400, 150});
        grid->setModel(&model);
        grid->horizontalHeader()->resizeSection(0, 150);
        window.show();
        // The ASSERT macros of GoogleTest cannot be used in a constructor, so a window that fails
        // to appear is recorded as a failure and the test carries on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Returns the control with its own type, so the caller can go on to setBuddy or setModel. The
    // name set here serves both the lookup in control() and the reported entries.
    template <class W>
    W* add(W* control, const char* name, QRect geometry) {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        return control;
    }
    // Gives null for an unknown name, and the tests use the result unchecked, so names must match
    // those in the constructor.
    QWidget* control(const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); }

    QWidget window;
    QStandardItemModel model;
};

TEST_F(ClippedTextTest, NothingIsReportedWhileEveryCaptionFits) {
    EXPECT_EQ(test::clippedTexts(&window), QStringList());
    // Every kind was measured: each caption as it is shown.
    QStringList shown;
    for (const ShownCaption& caption : shownCaptions(&window))
        shown.append(controlName(caption.control) + QStringLiteral(": ") + caption.text);
    // The table gives one entry per column under its own name, and the line edit gives none.
    EXPECT_EQ(shown, (QStringList{"Label5: House", "lblName: Name:", "cmdUpdate: Update", "Check1: Show PCB",
                                  "Option1: Volt Free", "Frame1: Control Groups",
                                  "Label1: It is not possible to change the HOUSE address.",
                                  "DBGrid1: Profile Name", "DBGrid1: Data"}));
}

TEST_F(ClippedTextTest, AControlShrunkBelowItsTextIsNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"Label5", "Label5: House"},
        {"lblName", "lblName: Name:"},
        {"cmdUpdate", "cmdUpdate: Update"},
        {"Check1", "Check1: Show PCB"},
        {"Option1", "Option1: Volt Free"},
        {"Frame1", "Frame1: Control Groups"},
        {"Label1", "Label1: It is not possible to change the HOUSE address."},
    };
    for (const auto& [name, entry] : cases) {
        QWidget* shrunk = control(name);
        const QRect designed = shrunk->geometry();
        // Just too narrow: the text's own width, without the room the style keeps around it.
        const int textWidth = shrunk->fontMetrics().horizontalAdvance(QStringLiteral("House"));
        // The measured word is House for every control, in that control's font. If it took 35
        // pixels, Label5 would shrink to min(30, 34) = 30 and Frame1 to min(50, 34) = 34.
        shrunk->resize(std::min(designed.width() / 4, textWidth - 1), designed.height());
        EXPECT_EQ(test::clippedTexts(&window), QStringList{QString::fromLatin1(entry)}) << name;
        // Without restoring the size, the next case would find two entries instead of one.
        shrunk->setGeometry(designed);
    }
}

TEST_F(ClippedTextTest, TheStylesMarginsCount) {
    // A check box as wide as its text has no room left for its indicator.
    auto* box = static_cast<QCheckBox*>(control("Check1"));
    // Two spare pixels cannot hold the indicator and its gap, while the size hint used below
    // includes both.
    box->resize(box->fontMetrics().horizontalAdvance(box->text()) + 2, box->height());
    EXPECT_EQ(test::clippedTexts(&window), QStringList{"Check1: Show PCB"});
    box->resize(box->sizeHint().width(), box->height());
    EXPECT_EQ(test::clippedTexts(&window), QStringList());
    // Text cut at the bottom is cut too.
    control("Label5")->resize(120, 4);
    EXPECT_EQ(test::clippedTexts(&window), QStringList{"Label5: House"});
}

TEST_F(ClippedTextTest, ANarrowColumnHeaderIsNamedByItsView) {
    auto* grid = static_cast<QTableView*>(control("DBGrid1"));
    // Only the section is narrowed, not the view, so the other column stays out of the list.
    grid->horizontalHeader()->resizeSection(0, 20);
    EXPECT_EQ(test::clippedTexts(&window), QStringList{"DBGrid1: Profile Name"});
}

TEST_F(ClippedTextTest, HiddenControlsAndWindowsNotShown) {
    // Five pixels would certainly cut the text, so the empty list is due to hiding alone.
    control("Label5")->resize(5, 20);
    control("Label5")->hide();
    EXPECT_EQ(test::clippedTexts(&window), QStringList());
    QWidget notShown;
    notShown.setObjectName(QStringLiteral("Other"));
    // An entry instead of an empty list keeps a forgotten show() from passing as a window where
    // everything fits.
    EXPECT_EQ(test::clippedTexts(&notShown), QStringList{"Other: (window not shown)"});
}

TEST_F(ClippedTextTest, ACutCaptionShowsItsWholeTextAsToolTip) {
    auto* button = static_cast<QPushButton*>(control("cmdUpdate"));
    button->setToolTip(QStringLiteral("Writes the record"));
    button->resize(10, button->height());
    // Resizing the window has the program look at its captions again.
    window.resize(610, 400);
    // The tool tip is checked only after the pending events have run, as the new look at the
    // captions follows from the resize.
    processPendingEvents();
    // The caption comes first, without its ampersand, and the tip the button already had is kept
    // on a second line.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Update\nWrites the record"));
    // Still reported: only a design that asks for it may cut a caption.
    EXPECT_EQ(test::clippedTexts(&window), QStringList{"cmdUpdate: Update"});

    auto* label = static_cast<QLabel*>(control("Label5"));
    label->resize(5, label->height());
    // The label gets its tool tip at once, with no events processed in between, and leaves the
    // report although it is still cut; the button, not allowed this way, remains.
    allowCutCaption(label);
    EXPECT_EQ(label->toolTip(), QStringLiteral("House"));
    EXPECT_EQ(test::clippedTexts(&window), QStringList{"cmdUpdate: Update"});
}

}  // namespace
