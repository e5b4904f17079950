/*
 * Builds the controls with which a window edits one bridge action, and moves values between them
 * and the action bytes. The constructor makes and connects them; load must follow before an action
 * can be chosen, as it fills entries_, which turns a position in comboAction_ into a code. A
 * change of action runs setupActionControls, which resets the lists below it, so values have to be
 * put in after it, as setChoice does. encodeAction and decodeAction go through choice and
 * setChoice and leave the byte format to bridge_action.
 */
#include "bridge_action_editor.h"

#include "common/twips_placement.h"
#include "database/room_map.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace kestal {

namespace {

using namespace bridge_action;

// Positions and sizes here are in twips, 1440 to the inch.
constexpr int kLabelHeight = 255;
constexpr int kListHeight = 315;
constexpr int kButtonHeight = 375;
constexpr int kPickerLeft = 1320;
constexpr int kPickerWidth = BridgeActionEditor::kWidth - kPickerLeft;
constexpr int kFrameTop = 840;
constexpr int kLeftColumn = 1320;
constexpr int kRightColumn = 3720;
constexpr int kColumnWidth = 2280;
constexpr int kSliderWidth = 4680;

QComboBox* list(QWidget* parent, const QString& name, int left, int top, int width) {
    return placed(new QComboBox(parent), name, left, top, width, kListHeight);
}

int index(const QComboBox* list) {
    return list->currentIndex();
}

// Whether the list holds exactly these lines already: a step shown refills the pickers, and putting in
// a thousand lines again when the names have not changed made every shown step slow.
bool holdsLines(const QComboBox* list, const QStringList& lines) {
    if (list->count() != lines.size())
        return false;
    for (int i = 0; i < lines.size(); ++i) {
        if (list->itemText(i) != lines[i])
            return false;
    }
    return true;
}

// Fills the list with the lines unless it holds them already.
void fillWith(QComboBox* list, const QStringList& lines) {
    // Leaving the list alone also keeps its selection, while refilling moves it, so callers set
    // the index themselves afterwards.
    if (holdsLines(list, lines))
        return;
    list->clear();
    list->addItems(lines);
}

// An index the list lacks clears the selection instead of leaving the former entry chosen.
void setIndex(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

BridgeActionEditor::BridgeActionEditor(Editor editor, const ActionEditorNames& names, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("actionEditor"));
    resize(twipsToPixels(kWidth), twipsToPixels(kHeight));
    buildControls(names);
}

void BridgeActionEditor::buildControls(const ActionEditorNames& names) {
    lblRoom_ = placed(new QLabel(names.roomCaption, this), names.roomLabel, 0, 60, 1200, kLabelHeight);
    roomPicker_ = list(this, names.roomPicker, kPickerLeft, 0, kPickerWidth);
    lblChannel_ =
        placed(new QLabel(names.channelCaption, this), names.channelLabel, 0, 480, 1200, kLabelHeight);
    comboChannel_ = list(this, QStringLiteral("comboChannel"), kPickerLeft, 420, kPickerWidth);

    frame_ = placed(new QGroupBox(QStringLiteral("Action"), this), names.frame, 0, kFrameTop, kWidth,
                    kHeight - kFrameTop);
    lblAction_ =
        placed(new QLabel(QStringLiteral("Action"), frame_), names.actionLabel, 120, 360, 1080, kLabelHeight);
    comboAction_ = list(frame_, QStringLiteral("comboAction"), kLeftColumn, 300, kColumnWidth);
    cmboBoxType_ = list(frame_, QStringLiteral("cmboBoxType"), kRightColumn, 300, kColumnWidth);
    // Remembered now because setupActionControls may move this list over the channel picker and
    // needs the way back.
    boxTypeHome_ = cmboBoxType_->geometry();
    comboSubAction_ = list(frame_, QStringLiteral("comboSubAction"), kLeftColumn, 720, kColumnWidth);
    comboSubSelect_ = list(frame_, QStringLiteral("ComboSubSelect"), kRightColumn, 720, kColumnWidth);
    cmboFrom_ = list(frame_, QStringLiteral("cmboFrom"), kLeftColumn, 1140, kColumnWidth);
    cmboTo_ = list(frame_, QStringLiteral("cmboTo"), kRightColumn, 1140, kColumnWidth);
    // Stands in the same place as cmboFrom_. That works because setupFor shows the box for Set
    // Scene and Fade and the step list for Macro Control, never both at once; the second box and
    // the address row share a row in the same way.
    chkSubAction_ = placed(new QCheckBox(QStringLiteral("Use Default Value"), frame_),
                           QStringLiteral("chkSubAction"), kLeftColumn, 1140, kColumnWidth, 285);
    lblSliderDescription_ =
        placed(new QLabel(frame_), QStringLiteral("lblSliderDescription"), 120, 1560, 1140, kLabelHeight);
    sliderAction_ = placed(new QSlider(Qt::Horizontal, frame_), QStringLiteral("SliderAction"), kLeftColumn,
                           1500, kSliderWidth, kButtonHeight);
    chkSubAction2_ = placed(new QCheckBox(QStringLiteral("Use Default Value"), frame_),
                            QStringLiteral("chkSubAction2"), kLeftColumn, 1980, kColumnWidth, 285);
    lblSliderDescription2_ =
        placed(new QLabel(frame_), QStringLiteral("lblSliderDescription2"), 120, 2400, 1140, kLabelHeight);
    sliderAction2_ = placed(new QSlider(Qt::Horizontal, frame_), QStringLiteral("SliderAction2"), kLeftColumn,
                            2340, kSliderWidth, kButtonHeight);
    for (QSlider* slider : {sliderAction_, sliderAction2_})
        slider->setTickPosition(QSlider::TicksBelow);
    lblIpAddr_ = placed(new QLabel(QStringLiteral("Audio IP Address"), frame_), QStringLiteral("lblIpAddr"),
                        120, 1980, 1680, kLabelHeight);
    txtIpAddr_ = placed(new QLineEdit(frame_), QStringLiteral("txtIpAddr"), 1920, 1920, 1680, kListHeight);
    cmdFindSonos_ = placed(new QPushButton(QStringLiteral("Find Devices"), frame_),
                           QStringLiteral("cmdFindSonos"), kRightColumn, 1890, 1680, kButtonHeight);
    lblActionInfo_ =
        placed(new QLabel(frame_), QStringLiteral("lblActionInfo"), 120, 2880, kWidth - 240, 510);
    lblActionInfo_->setWordWrap(true);

    // A choice of the user or of a window that shows a record: both set the controls up, as the action
    // and room lists' click handlers do.
    connect(comboAction_, &QComboBox::currentIndexChanged, this, [this] { setupActionControls(); });
    connect(roomPicker_, &QComboBox::currentIndexChanged, this, [this] { roomChosen(); });
    connect(sliderAction_, &QSlider::valueChanged, this, [this] { showSliderTip(sliderAction_, false); });
    connect(sliderAction2_, &QSlider::valueChanged, this, [this] { showSliderTip(sliderAction2_, true); });
    connect(cmdFindSonos_, &QPushButton::clicked, this, &BridgeActionEditor::findDevicesClicked);
    // With entries_ still empty this sets up No Action, so the sub-controls start hidden.
    setupActionControls();
}

// Rooms come before channels, since the channel names depend on the selected room. comboAction_
// gets its lines in the order of entries_, and that match is what lets an index in one be used in
// the other.
void BridgeActionEditor::load(const EditorFlags& flags) {
    flags_ = flags;
    entries_ = offeredActions(editor_, flags);
    fillRoomList();
    fillChannelList();
    // Filling the list would otherwise run setupActionControls for passing selections; it runs
    // once at the end instead.
    const QSignalBlocker blocker(comboAction_);
    comboAction_->clear();
    for (const ActionEntry& entry : entries_)
        comboAction_->addItem(entry.caption);
    // A combo box selects its first line by itself when filled, so "nothing chosen" has to be set
    // explicitly.
    comboAction_->setCurrentIndex(-1);
    setupActionControls();
}

void BridgeActionEditor::showInitialChannelList() {
    comboChannel_->clear();
    comboChannel_->addItems(initialChannelList());
    comboChannel_->setCurrentIndex(0);
}

void BridgeActionEditor::fillRoomList() {
    // With signals blocked, roomChosen does not run, so shownRoom_ is set by hand and the caller
    // fills the channels.
    const QSignalBlocker blocker(roomPicker_);
    fillWith(roomPicker_, roomEntries());
    roomPicker_->setCurrentIndex(0);
    shownRoom_ = 0;
}

void BridgeActionEditor::fillChannelList() {
    const int room = roomPicker_->currentIndex();
    // Read before the refill, which loses the selection.
    const int kept = comboChannel_->currentIndex();
    fillWith(comboChannel_, channelEntries(room));
    // The macro window keeps the channel the step had.
    setIndex(comboChannel_, editor_ == Editor::Macro && kept >= 0 ? kept : 0);
}

QStringList BridgeActionEditor::roomEntries() {
    QStringList rooms;
    rooms.reserve(kRoomCount);
    for (int room = 0; room < kRoomCount; ++room)
        rooms << roomEntry(room, gRoomNames[room]);
    return rooms;
}

// A room out of range, such as -1 from an empty picker, gets the channel names of room 0, which
// keeps the array access in bounds.
QStringList BridgeActionEditor::channelEntries(int room) {
    if (room < 0 || room >= kRoomCount)
        room = 0;
    QStringList channels;
    channels.reserve(kChannelCount);
    for (int channel = 0; channel < kChannelCount; ++channel)
        channels << channelEntry(channel, channel == 0 ? QString() : gChannelNames[room][channel]);
    return channels;
}

// shownRoom_ is the room last handled here; when it is still the selected one, the 256 channel
// lines need not be built again.
void BridgeActionEditor::roomChosen() {
    if (roomPicker_->currentIndex() == shownRoom_)
        return;
    shownRoom_ = roomPicker_->currentIndex();
    fillChannelList();
}

// Always refills, so a selection made for the previous action is lost and the new action's default
// takes its place.
void BridgeActionEditor::applyList(QComboBox* list, const ListSetup& setup) {
    list->clear();
    list->addItems(setup.items);
    setIndex(list, setup.selected);
    list->setVisible(setup.shown);
}

void BridgeActionEditor::applySlider(QSlider* slider, QLabel* caption, const SliderSetup& setup) {
    slider->setVisible(setup.shown);
    caption->setVisible(setup.shown);
    caption->setText(setup.caption);
    // A hidden slider keeps its range and value. For a shown one, setRange also pulls the value
    // into the new range: a level of 200 becomes 100 when Fade is chosen.
    if (!setup.shown)
        return;
    slider->setRange(0, setup.maximum);
    slider->setPageStep(setup.largeChange);
    slider->setSingleStep(setup.smallChange);
    slider->setTickInterval(setup.tickFrequency);
}

// Brings every sub-control into line with the selected action, or with No Action when none is
// selected. It reads flags_ and entries_, so it has to run again after load changes them.
void BridgeActionEditor::setupActionControls() {
    const int position = comboAction_->currentIndex();
    const int code = position >= 0 && position < entries_.size() ? entries_[position].code : NoAction;
    const ControlSetup setup = setupFor(code, editor_, flags_);
    // The macro editor shows the player kind where the hidden channel picker stands.
    const bool kindOverChannel = editor_ == Editor::Macro && code == Audio && flags_.linnSupportEnabled;
    QWidget* boxTypeParent = kindOverChannel ? static_cast<QWidget*>(this) : frame_;
    if (cmboBoxType_->parentWidget() != boxTypeParent) {
        // Giving a widget a new parent hides it and moves it to the corner, so the geometry is set
        // afterwards and this block must come before applyList, which shows the list again.
        cmboBoxType_->setParent(boxTypeParent);
        cmboBoxType_->setGeometry(kindOverChannel ? comboChannel_->geometry() : boxTypeHome_);
    }
    applyList(comboSubAction_, setup.subAction);
    comboSubAction_->setEnabled(setup.subActionEnabled);
    applyList(comboSubSelect_, setup.subSelect);
    applyList(cmboBoxType_, setup.boxType);
    applyList(cmboFrom_, setup.fromStep);
    applyList(cmboTo_, setup.toStep);
    chkSubAction_->setVisible(setup.defaultCheck);
    chkSubAction2_->setVisible(setup.defaultCheck2);
    applySlider(sliderAction_, lblSliderDescription_, setup.slider);
    applySlider(sliderAction2_, lblSliderDescription2_, setup.slider2);
    sliderRole_ = setup.sliderRole;
    slider2Role_ = setup.slider2Role;
    for (QWidget* control : {static_cast<QWidget*>(txtIpAddr_), static_cast<QWidget*>(lblIpAddr_),
                             static_cast<QWidget*>(cmdFindSonos_)})
        control->setVisible(setup.ipAddressShown);
    for (QWidget* control : {static_cast<QWidget*>(roomPicker_), static_cast<QWidget*>(lblRoom_),
                             static_cast<QWidget*>(comboChannel_), static_cast<QWidget*>(lblChannel_)})
        control->setVisible(setup.targetShown);
    lblActionInfo_->setText(setup.info);
    lblActionInfo_->setVisible(!setup.info.isEmpty());
}

void BridgeActionEditor::showSliderTip(QSlider* slider, bool second) {
    slider->setToolTip(
        sliderTip(second ? slider2Role_ : sliderRole_, editor_, slider->value(), slider->maximum()));
}

// Reads hidden controls too; the encoding picks out only what the chosen action uses.
ActionChoice BridgeActionEditor::choice() const {
    ActionChoice choice;
    choice.room = index(roomPicker_);
    choice.channel = index(comboChannel_);
    choice.action = index(comboAction_);
    choice.subAction = index(comboSubAction_);
    choice.subSelect = index(comboSubSelect_);
    choice.boxType = index(cmboBoxType_);
    choice.fromStep = index(cmboFrom_);
    choice.toStep = index(cmboTo_);
    choice.check = chkSubAction_->isChecked();
    choice.check2 = chkSubAction2_->isChecked();
    choice.slider = sliderAction_->value();
    choice.slider2 = sliderAction2_->value();
    choice.ipAddress = txtIpAddr_->text();
    return choice;
}

// The order matters. Setting the room refills the channel list through roomChosen, so the channel
// comes after it, and a channel past the end of the list falls back to 0. The lists and sliders
// come after setupActionControls, which would otherwise reset the lists and leave the sliders
// limited to the previous action's range.
void BridgeActionEditor::setChoice(const ActionChoice& choice) {
    setIndex(roomPicker_, choice.room);
    setIndex(comboChannel_, choice.channel < comboChannel_->count() ? choice.channel : 0);
    {
        // The set-up must run even if the same action is selected again, when no signal would
        // come, so the signal is blocked and the set-up called directly.
        const QSignalBlocker blocker(comboAction_);
        setIndex(comboAction_, choice.action);
    }
    setupActionControls();
    setIndex(comboSubAction_, choice.subAction);
    setIndex(comboSubSelect_, choice.subSelect);
    setIndex(cmboBoxType_, choice.boxType);
    setIndex(cmboFrom_, choice.fromStep);
    setIndex(cmboTo_, choice.toStep);
    chkSubAction_->setChecked(choice.check);
    chkSubAction2_->setChecked(choice.check2);
    sliderAction_->setValue(choice.slider);
    sliderAction2_->setValue(choice.slider2);
    const int code =
        choice.action >= 0 && choice.action < entries_.size() ? entries_[choice.action].code : NoAction;
    // For other actions the address box keeps its text, ready for when Audio is chosen again.
    if (code == Audio)
        txtIpAddr_->setText(choice.ipAddress);
}

// The indexes follow the player list of setupFor: 0 for Sonos, 1 for Linn DS.
void BridgeActionEditor::takeAudioPlayer(const QString& address, bool linnDs) {
    txtIpAddr_->setText(address);
    setIndex(cmboBoxType_, 0);
    if (linnDs)
        setIndex(cmboBoxType_, 1);
}

QByteArray BridgeActionEditor::encodeAction() const {
    return bridge_action::encodeAction(choice(), entries_, editor_, flags_);
}

// To be asked before encodeAction, which does not report an unreadable address.
std::optional<QString> BridgeActionEditor::boxRefusal() const {
    return bridge_action::actionBoxRefusal(choice(), entries_);
}

// Passing the present controls as the starting point lets sliders, boxes and address keep their
// values where the bytes say nothing about them.
void BridgeActionEditor::decodeAction(QByteArrayView bytes) {
    setChoice(bridge_action::decodeAction(bytes, entries_, editor_, flags_, choice()));
}

}  // namespace kestal
