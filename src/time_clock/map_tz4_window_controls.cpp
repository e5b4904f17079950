// The controls of the window "TZ4 Mapping", named and placed as designed (twips).
#include "common/design_font.h"
#include "common/line_chosen_again.h"
#include "common/twips_placement.h"
#include "database/record_navigator.h"
#include "map_tz4_window.h"

#include <QButtonGroup>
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

constexpr int kWindowWidth = 13380;
constexpr int kWindowHeight = 6540;
constexpr int kMargin = 120;
// The editor side ends at 120 + 6960 = 7080. The frames, the comment box and the Download button
// are measured to that edge.
constexpr int kEditorWidth = 6960;
// The list side runs from 7320 to 7320 + 5940 = 13260, which leaves the usual margin of 120 before
// the window's right edge.
constexpr int kListLeft = 7320;
constexpr int kListWidth = 5940;
constexpr int kLabelHeight = 255;
constexpr int kBoxHeight = 315;
constexpr int kOptionHeight = 285;
constexpr int kButtonTop = 6000;
constexpr int kButtonWidth = 1080;
constexpr int kButtonHeight = 375;
constexpr int kCommentLength = 70;
// Rooms run from 0 to 255, the same limit the room boxes get in connectControls().
constexpr int kRooms = 256;

QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width) {
    return placed(new QLabel(text, parent), name, left, top, width, kLabelHeight);
}

// Starts the list on its first entry. With no entries, as for Combo11 and Combo13, the index stays
// -1 until fillSpecialLists() has run.
QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries, int left, int top,
                int width) {
    auto* combo = placed(new QComboBox(parent), name, left, top, width, kBoxHeight);
    combo->addItems(entries);
    combo->setCurrentIndex(0);
    return combo;
}

QLineEdit* box(QWidget* parent, const QString& name, int left, int top, int width) {
    return placed(new QLineEdit(parent), name, left, top, width, kBoxHeight);
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, int left, int top, int width,
                 int height) {
    return placed(new QGroupBox(title, parent), name, left, top, width, height);
}

// Creates one button for each array element, one below the other, and joins them in an exclusive
// group whose ids equal the array indices. The captions list must have at least N entries. No
// button is checked here; showFields() does that with the first map.
template <std::size_t N>
void radioArray(std::array<QRadioButton*, N>& options, QWidget* parent, const char* name,
                const QStringList& captions, int left, int top, int step, int width) {
    auto* group = new QButtonGroup(parent);
    for (std::size_t i = 0; i < N; ++i) {
        // The top grows by a fixed step: the four condition buttons, starting at 270 with step
        // 285, stand at 270, 555, 840 and 1125.
        options[i] = placed(new QRadioButton(captions[i], parent), arrayName(name, static_cast<int>(i)), left,
                            top + step * static_cast<int>(i), width, kOptionHeight);
        group->addButton(options[i], static_cast<int>(i));
    }
}

}  // namespace

// Adds the widgets in the order in which the Tab key should reach them, since Qt's default tab
// order follows creation. No signal is connected yet, so the preset texts and choices trigger no
// handler.
void MapTz4Window::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    active_ = placed(new QCheckBox(QStringLiteral("&Enable"), this), QStringLiteral("Active"), kMargin, 120,
                     1200, kOptionHeight);
    buildSourceFrame();
    buildConditionFrames();
    buildDaysFrame();
    buildActionFrame();
    label(this, QStringLiteral("Label9"), QStringLiteral("Comment"), kMargin, 5550, 840);
    // The box ends flush with the frames above it: the width is 120 + 6960 - 960 = 6120, and 960 +
    // 6120 = 7080.
    comment_ = box(this, QStringLiteral("Comment"), 960, 5520, kMargin + kEditorWidth - 960);
    comment_->setMaxLength(kCommentLength);
    buildListSide();
    buildButtons();
}

void MapTz4Window::buildSourceFrame() {
    QGroupBox* source =
        frame(this, QStringLiteral("Frame1"), QStringLiteral("Source"), kMargin, 420, kEditorWidth, 1080);
    // Index 1 is the auxiliary input, as fieldsFromControls() and showFields() expect. The step of
    // 360 puts the buttons at 300 and 660, level with their own controls: room, channel and button
    // beside the first, the trigger beside the second.
    radioArray(option4_, source, "Option4", {QStringLiteral("Kvcom"), QStringLiteral("Aux. Input")}, 120, 300,
               360, 1200);
    label1_0_ = label(source, QStringLiteral("Label1_0"), QStringLiteral("Room"), 1440, 330, 540);
    txtRoom_ = box(source, QStringLiteral("txtRoom"), 1980, 300, 600);
    label2_ = label(source, QStringLiteral("Label2"), QStringLiteral("Channel"), 2700, 330, 720);
    combo1_ = list(source, QStringLiteral("Combo1"), mapChannelEntries(), 3420, 300, 840);
    label3_1_ = label(source, QStringLiteral("Label3_1"), QStringLiteral("Button"), 4440, 330, 600);
    combo2_ = list(source, QStringLiteral("Combo2"), mapButtonEntries(), 5040, 300, 1440);
    label12_ = label(source, QStringLiteral("Label12"), QStringLiteral("Trigger"), 1440, 690, 720);
    combo12_ = list(source, QStringLiteral("Combo12"), triggerEdgeEntries(), 2160, 660, 2400);
}

void MapTz4Window::buildConditionFrames() {
    QGroupBox* condition =
        frame(this, QStringLiteral("Frame2"), QStringLiteral("Condition"), kMargin, 1560, 2160, 1500);
    // The index of a button is cast to MapCondition when the controls are read, so the captions
    // must stay in the order of that enumeration.
    radioArray(option1_, condition, "Option1",
               {QStringLiteral("Day of Week Only"), QStringLiteral("Day"), QStringLiteral("Night"),
                QStringLiteral("Time")},
               120, 270, 285, 1920);

    frame3_ = frame(this, QStringLiteral("Frame3"), QStringLiteral("Time"), 2400, 1560, 1800, 1500);
    text1_3_ = box(frame3_, QStringLiteral("Text1_3"), 120, 300, 480);
    text1_3_->setToolTip(QStringLiteral("Turn Off time in hours"));
    text1_3_->setText(QStringLiteral("00"));
    QLabel* colon = label(frame3_, QStringLiteral("Label1_2"), QStringLiteral(":"), 660, 330, 120);
    text1_1_ = box(frame3_, QStringLiteral("Text1_1"), 840, 300, 480);
    text1_1_->setToolTip(QStringLiteral("Turn off time in minutes"));
    text1_1_->setText(QStringLiteral("00"));
    QLabel* hh = label(frame3_, QStringLiteral("Label3_0"), QStringLiteral("HH"), 120, 630, 480);
    QLabel* mm = label(frame3_, QStringLiteral("Label3_2"), QStringLiteral("MM"), 840, 630, 480);
    // Index 1 means later than the given time; fieldsFromControls() reads just that button.
    radioArray(option2_, frame3_, "Option2", {QStringLiteral("EarlierThan"), QStringLiteral("Later Than")},
               120, 900, 285, 1560);
    // updateEnabling() switches this list as a whole. The HH, MM and colon labels have no member
    // of their own, so a label added to the frame has to be entered here to grey out with the
    // rest.
    timeControls_ = {frame3_, text1_3_, text1_1_, hh, mm, colon, option2_[0], option2_[1]};
}

void MapTz4Window::buildDaysFrame() {
    QGroupBox* days =
        frame(this, QStringLiteral("Frame4"), QStringLiteral("Active Days"), 4320, 1560, 2760, 1500);
    // The order fixes the bits of the day mask: Sunday is index 0 and bit 0, Saturday index 6 and
    // bit 6.
    const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) {
        // Four days fill the first column and three the second. Friday, index 5, gets column 1 and
        // row 1, which is left 1440 and top 555.
        const int column = i / 4;
        const int row = i % 4;
        check1_[i] = placed(new QCheckBox(QString::fromLatin1(names[i]), days), arrayName("Check1", i),
                            120 + 1320 * column, 270 + 285 * row, 1260, kOptionHeight);
    }
    // The button takes the place left free under Saturday in the second column.
    command5_ = placed(new QPushButton(QStringLiteral("All"), days), QStringLiteral("Command5"), 1440, 1110,
                       900, 315);
}

void MapTz4Window::buildActionFrame() {
    QGroupBox* action =
        frame(this, QStringLiteral("Frame5"), QStringLiteral("Action"), kMargin, 3180, kEditorWidth, 2220);
    auto* group = new QButtonGroup(action);
    const QStringList captions{QStringLiteral("Command"), QStringLiteral("Macro"), QStringLiteral("Special")};
    // The distances are uneven, since the Macro part has two lines, so the buttons are placed here
    // one by one instead of by radioArray().
    const int tops[] = {300, 720, 1500};
    for (int i = 0; i < 3; ++i) {
        option3_[i] =
            placed(new QRadioButton(captions[i], action), arrayName("Option3", i), 120, tops[i], 1200, 285);
        // The id matches the index, which is cast to MapAction on reading; the captions must
        // follow the order of that enumeration.
        group->addButton(option3_[i], i);
    }

    QLabel* room = label(action, QStringLiteral("Label1_3"), QStringLiteral("Room"), 1440, 330, 540);
    text2_ = box(action, QStringLiteral("Text2"), 1980, 300, 600);
    QLabel* channel = label(action, QStringLiteral("Label4"), QStringLiteral("Channel"), 2700, 330, 720);
    combo4_ = list(action, QStringLiteral("Combo4"), mapChannelEntries(), 3420, 300, 840);
    QLabel* button = label(action, QStringLiteral("Label3_4"), QStringLiteral("Button"), 4440, 330, 600);
    combo3_ = list(action, QStringLiteral("Combo3"), mapButtonEntries(), 5040, 300, 1440);
    // Gathers the boxes and their labels so that updateEnabling() can switch them together when
    // Command is chosen or left.
    commandControls_ = {text2_, combo4_, combo3_, room, channel, button};

    QLabel* met =
        label(action, QStringLiteral("Label5"), QStringLiteral("If condition is met then"), 1440, 750, 2160);
    QLabel* macro = label(action, QStringLiteral("Label6"), QStringLiteral("Macro"), 3720, 750, 600);
    combo7_ = list(action, QStringLiteral("Combo7"), macroNumberEntries(), 4320, 720, 720);
    combo5_ = list(action, QStringLiteral("Combo5"), macroOperationEntries(), 5160, 720, 1560);
    // The operation for a met condition starts on the second entry, while the one for Else keeps
    // the first that list() selected.
    combo5_->setCurrentIndex(1);
    check2_ = placed(new QCheckBox(QStringLiteral("Else"), action), QStringLiteral("Check2"), 1440, 1080,
                     1200, 285);
    QLabel* elseMacro = label(action, QStringLiteral("Label7"), QStringLiteral("Macro"), 3720, 1110, 600);
    combo8_ = list(action, QStringLiteral("Combo8"), macroNumberEntries(), 4320, 1080, 720);
    combo6_ = list(action, QStringLiteral("Combo6"), macroOperationEntries(), 5160, 1080, 1560);
    // Check2 belongs here and not to the Else group below. It would otherwise be disabled while
    // unticked, and nobody could tick it.
    macroControls_ = {combo5_, check2_, met, macro, combo7_};
    elseControls_ = {combo6_, elseMacro, combo8_};

    QLabel* kind =
        label(action, QStringLiteral("Label11_0"), QStringLiteral("Special Command"), 1440, 1470, 1800);
    combo10_ = list(action, QStringLiteral("Combo10"), specialKindEntries(), 1440, 1740, 1800);
    // The caption is empty because it depends on the special kind; fillSpecialLists() sets it
    // together with the entries of Combo11. Label13 and Combo13 are treated likewise when the kind
    // has a target.
    label11_1_ = label(action, QStringLiteral("Label11_1"), QString(), 3360, 1470, 1320);
    combo11_ = list(action, QStringLiteral("Combo11"), {}, 3360, 1740, 1320);
    label13_ = label(action, QStringLiteral("Label13"), QString(), 4800, 1470, 1920);
    combo13_ = list(action, QStringLiteral("Combo13"), {}, 4800, 1740, 1920);
    specialControls_ = {combo10_, combo11_, kind, label11_1_, label13_, combo13_};
}

void MapTz4Window::buildListSide() {
    QGroupBox* filter =
        frame(this, QStringLiteral("Frame6"), QStringLiteral("Filter List"), kListLeft, 60, kListWidth, 660);
    label(filter, QStringLiteral("Label8"), QStringLiteral("Room"), 120, 300, 540);
    // "All" comes first, so room r is entry r + 1 and the list has 257 entries. listed() subtracts
    // the one again; another entry in front would shift every room.
    QStringList rooms{QStringLiteral("All")};
    for (int room = 0; room < kRooms; ++room)
        rooms.append(QString::number(room));
    combo9_ = list(filter, QStringLiteral("Combo9"), rooms, 720, 270, 900);
    check3_ = placed(new QCheckBox(QStringLiteral("&Hide Inactive"), filter), QStringLiteral("Check3"), 1860,
                     285, 1800, kOptionHeight);
    label(this, QStringLiteral("Label10"), QStringLiteral("Map Select"), kListLeft, 840, 1500);
    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), kListLeft, 1110, kListWidth, 4320);
    // The summary lines are laid out in columns of fixed widths.
    list1_->setFont(designFont(QStringLiteral("Courier")));
    data1_ = placed(new RecordNavigator(this), QStringLiteral("Data1"), kListLeft, 5520, kListWidth, 375);
}

void MapTz4Window::buildButtons() {
    const auto button = [this](const QString& name, const QString& caption, int left) {
        return placed(new QPushButton(caption, this), name, left, kButtonTop, kButtonWidth, kButtonHeight);
    };
    command1_ = button(QStringLiteral("Command1"), QStringLiteral("&Save"), kMargin);
    cmdCut_ = button(QStringLiteral("cmdCut"), QStringLiteral("&Copy"), kMargin + 1200);
    cmdPaste_ = button(QStringLiteral("cmdPaste"), QStringLiteral("Paste &v"), kMargin + 2400);
    // Upload and Download are placed back from the editor's right edge at 7080: Upload at 7080 -
    // 2160 - 120 = 4800, Download at 7080 - 1080 = 6000.
    const int right = kMargin + kEditorWidth;
    command3_ = button(QStringLiteral("Command3"), QStringLiteral("Upload"), right - 2 * kButtonWidth - 120);
    command3_->setToolTip(QStringLiteral("Transfer data to TZ4"));
    cmdDownload_ = button(QStringLiteral("cmdDownload"), QStringLiteral("Download"), right - kButtonWidth);
    cmdDownload_->setToolTip(QStringLiteral("Transfer data from TZ4"));
}

// Runs once, after all controls exist. Buttons and lists are connected through clicked and
// activated, which react to the user and not to values set by showFields(), so loading a map does
// not run these handlers.
void MapTz4Window::connectControls() {
    // These are the controls whose state updateEnabling() depends on. The Earlier/Later pair is
    // left out because it enables nothing.
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*>{
             active_, option4_[0], option4_[1], option1_[0], option1_[1], option1_[2], option1_[3],
             option3_[0], option3_[1], option3_[2], check2_})
        connect(control, &QAbstractButton::clicked, this, &MapTz4Window::updateEnabling);
    for (QCheckBox* day : check1_)
        connect(day, &QCheckBox::clicked, this, &MapTz4Window::daysClicked);
    // 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64, the bits of all seven days.
    connect(command5_, &QPushButton::clicked, this, [this] { setDayMask(QStringLiteral("127")); });
    connect(combo10_, &QComboBox::activated, this, [this](int kind) {
        // The lists are filled first, since updateEnabling() reads the option and target from
        // them.
        fillSpecialLists(kind);
        updateEnabling();
    });
    constexpr double kRoomMaximum = 255;
    constexpr double kHourMaximum = 23;
    constexpr double kMinuteMaximum = 59;
    // textChanged also fires for text set by code, so the entry rules cover loaded maps as well as
    // typing. The kept length is one digit fewer than the maximum has: 2 for 255, 1 for 23 and 59.
    connect(txtRoom_, &QLineEdit::textChanged, this, [this] { applyEntryRules(txtRoom_, kRoomMaximum, 2); });
    connect(text2_, &QLineEdit::textChanged, this, [this] { applyEntryRules(text2_, kRoomMaximum, 2); });
    connect(text1_3_, &QLineEdit::textChanged, this, [this] { applyEntryRules(text1_3_, kHourMaximum, 1); });
    connect(text1_1_, &QLineEdit::textChanged, this,
            [this] { applyEntryRules(text1_1_, kMinuteMaximum, 1); });
    connect(list1_, &QListWidget::currentRowChanged, this, [this](int line) {
        // While the code itself clears the list or moves the highlight, listBusy_ is set and the
        // change is not treated as a choice.
        if (!listBusy_)
            lineChosen(line);
    });
    // currentRowChanged stays silent when the chosen line is already the current one, so this
    // second route leads to lineChosen() as well.
    new LineChosenAgain(list1_, [this](int line) { lineChosen(line); });
    connect(combo9_, &QComboBox::activated, this, [this] {
        // Before the first build there is nothing to refresh; firstPaint() will read the filter as
        // it stands then.
        if (firstPaintDone_)
            buildInputMapList();
    });
    connect(check3_, &QCheckBox::clicked, this, &MapTz4Window::buildInputMapList);
    // The navigator asks for a move and goToRow() carries it out, so the row being left is settled
    // first. showRow() then reports the new position back to the navigator.
    connect(data1_, &RecordNavigator::moveRequested, this, &MapTz4Window::goToRow);
    connect(command1_, &QPushButton::clicked, this, &MapTz4Window::command1Click);
    connect(cmdCut_, &QPushButton::clicked, this, &MapTz4Window::cmdCutClick);
    connect(cmdPaste_, &QPushButton::clicked, this, &MapTz4Window::cmdPasteClick);
    connect(command3_, &QPushButton::clicked, this, &MapTz4Window::command3Click);
    connect(cmdDownload_, &QPushButton::clicked, this, &MapTz4Window::cmdDownloadClick);
}

}  // namespace kestal
