/*
 * Builds the panel of channel, fader, scene, address and group controls and turns what the user
 * does with them into command lines for the interface. An edit of an address box first updates the
 * project's row through boundBoxChanged() and then runs the box's change handler; scene, fade,
 * fader and Store commands go out after the chosen channel and room have been addressed. The flags
 * filling_ and silent_ keep a loading row from being written back or sent. Handlers that wait for
 * the interface let events run, so they hold a QPointer and test it and gone() before touching the
 * panel again.
 */
#include "control_panel.h"

#include "common/clock.h"
#include "common/focus_validation.h"
#include "common/help.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/program_state.h"
#include "common/twips.h"
#include "common/window_registry.h"
#include "config_row.h"
#include "control_panel_rules.h"
#include "device_identity.h"
#include "dilswitch_window.h"
#include "fader_slider.h"
#include "form_line.h"
#include "house_code.h"
#include "input_while_busy/input_while_busy.h"
#include "link/bridge_state.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/waiting_dialog.h"
#include "main_window_seams.h"
#include "room_line.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace kestal {

namespace {

constexpr int kChannels = 15;
constexpr int kRoomBoxLength = 4;
// A rewrite of the room box always ends in a number within a few rounds; this only bounds a surprise.
constexpr int kMaxRoomTidying = 3;
constexpr int kFaderTop = -100;
constexpr int kFaderBottom = 0;
// In the narrow frame the scene list, which starts at 2400 twips, lies outside the 2292 twips and
// is cut off, while the resize button, ending at 1920 + 252 = 2172, stays reachable. The wide
// frame holds the list up to 2400 + 1212 = 3612.
constexpr int kNarrowSceneFrameWidth = 2292;
constexpr int kWideSceneFrameWidth = 3732;
constexpr int kSceneFrameHeight = 3492;
constexpr int kGroupLabelWidth = 1290;

constexpr int kAddressHelp = 1020;
constexpr int kChannelHelp = 1030;
constexpr int kSceneHelp = 1040;
constexpr int kFaderHelp = 1050;
constexpr int kGroupHelp = 1060;

// Takes the place in twips and returns the same pointer, so creating, naming and placing fit in
// one expression. The widget must already have its parent: the geometry is relative to it, and the
// parent deletes it.
template <class W>
W* placed(W* widget, const QString& name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    return widget;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height) {
    return placed(new QPushButton(caption, parent), name, left, top, width, height);
}

MessageAnswer roomZeroCaution() {
    return showMessage(QStringLiteral("Selecting Room 0 will address all the contorllers in the house. \r"
                                      "Changing any settings will change the settings for all controllers. \r"
                                      "USE WITH CARE!"),
                       MessageButtons::OkCancel, MessageIcon::Exclamation,
                       QStringLiteral("ROOM ZERO CAUTION!"));
}

bool waitingDialogShowing() {
    const WaitingDialog* dialog = WindowRegistry::loaded<WaitingDialog>();
    return dialog && dialog->isVisible();
}

}  // namespace

// A room other than zero passes without a question. For zero, anything but Cancel goes ahead.
bool roomZeroWriteConfirmed(const QString& roomText) {
    return numericValue(roomText) != 0 ||
           showMessage(QStringLiteral("Room is set to Zero.  Are you sure you want to proceed?"),
                       MessageButtons::OkCancel, MessageIcon::Question,
                       QStringLiteral("ROOM ZERO CAUTION!")) != MessageAnswer::Cancel;
}

ControlPanel::ControlPanel(ConfigRow& data1, QWidget* parent)
    : QWidget(parent), data1_(data1), focusKeeper_(new FocusKeeper(this)) {
    // The controls must exist before the two later steps use their pointers. Connecting comes
    // last, so the values set while building run no handler and send nothing.
    buildControls();
    setHelpContexts();
    connectHandlers();
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::buildControls() {
    // Qt's default Tab order follows the order in which widgets are created, so moving these calls
    // changes how the focus travels through the panel.
    buildChannelFrame();
    buildFaderFrame();
    buildSceneFrame();
    buildAddressFrame();
    buildGroupFrame();
    buildHiddenControls();
}

void ControlPanel::buildChannelFrame() {
    frame3_ = placed(new QGroupBox(QStringLiteral("Channel"), this), QStringLiteral("Frame3"), 120, 120, 1155,
                     3492);
    list1_ = placed(new QListWidget(frame3_), QStringLiteral("List1"), 120, 300, 912, 2400);
    list1_->setToolTip(QStringLiteral("Which channels within the room are addressed"));
    command2_ = button(frame3_, QStringLiteral("Command2"), QStringLiteral("Ident"), 120, 2820, 912, 432);
    command2_->setToolTip(QStringLiteral("\"causes the selected channel(s) to flash"));
}

void ControlPanel::buildFaderFrame() {
    frame5_ =
        placed(new QGroupBox(QStringLiteral("Fader"), this), QStringLiteral("Frame5"), 1380, 120, 975, 3492);
    slider1_ = placed(new FaderSlider(frame5_), QStringLiteral("Slider1"), 240, 240, 492, 2892);
    slider1_->setRange(kFaderTop, kFaderBottom);
    // The lowest value, -100 (100 %), at the top.
    slider1_->setInvertedAppearance(true);
    // Turns the key and wheel steps round to match the inverted drawing: a step up lowers the
    // value towards -100, which is the top of the slider.
    slider1_->setInvertedControls(true);
    slider1_->setValue(kFaderBottom);
    label2_ =
        placed(new QLabel(QStringLiteral("100%"), frame5_), QStringLiteral("Label2"), 300, 3180, 432, 252);
}

void ControlPanel::buildSceneFrame() {
    frame4_ = placed(new QGroupBox(QStringLiteral("Scene Controls"), this), QStringLiteral("Frame4"), 2400,
                     120, kWideSceneFrameWidth, kSceneFrameHeight);
    struct SceneButton {
        const char* name;
        const char* caption;
        int top;
    };
    // Scenes 0 (off) to 4.
    static const SceneButton kSceneButtons[] = {
        {"Command3", "Off", 2760}, {"Command1", "1", 360},   {"Command4", "2", 960},
        {"Command5", "3", 1560},   {"Command6", " 4", 2160},
    };
    // The table's index is the scene number, and the same index later goes into sceneCommand().
    // The table needs at least as many entries as sceneButtons_ has places.
    for (size_t scene = 0; scene < sceneButtons_.size(); ++scene) {
        const SceneButton& b = kSceneButtons[scene];
        sceneButtons_[scene] = button(frame4_, QString::fromLatin1(b.name), QString::fromLatin1(b.caption),
                                      180, b.top, 972, 492);
        // Coloured like the original's graphical buttons: the background is filled from the palette.
        sceneButtons_[scene]->setAutoFillBackground(true);
    }
    command7_ = button(frame4_, QStringLiteral("Command7"), QStringLiteral("Up"), 1260, 960, 912, 492);
    command7_->setToolTip(QStringLiteral("Fade the lights up"));
    command8_ = button(frame4_, QStringLiteral("Command8"), QStringLiteral("Down"), 1260, 2160, 912, 492);
    command8_->setToolTip(QStringLiteral("Fade the lights down"));
    command9_ = button(frame4_, QStringLiteral("Command9"), QStringLiteral("Store"), 1260, 2760, 912, 492);
    command9_->setToolTip(QStringLiteral("Stores the changed fade value for the selected scene"));
    // Store appears once a fade or a fader move has changed the level of a scene above 0, or when
    // showStoreButton() asks for it.
    command9_->hide();
    cmdResize_ = button(frame4_, QStringLiteral("cmdResize"), QStringLiteral("<"), 1920, 300, 252, 252);
    lstScenes_ = placed(new QListWidget(frame4_), QStringLiteral("lstScenes"), 2400, 300, 1212, 2010);
}

void ControlPanel::buildAddressFrame() {
    frame2_ = placed(new QGroupBox(QStringLiteral("Address"), this), QStringLiteral("Frame2"), 120, 3660,
                     1635, 1335);
    text5_ = placed(new QLineEdit(frame2_), QStringLiteral("Text5"), 180, 360, 615, 285);
    text5_->setToolTip(QStringLiteral("Address for the house"));
    label5_ =
        placed(new QLabel(QStringLiteral("House"), frame2_), QStringLiteral("Label5"), 900, 360, 492, 252);
    text2_ = placed(new QLineEdit(frame2_), QStringLiteral("Text2"), 180, 780, 615, 285);
    text2_->setToolTip(QStringLiteral("Enter the room number"));
    text2_->setMaxLength(kRoomBoxLength);
    label1_ =
        placed(new QLabel(QStringLiteral("Room"), frame2_), QStringLiteral("Label1"), 900, 780, 492, 252);
}

void ControlPanel::buildGroupFrame() {
    frame1_ = placed(new QGroupBox(QStringLiteral("Control Groups"), this), QStringLiteral("Frame1"), 2040,
                     3660, 2715, 1335);
    list2_ = placed(new QListWidget(frame1_), QStringLiteral("List2"), 300, 276, 732, 888);
    list2_->setToolTip(QStringLiteral("Change between members of the same group"));
    // The group labels reach nearly to the frame's edge: the design's 972 and 1212 twips cut "Group
    // Master" in the design font and "Group Members" in wider fallback fonts.
    label4_ = placed(new QLabel(QStringLiteral("Group Master"), frame1_), QStringLiteral("Label4"), 1380, 300,
                     kGroupLabelWidth, 252);
    label4_->setToolTip(QStringLiteral("Group master controls all rooms within the group"));
    label6_ = placed(new QLabel(QStringLiteral("Group Members"), frame1_), QStringLiteral("Label6"), 1380,
                     660, kGroupLabelWidth, 252);
    label6_->setToolTip(QStringLiteral("Group member is also controlled by the group master"));
    // The group tree: the master's line, a trunk and the three members' branches.
    new FormLine(QStringLiteral("Line1"), 1080, 420, 1380, 420, frame1_);
    new FormLine(QStringLiteral("Line3"), 1200, 420, 1200, 1080, frame1_);
    // With three members the branches lie at 780, 930 and 1080 twips, the last one meeting the
    // lower end of the trunk. Another group size or spacing needs another trunk length.
    for (int member = 0; member < kRoomsPerGroup - 1; ++member) {
        const int y = 780 + member * 150;
        new FormLine(QStringLiteral("Line2_%1").arg(member), 1200, y, 1380, y, frame1_);
    }
}

void ControlPanel::buildHiddenControls() {
    // This box is never seen but works like the address boxes: a change of its text stores the
    // option bits and announces them through optionFlagsChange().
    optionFlags_ = new QLineEdit(this);
    optionFlags_->setObjectName(QStringLiteral("OptionFlags"));
    optionFlags_->hide();
    check1_ = new QCheckBox(this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->hide();
    command10_ = new QPushButton(QStringLiteral("Upgrade"), this);
    command10_->setObjectName(QStringLiteral("Command10"));
    command10_->hide();
}

void ControlPanel::setHelpContexts() {
    for (QWidget* control :
         {static_cast<QWidget*>(frame2_), static_cast<QWidget*>(text2_), static_cast<QWidget*>(text5_)})
        setHelpContext(control, kAddressHelp);
    setHelpContext(list1_, kChannelHelp);
    setHelpContext(command2_, kChannelHelp);
    for (QPushButton* b : sceneButtons_)
        setHelpContext(b, kSceneHelp);
    for (QPushButton* b : {command7_, command8_, command9_})
        setHelpContext(b, kSceneHelp);
    setHelpContext(frame5_, kFaderHelp);
    setHelpContext(list2_, kGroupHelp);
}

void ControlPanel::connectHandlers() {
    connect(list1_, &QListWidget::currentRowChanged, this, [this] { list1Click(); });
    connect(text2_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // As the house box: an emptied box, a fraction or a room past the box's range (refused when it
        // is left) is never stored; the project keeps the room in force meanwhile.
        if (checkRoomText(text) != RoomCheck::Refused) {
            // Stored before text2Change() runs, because that handler may ask roomInForce(), which
            // reads the project's row. roomInForce_ stays put while the user types. Entering the
            // box with 12 and typing "4" stores 4; going on to "4.5" is refused, and the branch
            // below stores 12 again.
            boundBoxChanged(ConfigRow::kRoomColumn, text);
            if (!text2_->hasFocus())
                roomInForce_ = text;
        } else if (checkRoomText(roomInForce_) != RoomCheck::Refused) {
            boundBoxChanged(ConfigRow::kRoomColumn, roomInForce_);
        }
        if (!silent_)
            text2Change();
    });
    connect(text5_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The project takes a house as it is typed, but an emptied or lettered box (refused when it is
        // left) is never stored as some other house or none: the project then keeps the house in force.
        if (isValidHouseText(text))
            boundBoxChanged(ConfigRow::kHouseColumn, text);
        else if (isValidHouseText(houseIdOnFocus_))
            boundBoxChanged(ConfigRow::kHouseColumn, houseIdOnFocus_);
        if (!silent_)
            text5Change();
    });
    connect(text5_, &QLineEdit::returnPressed, this, [this] {
        // Return applies the house without leaving the box. After a successful change
        // houseIdOnFocus_ equals the box, so leaving the box later does not ask for the same
        // change again.
        if (text5_->text() != houseIdOnFocus_)
            changeHouseId();
    });
    connect(optionFlags_, &QLineEdit::textChanged, this, [this](const QString& text) {
        boundBoxChanged(ConfigRow::kOptionsColumn, text);
        if (!silent_)
            optionFlagsChange();
    });
    text2_->installEventFilter(this);
    text5_->installEventFilter(this);
    // Mouse events of a Qt list arrive at its viewport and not at the list widget, so the filter
    // has to sit there.
    list2_->viewport()->installEventFilter(this);

    for (size_t scene = 0; scene < sceneButtons_.size(); ++scene)
        connect(sceneButtons_[scene], &QPushButton::clicked, this, [this, scene] { sceneClick(int(scene)); });
    // A scene is recalled when the user chooses its line: not when the focus arriving by Tab makes the
    // first line ("Off") current.
    new LineChosenAgain(
        lstScenes_, [this](int row) { lstScenesClick(row); }, LineChosenAgain::Lines::Any);
    connect(command7_, &QPushButton::pressed, this, [this] { fadeStart(true); });
    connect(command8_, &QPushButton::pressed, this, [this] { fadeStart(false); });
    connect(command7_, &QPushButton::clicked, this, [this] { fadeStop(command7_); });
    connect(command8_, &QPushButton::clicked, this, [this] { fadeStop(command8_); });
    connect(command9_, &QPushButton::clicked, this, [this] { command9Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { sendAddressed(u"com 8"); });
    connect(cmdResize_, &QPushButton::clicked, this, [this] { cmdResizeClick(); });
    connect(command10_, &QPushButton::clicked, this, [] {
        if (mainWindowSeams().showUpgradeAll)
            mainWindowSeams().showUpgradeAll();
    });

    slider1_->mouseDown = [this](Qt::KeyboardModifiers modifiers) { sliderMouseDown(modifiers); };
    slider1_->mouseUp = [this](Qt::KeyboardModifiers modifiers) { sliderMouseUp(modifiers); };
    new UserChange(slider1_, [this](Qt::KeyboardModifiers modifiers) { faderMoved(modifiers); });
    slider1_->gotFocus = [this] { label2_->clear(); };
    // sliderMoved comes while the handle is dragged, so the tooltip follows the drag, while the
    // label and the level sent belong to faderMoved().
    connect(slider1_, &QSlider::sliderMoved, this,
            [this](int value) { slider1_->setToolTip(faderDragText(value)); });
}

// Watches the address boxes and the group list without swallowing an event: each one goes on to
// the base class. Leaving a box checks its text, and a refused text brings the focus back through
// focusKeeper_. The focus events caused by that are skipped by isRefocusing(); otherwise the check
// would run again on its own correction.
bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list2_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // After the list has finished with the click: the handler refills it.
        QTimer::singleShot(0, this, [this] { list2MouseUp(); });
    } else if (watched == text2_ && event->type() == QEvent::FocusIn) {
        // A box left holding refused text (the user switched windows without leaving it) keeps the room
        // in force it had: that text is no room to go back to.
        if (!focusKeeper_->isRefocusing() && checkRoomText(text2_->text()) != RoomCheck::Refused)
            roomInForce_ = text2_->text();
    } else if (watched == text5_ && event->type() == QEvent::FocusIn && isFocusMoveWithinWindow(event)) {
        // This value is what changeHouseId() compares with and falls back to. Taking it during a
        // refocus would replace the house in force with the text just refused.
        if (!focusKeeper_->isRefocusing())
            houseIdOnFocus_ = text5_->text();
    } else if (event->type() == QEvent::FocusOut && isFocusMoveWithinWindow(event) &&
               !focusKeeper_->isRefocusing()) {
        // The room was already sent while it was typed, so leaving its box only checks it. The
        // house is different: only once its text is valid does text5LostFocus() ask the interface
        // to change.
        if (watched == text2_ && !text2Validate())
            focusKeeper_->keep(text2_);
        else if (watched == text5_)
            text5Validate() ? text5LostFocus() : focusKeeper_->keep(text5_);
    }
    return QWidget::eventFilter(watched, event);
}

void ControlPanel::boundBoxChanged(const QString& column, const QString& text) {
    // While showConfigRow() fills the boxes their texts come from the row itself, so nothing is
    // written back.
    if (!filling_)
        data1_.write(column, text);
}

void ControlPanel::resetForLoading() {
    // Scene 0 keeps fades and fader moves from offering Store, since they test for a scene above
    // 0.
    selectedScene_ = 0;
    houseProbeBusy_ = false;
    // The disabled box is also a condition: text5Change() probes the interface's house only while
    // the box is disabled, and the probe can enable it again.
    text5_->setEnabled(false);
    command9_->hide();
    label2_->clear();
}

void ControlPanel::fillChannelList() {
    {
        const QSignalBlocker block(list1_);
        list1_->clear();
        list1_->addItem(QStringLiteral("ALL"));
        for (int channel = 1; channel <= kChannels; ++channel)
            list1_->addItem(QString::number(channel));
        // Leaves no current row while signals are still blocked, so the setCurrentRow(0) after the
        // block is a real change. It sends "ch:ALL" exactly once, even if that row was current
        // before the refill.
        list1_->setCurrentRow(-1);
    }
    list1_->setCurrentRow(0);
}

// Fills the boxes from the project's row with both guards up, so nothing is stored or sent by the
// filling itself. With runChangeHandlers the three handlers then run in order: room, house, option
// bits. The first two can let the panel go away, hence the test after each.
void ControlPanel::showConfigRow(bool runChangeHandlers) {
    filling_ = true;
    silent_ = true;
    // A stored room the box cannot address is not shown: trimmed, it would address another room.
    const QString room = data1_.text(ConfigRow::kRoomColumn);
    // An empty field passes through as empty; a stored value that is no addressable room leaves
    // the box empty too, and roomInForce_ with it.
    text2_->setText(room.isEmpty() || addressableRoomOf(room) ? room : QString());
    roomInForce_ = text2_->text();
    text5_->setText(data1_.text(ConfigRow::kHouseColumn));
    optionFlags_->setText(data1_.text(ConfigRow::kOptionsColumn));
    filling_ = false;
    silent_ = false;
    if (!runChangeHandlers)
        return;
    // Each runs even when its box already showed the same value.
    QPointer<ControlPanel> self(this);
    text2Change();
    if (!self || gone())
        return;
    text5Change();
    if (!self || gone())
        return;
    optionFlagsChange();
}

void ControlPanel::list1Click() {
    // Without a current row nothing is sent. The current row changes by click, by key or from
    // fillChannelList(), and each change sends one line, such as "ch:3" for channel 3.
    if (const QListWidgetItem* entry = list1_->currentItem())
        sendCommandLine(QStringLiteral("ch:") + entry->text());
}

void ControlPanel::text2Change() {
    const QString text = text2_->text();
    // Counts nested rewrites, not rewrites in total: each setText() below enters this handler one
    // level deeper and the count is taken back afterwards. At the third level the text is used as
    // it stands, which ends the recursion.
    if (roomTidying_ < kMaxRoomTidying) {
        if (const std::optional<QString> tidied = tidiedRoomText(text)) {
            // The rewrite runs this handler again, which does the rest.
            ++roomTidying_;
            text2_->setText(*tidied);
            text2_->setCursorPosition(int(text2_->text().size()));
            --roomTidying_;
            return;
        }
    }
    const std::optional<RoomLine> room = roomLineOf(text);
    if (!room) {
        readdressRoomInForce();
        return;
    }
    sendCommandLine(room->line);
    gCurrentRoom = room->room;
    fillGroupList(room->room);
    showRoomInSwitchSettings(text);
}

// Runs when the box's text addresses no room. After an edit it relies on the box's textChanged
// slot having put the earlier room back into the project first, since roomInForce() reads the row
// and not the box.
void ControlPanel::readdressRoomInForce() {
    // Typing "4.5" addressed room 4 on its way; the project kept its room, and the windows that work on
    // the current room take that one, so the modules addressed must be its modules too.
    const QString inForce = roomInForce();
    const std::optional<RoomLine> room = roomLineOf(inForce);
    // Another window may have addressed another room since this one was current.
    if (!room || (room->room == gCurrentRoom && InterfaceTarget({room->line}).isHeld()))
        return;
    sendCommandLine(room->line);
    gCurrentRoom = room->room;
    fillGroupList(room->room);
    showRoomInSwitchSettings(inForce);
}

void ControlPanel::fillGroupList(int room) {
    const QSignalBlocker block(list2_);
    list2_->clear();
    list2_->addItems(groupEntries(room));
    // The row is the room's distance from its group master, so groupEntries() has to list the
    // master first and the members in number order after it. With a master of 8, room 10 would be
    // row 2.
    list2_->setCurrentRow(room - groupMasterOf(room));
}

// The return value decides where the focus goes: on false eventFilter() keeps it in the box. That
// holds for a refused text and for Cancel at the caution for room 0.
bool ControlPanel::text2Validate() {
    switch (checkRoomText(text2_->text())) {
        case RoomCheck::Refused:
            showMessage(QStringLiteral("Room number must be greater than 0 and less than 255"),
                        MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Room"));
            return false;
        case RoomCheck::ZeroCaution:
            return roomZeroCaution() != MessageAnswer::Cancel;
        case RoomCheck::Accepted:
            break;
    }
    return true;
}

void ControlPanel::list2MouseUp() {
    const QListWidgetItem* entry = list2_->currentItem();
    if (!entry)
        return;
    // Cancel does not leave the choice as it was: the entry after the master becomes current, and
    // the lines below put that one into the room box instead of room 0.
    if (numericValue(entry->text()) == 0 && roomZeroCaution() == MessageAnswer::Cancel)
        list2_->setCurrentRow(1);
    // The current entry is read again because the question may have moved it. Setting the box runs
    // its change handler, which addresses the room; a room already shown changes no text and sends
    // nothing.
    if (const QListWidgetItem* chosen = list2_->currentItem())
        text2_->setText(plainNumber(numericValue(chosen->text())));
}

void ControlPanel::text5Change() {
    // A change of text during a running probe must not start a second one. With a remote or a
    // bridge present, or a bridge connection already tried, the house is not probed at all.
    if (houseProbeBusy_ || gRemotePresent || gBridgePresent || gBridgeConnectTried)
        return;
    houseProbeBusy_ = true;
    QPointer<ControlPanel> self(this);
    showHouseInSwitchSettings(text5_->text());
    // Ordinary typing happens in an enabled box and stops at the switch settings above. The probe
    // runs after resetForLoading() or disableHouseBox() has disabled the box.
    if (!gTimeClockPresent && !text5_->isEnabled()) {
        HouseProbeTarget target;
        // The callbacks hold the QPointer and not this, since they are called during a wait in
        // which the panel can be deleted. The text is read at the time of the call, so it is the
        // box's current one.
        target.houseText = [self] { return self ? self->text5_->text() : QString(); };
        target.setHouseBoxEnabled = [self](bool enabled) {
            if (self && !self->gone())
                self->text5_->setEnabled(enabled);
        };
        target.timeClockFound = [self] {
            if (self && !self->gone())
                emit self->timeClockFound();
        };
        target.updateVersionInfo = [self] {
            if (self && !self->gone())
                emit self->versionInfoWanted();
        };
        target.abandoned = [self] { return !self || self->gone(); };
        probeInterfaceHouse(target);
    }
    if (self)
        houseProbeBusy_ = false;
}

bool ControlPanel::text5Validate() {
    if (isValidHouseText(text5_->text()))
        return true;
    showHouseRangeMessage();
    return false;
}

void ControlPanel::text5LostFocus() {
    // Losing the focus while the waiting dialog is visible starts no change, and neither does
    // leaving the box with the house it had on entry.
    if (!waitingDialogShowing() && text5_->text() != houseIdOnFocus_)
        changeHouseId();
}

// Asks the interface to take the typed house and then makes the box agree with the result. With 5
// in force and 9 typed, success moves houseIdOnFocus_ to 9 and the box shows 9. Any other outcome
// puts 5 back, and the box's textChanged slot stores 5 in the project as well.
void ControlPanel::changeHouseId() {
    // A focus change inside the wait must not start a second change.
    if (houseChangeBusy_)
        return;
    houseChangeBusy_ = true;
    QPointer<ControlPanel> self(this);
    // The house the interface is asked for: the box can be typed into while the change waits.
    const QString house = text5_->text();
    const HouseChangeOutcome outcome =
        changeInterfaceHouse(house, houseIdOnFocus_, [self] { return !self || self->gone(); });
    if (!self)
        return;
    // Cleared before the gone() test, so a panel that was unloaded but still exists can change its
    // house again later.
    houseChangeBusy_ = false;
    if (gone())
        return;
    if (outcome == HouseChangeOutcome::Changed)
        houseIdOnFocus_ = house;
    // The box and the project show the house the interface holds, not one typed meanwhile.
    text5_->setText(houseIdOnFocus_);
}

// A scene, fade or Store clicked during another window's transfer sends nothing: it is turned away
// before the panel shows anything of it.
void ControlPanel::sceneClick(int scene) {
    if (TransferActivity::turnAwayStray())
        return;
    sendAddressed(sceneCommand(scene));
    highlightSceneButton(scene);
    selectedScene_ = scene;
    // A scene just recalled has no changed level to store yet; the next fade or fader move offers
    // Store again.
    command9_->hide();
}

void ControlPanel::lstScenesClick(int index) {
    if (TransferActivity::turnAwayStray()) {
        // By the time this runs the list already shows the clicked row as current. A click turned
        // away goes back to the last recalled row, with signals blocked so that the step back is
        // not taken for a choice.
        const QSignalBlocker block(lstScenes_);
        lstScenes_->setCurrentRow(chosenListRow_);
        return;
    }
    chosenListRow_ = index;
    sendAddressed(sceneCommand(index));
    // The list can hold more scenes than there are buttons. With five buttons row 2 lights button
    // 2, while row 7 gives -1, which matches no button and clears the highlight.
    highlightSceneButton(index < int(sceneButtons_.size()) ? index : -1);
    command9_->hide();
    selectedScene_ = index;
}

void ControlPanel::highlightSceneButton(int scene) {
    // The recalled scene's button takes the colour of inactive selections, the others the button face.
    const QPalette normal = QApplication::palette(sceneButtons_[0]);
    for (size_t i = 0; i < sceneButtons_.size(); ++i) {
        // Starts from the application's palette and not from the button's own, so the colour of
        // the scene recalled before disappears without being tracked.
        QPalette palette = normal;
        if (int(i) == scene)
            palette.setColor(QPalette::Button, normal.color(QPalette::Inactive, QPalette::Highlight));
        sceneButtons_[i]->setPalette(palette);
    }
}

void ControlPanel::fadeStart(bool up) {
    if (TransferActivity::turnAwayStray())
        return;
    sendAddressed(up ? u"com 1" : u"com 2");
    // The level now differs from the recalled scene, so it can be stored. Scene 0 is off and is
    // never offered for storing here.
    if (selectedScene_ > 0)
        command9_->show();
}

void ControlPanel::fadeStop(QPushButton* button) {
    // The stop and its answer are one exchange: no periodic read or other window's line goes between.
    const DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return;
    // Events run during the wait below, and the disabled button cannot start another fade until
    // this stop is settled. The deadline is taken only after the addressing, so time spent there
    // does not shorten the wait for the prompt.
    button->setEnabled(false);
    QPointer<ControlPanel> self(this);
    // The stop goes where the fade went, whatever was addressed while the button was held.
    addressInterfaceBeforeExchange(addressTarget());
    if (!self || gone())
        return;
    // The prompt to the stop ends the wait on every link.
    const bool answered =
        sendAndWaitForPrompt(QStringLiteral("com 15\r"), clock().nowMs() + kFadeStopTimeoutMs);
    if (!self || gone())
        return;
    if (!answered) {
        showCommunicationFailure();
        gTransferOk = false;
        // The failure message lets events run too, so the panel is tested once more before the
        // button is touched.
        if (!self || gone())
            return;
    }
    button->setEnabled(true);
}

void ControlPanel::command9Click() {
    if (TransferActivity::turnAwayStray())
        return;
    // The question concerns the room in force as the project holds it, not the raw text of the
    // box, which may be half typed.
    if (!roomZeroWriteConfirmed(roomInForce()))
        return;
    // A line the link refused (its device is away; the user has been told) stored nothing in the
    // module: Store stays offered for when it is back.
    const quint64 refusedBefore = textsRefused();
    // The count was taken before this call, so a refusal of a line sent for the addressing keeps
    // Store visible just as a refused "store" does.
    sendAddressed(u"store");
    if (textsRefused() == refusedBefore)
        command9_->hide();
}

void ControlPanel::sliderMouseDown(Qt::KeyboardModifiers modifiers) {
    if (modifiers != Qt::ShiftModifier)
        return;
    selectRange_ = true;
    selectionStart_ = slider1_->value();
    selectionLength_ = 0;
}

void ControlPanel::sliderMouseUp(Qt::KeyboardModifiers modifiers) {
    if (modifiers == Qt::ShiftModifier)
        selectionLength_ = slider1_->value() - selectionStart_;
    else
        selectRange_ = false;
}

void ControlPanel::faderMoved(Qt::KeyboardModifiers modifiers) {
    // A move with Shift alone marks a range, as sliderMouseDown() starts it, and sends no level.
    // Shift together with another modifier does not match and counts as an ordinary move.
    if (modifiers == Qt::ShiftModifier)
        return;
    const int value = slider1_->value();
    sendAddressed(faderLevelCommand(value));
    label2_->setText(faderPercentText(value));
    if (selectedScene_ > 0)
        command9_->show();
}

void ControlPanel::cmdResizeClick() {
    wide_ = !wide_;
    if (!wide_) {
        cmdResize_->setToolTip(QStringLiteral("Show more Scenes"));
        cmdResize_->setText(QStringLiteral(">"));
        frame4_->resize(twipsToPixels(kNarrowSceneFrameWidth), frame4_->height());
    } else {
        cmdResize_->setText(QStringLiteral("<"));
        cmdResize_->setToolTip(QStringLiteral("Hide extra Scenes"));
        frame4_->resize(twipsToPixels(kWideSceneFrameWidth), frame4_->height());
        // The list is refilled on each widening with no row current, and chosenListRow_ follows to
        // -1 so that lstScenesClick() has a matching row to go back to. Blocked signals keep the
        // refill from passing as a choice.
        const QSignalBlocker block(lstScenes_);
        lstScenes_->clear();
        lstScenes_->addItems(sceneListEntries());
        lstScenes_->setCurrentRow(-1);
        chosenListRow_ = -1;
    }
    emit layoutChanged(wide_);
}

void ControlPanel::optionFlagsChange() {
    const OptionBits bits = optionBitsOf(optionFlags_->text());
    emit optionBitsChanged(bits.timeClockItems, bits.ignoreOptions);
}

// Reads the project's row because the box can hold a half typed house. The result is empty when
// the stored text is no valid house.
QString ControlPanel::houseInForce() const {
    const QString house = data1_.text(ConfigRow::kHouseColumn);
    return isValidHouseText(house) ? house : QString();
}

// Differs from the member roomInForce_ while the user types: entering the box with 12 and typing
// "4" makes this return "4", while the member keeps 12 to fall back on.
QString ControlPanel::roomInForce() const {
    // A stored room the box cannot address is not shown, and no room is in force.
    const QString room = data1_.text(ConfigRow::kRoomColumn);
    return checkRoomText(room) != RoomCheck::Refused ? room : QString();
}

QString ControlPanel::houseText() const {
    return text5_->text();
}

void ControlPanel::setHouseText(const QString& text) {
    // Acts like typing: a different text goes through textChanged and is stored if valid, then
    // text5Change() runs. The same text does nothing. setRoomText() and setOptionFlagsText() go
    // through their boxes' slots likewise.
    text5_->setText(text);
}

QString ControlPanel::roomText() const {
    return text2_->text();
}

void ControlPanel::setRoomText(const QString& text) {
    text2_->setText(text);
}

// True means the number names an addressable room, not that something was sent: when the box
// already shows that room its text does not change and no handler runs.
bool ControlPanel::addressRoom(QStringView numberText) {
    const std::optional<int> room = addressableRoomOf(numberText);
    if (!room)
        return false;
    text2_->setText(plainNumber(qint64(*room)));
    return true;
}

bool ControlPanel::addressHouse(QStringView numberText) {
    if (!addressableHouseOf(numberText))
        return false;
    // The text goes in as given, not rewritten as a plain number as addressRoom() does. This path
    // does not call changeHouseId().
    text5_->setText(numberText.toString());
    return true;
}

QString ControlPanel::selectedChannelText() const {
    const QListWidgetItem* entry = list1_->currentItem();
    return entry ? entry->text() : QString();
}

InterfaceTarget ControlPanel::addressTarget() const {
    QStringList lines;
    if (const QListWidgetItem* entry = list1_->currentItem())
        lines << QStringLiteral("ch:") + entry->text();
    // The channel line comes first and the room's after it. Without a current channel the target
    // holds the room alone, and it is empty when there is no room either.
    return InterfaceTarget(lines + roomTarget().lines());
}

InterfaceTarget ControlPanel::roomTarget() const {
    // As the room box's change addresses it: its room, or the one in force while it holds none.
    std::optional<RoomLine> room = roomLineOf(text2_->text());
    if (!room)
        room = roomLineOf(roomInForce());
    return room ? InterfaceTarget({room->line}) : InterfaceTarget();
}

void ControlPanel::sendAddressed(QStringView line) {
    // The channel and room are addressed before each command, because another window may have
    // addressed something else since. A command sent without this could reach the wrong modules.
    addressInterfaceFor(addressTarget());
    sendCommandLine(line);
}

void ControlPanel::showStoreButton() {
    command9_->show();
}

void ControlPanel::disableHouseBox() {
    // Besides locking the box this lets the next change of the house text probe the interface
    // again, as text5Change() requires a disabled box for it.
    text5_->setEnabled(false);
}

QString ControlPanel::optionFlagsText() const {
    return optionFlags_->text();
}

void ControlPanel::setOptionFlagsText(const QString& text) {
    optionFlags_->setText(text);
}

}  // namespace kestal
