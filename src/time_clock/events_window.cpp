/*
 * Joins three views of the same rows: the edit controls, the list of sentences and the loaded
 * table. Edit handlers write to the row at current_ through setField or the table's own calls,
 * while makeCurrent goes the other way and fills the controls from that row. buildEventList
 * reloads the table, finds the current row again by its id, and refills the list and, when no room
 * is chosen, the room filter. The flags formLoaded_, listBusy_ and filterReady_ hold handlers back
 * while this is going on, so a new path that fills the list has to respect them.
 */
#include "events_window.h"

#include "clock_event_list.h"
#include "clock_event_transfer.h"
#include "clock_number_box.h"
#include "common/design_font.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/twips.h"
#include "common/window_registry.h"
#include "uploading_progress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace kestal {

namespace {

// The design, in twips.
constexpr int kWindowWidth = 10065;
constexpr int kWindowHeight = 7605;
constexpr int kMargin = 120;
constexpr int kRowHeight = 315;
constexpr int kListTop = 120;
constexpr int kListHeight = 3240;
constexpr int kEditTop = 3480;
constexpr int kButtonTop = 6840;
constexpr int kButtonWidth = 1200;
constexpr int kButtonHeight = 495;
// Beyond the right edge, out of sight.
constexpr int kHiddenLeft = kWindowWidth + 240;

constexpr int kListFontPoints = 10;
constexpr int kCommentLength = 70;

// Upper limits handed to correctedNumberText while the user types. kOffsetMaximum limits the size
// of the offset only, since its sign comes from the Before and After buttons.
constexpr double kHourMaximum = 23;
constexpr double kMinuteMaximum = 59;
constexpr double kLevelMaximum = 100;
constexpr double kRoomMaximum = 255;
constexpr double kOffsetMaximum = 59;
constexpr double kMacroMaximum = 64;
// The Channel box lists "ALL" first and then 1 to 15, so a position in it is also the stored
// channel number, with 0 for "ALL".
constexpr int kChannels = 15;
constexpr int kRooms = 255;

const QString kMacroRoomTip =
    QStringLiteral("In Macro mode the Room number is only used to identify the event ");
const QString kMacroChannelTip = QStringLiteral("This is not used in Macro mode");

// Takes all measures in twips relative to the control's parent, so controls inside a frame are
// placed from that frame's corner and not from the window's.
void place(QWidget* control, int left, int top, int width, int height = kRowHeight) {
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                         twipsToPixels(height));
}

// Hands the control back with its own type, so that creating, naming and storing it fit in one
// expression.
template <class Control>
Control* named(Control* control, const QString& name) {
    control->setObjectName(name);
    return control;
}

// Gives members of a control array distinct object names: "Option1" with index 2 becomes
// "Option1_2".
QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width) {
    auto* control = named(new QLabel(text, parent), name);
    place(control, left, top, width);
    return control;
}

QLineEdit* numberBox(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* box = named(new QLineEdit(parent), name);
    place(box, left, top, width);
    return box;
}

// The text of a field in its box: nothing for no value.
QString fieldText(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QString();
}

// Counts a box without a number as 0, for callers that go on to calculate with it. Where a missing
// value must stay missing, numberBoxValue is used directly.
qint64 boxValue(const QLineEdit* box) {
    return numberBoxValue(box->text()).value_or(0);
}

}  // namespace

// The order matters. makeCurrent writes into the controls, so they have to exist, and it picks a
// row, so the table has to be loaded. buildEventList returns at once until formLoaded_ is set,
// which is why the flag is raised just before the first call.
EventsWindow::EventsWindow(QWidget* parent) : QWidget(parent, Qt::Window), table_(gDatabasePath) {
    setObjectName(QStringLiteral("Events"));
    setWindowTitle(QStringLiteral("Events"));
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    buildControls();
    connectControls();
    table_.load();
    makeCurrent(0);
    formLoaded_ = true;
    buildEventList();
}

EventsWindow::~EventsWindow() = default;

void EventsWindow::buildControls() {
    list1_ = named(new QListWidget(this), QStringLiteral("List1"));
    place(list1_, kMargin, kListTop, kWindowWidth - 2 * kMargin, kListHeight);
    list1_->setFont(designFont(QStringLiteral("Courier"), kListFontPoints));

    active_ = named(new QCheckBox(QStringLiteral("Enabled"), this), QStringLiteral("Active"));
    place(active_, kMargin, kEditTop, 1500);
    label(this, QStringLiteral("lblRoom"), QStringLiteral("Room"), kMargin, kEditTop + 420, 840);
    room_ = numberBox(this, QStringLiteral("Room"), 1020, kEditTop + 420, 900);
    label(this, QStringLiteral("lblChannel"), QStringLiteral("Channel"), kMargin, kEditTop + 840, 840);
    channel_ = named(new QComboBox(this), QStringLiteral("Channel"));
    place(channel_, 1020, kEditTop + 840, 900);
    channel_->addItem(QStringLiteral("ALL"));
    for (int c = 1; c <= kChannels; ++c)
        channel_->addItem(QString::number(c));
    label(this, QStringLiteral("lblFilter"), QStringLiteral("Show"), kMargin, kEditTop + 1260, 840);
    roomFilter_ = named(new QComboBox(this), QStringLiteral("RoomFilter"));
    place(roomFilter_, 1020, kEditTop + 1260, 900);
    // Starts the filter with rooms 1 to 255; the first successful buildEventList replaces them
    // with the rooms the events use.
    QList<int> everyRoom;
    for (int r = 1; r <= kRooms; ++r)
        everyRoom.append(r);
    refillRoomFilter(everyRoom);

    buildTriggerFrame();
    buildDays();
    buildAction();

    label(this, QStringLiteral("lblComment"), QStringLiteral("Comment"), kMargin, 6180, 900);
    text8_ = named(new QLineEdit(this), QStringLiteral("Text8"));
    text8_->setMaxLength(kCommentLength);
    place(text8_, 1080, 6180, kWindowWidth - 1080 - kMargin);
    buildButtons();
}

void EventsWindow::buildTriggerFrame() {
    triggerFrame_ = named(new QGroupBox(QStringLiteral("Event Trigger"), this), QStringLiteral("Frame1"));
    place(triggerFrame_, 2160, kEditTop - 60, 2520, 2400);
    // The group makes the three buttons exclusive and its ids match the array positions, which
    // triggerClicked stores as the trigger value. Reordering the captions would change the meaning
    // of stored rows.
    auto* group = new QButtonGroup(this);
    const char* captions[] = {"Dawn", "Dusk", "Time"};
    for (int i = 0; i < 3; ++i) {
        option1_[i] =
            named(new QRadioButton(QString::fromLatin1(captions[i]), triggerFrame_), arrayName("Option1", i));
        place(option1_[i], 180, 300 + 330 * i, 1200);
        group->addButton(option1_[i], i);
    }
    hour_ = numberBox(triggerFrame_, QStringLiteral("Hour"), 240, 1440, 540);
    colon_ = label(triggerFrame_, QStringLiteral("lblColon"), QStringLiteral(":"), 840, 1440, 120);
    minute_ = numberBox(triggerFrame_, QStringLiteral("Minute"), 1020, 1440, 540);

    // This frame spans 1320 to 2280 inside the trigger frame and so lies over the Hour and Minute
    // boxes at 1440. showTrigger therefore shows either the frame or the time boxes.
    offsetFrame_ =
        named(new QGroupBox(QStringLiteral("Offset Minutes"), triggerFrame_), QStringLiteral("Frame2"));
    place(offsetFrame_, 120, 1320, 2280, 960);
    ddOffset_ = numberBox(offsetFrame_, QStringLiteral("DDoffset"), 120, 420, 600);
    auto* sides = new QButtonGroup(this);
    const char* sideCaptions[] = {"Before", "After"};
    for (int i = 0; i < 2; ++i) {
        option2_[i] = named(new QRadioButton(QString::fromLatin1(sideCaptions[i]), offsetFrame_),
                            arrayName("Option2", i));
        place(option2_[i], 900, 300 + 300 * i, 1260, 285);
        sides->addButton(option2_[i], i);
    }
}

void EventsWindow::buildDays() {
    // The position of a day is its bit number in the DOW field, Sunday being bit 0 and Saturday
    // bit 6, so the order must stay as it is.
    const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) {
        check1_[i] = named(new QCheckBox(QString::fromLatin1(days[i]), this), arrayName("Check1", i));
        place(check1_[i], 4920, kEditTop + 300 * i, 1440, 285);
    }
    command4_ = named(new QPushButton(QStringLiteral("All"), this), QStringLiteral("Command4"));
    place(command4_, 4920, kEditTop + 2160, 900, 375);
}

void EventsWindow::buildAction() {
    // These buttons have the window itself as parent, and the group keeps their choice exclusive
    // among the three. As with the triggers, the position is the stored type.
    auto* group = new QButtonGroup(this);
    const char* captions[] = {"Scene", "Level", "Macro"};
    for (int i = 0; i < 3; ++i) {
        eType_[i] = named(new QRadioButton(QString::fromLatin1(captions[i]), this), arrayName("eType", i));
        place(eType_[i], 6600, kEditTop + 330 * i, 1200);
        group->addButton(eType_[i], i);
    }
    constexpr int kActionTop = kEditTop + 1140;
    typeLabels_[0] = label(this, QStringLiteral("lblScene"), QStringLiteral("Scene"), 6600, kActionTop, 960);
    typeLabels_[1] =
        label(this, QStringLiteral("lblLevel"), QStringLiteral("% Level"), 6600, kActionTop + 420, 960);
    typeLabels_[2] =
        label(this, QStringLiteral("lblMacro"), QStringLiteral("Macro"), 6600, kActionTop + 840, 960);
    sceneChoice_ = named(new QComboBox(this), QStringLiteral("SceneChoice"));
    place(sceneChoice_, 7620, kActionTop, 1320);
    // The position in this list is the number stored in the Scene field: "Off" is 0 and "Scene 4"
    // is 4.
    sceneChoice_->addItems({QStringLiteral("Off"), QStringLiteral("Scene 1"), QStringLiteral("Scene 2"),
                            QStringLiteral("Scene 3"), QStringLiteral("Scene 4")});
    level_ = numberBox(this, QStringLiteral("Level"), 7620, kActionTop + 420, 720);
    txtMacro_ = numberBox(this, QStringLiteral("txtMacro"), 7620, kActionTop + 840, 600);
    cmboMacro_ = named(new QComboBox(this), QStringLiteral("cmboMacro"));
    place(cmboMacro_, 8340, kActionTop + 840, 1200);
    cmboMacro_->addItems({QStringLiteral("Start"), QStringLiteral("Stop")});
}

void EventsWindow::buildButtons() {
    const auto button = [this](const QString& name, const QString& caption, int left, int top = kButtonTop) {
        auto* control = named(new QPushButton(caption, this), name);
        place(control, left, top, kButtonWidth, kButtonHeight);
        return control;
    };
    cmdAdd_ = button(QStringLiteral("cmdAdd"), QStringLiteral("Add"), kMargin);
    command2_ = button(QStringLiteral("Command2"), QStringLiteral("Delete"), kMargin + kButtonWidth + 120);
    cmdUpload_ =
        button(QStringLiteral("cmdUpload"), QStringLiteral("Upload"), kWindowWidth - 2 * kButtonWidth - 240);
    download_ =
        button(QStringLiteral("Download"), QStringLiteral("Download"), kWindowWidth - kButtonWidth - kMargin);
    download_->setToolTip(QStringLiteral("Reads the events from the TZ4"));
    // Both buttons are placed at 10305 twips in a window 10065 wide. They are still connected and
    // rebuild the list when clicked from code.
    command1_ = button(QStringLiteral("Command1"), QStringLiteral("Refresh"), kHiddenLeft, kListTop);
    command3_ = button(QStringLiteral("Command3"), QStringLiteral("Command3"), kHiddenLeft, kListTop + 600);
}

void EventsWindow::connectControls() {
    // The edit controls are connected through clicked, activated and textEdited, which Qt emits
    // for user actions and not for setChecked, setCurrentIndex or setText. That lets
    // showCurrentRow fill the controls without writing the values back to the row. Signals such as
    // toggled or textChanged would break this.
    connect(active_, &QCheckBox::clicked, this, &EventsWindow::activeClicked);
    for (QCheckBox* day : check1_)
        connect(day, &QCheckBox::clicked, this, &EventsWindow::dayClicked);
    connect(command4_, &QPushButton::clicked, this, &EventsWindow::allDaysClicked);
    connect(channel_, &QComboBox::activated, this, [this](int position) {
        setField(EventField::Channel, position);
        buildEventList();
    });
    // The index is captured by value, because the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 3; ++i) {
        connect(option1_[i], &QRadioButton::clicked, this, [this, i] { triggerClicked(i); });
        connect(eType_[i], &QRadioButton::clicked, this, [this, i] { typeClicked(i); });
    }
    for (QRadioButton* side : option2_)
        connect(side, &QRadioButton::clicked, this, &EventsWindow::offsetEdited);
    // No field is passed here, since the box holds only the size of the offset. offsetEdited then
    // adds the sign and writes the value.
    connect(ddOffset_, &QLineEdit::textEdited, this, [this] {
        numberEdited(ddOffset_, kOffsetMaximum, std::nullopt);
        offsetEdited();
    });
    connect(hour_, &QLineEdit::textEdited, this,
            [this] { numberEdited(hour_, kHourMaximum, EventField::Hour); });
    connect(minute_, &QLineEdit::textEdited, this,
            [this] { numberEdited(minute_, kMinuteMaximum, EventField::Minute); });
    connect(level_, &QLineEdit::textEdited, this,
            [this] { numberEdited(level_, kLevelMaximum, EventField::Level); });
    connect(room_, &QLineEdit::textEdited, this,
            [this] { numberEdited(room_, kRoomMaximum, EventField::Room); });
    // Hour and Minute rebuild the list when Enter is pressed or the focus leaves the box. Level,
    // Room and Comment do so on Enter alone, although their values are stored with each edit.
    for (QLineEdit* box : {hour_, minute_})
        connect(box, &QLineEdit::editingFinished, this, &EventsWindow::buildEventList);
    for (QLineEdit* box : {level_, room_, text8_})
        connect(box, &QLineEdit::returnPressed, this, &EventsWindow::buildEventList);
    connect(text8_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (current_ >= 0 && !table_.setComment(current_, text))
            reportDatabaseError();
    });
    connect(sceneChoice_, &QComboBox::activated, this, [this](int position) {
        setField(EventField::Scene, position);
        buildEventList();
    });
    // As with the offset, the text is corrected first and macroEdited then stores number and
    // command together.
    connect(txtMacro_, &QLineEdit::textEdited, this, [this] {
        numberEdited(txtMacro_, kMacroMaximum, std::nullopt);
        macroEdited();
    });
    connect(txtMacro_, &QLineEdit::editingFinished, this, &EventsWindow::macroLeft);
    connect(cmboMacro_, &QComboBox::activated, this, [this] {
        macroEdited();
        buildEventList();
    });
    connect(list1_, &QListWidget::currentRowChanged, this, &EventsWindow::listLineChosen);
    // currentRowChanged stays silent when the line clicked is already the selected one. This
    // second connection loads its row even then, which matters after a rebuild has kept the
    // highlight on a line whose row is not the current one.
    connect(list1_, &QListWidget::itemClicked, this, [this] { listLineChosen(list1_->currentRow()); });
    connect(roomFilter_, &QComboBox::activated, this, &EventsWindow::roomFilterChosen);
    connect(cmdAdd_, &QPushButton::clicked, this, &EventsWindow::cmdAddClick);
    connect(command2_, &QPushButton::clicked, this, &EventsWindow::command2Click);
    connect(cmdUpload_, &QPushButton::clicked, this, &EventsWindow::cmdUploadClick);
    connect(download_, &QPushButton::clicked, this, &EventsWindow::downloadClick);
    connect(command1_, &QPushButton::clicked, this, &EventsWindow::buildEventList);
    connect(command3_, &QPushButton::clicked, this, &EventsWindow::buildEventList);
}

// Points into the table's own rows, so use the result at once and do not keep it across a load, an
// append or a removal. It is null when current_ lies outside the table.
const EventRow* EventsWindow::currentRow() const {
    return current_ >= 0 && current_ < table_.size() ? &table_.rows()[current_] : nullptr;
}

// Limits the position to the rows there are: with 3 rows, 7 becomes 2 and -4 becomes 0, and an
// empty table gives -1. The list's highlight is left alone; callers that want it moved use
// selectLine.
void EventsWindow::makeCurrent(int position) {
    current_ = table_.size() == 0 ? -1 : qBound(0, position, table_.size() - 1);
    showCurrentRow();
}

// Without a current row the controls are filled from an empty EventRow, so nothing of the previous
// row's texts stays behind. Boxes read stored() to tell a missing value from a zero.
void EventsWindow::showCurrentRow() {
    static const EventRow kNoRow;
    const EventRow& row = currentRow() ? *currentRow() : kNoRow;
    const qint64 enable = row.value(EventField::Enable);
    active_->setChecked(enable > 0);
    showEnabled(enable > 0);
    // Tests one bit for each day: 65 is 1 + 64, so bits 0 and 6 check Sunday and Saturday.
    const qint64 days = row.value(EventField::DOW);
    for (int i = 0; i < 7; ++i)
        check1_[i]->setChecked(((days >> i) & 1) != 0);
    const qint64 channel = row.value(EventField::Channel);
    if (channel >= 0 && channel <= kChannels)
        channel_->setCurrentIndex(static_cast<int>(channel));
    showTrigger(static_cast<int>(row.value(EventField::Trigger)));
    showType(static_cast<int>(row.value(EventField::Type)));
    const qint64 scene = row.value(EventField::Scene);
    if (scene >= 0 && scene < sceneChoice_->count())
        sceneChoice_->setCurrentIndex(static_cast<int>(scene));
    // The sign is shown by the buttons and the size by the box: -15 appears as 15 with Before.
    // Zero has no sign and shows as After.
    const qint64 offset = row.value(EventField::DDOffset);
    ddOffset_->setText(row.stored(EventField::DDOffset) ? QString::number(qAbs(offset)) : QString());
    option2_[0]->setChecked(offset < 0);
    option2_[1]->setChecked(offset >= 0);
    hour_->setText(fieldText(row.stored(EventField::Hour)));
    minute_->setText(fieldText(row.stored(EventField::Minute)));
    // The field holds the macro number plus kMacroStop when the command is Stop. The mask takes
    // that part off again, which relies on kMacroStop being a power of two and the number staying
    // below it.
    const qint64 macro = row.value(EventField::Macro);
    txtMacro_->setText(QString::number(macro & (kMacroStop - 1)));
    cmboMacro_->setCurrentIndex(macro < kMacroStop ? 0 : 1);
    room_->setText(fieldText(row.stored(EventField::Room)));
    level_->setText(fieldText(row.stored(EventField::Level)));
    showStoredText(text8_, row.comment);
}

// Only Room and Channel follow the Enabled box; the other controls can still be edited for a
// disabled event.
void EventsWindow::showEnabled(bool enabled) {
    room_->setEnabled(enabled);
    channel_->setEnabled(enabled);
}

// Called both for a stored value and for a click. A value outside the three triggers returns
// before any visibility changes, so the time boxes or the offset frame stay as they were.
void EventsWindow::showTrigger(int trigger) {
    for (int i = 0; i < 3; ++i)
        option1_[i]->setChecked(i == trigger);
    if (trigger < kTriggerDawn || trigger > kTriggerTime)
        return;
    const bool time = trigger == kTriggerTime;
    hour_->setVisible(time);
    colon_->setVisible(time);
    minute_->setVisible(time);
    offsetFrame_->setVisible(!time);
}

// Enables the one input that belongs to the type, greys the labels of the other two and sets the
// macro hints on Room and Channel. The inputs that are disabled keep their values, and the row's
// fields are not touched.
void EventsWindow::showType(int type) {
    for (int i = 0; i < 3; ++i)
        eType_[i]->setChecked(i == type);
    if (type < kTypeScene || type > kTypeMacro)
        return;
    for (int i = 0; i < 3; ++i)
        typeLabels_[i]->setEnabled(i == type);
    sceneChoice_->setEnabled(type == kTypeScene);
    level_->setEnabled(type == kTypeLevel);
    txtMacro_->setEnabled(type == kTypeMacro);
    const bool macro = type == kTypeMacro;
    room_->setToolTip(macro ? kMacroRoomTip : QString());
    channel_->setToolTip(macro ? kMacroChannelTip : QString());
}

// Does nothing when there is no current row, so handlers need not check for an empty table. An
// empty optional is passed on as a missing value.
void EventsWindow::setField(EventField field, std::optional<qint64> value) {
    if (current_ >= 0 && !table_.setValue(current_, field, value))
        reportDatabaseError();
}

void EventsWindow::reportDatabaseError() {
    showMessage(table_.lastError());
}

void EventsWindow::activeClicked(bool checked) {
    setField(EventField::Enable, checked ? 1 : 0);
    showEnabled(checked);
    buildEventList();
}

// Builds the whole field again from the seven boxes instead of changing one bit: Monday, Wednesday
// and Friday give 2 + 8 + 32 = 42.
void EventsWindow::dayClicked() {
    qint64 days = 0;
    for (int i = 0; i < 7; ++i) {
        if (check1_[i]->isChecked())
            days += qint64(1) << i;
    }
    setField(EventField::DOW, days);
    buildEventList();
}

// Writes the field once. setChecked does not emit clicked, so checking the boxes does not run
// dayClicked seven times.
void EventsWindow::allDaysClicked() {
    setField(EventField::DOW, kEveryDay);
    for (QCheckBox* day : check1_)
        day->setChecked(true);
    buildEventList();
}

void EventsWindow::triggerClicked(int trigger) {
    setField(EventField::Trigger, trigger);
    showTrigger(trigger);
    buildEventList();
}

void EventsWindow::typeClicked(int type) {
    setField(EventField::Type, type);
    showType(type);
    buildEventList();
}

// Serves the box and both buttons, because each of them changes the same signed field: 20 with
// Before is stored as -20. An empty box is stored as 0.
void EventsWindow::offsetEdited() {
    const qint64 magnitude = boxValue(ddOffset_);
    setField(EventField::DDOffset, option2_[0]->isChecked() ? -magnitude : magnitude);
    buildEventList();
}

// Replaces the text only if the correction changed it, since setText moves the cursor and would
// disturb typing in the middle of a number. setText does not emit textEdited, so this does not
// call itself. The corrected text, not the typed one, is what gets stored.
void EventsWindow::numberEdited(QLineEdit* box, double maximum, std::optional<EventField> field) {
    const QString corrected = correctedNumberText(box->text(), maximum);
    if (corrected != box->text()) {
        box->setText(corrected);
        box->setCursorPosition(static_cast<int>(corrected.size()));
    }
    if (field)
        setField(*field, numberBoxValue(corrected));
}

// Position 0 is Start and 1 is Stop, so macro 5 is stored as 5 for Start and as 5 + kMacroStop for
// Stop.
void EventsWindow::macroEdited() {
    setField(EventField::Macro, boxValue(txtMacro_) + kMacroStop * cmboMacro_->currentIndex());
}

// While typing, the box may be empty for a moment and the field then holds 0 as its number. The
// lower limit of 1 is applied only on leaving the box, so that the user can clear it and type a
// new number.
void EventsWindow::macroLeft() {
    if (boxValue(txtMacro_) < 1) {
        txtMacro_->setText(QStringLiteral("1"));
        macroEdited();
    }
    buildEventList();
}

void EventsWindow::listLineChosen(int line) {
    if (listBusy_ || line < 0 || line >= listRecordPositions_.size())
        return;
    makeCurrent(listRecordPositions_[line]);
}

void EventsWindow::roomFilterChosen() {
    if (filterReady_)
        buildEventList();
}

// Position 0 is "All" and -1 means no selection; both give no filter. The room is read from the
// text and not from the position, because the box lists only rooms in use.
std::optional<int> EventsWindow::filterRoom() const {
    if (roomFilter_->currentIndex() <= 0)
        return std::nullopt;
    return static_cast<int>(numericValue(roomFilter_->currentText()));
}

// Falls back to "All", so buildEventList calls it only when no room is chosen; otherwise it would
// drop the user's filter.
void EventsWindow::refillRoomFilter(const QList<int>& rooms) {
    roomFilter_->clear();
    roomFilter_->addItem(QStringLiteral("All"));
    for (int room : rooms)
        roomFilter_->addItem(QLatin1Char(' ') + QString::number(room));
    roomFilter_->setCurrentIndex(0);
}

// Moves the highlight without loading the line's row into the controls. The former flag is put
// back, so it can also be used while the list is already busy.
void EventsWindow::selectLine(int line) {
    const bool busy = std::exchange(listBusy_, true);
    list1_->setCurrentRow(line);
    listBusy_ = busy;
}

// Refilling the list emits row changes, and listBusy_ keeps these from switching the current row
// or starting a second rebuild. Every way out after the flag is set has to clear it, or the list
// would stop updating.
void EventsWindow::buildEventList() {
    if (!formLoaded_ || listBusy_)
        return;
    listBusy_ = true;
    const int selectedLine = list1_->currentRow();
    // The id is copied before the load, because positions can shift and the row pointer may not
    // survive it.
    const qint64 currentRowId = currentRow() ? currentRow()->rowId : -1;
    // Other windows may have changed the table: the list shows what is stored.
    if (!table_.load()) {
        listBusy_ = false;
        return;
    }
    // When the row is still there, only its position is updated and the controls are not refilled,
    // so text being typed keeps its cursor. If the row is gone, the first one is shown instead.
    const int position = table_.positionOf(currentRowId);
    if (position >= 0)
        current_ = position;
    else
        makeCurrent(0);

    // The namespace is needed: inside the class the plain name would find this member function and
    // not the free function that builds the sentences.
    const EventList list = kestal::buildEventList(table_.rows(), filterRoom());
    list1_->clear();
    list1_->addItems(list.lines);
    listRecordPositions_ = list.positions;
    // The highlight returns to the same line number, which need not be the same event if lines
    // were added, removed or filtered out.
    if (selectedLine >= 0 && selectedLine < list1_->count())
        list1_->setCurrentRow(selectedLine);
    if (!filterRoom()) {
        filterReady_ = false;
        refillRoomFilter(list.roomsUsed);
    }
    filterReady_ = true;
    listBusy_ = false;
}

// The room in the box is passed to the new row. It is made current before the rebuild, which then
// keeps it by its id; the highlight is moved last because the rebuild puts it back on the old
// line.
void EventsWindow::cmdAddClick() {
    const std::optional<qint64> room = numberBoxValue(room_->text());
    const std::optional<int> added = table_.append(room);
    if (!added) {
        reportDatabaseError();
        return;
    }
    makeCurrent(*added);
    buildEventList();
    selectLine(list1_->count() - 1);
}

// The test is on the number of rows, so the first of several can be deleted. A single remaining
// row is disabled instead, and the controls are filled again to show it.
void EventsWindow::command2Click() {
    if (table_.size() < 2) {
        showMessage(QStringLiteral("You can't delete the first record"), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Information"));
        setField(EventField::Enable, 0);
        showCurrentRow();
    } else if (!table_.remove(current_)) {
        reportDatabaseError();
        return;
    } else {
        makeCurrent(0);
        buildEventList();
        selectLine(0);
    }
    buildEventList();
}

void EventsWindow::cmdUploadClick() {
    // self becomes null if the window is destroyed during the transfer. After that no member may
    // be touched, which is why the check comes before the reload.
    QPointer<EventsWindow> self(this);
    UploadingProgress progress(this, clockCutNotice(u"the events"));
    uploadEvents(gDatabasePath, progress);
    if (!self)
        return;
    table_.load();
    makeCurrent(0);
    buildEventList();
}

void EventsWindow::downloadClick() {
    QPointer<EventsWindow> self(this);
    UploadingProgress progress(this);
    downloadEvents(gDatabasePath, progress);
    if (!self)
        return;
    // A download may leave different rows in the table. Loading and going to row 0 refills the
    // controls, which buildEventList alone would not do for a row it finds again.
    table_.load();
    makeCurrent(0);
    buildEventList();
}

void EventsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends ActivationChange on losing activation too, so the second test limits the reload to
    // gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        buildEventList();
}

// Reached by presses that no child control takes for itself, such as those on the bare window.
void EventsWindow::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    buildEventList();
}

void showEventsWindow() {
    auto* window = WindowRegistry::instance<EventsWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
