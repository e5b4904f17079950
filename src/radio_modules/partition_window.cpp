/*
 * Runs the window where the user sets the address of a partition control unit, tries out two drawn
 * walls and uploads the switch settings. The master address drives the rest: an edit recalculates
 * the three room addresses, and leaving the box rounds it to a group master or refuses it. The
 * walls are a drawing, moved by a timer that stops once they rest, and operating them sends
 * nothing to the unit. Device commands are lines that choose a room and channel before the command
 * or byte write meant for them, so their order matters.
 */
#include "partition_window.h"

#include "common/clock.h"
#include "common/focus_validation.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "link/command_channel.h"
#include "link/interface_address.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "room_address_box.h"
#include "shell/control_panel.h"
#include "shell/dilswitch_window.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace kestal::radio {

namespace {

// Positions and sizes are in twips and become pixels when a control is placed or a line is drawn.
constexpr int kWindowWidth = 14880;
constexpr int kWindowHeight = 6720;
// The walls take one step per tick, so a full travel from 6000 to 800 needs 5200 / 50 = 104 ticks,
// about 2.1 seconds.
constexpr int kTickMs = 20;
constexpr int kWallX[kPartitionWalls] = {4320, 7600};
constexpr int kRoomLeft[kPartitionRooms] = {600, 4680, 7960};
constexpr int kSwitchEnableAddress = 11;
constexpr int kSwitchContactAddress = 12;
constexpr int kGroupIgnoreAddress = 23;
// One past the room indices 0 to 2, so command4Click can tell the master's button from a room's
// before it indexes text2_.
constexpr int kMasterSwitchSettings = 3;

// A link is drawn as two line pieces at one height with the caption in the gap between them. For
// the first link the gap runs from 3840 to 4560, around the wall at 4320.
struct LinkDesign {
    int y;
    int line1From, line1To, line2From, line2To;
    int labelX;
    const char* caption;
};
// The order must match the array from PartitionWalls::links(), since both the painter and
// showLinkLines use one index for the two.
constexpr LinkDesign kLinks[kPartitionLinks] = {
    {1320, 3240, 3840, 4560, 5040, 3960, "Link"},
    {1320, 6600, 7200, 7920, 8400, 7320, "Link"},
    {2160, 1920, 4560, 7200, 9600, 4920, "All 3 Rooms Linked"},
};

const QString kUploadCheck = QStringLiteral(
    "Before continuing, ensure that all units are powered and the receivers have been set to their correct "
    "room addresses");

}  // namespace

// The rooms' outline, the two walls and the link lines that show.
class PartitionWindow::Picture : public QWidget {
  public:
    explicit Picture(PartitionWindow* window) : QWidget(window), window_(window) {
        setObjectName(QStringLiteral("Shape1"));
        // The picture covers the whole window, so mouse events have to pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(palette().windowText().color(), 1));
        painter.drawRect(QRect(QPoint(twipsToPixels(360), twipsToPixels(600)),
                               QPoint(twipsToPixels(10920), twipsToPixels(6120))));
        painter.setPen(QPen(palette().windowText().color(), 3));
        // The upper end stays at kTop and the lower end is read afresh at each paint, so moving a
        // wall takes no more than a step and an update().
        for (int wall = 0; wall < kPartitionWalls; ++wall)
            painter.drawLine(twipsToPixels(kWallX[wall]), twipsToPixels(PartitionWalls::kTop),
                             twipsToPixels(kWallX[wall]), twipsToPixels(window_->walls_.lowerEnd(wall)));
        painter.setPen(QPen(Qt::darkGreen, 2));
        const std::array<bool, kPartitionLinks> links = window_->walls_.links();
        for (int link = 0; link < kPartitionLinks; ++link) {
            if (!links[link])
                continue;
            const LinkDesign& d = kLinks[link];
            const int y = twipsToPixels(d.y);
            painter.drawLine(twipsToPixels(d.line1From), y, twipsToPixels(d.line1To), y);
            painter.drawLine(twipsToPixels(d.line2From), y, twipsToPixels(d.line2To), y);
        }
    }

  private:
    // The window is also the parent widget, so it owns the picture and outlives it.
    PartitionWindow* window_;
};

PartitionWindow::PartitionWindow(QWidget* parent) : QWidget(parent), focusKeeper_(new FocusKeeper(this)) {
    // Closing deletes the window, which is why methods that show a message hold a QPointer to it
    // and test that before touching a member again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    // Connected before the first text is set, so the room boxes follow from the start.
    connect(text1_, &QLineEdit::textChanged, this, [this] { masterChanged(); });
    const ControlPanel* panel = loadedControlPanel();
    // With no control panel loaded the box stays empty, and so do the room boxes derived from it.
    text1_->setText(panel ? panel->roomInForce() : QString());
    masterChanged();
    for (QLineEdit* room : text2_)
        room->setToolTip(QStringLiteral("This value cannot be edited. Change the Room Master Address."));
    list1_->addItem(QStringLiteral("ALL"));
    for (int n = 1; n <= 15; ++n)
        list1_->addItem(QString::number(n));
    // itemClicked reports the user's clicks and not a row set by code, so selectAllChannels has to
    // call channelChosen itself.
    connect(list1_, &QListWidget::itemClicked, this, [this] { channelChosen(); });
    selectAllChannels();
    // Index 1 is Normally Open. With both switches enabled below, an untouched window uploads 1 +
    // 2 = 3 as the enable byte and 0 as the contact byte.
    option1_[1]->setChecked(true);
    option2_[1]->setChecked(true);
    check1_->setChecked(true);
    check2_->setChecked(true);
    // Both walls start closed at 6000, so this hides the three link captions until a wall has
    // opened.
    showLinkLines();
}

void PartitionWindow::buildControls() {
    setObjectName(QStringLiteral("Partition"));
    setWindowTitle(QStringLiteral("Smart Partition Control"));
    resize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    // Created before the other controls so that they stack above it; made later, it would paint
    // over them.
    picture_ = new Picture(this);
    picture_->setGeometry(rect());

    for (int wall = 0; wall < kPartitionWalls; ++wall) {
        // Starting 600 left of the wall with a width of 1200 centres both the caption and the
        // button on it.
        placed(new QLabel(QStringLiteral("Partition %1").arg(wall + 1), this),
               QStringLiteral("Label5_%1").arg(wall), kWallX[wall] - 600, 360, 1200, 255)
            ->setAlignment(Qt::AlignHCenter);
        auto* operate = placed(new QPushButton(QStringLiteral("Operate %1").arg(wall + 1), this),
                               QStringLiteral("Command3_%1").arg(wall), kWallX[wall] - 600, 6240, 1200, 375);
        connect(operate, &QPushButton::clicked, this, [this, wall] { command3Click(wall); });
    }
    for (int link = 0; link < kPartitionLinks; ++link) {
        const LinkDesign& d = kLinks[link];
        const int width = link == 2 ? 2160 : 600;
        // Raising the label by 120, about half its height of 255, centres the caption on the link
        // line.
        label2_[link] = placed(new QLabel(QString::fromLatin1(d.caption), this),
                               QStringLiteral("Label2_%1").arg(link), d.labelX, d.y - 120, width, 255);
    }
    for (int room = 0; room < kPartitionRooms; ++room)
        buildRoom(room);

    auto* frame2 = placed(new QGroupBox(QStringLiteral("Room Master Settings"), this),
                          QStringLiteral("Frame2"), 11160, 120, 3600, 1800);
    frame2->setToolTip(
        QStringLiteral("The Partition Control Unit should be set to this address.  A Wall Plate set "
                       "to this address wil control all rooms at all times."));
    placed(new QLabel(QStringLiteral("Address"), frame2), QStringLiteral("Label4"), 120, 330, 900, 255);
    text1_ = placed(new QLineEdit(frame2), QStringLiteral("Text1"), 1080, 300, 900, 315);
    text1_->setToolTip(QStringLiteral("Set the Partition Control Unit to this addrtess"));
    // The filter is what validates the box when the focus leaves it or Return is pressed.
    text1_->installEventFilter(this);
    auto* ident = placed(new QPushButton(QStringLiteral("Ident"), frame2), QStringLiteral("Command2"), 2160,
                         270, 1200, 375);
    ident->setToolTip(QStringLiteral("Set the Partition Control Unit to Channel 1"));
    connect(ident, &QPushButton::clicked, this, [this] { command2Click(); });
    auto* masterSwitches = placed(new QPushButton(QStringLiteral("Show Switch Settings"), frame2),
                                  QStringLiteral("Command4_3"), 120, 1200, 3360, 375);
    connect(masterSwitches, &QPushButton::clicked, this, [this] { command4Click(kMasterSwitchSettings); });

    auto* frame1 = placed(new QGroupBox(QStringLiteral("Channel"), this), QStringLiteral("Frame1"), 11160,
                          2040, 1320, 2520);
    list1_ = placed(new QListWidget(frame1), QStringLiteral("List1"), 120, 300, 1080, 2100);
    list1_->setToolTip(QStringLiteral("Set The active channel.  "));

    buildSwitch(0, check1_, option1_);
    buildSwitch(1, check2_, option2_);

    auto* update = placed(new QPushButton(QStringLiteral("Update Settings"), this),
                          QStringLiteral("Command5"), 11160, 6240, 2400, 375);
    connect(update, &QPushButton::clicked, this, [this] { command5Click(); });
    auto* help = placed(new QPushButton(QStringLiteral("Help"), this), QStringLiteral("Command6"), 13680,
                        6240, 1080, 375);
    help->hide();
}

void PartitionWindow::buildRoom(int room) {
    const int left = kRoomLeft[room];
    placed(new QLabel(QStringLiteral("Room %1").arg(room + 1), this), QStringLiteral("Label1_%1").arg(room),
           left, 2640, 2400, 255);
    placed(new QLabel(QStringLiteral("Room Address"), this), QStringLiteral("Label3_%1").arg(room), left,
           3060, 1500, 255);
    text2_[room] =
        placed(new QLineEdit(this), QStringLiteral("Text2_%1").arg(room), left + 1560, 3030, 900, 315);
    // Room addresses are derived from the master, so typing here is blocked and masterChanged
    // remains their one source.
    text2_[room]->setReadOnly(true);
    auto* ident = placed(new QPushButton(QStringLiteral("Ident"), this),
                         QStringLiteral("Command1_%1").arg(room), left, 3540, 1200, 375);
    connect(ident, &QPushButton::clicked, this, [this, room] { command1Click(room); });
    auto* switches = placed(new QPushButton(QStringLiteral("Show Switch Settings"), this),
                            QStringLiteral("Command4_%1").arg(room), left, 4020, 2880, 375);
    connect(switches, &QPushButton::clicked, this, [this, room] { command4Click(room); });
}

// The control pointers are passed by reference because this fills the window's own fields. Each
// pair of radio buttons gets its own group box as parent, which keeps the choice for one switch
// from clearing the choice for the other.
void PartitionWindow::buildSwitch(int index, QCheckBox*& enabled, std::array<QRadioButton*, 2>& options) {
    auto* frame =
        placed(new QGroupBox(QStringLiteral("Switch %1 settings").arg(index + 1), this),
               QStringLiteral("Frame3_%1").arg(index), 12600 + 0 * index, 2040 + index * 2040, 2160, 1920);
    enabled = placed(new QCheckBox(QStringLiteral("Enabled"), frame),
                     index == 0 ? QStringLiteral("Check1") : QStringLiteral("Check2"), 120, 300, 1800, 285);
    placed(new QLabel(QStringLiteral("Contact Type"), frame), QStringLiteral("Label6_%1").arg(index), 120,
           720, 1800, 255);
    const QString name = index == 0 ? QStringLiteral("Option1_%1") : QStringLiteral("Option2_%1");
    options[0] =
        placed(new QRadioButton(QStringLiteral("Normally Closed"), frame), name.arg(0), 120, 1020, 1980, 285);
    options[1] =
        placed(new QRadioButton(QStringLiteral("Normally Open"), frame), name.arg(1), 120, 1380, 1980, 285);
}

void PartitionWindow::masterChanged() {
    const QString text = text1_->text();
    // An empty box leaves the room boxes as they were.
    if (text.isEmpty())
        return;
    // Setting the corrected text emits textChanged, and that nested call fills the room boxes, so
    // this one returns. It relies on correctedRoomAddressText accepting its own result.
    if (const std::optional<QString> corrected = correctedRoomAddressText(text)) {
        text1_->setText(*corrected);  // runs this again
        text1_->setCursorPosition(int(text1_->text().size()));
        return;
    }
    // A master of 8 gives rooms 9, 10 and 11.
    for (int room = 0; room < kPartitionRooms; ++room)
        text2_[room]->setText(partitionRoomText(text, room));
}

// Returns true when the box holds a usable master, including one just corrected: 10 becomes 12
// after a message and the caller goes on with 12. A false result can also mean the window was
// closed during the message, so callers must return without using a member.
bool PartitionWindow::validateMaster() {
    const MasterCheck check = checkMaster(text1_->text());
    QPointer<PartitionWindow> self(this);
    if (check.corrected) {
        showMessage(QStringLiteral("Base room number must be a group master.  The number has been changed "
                                   "acordingly"),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Information"));
        if (!self)
            return false;
        // This also runs masterChanged, so the room boxes move to the corrected master.
        text1_->setText(spacedNumber(check.value));
    }
    // A corrected value is clamped to 4..252 and never lands here; this catches multiples of 4 out
    // of range, such as 0.
    if (check.refused) {
        showMessage(QStringLiteral("Value must be between 4 and 255"), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Value Error"));
        if (self)
            focusKeeper_->keep(text1_);
        return false;
    }
    return true;
}

void PartitionWindow::channelChosen() {
    // A list can have a current item that is not selected, so both are tested before a channel is
    // sent.
    if (const QListWidgetItem* item = list1_->currentItem(); item && item->isSelected())
        sendCommandLine(QStringLiteral("ch:") + item->text());
}

void PartitionWindow::selectAllChannels() {
    list1_->setCurrentRow(0);
    channelChosen();
}

// An empty box (the window opened with no room in force) names no unit: read as room 0 it would identify
// every controller of that room. It is refused as the master box is when it is left.
bool PartitionWindow::identifiesAUnit(const QString& boxText) {
    if (!boxText.isEmpty())
        return true;
    validateMaster();
    return false;
}

// The typed master goes out as its number, so nothing but digits follows the command word.
void PartitionWindow::command2Click() {
    if (!identifiesAUnit(text1_->text()))
        return;
    identify(QStringLiteral("RO:") + plainNumber(numericValue(text1_->text())));
}

void PartitionWindow::command1Click(int room) {
    if (!identifiesAUnit(text2_[room]->text()))
        return;
    // The box text carries a leading blank, so room 9 goes out as "RO: 9".
    identify(QStringLiteral("RO:") + text2_[room]->text());
}

void PartitionWindow::identify(const QString& roomLine) {
    sendCommandLine(roomLine);
    // The channel the list chose may have been changed since by another window.
    QStringList target{roomLine};
    if (const QListWidgetItem* item = list1_->currentItem(); item && item->isSelected())
        target << QStringLiteral("ch:") + item->text();
    // The room line, and the channel line if one is selected, go along as the target of the
    // command, so it does not depend on the lines sent earlier.
    sendTo(InterfaceTarget(target), u"com 8");
}

void PartitionWindow::command4Click(int index) {
    const ControlPanel* panel = loadedControlPanel();
    const QString house = panel ? panel->houseInForce() : QString();
    // The master index has no entry in text2_, so it must be sorted out before the array is read.
    const QString room = index == kMasterSwitchSettings ? text1_->text() : text2_[index]->text();
    showSwitchSettings();
    // Looked up after showing, and filled only if the registry has it loaded. With no control
    // panel the house text is empty.
    if (DilswitchWindow* window = WindowRegistry::loaded<DilswitchWindow>()) {
        window->setHouseText(house);
        window->setRoomText(room);
    }
}

void PartitionWindow::command3Click(int wall) {
    // Pressed while the wall is moving, this reverses it from where it stands.
    walls_.operate(wall);
    startTimer();
}

void PartitionWindow::startTimer() {
    // One pending tick serves both walls. Without the flag, operating the second wall during a
    // travel would start another chain of ticks and double the speed.
    if (timerRunning_ || !walls_.moving())
        return;
    timerRunning_ = true;
    clock().callAt(clock().nowMs() + kTickMs, this, [this] { timerTick(); });
}

// The walls move only while one is on its way; at rest nothing needs the timer.
void PartitionWindow::timerTick() {
    // Cleared first, or startTimer at the end would take the tick as still pending and the walls
    // would stop after one step.
    timerRunning_ = false;
    walls_.step();
    showLinkLines();
    picture_->update();
    startTimer();
}

void PartitionWindow::showLinkLines() {
    const std::array<bool, kPartitionLinks> links = walls_.links();
    for (int link = 0; link < kPartitionLinks; ++link)
        label2_[link]->setVisible(links[link]);
}

PartitionSwitch PartitionWindow::switchSetting(const QCheckBox* enabled,
                                               const std::array<QRadioButton*, 2>& options) const {
    // Index 0 is the Normally Closed button, so its state alone decides the contact type.
    return {enabled->isChecked(), options[0]->isChecked()};
}

void PartitionWindow::command5Click() {
    // The partition bytes must reach a group master, never whatever room the box held.
    if (!validateMaster())
        return;
    QPointer<PartitionWindow> self(this);
    if (showMessage(kUploadCheck, MessageButtons::OkCancel, MessageIcon::Information,
                    QStringLiteral("Uploading Check")) != MessageAnswer::Ok ||
        !self)
        return;
    // Settings and addresses are copied before the transfer starts, so the values sent are those
    // confirmed by the user.
    const PartitionSwitch first = switchSetting(check1_, option1_);
    const PartitionSwitch second = switchSetting(check2_, option2_);
    const QString master = plainNumber(numericValue(text1_->text()));
    QStringList rooms;
    for (const QLineEdit* room : text2_)
        rooms << room->text();

    ModuleUpload upload({this}, u"the partition settings", QStringLiteral("Uploading Data"), 10, 1);
    if (!upload.started())
        return;
    // Starting the upload may outlast the window; it has begun by then and must still be ended.
    if (!self) {
        upload.end();
        return;
    }
    sendCommandLine(QStringLiteral("ch:0"));
    // Puts the list on ALL and sends that choice, so a channel picked earlier for an Ident is not
    // left standing.
    selectAllChannels();
    // Must come before the two switch bytes, because the writes carry no room and go to the one
    // addressed last.
    sendCommandLine(QStringLiteral("ro:") + master);
    upload.setValue(2);
    // With only the second switch enabled and normally closed, this byte and the contact byte are
    // both 2.
    writeEepromByte(kSwitchEnableAddress, partitionEnableByte(first, second));
    upload.setValue(3);
    writeEepromByte(kSwitchContactAddress, partitionContactByte(first, second));
    upload.setValue(4);
    for (int room = 0; room < kPartitionRooms; ++room) {
        // A write that failed or was cancelled ends the transfer: no room's address goes out after it,
        // which would leave the interface addressing a room the update never reached.
        if (!gTransferOk)
            break;
        // With master 12 the rooms are 13, 14 and 15, each addressed before its own write.
        sendCommandLine(QStringLiteral("ro:") + rooms[room]);
        upload.setValue(5 + 2 * room);
        writeEepromByte(kGroupIgnoreAddress, 0);
        // Room 0 moves the progress to 5 and 6, and room 2 ends on 10, the total given to
        // ModuleUpload.
        upload.setValue(6 + 2 * room);
    }
    upload.end();
}

bool PartitionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_) {
        const QEvent::Type type = event->type();
        // Moves of the focus to another window do not validate. The keeper's own refocusing is
        // left out too, or putting the focus back could bring up the message again.
        if (type == QEvent::FocusOut && isFocusMoveWithinWindow(event) && !focusKeeper_->isRefocusing()) {
            validateMaster();
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                validateMaster();
        }
    }
    // Nothing is swallowed, so the box still handles the key or focus change itself.
    return QWidget::eventFilter(watched, event);
}

PartitionWindow* showPartitionWindow() {
    PartitionWindow* window = WindowRegistry::instance<PartitionWindow>();
    window->show();
    // Showing a window that is already open does not bring it forward, so it is raised and
    // activated as well.
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace kestal::radio
