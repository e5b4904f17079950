/*
 * Builds the window that adds rooms one after another and works out the number proposed for the
 * next one. A click on Add, or Enter released in the name box, runs command1Click, which checks
 * the number text, loads the room editor, appends a row through it and has it rebuild its list.
 * That rebuild refreshes gRoomPresent, which both the check for a used number and nextRoomNumber
 * read, so it has to come before the next number is worked out. The checked option button is
 * itself the numbering mode, and a key pressed in the number box moves it to Manual.
 */
#include "add_rooms_window.h"

#include "channel_window.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "input_while_busy/input_while_busy.h"
#include "placed_control.h"
#include "rooms_fields.h"
#include "rooms_row_codec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace kestal::rooms {

namespace {

constexpr int kClientWidth = 5880;
constexpr int kClientHeight = 3300;
// Every channel and the room at "100%".
constexpr char kNewRoomPowerUp[] = "5555555555555555";

}  // namespace

// The option handlers are connected before the first mode is set, and the number box gets its
// first proposal from gRoomPresent as it stands when the window is loaded.
AddRoomsWindow::AddRoomsWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmAddRooms"));
    setWindowTitle(QStringLiteral("Add Rooms"));
    buildControls();
    for (int option = 0; option < int(option1_.size()); ++option)
        connect(option1_[option], &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                option1Click();
        });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    txtNumber_->installEventFilter(this);
    txtName_->installEventFilter(this);
    new FormActivation(this, [this] { txtName_->selectAll(); });

    setNumbering(RoomNumbering::AutoPlusOne);
    txtNumber_->setText(spacedNumber(qint64{firstFreeRoom(kFirstAddedRoom, gRoomPresent)}));
    txtName_->setText(QStringLiteral("New Room"));
    cmboRoomType_->addItems(roomTypeChoices());
    cmboRoomType_->setCurrentIndex(0);
}

void AddRoomsWindow::buildControls() {
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    label2_ =
        placed(new QLabel(QStringLiteral("Room Name"), this), QStringLiteral("Label2"), 120, 120, 1500, 255);
    txtName_ = placed(new QLineEdit(this), QStringLiteral("txtName"), 120, 390, 3300, 315);
    chkAppendRoomNumber_ = placed(new QCheckBox(QStringLiteral("Append Room Number to Name"), this),
                                  QStringLiteral("chkAppendRoomNumber"), 120, 780, 3600, 255);
    label6_ =
        placed(new QLabel(QStringLiteral("Room Type"), this), QStringLiteral("Label6"), 120, 1140, 1500, 255);
    cmboRoomType_ = placed(new QComboBox(this), QStringLiteral("cmboRoomType"), 120, 1410, 2400, 315);
    label1_ = placed(new QLabel(this), QStringLiteral("Label1"), 120, 1860, 2400, 255);
    txtNumber_ = placed(new QLineEdit(this), QStringLiteral("txtNumber"), 120, 2130, 1200, 315);

    auto* frame1 = placed(new QGroupBox(QStringLiteral("Room Number"), this), QStringLiteral("Frame1"), 3840,
                          1140, 1920, 1800);
    // The captions must keep the order of the RoomNumbering values, because numbering() casts a
    // button's index to that type. The buttons share frame1 as parent, which is what makes them
    // exclude one another.
    static const char* const kModes[] = {"Auto +1", "Manual", "Auto +4", "Next Free"};
    for (int option = 0; option < int(option1_.size()); ++option)
        option1_[option] =
            placed(new QRadioButton(QString::fromLatin1(kModes[option]), frame1),
                   QStringLiteral("Option1_%1").arg(option), 120, 300 + option * 360, 1680, 300);

    command1_ = placed(new QPushButton(QStringLiteral("&Add"), this), QStringLiteral("Command1"), 120, 2700,
                       1200, 420);
    command2_ = placed(new QPushButton(QStringLiteral("Quit"), this), QStringLiteral("Command2"), 1440, 2700,
                       1200, 420);
}

RoomNumbering AddRoomsWindow::numbering() const {
    for (int option = 0; option < int(option1_.size()); ++option) {
        if (option1_[option]->isChecked())
            return static_cast<RoomNumbering>(option);
    }
    return RoomNumbering::AutoPlusOne;
}

void AddRoomsWindow::setNumbering(RoomNumbering numbering) {
    option1_[static_cast<int>(numbering)]->setChecked(true);
    // A button that is already checked raises no toggled signal, so the caption of the number box
    // is refreshed here as well.
    option1Click();
}

void AddRoomsWindow::option1Click() {
    label1_->setText(numbering() == RoomNumbering::Manual ? QStringLiteral("Room Number")
                                                          : QStringLiteral("Next Room Number"));
}

void AddRoomsWindow::command1Click() {
    if (cmboRoomType_->currentIndex() < 0)
        cmboRoomType_->setCurrentIndex(0);
    const QString numberText = txtNumber_->text();
    // Text without a number is refused like a number out of range: it is no room 0. So is text that only
    // starts with one, "12abc" being no room 12, and a fraction, as the room editor's number box refuses.
    const std::optional<qint64> number = wholeNumberTextIn(numberText, 0, kMaxRoomNumber);
    if (!number) {
        showMessage(QStringLiteral("Room number must be between 0 and  1000"), MessageButtons::Ok,
                    MessageIcon::Critical, QStringLiteral("Room"));
        return;
    }
    const int room = static_cast<int>(*number);
    QPointer<AddRoomsWindow> self(this);
    // Loading the editor can put up a data error message, and this window may be gone when that
    // closes, so self is tested before a member is used again.
    QPointer<ChannelWindow> channel = loadChannelWindow();
    if (!self)
        return;
    // The room-present table never keeps room 0, so the table itself tells whether it exists.
    if (gRoomPresent[room] || (room == 0 && channel && channel->listsRoom(room))) {
        showMessage(QStringLiteral("Room Number in use!"), MessageButtons::Ok, MessageIcon::Exclamation,
                    QStringLiteral("Duplicate Room Warning"));
        return;
    }
    QString name = txtName_->text();
    // The number is appended exactly as typed: "Hall" with 12 becomes "Hall12". An empty name
    // takes the number even without the check mark, so room 12 is then simply called "12".
    if (name.isEmpty() || chkAppendRoomNumber_->isChecked())
        name += numberText;
    const QHash<QString, QVariant> fields{{kRoomNameField, name},
                                          {kRoomNumberField, room},
                                          {kRoomTypeField, QString::number(cmboRoomType_->currentIndex())},
                                          {kPowerUpField, QString::fromLatin1(kNewRoomPowerUp)}};
    QString error;
    if (!channel || !channel->appendRoom(fields, &error)) {
        showMessage(error);
        return;
    }
    // Rebuilds gRoomPresent from the table, the new row included. Without it nextRoomNumber below
    // would still take the number just used as free.
    channel->updateList();
    if (!self)
        return;
    // A typed number holds for one addition. The mode goes back to +1 before numbering() is read
    // below, so the next proposal follows on from the number just typed.
    if (numbering() == RoomNumbering::Manual)
        setNumbering(RoomNumbering::AutoPlusOne);
    txtNumber_->setText(QString::number(nextRoomNumber(numbering(), room, gRoomPresent)));
}

void AddRoomsWindow::command2Click() {
    hide();
}

bool AddRoomsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtNumber_ && event->type() == QEvent::KeyPress) {
        // Only a real key press gets here. The number set by setText after an addition does not,
        // so the automatic modes survive their own advance.
        setNumbering(RoomNumbering::Manual);
    } else if (watched == txtName_ && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            command1Click();
    }
    return QWidget::eventFilter(watched, event);
}

void showAddRoomsWindow() {
    QPointer<AddRoomsWindow> window = WindowRegistry::instance<AddRoomsWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal::rooms
