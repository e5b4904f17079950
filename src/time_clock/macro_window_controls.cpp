// The Macro Editor's controls: where they stand (in twips) and what they show before a row is loaded.
#include "common/design_font.h"
#include "common/twips_placement.h"
#include "database/record_navigator.h"
#include "macro_input_rules.h"
#include "macro_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kestal {

namespace {

constexpr int kWindowWidth = 9720;
constexpr int kWindowHeight = 7200;
constexpr int kMargin = 120;
constexpr int kRowHeight = 315;
constexpr int kButtonWidth = 1260;
constexpr int kButtonHeight = 420;
constexpr int kLeftWidth = 4080;
// The right column begins 240 twips after the left one: 120 + 4080 + 240 = 4440. Its width is what
// remains before the right margin, 9720 - 4440 - 120 = 5160, so a wider left column narrows the
// right one by the same amount.
constexpr int kRightLeft = kMargin + kLeftWidth + 240;
constexpr int kRightWidth = kWindowWidth - kRightLeft - kMargin;
// Frames inside the step frame start at 180 and keep the same 180 free on the right: 5160 - 360 =
// 4800.
constexpr int kFrameWidth = kRightWidth - 360;
// The lower button row stands at 7200 - 420 - 180 = 6600. The step list and the step frame derive
// their heights from this value, so moving the row resizes both.
constexpr int kBottomTop = kWindowHeight - kButtonHeight - 180;
constexpr int kCommentLength = 70;

// Builds the object name of one element of a control array from its base name and index; "optType"
// and 2 give "optType_2".
QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// The parent widget owns the label, so callers may drop the returned pointer when the caption is
// fixed.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width) {
    return placed(new QLabel(text, parent), name, left, top, width, kRowHeight);
}

QLineEdit* box(QWidget* parent, const QString& name, int left, int top, int width) {
    return placed(new QLineEdit(parent), name, left, top, width, kRowHeight);
}

QGroupBox* frame(QWidget* parent, const char* name, const char* title, int left, int top, int width,
                 int height) {
    return placed(new QGroupBox(QString::fromLatin1(title), parent), QString::fromLatin1(name), left, top,
                  width, height);
}

}  // namespace

// The builders create the widgets in reading order, and Qt takes the default tab order from the
// order of creation. Reordering the calls, or the lines within a builder, therefore changes how
// the Tab key moves through the window.
void MacroWindow::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    buildNavigation();
    buildStepFrame();
    buildButtons();
}

// Fills the left column from top to bottom. Labels beside a box are placed 30 twips lower than the
// box, so that their text lines up with its content.
void MacroWindow::buildNavigation() {
    label5_ = label(this, QStringLiteral("Label5"), QStringLiteral("Macro Navigation"), kMargin, kMargin,
                    kLeftWidth);
    label(this, QStringLiteral("Label6"), QStringLiteral("Macro"), kMargin, 480, 720);
    combo1_ = placed(new QComboBox(this), QStringLiteral("Combo1"), 900, 450, 1980, kRowHeight);
    data1_ = placed(new RecordNavigator(this), QStringLiteral("Data1"), kMargin, 900, kLeftWidth, 375);
    label(this, QStringLiteral("Label2"), QStringLiteral("Comment"), kMargin, 1440, 900);
    // The width 4080 - 960 = 3120 puts the right edge at 1080 + 3120 = 4200, flush with the
    // navigator and the step list.
    text4_ = box(this, QStringLiteral("Text4"), 1080, 1410, kLeftWidth - 960);
    text4_->setMaxLength(kCommentLength);
    label(this, QStringLiteral("Label7"), QStringLiteral("Macro Steps"), kMargin, 1860, 2000);
    // The height is 6600 - 2160 - 120 = 4320, which ends the list 120 twips above the Delete All
    // button.
    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), kMargin, 2160, kLeftWidth,
                    kBottomTop - 2160 - 120);
    command6_ = placed(new QPushButton(QStringLiteral("Delete All"), this), QStringLiteral("Command6"),
                       kMargin, kBottomTop, kButtonWidth, kButtonHeight);
}

// The enabled box and the type choice come first, then the four builders add one frame for each
// type. They receive frmStep_ as parent, so their coordinates count from its corner and it must
// exist before they run.
void MacroWindow::buildStepFrame() {
    frmStep_ = frame(this, "frmStep", "Macro Step", kRightLeft, 720, kRightWidth, kBottomTop - 720 - 120);
    check1_ = placed(new QCheckBox(QStringLiteral("Enabled"), frmStep_), QStringLiteral("Check1"), 180, 300,
                     1500, kRowHeight);

    // The type buttons get a frame of their own because Qt makes radio buttons with the same
    // parent exclude each other. Inside this frame they form one group, apart from the command and
    // Goto choices.
    auto* frmType = frame(frmStep_, "frmType", "Type", 180, 660, kFrameWidth, 660);
    const char* kinds[] = {"Instruction", "Pause/Delay", "Goto", "Special"};
    // The lefts follow from the widths: 120 + 1260 = 1380, 1380 + 1380 = 2760 and 2760 + 900 =
    // 3660. A wider caption means shifting the buttons to its right.
    const int kindLefts[] = {120, 1380, 2760, 3660};
    const int kindWidths[] = {1260, 1380, 900, 1080};
    for (int i = 0; i < 4; ++i) {
        optType_[i] = placed(new QRadioButton(QString::fromLatin1(kinds[i]), frmType),
                             arrayName("optType", i), kindLefts[i], 270, kindWidths[i], kRowHeight);
    }
    buildInstructionFrame(frmStep_);
    buildPauseFrame(frmStep_);
    buildGotoFrame(frmStep_);
    buildSpecialFrame(frmStep_);
}

void MacroWindow::buildInstructionFrame(QGroupBox* step) {
    frmInst_ = frame(step, "frmInst", "Instruction", 180, 1380, kFrameWidth, 1560);
    label4_ = label(frmInst_, QStringLiteral("Label4"), QStringLiteral("Room"), 120, 330, 600);
    txtRoom_ = box(frmInst_, QStringLiteral("txtRoom"), 780, 300, 660);
    label8_ = label(frmInst_, QStringLiteral("Label8"), QStringLiteral("Channel"), 1680, 330, 840);
    cmboChannel_ = placed(new QComboBox(frmInst_), QStringLiteral("cmboChannel"), 2580, 300, 960, kRowHeight);
    // The position in this list is the index in option1_ and the number in the object name. The
    // loop reads kCommandCount entries, so the list must hold at least that many.
    const char* commands[] = {"SC1",   "SC2",     "SC3",       "SC4",      "OFF",
                              "Level", "Fade Up", "Fade Down", "Fade Stop"};
    for (int i = 0; i < kCommandCount; ++i) {
        // Three buttons stand in a row. "Fade Down" has index 7, so column 7 % 3 = 1 and row 7 / 3
        // = 2 place it at left 1440 and top 1260.
        option1_[i] = placed(new QRadioButton(QString::fromLatin1(commands[i]), frmInst_),
                             arrayName("Option1", i), 120 + 1320 * (i % 3), 720 + 270 * (i / 3), 1260, 270);
    }
    // Element 0 of Text1 is the percentage box. It belongs to "Level", index 5, whose row has the
    // same top: 720 + 270 = 990. Elements 1 to 3 are made in buildPauseFrame().
    text1_[0] = box(frmInst_, arrayName("Text1", 0), 3960, 990, 600);
    label1_[0] = label(frmInst_, arrayName("Label1", 0), QStringLiteral("%"), 4590, 1010, 180);
}

void MacroWindow::buildPauseFrame(QGroupBox* step) {
    frame1_ = frame(step, "Frame1", "Pause/Delay", 180, 3000, 2520, 1560);
    check2_ = placed(new QCheckBox(QStringLiteral("Pause Macro"), frame1_), QStringLiteral("Check2"), 120,
                     270, 2280, kRowHeight);
    check2_->setToolTip(QStringLiteral("Pauses macro until a 'Continue' instruction is received"));
    check3_ = placed(new QCheckBox(QStringLiteral("Timeout"), frame1_), QStringLiteral("Check3"), 120, 570,
                     1320, kRowHeight);
    check3_->setToolTip(QStringLiteral("Resets the macro to step 1 after timeout"));
    const char* heads[] = {"HH", "MM", "SS"};
    // Hours, minutes and seconds from left to right: Text1 3, 1 and 2.
    const int boxes[] = {3, 1, 2};
    const char* tips[] = {"Turn Off time in hours", "Turn off time in minutes", "Turn off time in seconds"};
    // The loop counter gives the place on screen, while boxes[] gives the element of text1_. For i
    // = 0 the hours box is text1_[3] at left 120; for i = 2 the seconds box is text1_[2] at left
    // 1680.
    for (int i = 0; i < 3; ++i) {
        const int left = 120 + 780 * i;
        label3_[i] = label(frame1_, arrayName("Label3", i), QString::fromLatin1(heads[i]), left, 900, 600);
        text1_[boxes[i]] = box(frame1_, arrayName("Text1", boxes[i]), left, 1170, 600);
        text1_[boxes[i]]->setToolTip(QString::fromLatin1(tips[i]));
        // Colons stand before the second and third box, in the gap the boxes leave: the first box
        // ends at 720, the colon starts at 750 and the next box at 900. Starting at 1 also leaves
        // label1_[0] to the percent sign.
        if (i > 0)
            label1_[i] = label(frame1_, arrayName("Label1", i), QStringLiteral(":"), left - 150, 1190, 120);
    }
}

void MacroWindow::buildGotoFrame(QGroupBox* step) {
    // The frame fills the space beside Pause/Delay: 2880 + 4800 - 2700 = 4980, the same right edge
    // as the frames above and below it.
    frame2_ = frame(step, "Frame2", "Goto", 2880, 3000, kFrameWidth - 2700, 1560);
    text2_ = box(frame2_, QStringLiteral("Text2"), 120, 330, 660);
    text2_->setToolTip(QStringLiteral("Step/Macro to jump to"));
    // Local stands above Global although it has the higher index. Code that reads option2_ must go
    // by the index, 1 for a step in this macro and 0 for another macro, not by the order on
    // screen.
    option2_[1] = placed(new QRadioButton(QStringLiteral("Local"), frame2_), arrayName("Option2", 1), 120,
                         780, 1500, kRowHeight);
    option2_[1]->setToolTip(QStringLiteral("Jumps to a step in this macro"));
    option2_[0] = placed(new QRadioButton(QStringLiteral("Global"), frame2_), arrayName("Option2", 0), 120,
                         1080, 1500, kRowHeight);
    option2_[0]->setToolTip(QStringLiteral("Jumps to another macro"));
}

void MacroWindow::buildSpecialFrame(QGroupBox* step) {
    frame3_ = frame(step, "Frame3", "Special", 180, 4620, kFrameWidth, 960);
    label11_[0] = label(frame3_, arrayName("Label11", 0), QStringLiteral("Special Command"), 120, 270, 1620);
    combo10_ = placed(new QComboBox(frame3_), QStringLiteral("Combo10"), 120, 540, 1620, kRowHeight);
    // This caption and Label13 start empty, and the three lists of the frame start without
    // entries, so their current index is -1 until they are filled.
    label11_[1] = label(frame3_, arrayName("Label11", 1), QString(), 1860, 270, 1380);
    combo11_ = placed(new QComboBox(frame3_), QStringLiteral("Combo11"), 1860, 540, 1380, kRowHeight);
    label13_ = label(frame3_, QStringLiteral("Label13"), QString(), 3360, 270, 1440);
    combo13_ = placed(new QComboBox(frame3_), QStringLiteral("Combo13"), 3360, 540, 1440, kRowHeight);
}

void MacroWindow::buildButtons() {
    const auto button = [this](const QString& name, const QString& caption, int left, int top) {
        return placed(new QPushButton(caption, this), name, left, top, kButtonWidth, kButtonHeight);
    };
    // Four buttons share the column: (5160 - 1260) / 3 = 1300 from one left edge to the next. The
    // last starts at 4440 + 3900 = 8340 and ends at 9600, on the right margin.
    const int step = (kRightWidth - kButtonWidth) / 3;
    // In both transfer arrays index 0 stands for all macros and index 1 for the selected one.
    cmdUpload_[0] = button(arrayName("cmdUpload", 0), QStringLiteral("Upload All"), kRightLeft, kMargin);
    cmdUpload_[0]->setToolTip(QStringLiteral("Upload the macros TO the TZ4"));
    cmdUpload_[1] = button(arrayName("cmdUpload", 1), QStringLiteral("Upload"), kRightLeft + step, kMargin);
    cmdUpload_[1]->setToolTip(QStringLiteral("Upload selected macro TO the TZ4"));
    cmdDownload_[0] =
        button(arrayName("cmdDownload", 0), QStringLiteral("Download All"), kRightLeft + 2 * step, kMargin);
    cmdDownload_[0]->setToolTip(QStringLiteral("Downloads the macros FROM the TZ4"));
    cmdDownload_[1] =
        button(arrayName("cmdDownload", 1), QStringLiteral("Download"), kRightLeft + 3 * step, kMargin);
    cmdDownload_[1]->setToolTip(QStringLiteral("Download selected macro FROM the TZ4"));
    // The lower row reuses the first three column positions, so Save, Copy and Paste stand exactly
    // under the upper buttons.
    command3_ = button(QStringLiteral("Command3"), QStringLiteral("&Save"), kRightLeft, kBottomTop);
    command4_ = button(QStringLiteral("Command4"), QStringLiteral("&Copy"), kRightLeft + step, kBottomTop);
    command5_ =
        button(QStringLiteral("Command5"), QStringLiteral("Paste &v"), kRightLeft + 2 * step, kBottomTop);
}

}  // namespace kestal
