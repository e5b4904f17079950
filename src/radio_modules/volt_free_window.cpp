/*
 * Edits the input settings of volt free and PIR modules, keeps them as database rows and uploads
 * them to a module. The settings live in three places: the controls, the encoded text in txtData_,
 * and current_, the row as last read or stored. Load decodes txtData_ into the controls, Save
 * encodes the controls into it and stores the row, and Update sends bytes made straight from the
 * controls. The window title decides the mode. showRow and the refresh first call storeCurrentRow,
 * so pending text edits reach their own row before the boxes are refilled.
 */
#include "volt_free_window.h"

#include "common/focus_validation.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "shell/control_panel.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolTip>

namespace kestal::radio {

namespace {

constexpr int kWindowWidth = 12204;
constexpr int kWindowHeight = 8865;
// Room entries stand at their own number, 0 to 1023; the channel list starts at 1, so a channel is
// its index plus one.
constexpr int kRoomEntries = 1024;
constexpr int kChannelEntries = 15;
constexpr int kFirstToggle = 3;  // Check4(3..6): the scene inputs' toggles
constexpr int kSceneOnlyIfOff = 2;
constexpr int kRowPitch = 330;
constexpr int kFrameTop = 120;
constexpr int kInputTop = 300;
constexpr qint64 kPauseAfterWriteMs = 1000;

// The order is that of check1_, check2_ and check4_: index 3 is Scene 4 and index 6 is Scene 1, so
// a scene input's number is 7 minus its index.
const char* const kInputNames[kModuleInputs] = {"Fade Down", "Fade Up", "Off",    "Scene 4",
                                                "Scene 3",   "Scene 2", "Scene 1"};

const QString kFeatureQuestion = QStringLiteral(
    "This feature works best if the 'Set scene only if lights are off' textbox is selected.  Without this a "
    "volt free input will re-trigger the Auto Off feature.  If selected an Auto Off event will only be "
    "started if the lights are off.    Would you like the feature selected?");

// The room or channel a box names: its whole text is the number. "5abc" names none, so the lists keep
// their entry and Save writes that entry's number into the box rather than storing the text.
std::optional<qint64> boxNumber(const QString& text) {
    return wholeNumberTextIn(text, INT_MIN, INT_MAX);
}

int roundedNumber(const QString& text) {
    return int(std::clamp<qint64>(roundHalfEven(numericValue(text)), INT_MIN, INT_MAX));
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width) {
    return placed(new QCheckBox(caption, parent), name, left, top, width, 285);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width = 1095) {
    return placed(new QPushButton(caption, parent), name, left, top, width, 375);
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, int left, int top, int width) {
    return placed(new QLineEdit(parent), name, left, top, width, 315);
}

}  // namespace

// The handlers are connected before the boxes get their first values, so the ticks set below
// already update captions and enabled states through them.
VoltFreeWindow::VoltFreeWindow(QWidget* parent) : QWidget(parent), focusKeeper_(new FocusKeeper(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    connectControls();
    new FormActivation(this, [this] { formActivate(); });

    makeRoomMap();
    fillRoomList();
    for (int n = 1; n <= kChannelEntries; ++n)
        cmboChannel_->addItem(QStringLiteral("Channel ") + spacedNumber(qint64{n}));
    // No row shown yet: Add takes the main window's address.
    cmboRoom_->setCurrentIndex(-1);
    // Adding the first entry to an empty combo box selects it, so both lists are put back to no
    // entry once they are filled.
    cmboChannel_->setCurrentIndex(-1);
    for (QCheckBox* box : check1_)
        box->setChecked(true);
    for (int i = kFirstToggle; i < kModuleInputs; ++i) {
        check4_[i]->setText(QStringLiteral("Scene/Off"));
        check4_[i]->setToolTip(QStringLiteral("Toggles between scene ") + spacedNumber(qint64{7 - i}) +
                               QStringLiteral(" and Off"));
    }
    updateEnabledStates();
    updateContactCaptions();
    cmdRefreshClick();
}

// The title doubles as the mode switch: a text starting with PIR, in capitals, means PIR mode, and
// any other means volt free. Rewording the title therefore changes which rows are listed and what
// type Add writes.
bool VoltFreeWindow::isPirMode() const {
    return windowTitle().left(3) == QLatin1String("PIR");
}

QString VoltFreeWindow::typeOfMode() const {
    return isPirMode() ? QStringLiteral("PIR") : QStringLiteral("VFR");
}

void VoltFreeWindow::buildControls() {
    setObjectName(QStringLiteral("VoltFree"));
    // The title is set before the check boxes exist, which is why changeEvent tests check2_[0]
    // before updating the captions.
    setWindowTitle(QStringLiteral("Volt Free Module Properties"));
    resize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    buildInputFrames();
    buildOptionFrames();
    buildRowControls();
}

void VoltFreeWindow::buildInputFrames() {
    // With seven inputs this is 300 + 7 * 330 + 120 = 2730 twips. The contact frame is 480 taller
    // to hold the two quick-set buttons under the last row.
    const int frameHeight = kInputTop + kModuleInputs * kRowPitch + 120;
    auto* frame1 = placed(new QGroupBox(QStringLiteral("Enable"), this), QStringLiteral("Frame1"), 4440,
                          kFrameTop, 1680, frameHeight);
    frame1->setToolTip(QStringLiteral("Enable the inputs.  Unused inputs should be disabled."));
    auto* frame2 = placed(new QGroupBox(QStringLiteral("Contact Type"), this), QStringLiteral("Frame2"), 6240,
                          kFrameTop, 2400, frameHeight + 480);
    frame2->setToolTip(
        QStringLiteral("Change the contact type between Normally Open or Normally Closed Contacts"));
    auto* frame4 = placed(new QGroupBox(QStringLiteral("Toggle"), this), QStringLiteral("Frame4"), 8760,
                          kFrameTop, 1560, frameHeight);
    frame4->setToolTip(
        QStringLiteral("In toggle mode an input will toggle the lights between a scene and Off"));
    for (int i = 0; i < kModuleInputs; ++i) {
        const int top = kInputTop + i * kRowPitch;
        check1_[i] = checkBox(frame1, QStringLiteral("Check1_%1").arg(i), QString::fromLatin1(kInputNames[i]),
                              120, top, 1440);
        check1_[i]->setToolTip(QStringLiteral("Check this box to enable the input"));
        check2_[i] = checkBox(frame2, QStringLiteral("Check2_%1").arg(i), QString(), 120, top, 2160);
        check2_[i]->setToolTip(QStringLiteral("Check to inver the input (Active on disconnect)"));
    }
    const int buttonTop = kInputTop + kModuleInputs * kRowPitch + 60;
    command3_ = button(frame2, QStringLiteral("Command3"), QStringLiteral("N/O"), 120, buttonTop, 900);
    command3_->setToolTip(QStringLiteral("Quick Set all inputs to Normally Open"));
    command2_ = button(frame2, QStringLiteral("Command2"), QStringLiteral("N/C"), 1140, buttonTop, 900);
    command2_->setToolTip(QStringLiteral("Quick Set all inputs to Normally Closed"));

    // Options 0 to 2 sit in the other frames; 3 to 6 beside their scene inputs.
    for (int i = 0; i < kModuleInputs; ++i)
        check4_[i] = new QCheckBox(this);
    for (int i = kFirstToggle; i < kModuleInputs; ++i) {
        check4_[i]->setParent(frame4);
        placed(check4_[i], QStringLiteral("Check4_%1").arg(i), 120, kInputTop + i * kRowPitch, 1320, 285);
    }

    frame7_ = placed(new QGroupBox(QStringLiteral("Light Level"), this), QStringLiteral("Frame7"), 12240,
                     kFrameTop, 1800, 5400);
    slider1_ = placed(new QSlider(Qt::Vertical, frame7_), QStringLiteral("Slider1"), 660, 360, 480, 4800);
    slider1_->setRange(-100, 0);
    slider1_->setPageStep(10);
    slider1_->setSingleStep(5);
    slider1_->setInvertedAppearance(true);  // -100 at the top
    slider1_->setToolTip(QStringLiteral("Enabled if Light level less then slider"));
}

void VoltFreeWindow::buildOptionFrames() {
    auto* frame5 = placed(new QGroupBox(QStringLiteral("Special Features"), this), QStringLiteral("Frame5"),
                          4440, 3720, 3600, 2160);
    check6_ =
        checkBox(frame5, QStringLiteral("Check6"), QStringLiteral(" Transmit to  all Rooms"), 120, 300, 3240);
    check6_->setToolTip(QStringLiteral("Causes the module to tramsmit to all rooms"));
    framePriority_ = placed(new QGroupBox(QStringLiteral("Priority"), frame5),
                            QStringLiteral("framePriority"), 120, 240, 3360, 960);
    option1_[0] = placed(new QRadioButton(QStringLiteral("Input Change"), framePriority_),
                         QStringLiteral("Option1_0"), 120, 270, 3000, 285);
    option1_[0]->setToolTip(QStringLiteral("Use this option for human input."));
    option1_[1] = placed(new QRadioButton(QStringLiteral("Multiple Inputs"), framePriority_),
                         QStringLiteral("Option1_1"), 120, 600, 3000, 285);
    option1_[1]->setToolTip(QStringLiteral("Use this option for input from remote sensors."));
    option1_[0]->setChecked(true);
    // check4_ is one array of options spread over three frames. controls and setControls walk it
    // by index, so an option's index must not change with its place on screen.
    check4_[1]->setParent(frame5);
    placed(check4_[1], QStringLiteral("Check4_1"), 120, 1320, 3360, 285)
        ->setText(QStringLiteral("30 Second EXIT delay"));
    check4_[1]->setToolTip(
        QStringLiteral("Prevents retriggering if the lights are turned off from a walll plate."));
    check4_[2]->setParent(frame5);
    placed(check4_[2], QStringLiteral("Check4_2"), 120, 1680, 3360, 285)
        ->setText(QStringLiteral("Set Scene only if lights are OFF"));
    check4_[2]->setToolTip(QStringLiteral(
        "An input to Scene 1-4 will only set the selected scene if the lights are currently OFF"));

    auto* frame3 = placed(new QGroupBox(QStringLiteral("Auto Power Off"), this), QStringLiteral("Frame3"),
                          8160, 3720, 3960, 2880);
    frame3->setToolTip(
        QStringLiteral("Auto Power Off will turn the lights off after a period of inactivity"));
    check3_ = checkBox(frame3, QStringLiteral("Check3"), QStringLiteral("Enable"), 120, 300, 1500);
    placed(new QLabel(QStringLiteral("Automatically turn lights if inactive for:"), frame3),
           QStringLiteral("Label2"), 120, 660, 3720, 255);
    const char* const headings[3] = {"HH", "MM", "SS"};
    const char* const tips[3] = {"Turn Off time in hours", "Turn off time in minutes",
                                 "Turn off time in seconds"};
    for (int box = 0; box < 3; ++box) {
        // The boxes start at 360, 1260 and 2160. Each is 600 wide, so the first ends at 960 and
        // the colon before the second, at 1260 - 240 = 1020, falls in the gap.
        const int left = 360 + box * 900;
        placed(new QLabel(QString::fromLatin1(headings[box]), frame3), QStringLiteral("Label3_%1").arg(box),
               left, 960, 600, 255)
            ->setAlignment(Qt::AlignHCenter);
        text1_[box] = lineEdit(frame3, QStringLiteral("Text1_%1").arg(box), left, 1230, 600);
        text1_[box]->setText(QStringLiteral("0"));
        text1_[box]->setToolTip(QString::fromLatin1(tips[box]));
        text1_[box]->installEventFilter(this);
        if (box > 0)
            placed(new QLabel(QStringLiteral(":"), frame3), QStringLiteral("Label1_%1").arg(box), left - 240,
                   1260, 180, 255);
    }
    check4_[0]->setParent(frame3);
    placed(check4_[0], QStringLiteral("Check4_0"), 120, 1740, 3720, 285)
        ->setText(QStringLiteral("Other room controllers &Disable Auto Off"));
    check4_[0]->setToolTip(
        QStringLiteral("An input from a wall plate will disable any timeout in progress."));
    check5_ = checkBox(frame3, QStringLiteral("Check5"),
                       QStringLiteral("Other room controllers &Reset Auto Off timer."), 120, 2100, 3720);
    check5_->setToolTip(QStringLiteral(
        "Other controllers set to the current room address will reset theAuto Power Off timer."));
}

void VoltFreeWindow::buildRowControls() {
    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), 120, kFrameTop, 4200, 5760);
    new LineChosenAgain(
        list1_, [this](int) { listLineChosen(); }, LineChosenAgain::Lines::Any);

    const int top = 6000;
    cmdRefresh_ = button(this, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh List"), 120, top, 1380);
    cmdAdd_ = button(this, QStringLiteral("cmdAdd"), QStringLiteral("Add"), 1620, top);
    cmdDelete_ = button(this, QStringLiteral("cmdDelete"), QStringLiteral("Delete"), 2835, top);
    cmdSave_ = button(this, QStringLiteral("cmdSave"), QStringLiteral("Save"), 120, top + 480);
    cmdSave_->setToolTip(QStringLiteral("\"Save changes\""));
    cmdLoad_ = button(this, QStringLiteral("cmdLoad"), QStringLiteral("Load"), 1335, top + 480);
    cmdIdent_ = button(this, QStringLiteral("cmdIdent"), QStringLiteral("Ident"), 2550, top + 480);
    command1_ = button(this, QStringLiteral("Command1"), QStringLiteral("Update"), 3765, top + 480);
    command1_->setToolTip(QStringLiteral("Transmits settings to module"));

    const int fields = 7080;
    placed(new QLabel(QStringLiteral("Room"), this), QStringLiteral("Label4"), 120, fields + 30, 840, 255);
    txtRoom_ = lineEdit(this, QStringLiteral("txtRoom"), 960, fields, 720);
    cmboRoom_ = placed(new QComboBox(this), QStringLiteral("cmboRoom"), 1800, fields, 3000, 315);
    placed(new QLabel(QStringLiteral("Channel"), this), QStringLiteral("Label5"), 120, fields + 450, 840,
           255);
    txtChannel_ = lineEdit(this, QStringLiteral("txtChannel"), 960, fields + 420, 720);
    cmboChannel_ = placed(new QComboBox(this), QStringLiteral("cmboChannel"), 1800, fields + 420, 3000, 315);
    txtType_ = lineEdit(this, QStringLiteral("txtType"), 4920, fields, 900);
    txtData_ = lineEdit(this, QStringLiteral("txtData"), 4920, fields + 420, 1800);
    txtData_->setText(QStringLiteral("txtData"));
    placed(new QLabel(QStringLiteral("Notes"), this), QStringLiteral("Label6"), 120, fields + 870, 840, 255);
    txtNotes_ = lineEdit(this, QStringLiteral("txtNotes"), 960, fields + 840, 5760);
}

// The two combo boxes have no handler here. Choosing an entry leaves the text box as it is until
// Save copies the number into it, and controlsDifferFromRow reports the mismatch meanwhile.
void VoltFreeWindow::connectControls() {
    for (int i = 0; i < kModuleInputs; ++i) {
        connect(check1_[i], &QCheckBox::toggled, this, [this] {
            updateEnabledStates();
            updateContactCaptions();
        });
        connect(check2_[i], &QCheckBox::toggled, this, [this] { updateContactCaptions(); });
    }
    connect(check3_, &QCheckBox::toggled, this, [this] { updateEnabledStates(); });
    connect(check4_[kSceneOnlyIfOff], &QCheckBox::toggled, this, [this] { updateEnabledStates(); });
    connect(check4_[0], &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked)
            option0Ticked();
    });
    connect(command3_, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : check2_)
            box->setChecked(false);
    });
    connect(command2_, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : check2_)
            box->setChecked(true);
    });
    connect(slider1_, &QSlider::valueChanged, this, [this] {
        if (slider1_->isSliderDown())
            QToolTip::showText(QCursor::pos(), lightLevelDragText(), slider1_);
    });
    // textChanged also fires for texts set by code, so showRow and cmdSaveClick block it while
    // they write this box.
    connect(txtData_, &QLineEdit::textChanged, this, [this] { cmdLoadClick(); });
    // Typing 12 moves the list to Room 12. A text that is empty, not a whole number or out of
    // range leaves the list where it was, and Save later takes the list's entry.
    connect(txtRoom_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<qint64> room = boxNumber(text);
        if (room && *room >= 0 && *room < kRoomEntries)
            cmboRoom_->setCurrentIndex(int(*room));
    });
    connect(txtChannel_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<qint64> channel = boxNumber(text);
        if (channel && *channel >= 1 && *channel <= kChannelEntries)
            cmboChannel_->setCurrentIndex(int(*channel) - 1);
    });
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { cmdRefreshClick(); });
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { cmdSaveClick(); });
    connect(cmdLoad_, &QPushButton::clicked, this, [this] { cmdLoadClick(); });
    connect(cmdIdent_, &QPushButton::clicked, this, [this] { cmdIdentClick(); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(list1_, &QListWidget::itemSelectionChanged, this, [this] { updateRowButtons(); });
}

void VoltFreeWindow::fillRoomList() {
    cmboRoom_->clear();
    // The loop must add an entry for each number, named or not, because the index is used as the
    // room number.
    for (int n = 0; n < kRoomEntries; ++n) {
        QString entry = QStringLiteral("Room ") + spacedNumber(qint64{n});
        if (!gRoomNames[n].isEmpty())
            entry += QStringLiteral(" (") + gRoomNames[n] + QLatin1Char(')');
        cmboRoom_->addItem(entry);
    }
}

void VoltFreeWindow::formActivate() {
    makeRoomMap();
    cmdRefreshClick();
    updateContactCaptions();
}

// This reads the ticks of disabled boxes as well, and takes the time texts as typed. Callers that
// store or send the result run timeBoxesAccepted first.
InputSettingsControls VoltFreeWindow::controls() const {
    InputSettingsControls c;
    for (int i = 0; i < kModuleInputs; ++i) {
        c.enabled[i] = check1_[i]->isChecked();
        c.normallyClosed[i] = check2_[i]->isChecked();
        c.options[i] = check4_[i]->isChecked();
    }
    c.resetTimer = check5_->isChecked();
    c.allRooms = check6_->isChecked();
    c.multipleInputs = option1_[1]->isChecked();
    c.autoOff = check3_->isChecked();
    c.hours = text1_[0]->text();
    c.minutes = text1_[1]->text();
    c.seconds = text1_[2]->text();
    c.slider = slider1_->value();
    return c;
}

// Each box that changes fires its toggled handler, so enabled states and captions follow without a
// call here. Option 0 is set before option 2, so without loadingRecord_ a record holding both
// could raise the feature question halfway through loading.
void VoltFreeWindow::setControls(const InputSettingsControls& c) {
    for (int i = 0; i < kModuleInputs; ++i) {
        check1_[i]->setChecked(c.enabled[i]);
        check2_[i]->setChecked(c.normallyClosed[i]);
        check4_[i]->setChecked(c.options[i]);
    }
    check6_->setChecked(c.allRooms);
    option1_[c.multipleInputs ? 1 : 0]->setChecked(true);
    check5_->setChecked(c.resetTimer);
    check3_->setChecked(c.autoOff);
    text1_[0]->setText(c.hours);
    text1_[1]->setText(c.minutes);
    text1_[2]->setText(c.seconds);
    slider1_->setValue(c.slider);
}

QString VoltFreeWindow::lightLevelDragText() const {
    return lightLevelText(std::abs(slider1_->value()));
}

void VoltFreeWindow::updateContactCaptions() {
    const bool pir = isPirMode();
    for (QCheckBox* box : check2_) {
        if (pir)
            box->setText(box->isChecked() ? QStringLiteral("PIR No Movement")
                                          : QStringLiteral("PIR Movement"));
        else
            box->setText(box->isChecked() ? QStringLiteral("Normally Closed")
                                          : QStringLiteral("Normally Open"));
    }
}

// Unticking an input disables its contact box and, for a scene input, its toggle. Disabling keeps
// the ticks, so a choice returns when the input is enabled again.
void VoltFreeWindow::updateEnabledStates() {
    const bool sceneOnlyIfOff = check4_[kSceneOnlyIfOff]->isChecked();
    for (int i = 0; i < kModuleInputs; ++i) {
        check2_[i]->setEnabled(check1_[i]->isChecked());
        if (i >= kFirstToggle)
            check4_[i]->setEnabled(check1_[i]->isChecked() && !sceneOnlyIfOff);
    }
    const bool autoOff = check3_->isChecked();
    for (QLineEdit* box : text1_)
        box->setEnabled(autoOff);
    check5_->setEnabled(autoOff);
    check4_[0]->setEnabled(autoOff);
}

// Nothing is asked while a record is loading, where the tick comes from stored data, or when the
// option offered is already on.
void VoltFreeWindow::option0Ticked() {
    if (loadingRecord_ || check4_[kSceneOnlyIfOff]->isChecked())
        return;
    // While the question is open the window can be closed and, by WA_DeleteOnClose, deleted; self
    // tells whether members may still be used.
    QPointer<VoltFreeWindow> self(this);
    const MessageAnswer answer =
        showMessage(kFeatureQuestion, MessageButtons::YesNo, MessageIcon::None, QStringLiteral("Features"));
    if (self && answer == MessageAnswer::Yes)
        check4_[kSceneOnlyIfOff]->setChecked(true);
}

// Save, Delete, Ident and Update act on current_ and the boxes, not on the highlighted line. They
// are enabled just while that line belongs to current_, so a click cannot hit another row than the
// one marked.
void VoltFreeWindow::updateRowButtons() {
    const int line = list1_->currentRow();
    const bool rowChosen = list1_->currentItem() && list1_->currentItem()->isSelected() && line >= 0 &&
                           line < listedRowIds_.size() && listedRowIds_[line] == current_.rowId;
    for (QPushButton* button : {cmdSave_, cmdDelete_, cmdIdent_, command1_})
        button->setEnabled(rowChosen);
}

// boxesReadied says the boxes already hold values prepared for the new mode. Clearing the flag
// makes the refresh show the current row again if it is listed, instead of taking those values for
// the row's own.
void VoltFreeWindow::modeChosen(bool boxesReadied) {
    if (boxesReadied)
        boxesShowCurrentRow_ = false;
    cmdRefreshClick();
}

void VoltFreeWindow::cmdRefreshClick() {
    // Stored first so that the rows read below contain the pending edit and its line shows the new
    // room and channel.
    storeCurrentRow();
    list1_->clear();
    listedRowIds_.clear();
    const std::optional<QList<InputModuleRow>> rows = readInputModuleRows(gDatabasePath);
    const QString type = typeOfMode();
    bool currentStillThere = false;
    for (const InputModuleRow& row : rows.value_or(QList<InputModuleRow>())) {
        // Checked before the type filter, so a current row of the other mode stays current
        // although it gets no line; the buttons are then disabled.
        currentStillThere = currentStillThere || row.rowId == current_.rowId;
        if (row.type != type)
            continue;
        // A row that cannot be listed is passed over; the rest are still listed.
        const std::optional<QString> line = moduleListLine(row.room, row.channel);
        if (!line)
            continue;
        // The list and listedRowIds_ grow together, so line n names the row id at n; a skipped row
        // must add to neither.
        list1_->addItem(*line);
        listedRowIds_.append(row.rowId);
    }
    if (!currentStillThere) {
        current_ = InputModuleRow();
        boxesShowCurrentRow_ = false;
    }
    const int line = listedRowIds_.indexOf(current_.rowId);
    if (line < 0 || current_.rowId < 0) {
        updateRowButtons();
        return;
    }
    list1_->setCurrentRow(line);
    // The line shown as chosen is the row the boxes show: a mode's fresh values never pass for it.
    if (boxesShowCurrentRow_)
        updateRowButtons();
    else
        showRow(current_.rowId);
}

// A box that names no number differs from any list index, even from -1, so it counts as a change.
// Typing a room in range moves the list along and is no difference here; storeCurrentRow stores
// that text without a question.
bool VoltFreeWindow::controlsDifferFromRow() const {
    return encodeInputSettings(controls()) != txtData_->text() ||
           boxNumber(txtChannel_->text()) != cmboChannel_->currentIndex() + 1 ||
           boxNumber(txtRoom_->text()) != cmboRoom_->currentIndex();
}

// Unsaved control changes are asked about first, then the row of the chosen line is shown.
// Answering No drops them, because they have not reached txtData_ and showRow loads the controls
// from the new row's data.
void VoltFreeWindow::listLineChosen() {
    const int line = list1_->currentRow();
    if (line < 0 || line >= listedRowIds_.size())
        return;
    // The line of the row already shown is shown again too: the boxes may hold what another mode or
    // an unsaved edit left there, and Update must never send that in the row's name.
    QPointer<VoltFreeWindow> self(this);
    if (current_.rowId >= 0 && controlsDifferFromRow()) {
        const MessageAnswer answer = showMessage(QStringLiteral("Save changes?"), MessageButtons::YesNo,
                                                 MessageIcon::Question, QStringLiteral("Save Warning"));
        if (!self)
            return;
        // A refused box keeps the edit and the row on screen.
        if (answer == MessageAnswer::Yes && !cmdSaveClick()) {
            if (self)
                showListLineOfCurrentRow();
            return;
        }
    }
    if (!self)
        return;
    // The line is looked up again because the list may have been rebuilt while the question was
    // open; without a line, -1 is passed, which names no row.
    showRow(listedRowIds_.value(list1_->currentRow(), -1));
}

void VoltFreeWindow::showListLineOfCurrentRow() {
    const int line = listedRowIds_.indexOf(current_.rowId);
    const QSignalBlocker quiet(list1_);
    list1_->setCurrentRow(current_.rowId >= 0 ? line : -1);
    updateRowButtons();
}

// The row is read afresh after the pending edit is stored, so choosing the current row again shows
// what was just saved. An id that is not found leaves current_ a default row, and the boxes are
// filled from that.
void VoltFreeWindow::showRow(qint64 rowId) {
    storeCurrentRow();
    const std::optional<QList<InputModuleRow>> rows = readInputModuleRows(gDatabasePath);
    current_ = InputModuleRow();
    for (const InputModuleRow& row : rows.value_or(QList<InputModuleRow>())) {
        if (row.rowId == rowId)
            current_ = row;
    }
    txtType_->setText(current_.type);
    txtNotes_->setText(current_.notes);
    txtRoom_->setText(current_.room.toString());
    txtChannel_->setText(current_.channel.toString());
    {
        // Two rows can hold the same data, and then setText would send no signal. Blocking it and
        // calling cmdLoadClick below loads the controls exactly once in either case.
        const QSignalBlocker quiet(txtData_);
        txtData_->setText(current_.data);
    }
    cmdLoadClick();
    boxesShowCurrentRow_ = current_.rowId >= 0;
    const int line = listedRowIds_.indexOf(current_.rowId);
    if (line >= 0 && current_.rowId >= 0 && list1_->currentRow() != line)
        list1_->setCurrentRow(line);
    updateRowButtons();
}

// Returns true when there is nothing to store, whether no row is current or no text changed, and
// false when the write failed, after showing the error. Ticks and slider moves count only once
// Save has encoded them into txtData_.
bool VoltFreeWindow::storeCurrentRow() {
    if (current_.rowId < 0)
        return true;
    InputModuleRow edited = current_;
    edited.room = txtRoom_->text();
    edited.channel = txtChannel_->text();
    edited.type = txtType_->text();
    edited.data = txtData_->text();
    edited.notes = txtNotes_->text();
    if (edited.room.toString() == current_.room.toString() &&
        edited.channel.toString() == current_.channel.toString() && edited.type == current_.type &&
        edited.data == current_.data && edited.notes == current_.notes)
        return true;
    QString error;
    if (!storeInputModuleRow(gDatabasePath, edited, &error)) {
        showMessage(error);
        return false;
    }
    // Updated after a successful write, so a failed one leaves the difference in place and the
    // next call tries again.
    current_ = edited;
    return true;
}

// A text that does not decode leaves the controls as they were, which matters while txtData_ is
// edited by hand and passes through half-typed texts.
void VoltFreeWindow::cmdLoadClick() {
    const std::optional<InputSettingsControls> decoded = decodeInputSettings(txtData_->text());
    if (!decoded)
        return;
    loadingRecord_ = true;
    setControls(*decoded);
    loadingRecord_ = false;
}

// The time boxes are checked first because a refused one must leave the row untouched. The lists
// then overrule the boxes: with Channel 3 chosen and 5abc typed, the box becomes 3.
bool VoltFreeWindow::cmdSaveClick() {
    if (!timeBoxesAccepted())
        return false;
    const int channel = cmboChannel_->currentIndex() + 1;
    if (boxNumber(txtChannel_->text()) != channel)
        txtChannel_->setText(spacedNumber(qint64{channel}));
    const int room = cmboRoom_->currentIndex();
    if (boxNumber(txtRoom_->text()) != room)
        txtRoom_->setText(spacedNumber(qint64{room}));
    {
        // Unblocked, the new text would be decoded straight back into the controls it came from.
        const QSignalBlocker quiet(txtData_);
        txtData_->setText(encodeInputSettings(controls()));
    }
    return storeCurrentRow();
}

// The new row takes its settings from the controls as they stand, so unsaved ticks go to it, while
// the current row gets just its text edits.
void VoltFreeWindow::cmdAddClick() {
    if (!timeBoxesAccepted())
        return;
    const ControlPanel* panel = loadedControlPanel();
    int channel = panel ? roundedNumber(panel->selectedChannelText()) : 0;
    // The list entry wins over the control panel's channel. With neither, channel is 0 and falls
    // to 15; a panel channel of 20 also becomes 15.
    if (cmboChannel_->currentIndex() + 1 >= 1 && cmboChannel_->currentIndex() + 1 <= kChannelEntries)
        channel = cmboChannel_->currentIndex() + 1;
    if (channel < 1 || channel > kChannelEntries)
        channel = kChannelEntries;
    int room = panel ? roundedNumber(panel->roomInForce()) : 0;
    // A list entry up to 255 wins; for Room 300, or with no entry, the room in force on the
    // control panel is used, or 0 without a panel.
    if (cmboRoom_->currentIndex() >= 0 && cmboRoom_->currentIndex() <= 255)
        room = cmboRoom_->currentIndex();

    storeCurrentRow();
    InputModuleRow row;
    row.room = spacedNumber(qint64{room});
    row.channel = spacedNumber(qint64{channel});
    row.type = typeOfMode();
    row.data = encodeInputSettings(controls());
    row.notes = QStringLiteral(" ");
    const std::optional<qint64> added = addInputModuleRow(gDatabasePath, row);
    if (!added)
        return;
    cmdRefreshClick();
    showRow(*added);
}

void VoltFreeWindow::cmdDeleteClick() {
    QPointer<VoltFreeWindow> self(this);
    if (showMessage(QStringLiteral("Delete current record.  Are you sure?"), MessageButtons::OkCancel,
                    MessageIcon::None, QStringLiteral("Delete Confirm")) != MessageAnswer::Ok ||
        !self || current_.rowId < 0)
        return;
    const std::optional<QList<InputModuleRow>> rows = readInputModuleRows(gDatabasePath);
    // The count takes in rows of both modes, so the last row of one mode can be deleted while the
    // other has some. A failed read is refused in the same way.
    if (!rows || rows->size() <= 1) {
        showMessage(QStringLiteral("Can't delete the last record.  Edit it rather than deleting it."),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Warning"));
        return;
    }
    const int line = list1_->currentRow();
    QString error;
    if (!deleteInputModuleRow(gDatabasePath, current_.rowId, &error)) {
        showMessage(error);
        return;
    }
    // Cleared before the refresh, whose first step would otherwise store pending edits under the
    // deleted row's id.
    current_ = InputModuleRow();
    boxesShowCurrentRow_ = false;
    cmdRefreshClick();
    // The rows left may all belong to the other mode.
    if (list1_->count() == 0)
        return;
    showRow(listedRowIds_[line >= 0 && line < list1_->count() ? line : 0]);
}

std::optional<QStringList> VoltFreeWindow::addressLines() {
    // A box without a number addresses no room or channel 0, and one that only starts with a number not
    // that room or channel.
    const std::optional<qint64> room = boxNumber(txtRoom_->text());
    const std::optional<qint64> channel = boxNumber(txtChannel_->text());
    std::optional<QStringList> lines;
    if (room && channel)
        lines = moduleAddressLines(int(*room), int(*channel));
    if (!lines)
        showMessage(
            QStringLiteral("This module's room must be between 1 and 1023 and its channel between 0 and "
                           "255.  Nothing was sent."),
            MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Input Error"));
    return lines;
}

void VoltFreeWindow::cmdIdentClick() {
    const std::optional<QStringList> lines = addressLines();
    if (!lines || ModuleUpload::refusesStart())
        return;
    for (const QString& line : *lines)
        sendCommandLine(line);
    sendCommandLine(QStringLiteral("com:8"));
}

// Sends what the controls show and stores nothing, so Update neither needs a Save before it nor
// replaces one. The bytes are taken before the upload begins, so a later change of the controls
// cannot mix into them.
void VoltFreeWindow::command1Click() {
    if (!timeBoxesAccepted())
        return;
    const InputSettingBytes bytes = inputSettingBytes(controls());
    const std::optional<QStringList> lines = addressLines();
    if (!lines)
        return;
    ModuleUpload upload({this}, u"the input settings", QStringLiteral("Uploading Data"), kInputSettingBytes,
                        1);
    if (!upload.started())
        return;
    for (const QString& line : *lines)
        sendCommandLine(line);
    // The module needs its time after each write; nothing may run meanwhile. A failed write leaves the
    // rest to return at once, the pauses still kept.
    for (int k = 0; k < kInputSettingBytes; ++k) {
        writeEepromByte(kInputSettingAddresses[k], bytes[k]);
        if (k == kInputSettingBytes - 1)
            break;
        // Progress starts at 1 and shows the byte about to be written: after index 0 it becomes 2.
        upload.setValue(k + 2);
        blockFor(kPauseAfterWriteMs);
    }
    upload.end();
}

bool VoltFreeWindow::checkTimeBox(int box) {
    const TimeBoxCheck check = radio::checkTimeBox(box, text1_[box]->text());
    if (check.valid) {
        // setText resets the cursor, selection and undo history, so an unchanged text is not
        // written back.
        if (check.text != text1_[box]->text())
            text1_[box]->setText(check.text);
        return true;
    }
    QPointer<VoltFreeWindow> self(this);
    showMessage(check.message, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Input Error"));
    if (self)
        focusKeeper_->keep(text1_[box]);
    return false;
}

// Stops at the first refused box, so one message appears at a time. It also returns false when the
// window was closed during a message, so callers can return at once without touching members.
bool VoltFreeWindow::timeBoxesAccepted() {
    QPointer<VoltFreeWindow> self(this);
    for (int box = 0; box < int(text1_.size()); ++box) {
        // Boxes that Auto Power Off leaves off count for nothing in the settings.
        if (!self || (text1_[box]->isEnabled() &&
                      !focusKeeper_->recheck(text1_[box], [this, box] { return checkTimeBox(box); })))
            return false;
    }
    return bool(self);
}

// Moves to another window are left alone, and so is a focus change made by focusKeeper_ itself,
// which would otherwise check the box again and repeat the message. The event is passed on in each
// case.
bool VoltFreeWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut && isFocusMoveWithinWindow(event) && !focusKeeper_->isRefocusing()) {
        const auto box = std::find(text1_.begin(), text1_.end(), watched);
        if (box != text1_.end())
            checkTimeBox(int(box - text1_.begin()));
    }
    return QWidget::eventFilter(watched, event);
}

void VoltFreeWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange && check2_[0])
        updateContactCaptions();
    QWidget::changeEvent(event);
}

// Pending text edits are stored here because closing deletes the window. Ticks not saved are lost,
// since txtData_ does not hold them.
void VoltFreeWindow::closeEvent(QCloseEvent* event) {
    storeCurrentRow();
    QWidget::closeEvent(event);
}

// The window deletes itself when closed, so callers should ask here each time rather than keep the
// pointer.
VoltFreeWindow* voltFreeWindow() {
    return WindowRegistry::instance<VoltFreeWindow>();
}

}  // namespace kestal::radio
