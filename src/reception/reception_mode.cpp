/*
 * Builds the settings window of the reception desk and keeps its controls in step with the
 * settings record it owns. What the user types or clicks goes straight into the record, and a
 * field the record reports as changed comes back through showField, which repaints the controls
 * for that field. The showing_ flag marks that way back, so signals set off by repainting are not
 * written again. The record lives and dies with the window: readers elsewhere reach it through
 * receptionSettings(), which may load the window hidden, and closing the window stores the edits
 * and discards both.
 */
#include "reception_mode.h"

#include "common/design_font.h"
#include "common/font_dialog.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/twips.h"
#include "common/twips_placement.h"
#include "common/widget_colour_dialogs.h"
#include "common/window_registry.h"
#include "database/reception_defaults.h"
#include "display_colour.h"
#include "reception_files.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <tuple>
#include <utility>

namespace kestal {

namespace {

// The design, in twips.
constexpr int kClientWidth = 14610;
constexpr int kClientHeight = 10230;
// The box height is the label height plus the 30 twips by which label() lowers a label, so a label
// and a box given the same top end on the same line.
constexpr int kBoxHeight = 315;
constexpr int kLabelHeight = 285;
constexpr int kCheckHeight = 300;
constexpr int kButtonHeight = 345;
// Row r of a table starts at 570 + r * 375. The last button row, r = 6, starts at 2820 and ends at
// 3135, clear of the controls that begin at 3240.
constexpr int kRowPitch = 375;
constexpr int kFirstRowTop = 570;
// The columns of the button and scene-text tables.
constexpr int kXColumn = 4320;
constexpr int kYColumn = 5340;
constexpr int kPositionWidth = 960;

const QString kBackColour = QStringLiteral("backColour");
const QString kDefaultBackColour = QStringLiteral("&H8000000F&");
const QString kSampleText = QStringLiteral("Sample Font");
// The order matters: showSample and command6Click pick the fields by position, 0 for the name up
// to 6 for the colour. showField uses the same list to tell that the sample has to be redrawn.
const QStringList kFontFields = {QStringLiteral("FontName"),      QStringLiteral("FontSize"),
                                 QStringLiteral("FontBold"),      QStringLiteral("FontItalic"),
                                 QStringLiteral("FontUnderline"), QStringLiteral("FontStrikeThro"),
                                 QStringLiteral("FontColour")};

// Rows of the button table: Off, Scene 1 .. 4, Up, Down: their caption and position fields, and the
// positions the "Default" button gives them.
struct ButtonRow {
    // Serves as the beginning of the caption in refusal messages, such as "Up X Position".
    const char* button;
    const char* textField;
    const char* xField;
    const char* yField;
    int defaultX;
    int defaultY;
};
// The row number is also the index in text4_ and the suffix of the object names, and rows 0 to 5
// take the option box of the same number, so reordering the rows moves captions, names and boxes
// together.
constexpr std::array<ButtonRow, 7> kButtonRows = {{
    {"Off", "Offtxt", "BX0", "BY0", 6120, 4200},
    {"Scene 1", "sc1txt", "BX1", "BY1", 6120, 120},
    {"Scene 2", "sc2txt", "BX2", "BY2", 6120, 1080},
    {"Scene 3", "sc3txt", "BX3", "BY3", 6120, 2040},
    {"Scene 4", "sc4txt", "BX4", "BY4", 6120, 3000},
    {"Up", "Uptxt", "BXU", "BYU", 7560, 1440},
    {"Down", "Downtxt", "BXD", "BYD", 7560, 2440},
}};

// A caption's position is the number of its ButtonOption, because the boxes are made by counting
// through this array. A doubled ampersand shows as one; a single one would be taken as a keyboard
// shortcut mark.
constexpr std::array<const char*, kButtonOptionCount> kButtonOptionCaptions = {
    "Off",
    "Scene 1",
    "Scene 2",
    "Scene 3",
    "Scene 4",
    "Fade buttons",
    "User Defined Graphics",
    "Start Full Screen",
    "Background Image",
    " Use non-blank Scene Names",
    "Use Separate Scene NameText",
    "2 button Curtains && Blinds mode",
};

// Positions are ChannelOption numbers, in the same way as for the button options.
constexpr std::array<const char*, kChannelOptionCount> kChannelOptionCaptions = {
    "Show Channel Selector", "Only Enabled Channels", "Ignore Blank Descriptions",
    "Scenes control all channels", "Show Sliders"};

QString field(const char* name) {
    return QString::fromLatin1(name);
}

// Makes the object name of one control of a group: indexed("Text4", 2) gives "Text4_2".
QString indexed(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(index);
}

// Controls made with the box as parent are placed from the box's own corner, not the window's, so
// moving a frame carries its contents along.
QGroupBox* frame(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    auto* box = new QGroupBox(caption, parent);
    placeInTwips(box, left, top, width, height);
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(name);
    placeInTwips(result, left, top, width, kButtonHeight);
    return result;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width) {
    auto* result = new QCheckBox(caption, parent);
    result->setObjectName(name);
    placeInTwips(result, left, top, width, kCheckHeight);
    return result;
}

// Multi-line settings keep the line ends the desk has always stored.
QString storedLines(const QString& shown) {
    // Expects line ends of a bare \n, as QPlainTextEdit gives them: "a\nb" becomes "a\r\nb". Text
    // that already holds \r\n would get a second \r.
    QString text = shown;
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Drops the carriage returns wherever they stand, so "a\r\nb" is shown as "a\nb".
QString shownLines(const QString& stored) {
    QString text = stored;
    return text.remove(QLatin1Char('\r'));
}

}  // namespace

// The order is fixed: the record must exist before buildControls connects controls to it, and the
// controls must exist before showAllFields fills them. Qt::Window keeps this a window of its own
// even when it has a parent.
ReceptionMode::ReceptionMode(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ReceptionMode"));
    setWindowTitle(QStringLiteral("Reception Desk"));
    settings_ = new ReceptionSettings(gDatabasePath, this);
    buildControls();
    // The controls sit at fixed places without a layout, so the window does not resize.
    setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    showAllFields();
    connect(settings_, &ReceptionSettings::fieldChanged, this, &ReceptionMode::showField);
}

ReceptionMode::~ReceptionMode() = default;

// The twelve option boxes are made before the areas are built, because buildButtonControl,
// buildSceneText and buildPictures take them out of check3_ and put them in place.
void ReceptionMode::buildControls() {
    check1_ = checkBox(this, QStringLiteral("Check1"), QStringLiteral("Start in Reception Desk Mode"), 120,
                       120, 3600);
    // The check boxes report through clicked, which setChecked does not emit, so showing a stored
    // value does not write it back.
    connect(check1_, &QCheckBox::clicked, settings_, &ReceptionSettings::setStartsInReceptionDesk);
    check2_ = checkBox(this, QStringLiteral("Check2"), QStringLiteral("Password Protect"), 120, 480, 3600);
    connect(check2_, &QCheckBox::clicked, settings_, &ReceptionSettings::setPasswordProtected);

    QLabel* passwordLabel = label(this, QStringLiteral("Unlock Password"), 120, 855, 1560);
    // The stored password is never shown: the box holds only what is typed into it.
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setEchoMode(QLineEdit::Password);
    text1_->setMaxLength(kReceptionPasswordLength);
    placeInTwips(text1_, 1740, 840, 2400, kBoxHeight);
    passwordLabel->setBuddy(text1_);
    // This box is not entered in fieldBoxes_, so showField does not fill it; typing goes to the
    // record by its own route.
    connect(text1_, &QLineEdit::textEdited, settings_, &ReceptionSettings::typePassword);
    command2_ = button(this, QStringLiteral("Command2"), QStringLiteral("Show Password"), 4260, 825, 1800);
    connect(command2_, &QPushButton::clicked, this, &ReceptionMode::command2Click);

    auto* command1 = button(this, QStringLiteral("Command1"),
                            QStringLiteral("Show/update Reception Mode Panel"), 6720, 120, 4200);
    connect(command1, &QPushButton::clicked, this, &ReceptionMode::command1Click);
    check4_ =
        checkBox(this, QStringLiteral("Check4"),
                 QStringLiteral("Enable   Drag   &&   Drop  (hold down Ctrl Key to drag)"), 6720, 1000, 7680);
    check4_->setToolTip(QStringLiteral("Hold down Ctrl and Left Mose Button to drag Items"));
    connect(check4_, &QCheckBox::clicked, settings_, &ReceptionSettings::setDragArrangingEnabled);

    for (int bit = 0; bit < kButtonOptionCount; ++bit) {
        // Every box is created here and placed by its area; a click by mouse or keyboard rebuilds the
        // option field from all twelve.
        auto* box = new QCheckBox(QString::fromLatin1(kButtonOptionCaptions[bit]), this);
        box->setObjectName(indexed("Check3", bit));
        // The bit is captured by value, so the box keeps its own option number after the loop has
        // moved on.
        connect(box, &QCheckBox::clicked, this,
                [this, bit](bool on) { settings_->setButtonOption(ButtonOption(bit), on); });
        check3_[bit] = box;
    }
    // This box and the background image box stay children of the window itself; the other ten are
    // moved into frames.
    placeInTwips(check3_[int(ButtonOption::StartFullScreen)], 6720, 660, 3000, kCheckHeight);

    buildButtonControl();
    buildSceneText();
    buildButtonSize();
    buildBackgroundColour();
    buildPositions();
    buildDescriptions();
    buildChannelControl();
    buildPictures();
}

// Makes a text box tied to one settings field. Typing writes the field at once, and showField
// finds the box again through fieldBoxes_, so most such boxes need no member of their own.
QLineEdit* ReceptionMode::fieldBox(QWidget* parent, const QString& fieldName, const QString& name, int left,
                                   int top, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Typing stops at the size of the field, so a longer text cannot be entered here.
    box->setMaxLength(ReceptionSettings::fieldSize(fieldName));
    placeInTwips(box, left, top, width, kBoxHeight);
    // textEdited is emitted for the user's typing but not for setText, so a value put in by
    // showField does not come back as an edit.
    connect(box, &QLineEdit::textEdited, this,
            [this, fieldName](const QString& text) { settings_->setText(fieldName, text); });
    // There is one entry per field: a second box for the same field would replace the first here,
    // and the first would no longer follow changes of the record.
    fieldBoxes_.insert(fieldName, box);
    return box;
}

// Adds a check on leaving to a fieldBox. The caption is what the refusal message calls the box, so
// it names the area as well, as in "Grid X".
QLineEdit* ReceptionMode::numberBox(QWidget* parent, const QString& fieldName, const QString& name, int left,
                                    int top, int width, const QString& caption) {
    QLineEdit* box = fieldBox(parent, fieldName, name, left, top, width);
    // Typing reaches the record only as a number (or nothing); the box is checked as it is left.
    connect(box, &QLineEdit::editingFinished, this,
            [this, fieldName, box, caption] { numberBoxLeft(fieldName, box, caption); });
    return box;
}

// With 14 in force, typing 14x shows 14x in the box while the record keeps 14; on leaving, the
// message appears and the box returns to 14. A text the field accepts, or one equal to the
// record's, passes without a message.
void ReceptionMode::numberBoxLeft(const QString& fieldName, const QLineEdit* box, const QString& caption) {
    // The record took every text the field accepts as it was typed; a box that shows anything else
    // (also a text read from an older project, left as it was) holds what the record refused.
    if (box->text() == settings_->text(fieldName) || ReceptionSettings::acceptsText(fieldName, box->text()))
        return;
    // The message runs its own event loop, in which this window can be closed and deleted, so the
    // pointer is tested before the window is touched again.
    QPointer<ReceptionMode> self(this);
    showMessage(ReceptionSettings::refusalText(fieldName, caption), MessageButtons::Ok,
                MessageIcon::Exclamation, QStringLiteral("Reception Desk"));
    // The box shows again what is in force.
    if (self)
        showField(fieldName);
}

// The number in the object name comes from the order of the calls, so a label added in between
// renames those made after it.
QLabel* ReceptionMode::label(QWidget* parent, const QString& text, int left, int top, int width) {
    // The labels have no names of their own; they are numbered in the order they are made.
    auto* result = new QLabel(text, parent);
    result->setObjectName(QStringLiteral("Label%1").arg(++labelCount_));
    placeInTwips(result, left, top + 30, width, kLabelHeight);
    return result;
}

// Besides the button table this area holds the position reset and three option boxes that concern
// the buttons as a whole.
void ReceptionMode::buildButtonControl() {
    QGroupBox* area = frame(this, QStringLiteral("Button Control"), 120, 1440, 6480, 4440);
    // Headings start at 240; with the 30 twips label() adds and a height of 285 they end at 555,
    // just above the first row at 570.
    const auto heading = [&](const char* text, int left, int width) {
        label(area, QString::fromLatin1(text), left, 240, width);
    };
    heading("Enabled", 120, 1560);
    heading("Custom Text:", 2400, 1800);
    heading("X Position", kXColumn, kPositionWidth);
    heading("Y Position", kYColumn, kPositionWidth);
    for (int row = 0; row < int(kButtonRows.size()); ++row) {
        const ButtonRow& b = kButtonRows[row];
        const int top = kFirstRowTop + row * kRowPitch;
        // The rows of Off, the scenes and Up begin with the box that shows them (Up and Down share one).
        if (row <= int(ButtonOption::FadeButtons)) {
            // setParent moves a widget to the corner of its new parent and hides it, so it is
            // placed afterwards. No show() is needed because this runs before the window is first
            // shown.
            check3_[row]->setParent(area);
            placeInTwips(check3_[row], 120, top, 1560, kCheckHeight);
        }
        // Rows 5 and 6 share the "Fade buttons" box, so they carry a label to tell Up from Down.
        if (row >= 5) {
            label(area, row == 5 ? QStringLiteral("Up") : QStringLiteral("Down"), 1740, top, 600);
        }
        // These boxes are also kept in text4_, since enableCustomTexts switches them on and off as
        // a group.
        text4_[row] = fieldBox(area, field(b.textField), indexed("Text4", row), 2400, top, 1800);
        // Within the loop body this name hides the button() helper; the call after the loop
        // reaches the helper again.
        const QString button = QString::fromLatin1(b.button);
        numberBox(area, field(b.xField), indexed("Text11", row), kXColumn, top, kPositionWidth,
                  button + QStringLiteral(" X Position"));
        numberBox(area, field(b.yField), indexed("Text12", row), kYColumn, top, kPositionWidth,
                  button + QStringLiteral(" Y Position"));
    }
    auto* command5 =
        button(area, QStringLiteral("Command5"), QStringLiteral("Default"), kXColumn, 3240, 1980);
    connect(command5, &QPushButton::clicked, this, &ReceptionMode::command5Click);
    // The three boxes go below the table in this order, at 3240, 3600 and 3960.
    const std::array<ButtonOption, 3> more = {
        ButtonOption::UserDefinedGraphics, ButtonOption::UseRoomSceneNames, ButtonOption::TwoButtonCurtains};
    for (int i = 0; i < int(more.size()); ++i) {
        QCheckBox* box = check3_[int(more[i])];
        box->setParent(area);
        placeInTwips(box, 120, 3240 + i * 360, 3960, kCheckHeight);
    }
}

void ReceptionMode::buildSceneText() {
    QGroupBox* area = frame(this, QStringLiteral("Scene Text"), 120, 6000, 6480, 2160);
    // The sample text is set before the handler below is connected, so the first fill does not run
    // it.
    text28_ = new QLineEdit(kSampleText, area);
    text28_->setObjectName(QStringLiteral("Text28"));
    placeInTwips(text28_, 120, 300, 2760, 495);
    // The sample only shows the font; whatever is typed into it goes back to the sample text.
    connect(text28_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText emits textChanged again, this time with the sample text, and the comparison ends
        // the recursion there.
        if (text != kSampleText)
            text28_->setText(kSampleText);
    });
    auto* command6 = button(area, QStringLiteral("Command6"), QStringLiteral("Change Font"), 120, 900, 1800);
    connect(command6, &QPushButton::clicked, this, &ReceptionMode::command6Click);
    QCheckBox* separate = check3_[int(ButtonOption::SeparateSceneText)];
    separate->setParent(area);
    placeInTwips(separate, 120, 1380, 3240, kCheckHeight);
    label(area, QStringLiteral("X Position"), kXColumn, 240, kPositionWidth);
    label(area, QStringLiteral("Y Position"), kYColumn, 240, kPositionWidth);
    // Scenes count from 1, both in the field names (S1SeparateTxtX) and in the object names
    // (Text29_1), while the row position counts from 0.
    for (int scene = 1; scene <= 4; ++scene) {
        const int top = kFirstRowTop + (scene - 1) * kRowPitch;
        label(area, QStringLiteral("Scene %1").arg(scene), 3420, top, 840);
        numberBox(area, QStringLiteral("S%1SeparateTxtX").arg(scene), indexed("Text29", scene), kXColumn, top,
                  kPositionWidth, QStringLiteral("Scene %1 Text X Position").arg(scene));
        numberBox(area, QStringLiteral("S%1SeparateTxtY").arg(scene), indexed("Text30", scene), kYColumn, top,
                  kPositionWidth, QStringLiteral("Scene %1 Text Y Position").arg(scene));
    }
}

void ReceptionMode::buildButtonSize() {
    QGroupBox* area = frame(this, QStringLiteral("Button Size"), 6720, 1440, 3600, 1560);
    label(area, QStringLiteral("Width (Pixels)"), 120, 300, 1860);
    numberBox(area, QStringLiteral("IconWidth"), indexed("Text9", 0), 2040, 300, 1320,
              QStringLiteral("Width (Pixels)"));
    label(area, QStringLiteral("Height (Pixels)"), 120, 675, 1860);
    numberBox(area, QStringLiteral("IconHeight"), indexed("Text9", 1), 2040, 675, 1320,
              QStringLiteral("Height (Pixels)"));
    auto* command4 = button(area, QStringLiteral("Command4"), QStringLiteral("Default"), 2040, 1080, 1320);
    connect(command4, &QPushButton::clicked, this, &ReceptionMode::command4Click);
}

void ReceptionMode::buildBackgroundColour() {
    QGroupBox* area = frame(this, QStringLiteral("Background Colour"), 6720, 3120, 3600, 2640);
    label(area, QStringLiteral("#"), 120, 300, 240);
    text10_ = new QLineEdit(area);
    text10_->setObjectName(QStringLiteral("Text10"));
    text10_->setMaxLength(6);
    placeInTwips(text10_, 420, 300, 1200, kBoxHeight);
    connect(text10_, &QLineEdit::textEdited, this, &ReceptionMode::hexBoxEdited);
    frame3_ = new QFrame(area);
    frame3_->setObjectName(QStringLiteral("Frame3"));
    frame3_->setFrameShape(QFrame::Box);
    // Without this the frame would not paint its palette's Window colour, which is how showSwatch
    // shows the colour.
    frame3_->setAutoFillBackground(true);
    placeInTwips(frame3_, 1740, 270, 1620, 690);
    // Slider 0 is blue, 1 green, 2 red; they are shown red first.
    const std::array<const char*, 3> captions = {"B", "G", "R"};
    for (int i = 0; i < 3; ++i) {
        // Turns the order round on screen: slider 2 (red) stands at 1080, slider 1 (green) at 1440
        // and slider 0 (blue) at 1800.
        const int top = 1080 + (2 - i) * 360;
        label(area, QString::fromLatin1(captions[i]), 120, top, 240);
        auto* slider = new QSlider(Qt::Horizontal, area);
        slider->setObjectName(indexed("Slider1", i));
        slider->setRange(0, 255);
        placeInTwips(slider, 420, top, 3060, kBoxHeight);
        // valueChanged is also emitted when showColourText moves a slider; sliderMoved tells the
        // two apart by showing_.
        connect(slider, &QSlider::valueChanged, this, &ReceptionMode::sliderMoved);
        connect(slider, &QSlider::sliderReleased, this, &ReceptionMode::sliderReleased);
        slider1_[i] = slider;
    }
    auto* command3 = button(area, QStringLiteral("Command3"), QStringLiteral("Default"), 2040, 2160, 1320);
    connect(command3, &QPushButton::clicked, this, &ReceptionMode::command3Click);
}

// These boxes are reached through fieldBoxes_ by field name alone, so a size or position changed
// in the record from elsewhere appears here without further code.
void ReceptionMode::buildPositions() {
    const QString sizeTip = QStringLiteral("Drag the form to the required size");
    QGroupBox* formSize = frame(this, QStringLiteral("Form size"), 6720, 5880, 3600, 780);
    formSize->setToolTip(sizeTip);
    label(formSize, QStringLiteral("Width"), 120, 300, 720);
    numberBox(formSize, QStringLiteral("FormWidth"), indexed("Text19", 0), 840, 300, 840,
              QStringLiteral("Form Width"))
        ->setToolTip(sizeTip);
    label(formSize, QStringLiteral("Height"), 1800, 300, 720);
    numberBox(formSize, QStringLiteral("FormHeight"), indexed("Text19", 1), 2520, 300, 840,
              QStringLiteral("Form Height"))
        ->setToolTip(sizeTip);

    QGroupBox* logo = frame(this, QStringLiteral("Logo Position"), 6720, 6780, 3600, 780);
    label(logo, QStringLiteral("X"), 120, 300, 600);
    numberBox(logo, QStringLiteral("LogoX"), indexed("Text20", 0), 840, 300, 840, QStringLiteral("Logo X"));
    label(logo, QStringLiteral("Y"), 1800, 300, 600);
    numberBox(logo, QStringLiteral("LogoY"), indexed("Text20", 1), 2520, 300, 840, QStringLiteral("Logo Y"));

    QGroupBox* grid = frame(this, QStringLiteral("Grid Position"), 10440, 1440, 4050, 1200);
    label(grid, QStringLiteral("X"), 120, 300, 600);
    numberBox(grid, QStringLiteral("GridX"), indexed("Text21", 0), 840, 300, 960, QStringLiteral("Grid X"));
    label(grid, QStringLiteral("Y"), 1980, 300, 600);
    numberBox(grid, QStringLiteral("GridY"), indexed("Text21", 1), 2700, 300, 960, QStringLiteral("Grid Y"));
    label(grid, QStringLiteral("Width"), 120, 675, 720);
    numberBox(grid, QStringLiteral("GridWidth"), indexed("Text31", 0), 840, 675, 960,
              QStringLiteral("Grid Width"));
    label(grid, QStringLiteral("Height"), 1980, 675, 720);
    numberBox(grid, QStringLiteral("GridHeight"), indexed("Text31", 1), 2700, 675, 960,
              QStringLiteral("Grid Height"));
}

void ReceptionMode::buildDescriptions() {
    QGroupBox* area = frame(this, QStringLiteral("Custom Descriptions"), 10440, 2760, 4050, 2160);
    // The second name is the key handed to the record for reading, writing and the length limit,
    // so its spelling has to stay as the record has it, "Unlockitle" included.
    const std::array<std::pair<const char*, const char*>, 5> rows = {{{"Title", "FormTitle"},
                                                                      {"\"Room\"", "RoomTitle"},
                                                                      {"\"Unlock\"", "Unlockitle"},
                                                                      {"\"Contact\"", "ContactTitle"},
                                                                      {"\"About\"", "AboutTitle"}}};
    for (int row = 0; row < int(rows.size()); ++row) {
        const int top = 300 + row * 360;
        label(area, QString::fromLatin1(rows[row].first), 120, top, 1200);
        // The rows get the object names Text13 to Text17.
        fieldBox(area, field(rows[row].second), QStringLiteral("Text%1").arg(13 + row), 1380, top, 2520);
    }
}

void ReceptionMode::buildChannelControl() {
    QGroupBox* area = frame(this, QStringLiteral("Channel Control"), 10440, 5040, 4050, 3120);
    // As with the button options, the loop number is the option number, and a click passes on the
    // box's new state.
    for (int bit = 0; bit < kChannelOptionCount; ++bit) {
        QCheckBox* box =
            checkBox(area, indexed("Check5", bit), QString::fromLatin1(kChannelOptionCaptions[bit]), 120,
                     270 + bit * 300, 3780);
        connect(box, &QCheckBox::clicked, this,
                [this, bit](bool on) { settings_->setChannelOption(ChannelOption(bit), on); });
        check5_[bit] = box;
    }
    label(area, QStringLiteral("All Channel Text:"), 120, 1860, 1560);
    fieldBox(area, QStringLiteral("AllChannelText"), QStringLiteral("Text22"), 1740, 1860, 2160);
    // Caption, field, object name, then left and top of the caption; the box stands 720 twips to
    // the right of it.
    const std::array<std::tuple<const char*, const char*, const char*, int, int>, 4> boxes = {{
        {"X", "ChannelX", "Text24", 120, 2280},
        {"Y", "ChannelY", "Text25", 1980, 2280},
        {"Width", "ChannelWidth", "Text26", 120, 2655},
        {"Height", "ChannelHeight", "Text27", 1980, 2655},
    }};
    for (const auto& [caption, fieldName, name, left, top] : boxes) {
        label(area, QString::fromLatin1(caption), left, top, 720);
        numberBox(area, field(fieldName), field(name), left + 720, top, 960,
                  QStringLiteral("Channel ") + QString::fromLatin1(caption));
    }
}

void ReceptionMode::buildPictures() {
    label(this, QStringLiteral("Custom Logo"), 120, 8310, 1260);
    fieldBox(this, QStringLiteral("CustomIcon"), QStringLiteral("Text6"), 1440, 8310, 2760)
        ->setToolTip(QStringLiteral("Type in the name of the Logo file in the Graphics directory"));
    label(this, QStringLiteral("or"), 4320, 8310, 360);
    // The box was made as a child of the window and stays one, so it only needs its place.
    QCheckBox* background = check3_[int(ButtonOption::BackgroundImage)];
    placeInTwips(background, 4740, 8310, 2280, kCheckHeight);
    fieldBox(this, QStringLiteral("BackgroundImage"), QStringLiteral("Text18"), 7080, 8310, 2760)
        ->setToolTip(QStringLiteral("Type in the name of the image file in the Graphics directory"));
    auto* command7 = button(this, QStringLiteral("Command7"), QStringLiteral("..."), 9900, 8295, 420);
    connect(command7, &QPushButton::clicked, this, &ReceptionMode::command7Click);

    label(this, QStringLiteral("Contact Info:"), 120, 8760, 1260);
    text7_ = new QPlainTextEdit(this);
    text7_->setObjectName(QStringLiteral("Text7"));
    text7_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeInTwips(text7_, 1440, 8760, 13050, 1320);
    // QPlainTextEdit has no signal for typing alone: textChanged also fires when showField sets
    // the text. Without the showing_ test the stored text would be rewritten merely by being
    // shown.
    connect(text7_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            settings_->setText(QStringLiteral("Contact"), storedLines(text7_->toPlainText()));
    });

    // The picture list lies over the area above the picture box while it is shown.
    file1_ = new QListWidget(this);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setToolTip(QStringLiteral("Choose the Background Image"));
    // The list ends at 8280, just above the picture box at 8310, and covers the "Form size" and
    // "Logo Position" frames while it is open.
    placeInTwips(file1_, 7080, 6300, 3240, 1980);
    file1_->hide();
    connect(file1_, &QListWidget::itemClicked, this, &ReceptionMode::pictureChosen);
}

// Uses the same path as a single change, so the first display and later updates cannot differ.
void ReceptionMode::showAllFields() {
    for (const QString& name : ReceptionSettings::fields())
        showField(name);
}

// Brings the controls of one field up to date with the record. A field with a plain text box is
// done by the lookup alone; the branches serve fields shown by check boxes, sliders, the contact
// text or the font sample.
void ReceptionMode::showField(const QString& name) {
    // Keeps the earlier value instead of assuming false, so a call made inside another leaves the
    // flag set until the outer one ends.
    const bool wasShowing = std::exchange(showing_, true);
    const QString text = settings_->text(name);
    // While the user types, the record may report the very text the box already holds; leaving an
    // equal text alone keeps the cursor where it is. A field without such a box gives a null
    // pointer here.
    if (QLineEdit* box = fieldBoxes_.value(name); box && box->text() != text)
        showStoredText(box, text);
    if (name == QLatin1String("Enable")) {
        check1_->setChecked(settings_->startsInReceptionDesk());
    } else if (name == QLatin1String("PassEn")) {
        check2_->setChecked(settings_->passwordProtected());
    } else if (name == QLatin1String("BtnControl")) {
        // One field holds the whole set of options, so a change to it refreshes the twelve boxes
        // together, and with them whether the custom texts can be edited.
        for (int bit = 0; bit < kButtonOptionCount; ++bit)
            check3_[bit]->setChecked(settings_->buttonOption(ButtonOption(bit)));
        enableCustomTexts();
    } else if (name == QLatin1String("ChannelOptions")) {
        for (int bit = 0; bit < kChannelOptionCount; ++bit)
            check5_[bit]->setChecked(settings_->channelOption(ChannelOption(bit)));
    } else if (name == kBackColour) {
        showColourText();
    } else if (name == QLatin1String("Contact")) {
        // Compared in the stored form, because the shown text has lost its carriage returns and
        // would differ whenever there is more than one line.
        if (storedLines(text7_->toPlainText()) != text)
            text7_->setPlainText(shownLines(text));
    } else if (kFontFields.contains(name)) {
        showSample();
    }
    showing_ = wasShowing;
}

// With user defined graphics on, the button captions cannot be edited. The texts stay in the
// record and are editable again once the option is off.
void ReceptionMode::enableCustomTexts() {
    const bool pictures = settings_->buttonOption(ButtonOption::UserDefinedGraphics);
    for (QLineEdit* box : text4_)
        box->setEnabled(!pictures);
}

void ReceptionMode::showColourText() {
    // The sliders follow a colour text of the window's own form only; the six-digit box shows
    // whatever stands in its place. The swatch is left as it was.
    const QString colourText = settings_->text(kBackColour);
    // Runs under showField's showing_ flag, so the valueChanged signals from setValue are ignored
    // by sliderMoved and do not write a colour back in the middle of the update.
    if (const std::optional<SliderColour> sliders = slidersOfColourText(colourText)) {
        for (int i = 0; i < 3; ++i)
            slider1_[i]->setValue((*sliders)[i]);
    }
    const QString hexBox = hexBoxOfColourText(colourText);
    // When the change came from typing in this box the text usually matches already, and setting
    // it again would move the cursor to the end.
    if (text10_->text() != hexBox)
        text10_->setText(hexBox);
}

void ReceptionMode::hexBoxEdited(const QString& text) {
    // No value means the typed text gives no colour to store, for instance while it is still being
    // entered; the record then keeps the colour it has.
    if (const std::optional<QString> colourText = colourTextOfHexBox(settings_->text(kBackColour), text))
        settings_->setText(kBackColour, *colourText);
}

// During a drag only the swatch follows the slider, and the record is written once on release.
// Dragging from 10 to 200 thus repaints many times but stores a single colour.
void ReceptionMode::sliderMoved() {
    if (showing_)
        return;
    showSwatch();
    // A change by key, wheel or page click has no release to wait for.
    const bool dragging = std::any_of(slider1_.begin(), slider1_.end(),
                                      [](const QSlider* slider) { return slider->isSliderDown(); });
    if (!dragging)
        sliderReleased();
}

void ReceptionMode::sliderReleased() {
    // The list is in slider order: blue, green, red.
    settings_->setText(
        kBackColour, colourTextOfSliders({slider1_[0]->value(), slider1_[1]->value(), slider1_[2]->value()}));
    showSwatch();
}

// QColor takes red first while slider 0 is blue, hence the reversed indexes: slider 0 at 255 with
// the others at 0 shows pure blue.
void ReceptionMode::showSwatch() {
    QPalette palette = frame3_->palette();
    palette.setColor(QPalette::Window,
                     QColor(slider1_[2]->value(), slider1_[1]->value(), slider1_[0]->value()));
    frame3_->setPalette(palette);
}

void ReceptionMode::showSample() {
    // The named font, or its stand-in on this machine, at the size the labels will have on the desk;
    // a size that is not above 0 leaves the one before.
    if (const double size = settings_->number(kFontFields[1]); size > 0)
        samplePointSize_ = size;
    // The size comes from the member, not from the field, so a zero or negative stored size still
    // gives a usable sample.
    QFont font = designFont(settings_->text(kFontFields[0]), samplePointSize_);
    font.setBold(settings_->isOn(kFontFields[2]));
    font.setItalic(settings_->isOn(kFontFields[3]));
    font.setUnderline(settings_->isOn(kFontFields[4]));
    font.setStrikeOut(settings_->isOn(kFontFields[5]));
    text28_->setFont(font);
    // A stored colour that yields no valid colour leaves the sample's present text colour alone.
    if (const QColor colour = displayColour(settings_->colour(kFontFields[6])); colour.isValid()) {
        QPalette palette = text28_->palette();
        palette.setColor(QPalette::Text, colour);
        text28_->setPalette(palette);
    }
}

// The action is empty until some other code assigns it, and calling an empty std::function throws,
// so it is tested first.
void ReceptionMode::command1Click() {
    if (receptionDeskUpdate())
        receptionDeskUpdate()();
}

void ReceptionMode::command2Click() {
    // The button's own caption is the state: it names the next action. Changing the wording so
    // that it no longer begins with "Show" would break the toggle.
    const bool show = command2_->text().startsWith(QLatin1String("Show"));
    text1_->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    command2_->setText(show ? QStringLiteral("Hide Password") : QStringLiteral("Show Password"));
}

void ReceptionMode::command3Click() {
    // Only the record is set; the sliders and the hex box follow through showField when the change
    // is reported.
    settings_->setText(kBackColour, kDefaultBackColour);
}

void ReceptionMode::command4Click() {
    settings_->setText(QStringLiteral("IconWidth"), QStringLiteral("1212"));
    settings_->setText(QStringLiteral("IconHeight"), QStringLiteral("732"));
}

// Overwrites fourteen positions, two for each of the seven buttons, so it asks first. Anything but
// Yes leaves them as they are. The custom texts are not touched.
void ReceptionMode::command5Click() {
    if (showMessage(QStringLiteral("Reset positions to defaults?"), MessageButtons::YesNo,
                    MessageIcon::Question, QStringLiteral("Confirm")) != MessageAnswer::Yes)
        return;
    for (const ButtonRow& row : kButtonRows) {
        settings_->setText(field(row.xField), QString::number(row.defaultX));
        settings_->setText(field(row.yField), QString::number(row.defaultY));
    }
}

// Opens the font dialog on the font in force and writes the choice back field by field. Nothing is
// written before an accepted answer, so cancelling or a failure leaves the settings unchanged.
void ReceptionMode::command6Click() {
    FontDialogRequest request;
    request.font.name = settings_->text(kFontFields[0]);
    // A negative stored size is passed to the dialog as 0.
    request.font.pointSize = std::max(0.0, settings_->number(kFontFields[1]));
    request.font.bold = settings_->isOn(kFontFields[2]);
    request.font.italic = settings_->isOn(kFontFields[3]);
    request.font.underline = settings_->isOn(kFontFields[4]);
    request.font.strikeOut = settings_->isOn(kFontFields[5]);
    const QColor colour = displayColour(settings_->colour(kFontFields[6]));
    // A stored colour that cannot be shown is replaced by 0 for the dialog, so the request carries
    // a number in either case.
    request.font.colour = colour.isValid() ? numberOfColour(colour) : 0;
    const FontDialogAnswer answer = showFontDialog(request);
    if (answer.outcome == DialogOutcome::Cancelled)
        return;
    if (answer.outcome == DialogOutcome::Failed) {
        showMessage(dialogErrorText(answer.errorNumber, answer.errorText));
        return;
    }
    const FontChoice& chosen = answer.font;
    // The seven writes are separate, and the sample is redrawn for each one reported, so it can
    // pass through mixed states before it settles.
    settings_->setText(kFontFields[0], chosen.name);
    settings_->setText(kFontFields[1], plainNumber(chosen.pointSize));
    settings_->setText(kFontFields[2], switchText(chosen.bold));
    settings_->setText(kFontFields[3], switchText(chosen.italic));
    settings_->setText(kFontFields[4], switchText(chosen.underline));
    settings_->setText(kFontFields[5], switchText(chosen.strikeOut));
    settings_->setText(kFontFields[6], plainNumber(static_cast<qint64>(chosen.colour)));
}

// The button opens and closes the list. The folder is read anew on opening, so pictures added
// since the last time are offered.
void ReceptionMode::command7Click() {
    if (file1_->isVisible()) {
        file1_->hide();
        return;
    }
    file1_->clear();
    file1_->addItems(receptionPictureFiles());
    file1_->clearSelection();
    // Puts the list in front of the frames it overlaps.
    file1_->raise();
    file1_->show();
}

void ReceptionMode::pictureChosen() {
    const QList<QListWidgetItem*> selected = file1_->selectedItems();
    if (selected.isEmpty())
        return;
    // The list holds bare file names, which is the form receptionGraphicsPath accepts. The name
    // box beside the button follows through showField.
    settings_->setText(QStringLiteral("BackgroundImage"), selected.constFirst()->text());
    file1_->hide();
}

// Stores the given part of the settings and tells the user if that failed, so callers need not
// look at the result to have the failure reported.
bool ReceptionMode::storeReporting(ReceptionSettings::Store what) {
    const StoreResult stored = settings_->store(what);
    if (!stored.ok) {
        showMessage(QStringLiteral("The reception settings could not be saved:\r") + stored.errorText,
                    MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
    }
    return stored.ok;
}

void ReceptionMode::submitPendingEdits() {
    // A report or a copy takes what is typed here; it changes nothing else of the project.
    storeReporting(ReceptionSettings::Store::EditsOnly);
}

// The window still counts as visible while it handles its close event, so isVisible() tells a
// close by the user from the unloading of a window that was never shown.
void ReceptionMode::closeEvent(QCloseEvent* event) {
    // Closing the settings window saves them; the same window loaded hidden by a reader of the
    // settings, unloaded with the other windows, writes only what was typed into it.
    storeReporting(isVisible() ? ReceptionSettings::Store::EditsAndPasswordHash
                               : ReceptionSettings::Store::EditsOnly);
    // The close goes ahead whatever the store returned; a failure has been reported by then.
    event->accept();
    // Closing unloads the window, and the record with it: the next reader loads the row afresh.
    WindowRegistry::forget(this);
    // Deletion waits for the event loop because the window is still inside its own event handler.
    // It is taken out of the registry first, so a request made in between gets a new window, not
    // this one.
    deleteLater();
}

// Loads the window hidden if there is none yet. The reference is good only while that window
// lives: closing it deletes the record, so fetch it again for each use instead of keeping it.
ReceptionSettings& receptionSettings() {
    return WindowRegistry::instance<ReceptionMode>()->settings();
}

// Also serves a window that is already open or was loaded hidden: it is shown, brought to the
// front and given the focus.
void showReceptionMode() {
    ReceptionMode* window = WindowRegistry::instance<ReceptionMode>();
    window->show();
    window->raise();
    window->activateWindow();
}

// Returned by reference so that other code can assign the action that command1Click runs. As a
// local static it is created on the first call, whichever side calls first.
std::function<void()>& receptionDeskUpdate() {
    static std::function<void()> update;
    return update;
}

}  // namespace kestal
