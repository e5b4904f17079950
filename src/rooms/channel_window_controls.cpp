// The room editor's controls as designed, in twips: the room list and scenes on the left, the room's
// own fields at the top, one row per channel below them (description, ident, level, flags, power-up
// mode or channel type, enable, fade rates) and the buttons at the bottom.
#include "channel_window.h"
#include "common/help.h"
#include "database/record_navigator.h"
#include "flag_check_box.h"
#include "placed_control.h"
#include "shell/fader_slider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kestal::rooms {

namespace {

// Row 0 starts at 1500 twips. Each row takes 480, of which the controls fill 315, so 165 stay free
// between rows.
constexpr int kRowTop = 1500;
constexpr int kRowPitch = 480;
constexpr int kRowHeight = 315;
constexpr int kHeaderTop = 1140;
constexpr int kLabelHeight = 255;

constexpr int kDescriptionLeft = 3240;
constexpr int kIdentLeft = 5340;
// The slider column ends at 6060 + 2700 = 8760, just short of the flag columns at 8880. The
// Off/A/B/Both headings are spaced from these two values as well, so they move with the slider.
constexpr int kSliderLeft = 6060;
constexpr int kSliderWidth = 2700;
constexpr int kFlagLeft = 8880;
// Three flag columns of 540 from 8880 end at 10500, exactly at kFrameLeft. A wider pitch or a
// fourth column would run into the frames.
constexpr int kFlagPitch = 540;
constexpr int kFrameLeft = 10500;
constexpr int kFrameTop = 1080;
constexpr int kFrameWidth = 2160;
constexpr int kEnableLeft = 12900;
constexpr int kFadeLeft = 13500;
constexpr int kButtonTop = 9420;
constexpr int kButtonHeight = 450;

// The buttons end at 9420 + 450 = 9870 and the packed fields take 9960 to 10275, so a height of
// 10365 still holds both. Check these sums when moving kButtonTop or adding rows.
constexpr int kDesignedClientWidth = 15030;
constexpr int kDesignedClientHeight = 10365;

// Top edge of a row in window twips: entry 3 gives 1500 + 3 * 480 = 2940. Passing kRoomEntries
// gives the place just after the last row, which the frames use as their lower edge.
int rowTop(int entry) {
    return kRowTop + entry * kRowPitch;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
    return placed(new QLabel(caption, parent), name, left, top, width, kLabelHeight);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height = kButtonHeight) {
    return placed(new QPushButton(caption, parent), name, left, top, width, height);
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, int left, int top, int width) {
    return placed(new QLineEdit(parent), name, left, top, width, kRowHeight);
}

// Builds the name of an array element, for example "Check1" and 17 give "Check1_17". The name must
// hold no place marker such as %1 itself, because the second arg() would fill that one instead of
// the index.
QString indexed(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

}  // namespace

// Has to run before setHelpContexts(), which uses the pointers set here. Qt's default tab order
// and the stacking of overlapping siblings follow creation, so changing the order of these calls
// changes how the keyboard moves through the window.
void ChannelWindow::buildControls() {
    setObjectName(QStringLiteral("Channel"));
    setWindowTitle(QStringLiteral("Channel Control"));
    resize(twipsToPixels(kDesignedClientWidth), twipsToPixels(kDesignedClientHeight));
    buildRoomFields();
    buildChannelRows();
    buildSceneControls();
    buildButtons();
    buildHiddenFields();
}

void ChannelWindow::buildRoomFields() {
    // The list ends at 3600, the navigator below it takes 3660 to 3990, and the scene buttons
    // start at 4110. Making the list taller means moving both of the others.
    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), 120, 120, 3000, 3480);
    data2_ = placed(new RecordNavigator(this), QStringLiteral("Data2"), 120, 3660, 3000, 330);
    data2_->setCaption(QStringLiteral("Rooms"));

    label(this, QStringLiteral("lblRoomNumber"), QStringLiteral("Room Number"), 3240, 120, 1320);
    text3_ = lineEdit(this, QStringLiteral("Text3"), 3240, 390, 1260);
    label(this, QStringLiteral("lblRoomName"), QStringLiteral("Room Name"), 4620, 120, 2640);
    text4_ = lineEdit(this, QStringLiteral("Text4"), 4620, 390, 2640);
    label(this, QStringLiteral("lblComment"), QStringLiteral("Comment"), 7380, 120, 3000);
    text7_ = lineEdit(this, QStringLiteral("Text7"), 7380, 390, 3000);
    label(this, QStringLiteral("lblRoomType"), QStringLiteral("Room Type"), kFrameLeft, 120, kFrameWidth);
    cmboRoomType_ =
        placed(new QComboBox(this), QStringLiteral("cmboRoomType"), kFrameLeft, 390, kFrameWidth, kRowHeight);
    label(this, QStringLiteral("Label8"), QStringLiteral("iPhone Scene Options"), kEnableLeft, 120, 2000);
    cmboSceneOptions_ =
        placed(new QComboBox(this), QStringLiteral("cmboSceneOptions"), kEnableLeft, 390, 2000, kRowHeight);

    // Created empty; the red text colour is ready for when a text is set.
    label4_ = label(this, QStringLiteral("Label4"), QString(), kDescriptionLeft, 780, 7000);
    // palette() hands out a constant reference, so the change is made on a copy and set back. The
    // other colours stay as they were.
    QPalette warning = label4_->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    label4_->setPalette(warning);
    // With Qt's default format a text that looks like markup would be rendered as rich text. Plain
    // text shows characters such as "<" as they are.
    label4_->setTextFormat(Qt::PlainText);
    chkChType_ = placed(new QCheckBox(QStringLiteral("Show Channel Types"), this),
                        QStringLiteral("chkChType"), kFrameLeft, 780, kFrameWidth, kLabelHeight);
}

// Builds the column headings, then the two frames, then the rows. The frames must exist before the
// loop because each row's two combo boxes are their children. Entry 0 goes through the same loop
// except for its enable box, which is made at the end.
void ChannelWindow::buildChannelRows() {
    label(this, QStringLiteral("Label1"), QStringLiteral("IDENT"), kIdentLeft, kHeaderTop, 600);
    static const char* const kQuarters[] = {"Off", "A", "B", "Both"};
    // A quarter of the slider is 2700 / 4 = 675, so the headings start at 6060, 6735, 7410 and
    // 8085, each 655 wide to leave a gap of 20. The loop runs over label7_, which therefore must
    // not have more elements than kQuarters has captions.
    for (int k = 0; k < int(label7_.size()); ++k)
        label7_[k] = label(this, indexed("Label7", k), QString::fromLatin1(kQuarters[k]),
                           kSliderLeft + k * kSliderWidth / 4, kHeaderTop, kSliderWidth / 4 - 20);
    // The column order H, G, P is shared with kFlagTips, with the numbering of check1_ and with
    // the help topics in setHelpContexts(). Change it in all four places together.
    static const char* const kFlagColumns[] = {"H", "G", "P"};
    for (int column = 0; column < 3; ++column)
        label(this, indexed("Label3", column), QString::fromLatin1(kFlagColumns[column]),
              kFlagLeft + column * kFlagPitch, kHeaderTop, kFlagPitch - 30);
    label(this, QStringLiteral("Label5"), QStringLiteral("Enable"), kEnableLeft - 120, kHeaderTop, 600);

    // Both frames take the same rectangle, so when both are visible the one made later, the
    // channel types, lies on top. The height runs to where a row after the last would start, which
    // leaves 165 twips below the last combo box.
    framePowerUp_ =
        placed(new QGroupBox(QStringLiteral("Power-Up Mode"), this), QStringLiteral("framePowerUp"),
               kFrameLeft, kFrameTop, kFrameWidth, rowTop(kRoomEntries) - kFrameTop);
    frameChannelType_ =
        placed(new QGroupBox(QStringLiteral("Channel Type"), this), QStringLiteral("frameChannelType"),
               kFrameLeft, kFrameTop, kFrameWidth, rowTop(kRoomEntries) - kFrameTop);

    static const char* const kFlagTips[] = {"Disable 'All House' Commands", "Disable Group Commands",
                                            "Disble programming from controllers"};
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        const int top = rowTop(entry);
        text1_[entry] = lineEdit(this, indexed("Text1", entry), kDescriptionLeft, top, 2000);
        command1_[entry] =
            button(this, indexed("Command1", entry), QString(), kIdentLeft, top, 600, kRowHeight);
        command1_[entry]->setToolTip(QStringLiteral(" Press for Channel Ident"));
        slider1_[entry] = placed(new FaderSlider(this, Qt::Horizontal), indexed("Slider1", entry),
                                 kSliderLeft, top, kSliderWidth, kRowHeight);
        // The range also limits later calls of setValue(): a level below 0 or above kMaxLevel is
        // pulled to the nearest end.
        slider1_[entry]->setRange(0, kMaxLevel);
        slider1_[entry]->setSingleStep(1);
        slider1_[entry]->setPageStep(5);
        slider1_[entry]->setTickInterval(10);
        slider1_[entry]->setTickPosition(QSlider::TicksBelow);
        for (int column = 0; column < 3; ++column) {
            // The boxes are numbered column by column: first H for each entry, then G, then P.
            // With 16 entries, for example, the P box of entry 3 is 2 * 16 + 3 = 35. Code that
            // goes from a box back to its entry takes the remainder by kRoomEntries, and the
            // quotient is the column.
            const int box = column * kRoomEntries + entry;
            check1_[box] = placed(new FlagCheckBox(this), indexed("Check1", box),
                                  kFlagLeft + column * kFlagPitch, top, kFlagPitch, kRowHeight);
            check1_[box]->setToolTip(QString::fromLatin1(kFlagTips[column]));
        }
        // The combo boxes are placed relative to their frame, not the window, so the frame's top
        // is taken off: row 0 is at 1500 - 1080 = 420. Without this they would sit 1080 twips
        // below the rest of their row.
        const int frameTop = top - kFrameTop;
        combo1_[entry] = placed(new QComboBox(framePowerUp_), indexed("Combo1", entry), 90, frameTop,
                                kFrameWidth - 180, kRowHeight);
        cmboChType_[entry] = placed(new QComboBox(frameChannelType_), indexed("cmboChType", entry), 90,
                                    frameTop, kFrameWidth - 180, kRowHeight);
        // Entry 0 has no box in the Enable column; its element of the array is filled after the
        // loop with a captioned box above the rows.
        if (entry > 0)
            chkEnable_[entry] =
                placed(new QCheckBox(this), indexed("chkEnable", entry), kEnableLeft, top, 300, kRowHeight);
        cmdFade_[entry] =
            button(this, indexed("cmdFade", entry), QStringLiteral("Fade"), kFadeLeft, top, 840, kRowHeight);
    }
    // Starts at 10500 + 2160 = 12660 and ends at 15000, just inside the 15030 of the window. Its
    // caption is worded the opposite way to the Enable column, although it shares the array with
    // those boxes, so a loop over chkEnable_ should not take element 0 for another channel.
    chkEnable_[0] = placed(new QCheckBox(QStringLiteral("Not on Smart Remote"), this),
                           QStringLiteral("chkEnable_0"), kFrameLeft + kFrameWidth, 780, 2340, kLabelHeight);
    chkEnable_[0]->setToolTip(QStringLiteral("The current room will not be added to the Kivo Smart Remote"));
}

// Scene 0 has a button but no name box, so the indexes differ by one: the box beside command3_[2]
// is text5_[1]. text5_ must have at least one element fewer than command3_. The fifth button, at
// 4110 + 4 * 450 = 5910, ends at 6285; a sixth would reach into lstScenes_ at 6420.
void ChannelWindow::buildSceneControls() {
    for (int scene = 0; scene < int(command3_.size()); ++scene) {
        const int top = 4110 + scene * 450;
        command3_[scene] = button(this, indexed("Command3", scene), QString(), 120, top, 1100, 375);
        // Makes Qt fill the area with the palette's background before the button draws itself, so
        // a colour put in the palette has a place to show.
        command3_[scene]->setAutoFillBackground(true);
        if (scene > 0)
            text5_[scene - 1] = lineEdit(this, indexed("Text5", scene - 1), 1320, top + 30, 1800);
    }
    lstScenes_ = placed(new QListWidget(this), QStringLiteral("lstScenes"), 120, 6420, 1400, 2520);
    txtSceneName_ = lineEdit(this, QStringLiteral("txtSceneName"), 1620, 6420, 1500);
    command2_ = button(this, QStringLiteral("Command2"), QStringLiteral("STORE"), 1620, 6840, 1500, 420);
    command2_->setToolTip(QStringLiteral("Saves Changes made to sliders"));
}

void ChannelWindow::buildButtons() {
    command9_ =
        button(this, QStringLiteral("Command9"), QStringLiteral("Refresh List"), 120, kButtonTop, 1400);
    command10_ = button(this, QStringLiteral("Command10"), QStringLiteral("Add"), 1620, kButtonTop, 900);
    delete_ = button(this, QStringLiteral("Delete"), QStringLiteral("Delete"), 2640, kButtonTop, 900);
    command5_ =
        button(this, QStringLiteral("Command5"), QStringLiteral("Refresh Room"), 3660, kButtonTop, 1500);
    command5_->setToolTip(QStringLiteral("Transmits all preset values for the current room"));
    command7_ = button(this, QStringLiteral("Command7"), QStringLiteral("Help"), 5280, kButtonTop, 900);
    command8_ =
        button(this, QStringLiteral("Command8"), QStringLiteral("Ignore Options"), 6300, kButtonTop, 1600);
    cmdResize_ = button(this, QStringLiteral("cmdResize"), QStringLiteral("Resize"), 8040, kButtonTop, 1000);
    // Carries the same caption as command10_, so the two "Add" buttons can be told apart by member
    // or object name but not by text.
    command4_ = button(this, QStringLiteral("Command4"), QStringLiteral("Add"), 9180, kButtonTop, 900);
    command6_ = button(this, QStringLiteral("Command6"), QStringLiteral("Report"), 10200, kButtonTop, 900);
    // Hidden explicitly, so showing the window does not bring it up. The button must still be
    // created, since setHelpContexts() uses it.
    command6_->hide();
}

// Of the boxes built here, txtRoomType_ alone is hidden by this method; the visibility of the
// others is left as it is.
void ChannelWindow::buildHiddenFields() {
    // Seen only while the start-up shows encoded fields (never): the packed fields of the row.
    constexpr int kHiddenTop = 9960;
    text2_ = lineEdit(this, QStringLiteral("Text2"), 120, kHiddenTop, 3000);
    text8_ = lineEdit(this, QStringLiteral("Text8"), 3240, kHiddenTop, 1500);
    txtChType_ = lineEdit(this, QStringLiteral("txtChType"), 4860, kHiddenTop, 2000);
    txtEnable_ = lineEdit(this, QStringLiteral("txtEnable"), 6960, kHiddenTop, 800);
    // At a pitch of 1000 from 7860, four boxes fit before txtFadeValues_ at 11900: the fourth
    // spans 10860 to 11810.
    for (int scene = 0; scene < int(text6_.size()); ++scene)
        text6_[scene] = lineEdit(this, indexed("Text6", scene), 7860 + scene * 1000, kHiddenTop, 950);
    txtFadeValues_ = lineEdit(this, QStringLiteral("txtFadeValues"), 11900, kHiddenTop, 1000);
    // One packed fade-rate box per row, starting at 14400, right after the Fade button that ends
    // at 14340.
    for (int entry = 0; entry < kRoomEntries; ++entry)
        fadeval_[entry] = lineEdit(this, indexed("Fadeval", entry), kFadeLeft + 900, rowTop(entry), 1000);
    txtRoomType_ = lineEdit(this, QStringLiteral("txtRoomType"), 13000, kHiddenTop, 600);
    txtRoomType_->hide();
    // Beyond the right edge of the window: visible, yet nobody sees it.
    txtSceneOptions_ = lineEdit(this, QStringLiteral("txtSceneOptions"), 15840, kHiddenTop, 600);
}

// Ties controls to help topics by number. It reads the members directly, so each control named
// here must have been built. Controls it does not name, such as the sliders and the Fade buttons,
// get no topic of their own from it.
void ChannelWindow::setHelpContexts() {
    constexpr int kEditorHelp = 2000;
    constexpr int kRefreshRoomHelp = 2010;
    constexpr int kIdentHelp = 2020;
    constexpr int kGroupFlagHelp = 2030;
    constexpr int kProgrammingFlagHelp = 2040;
    constexpr int kHouseFlagHelp = 2050;
    constexpr int kModeHelp = 2060;
    constexpr int kDescriptionHelp = 2070;
    constexpr int kCommentHelp = 2100;
    constexpr int kSceneHelp = 2110;
    constexpr int kRoomHelp = 2120;
    // The casts give the braced list one element type; line edits and buttons mixed would leave
    // the compiler unable to deduce it.
    for (QWidget* control : {static_cast<QWidget*>(text2_), static_cast<QWidget*>(text8_),
                             static_cast<QWidget*>(txtChType_), static_cast<QWidget*>(command7_),
                             static_cast<QWidget*>(command4_), static_cast<QWidget*>(command6_)})
        setHelpContext(control, kEditorHelp);
    setHelpContext(command5_, kRefreshRoomHelp);
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        setHelpContext(command1_[entry], kIdentHelp);
        // The three offsets follow the column-wise numbering from buildChannelRows(): H from 0, G
        // from kRoomEntries, P from 2 * kRoomEntries.
        setHelpContext(check1_[entry], kHouseFlagHelp);
        setHelpContext(check1_[kRoomEntries + entry], kGroupFlagHelp);
        setHelpContext(check1_[2 * kRoomEntries + entry], kProgrammingFlagHelp);
        setHelpContext(combo1_[entry], kModeHelp);
        setHelpContext(cmboChType_[entry], kModeHelp);
        setHelpContext(text1_[entry], kDescriptionHelp);
    }
    setHelpContext(text7_, kCommentHelp);
    for (QLineEdit* box : text5_)
        setHelpContext(box, kSceneHelp);
    for (QLineEdit* box : text6_)
        setHelpContext(box, kSceneHelp);
    for (QPushButton* sceneButton : command3_)
        setHelpContext(sceneButton, kSceneHelp);
    setHelpContext(command2_, kSceneHelp);
    setHelpContext(text3_, kRoomHelp);
    setHelpContext(text4_, kRoomHelp);
}

}  // namespace kestal::rooms
