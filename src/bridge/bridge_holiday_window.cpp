/*
 * Keeps one working mask, roomIncluded_, between three places: the project record, the bridge and
 * the list of excluded rooms. formLoad moves the stored text through the hidden txtData_ into the
 * mask and then the list. Exclude and Include change the mask, write it back as text and let
 * txtDataChange parse, list and store it. Upload sends the mask itself, not the text; Download
 * replaces the mask and the list but leaves text and record alone. While a transfer runs,
 * transferRunning_ blocks further transfers and range changes, and a window destroyed meanwhile is
 * noticed before its members are used again.
 */
#include "bridge_holiday_window.h"

#include "bridge_area_transfer.h"
#include "bridge_memory_map.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "database/room_map.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace kestal {

namespace {

// Sizes in twips; the constructor turns the window's own size into pixels when it fixes it.
constexpr int kWindowWidth = 10245;
constexpr int kWindowHeight = 6120;
constexpr int kButtonWidth = 1815;
constexpr int kButtonHeight = 375;
constexpr int kButtonLeft = 7920;
// Below the visible area: the bound row and the developer buttons.
constexpr int kHiddenTop = kWindowHeight + 240;

const QString kTable = QStringLiteral("holidayEnable");
const QString kField = QStringLiteral("roomEnable");

}  // namespace

// Builds the controls only. The room boxes, the stored mask and the list are filled in formLoad,
// so until then the mask is the one made from no bytes.
BridgeHolidayWindow::BridgeHolidayWindow(QWidget* parent)
    : ReloadingWindow(parent), roomIncluded_(HolidayRoomMask::fromBytes({})), data_(kTable, {kField}) {
    setObjectName(QStringLiteral("frmBridgeHoliday"));
    setWindowTitle(QStringLiteral("Holiday"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

BridgeHolidayWindow::~BridgeHolidayWindow() = default;

void BridgeHolidayWindow::buildControls() {
    frame1_ = placed(new QGroupBox(QStringLiteral("Room Exclusions"), this), QStringLiteral("Frame1"), 120,
                     120, 10005, 5880);
    label2_ =
        placed(new QLabel(QStringLiteral("From"), frame1_), QStringLiteral("Label2"), 240, 420, 600, 255);
    cmboRmFrom_ = placed(new QComboBox(frame1_), QStringLiteral("cmboRmFrom"), 840, 360, 2880, 315);
    label1_ =
        placed(new QLabel(QStringLiteral("to"), frame1_), QStringLiteral("Label1"), 3960, 420, 360, 255);
    cmboRmTo_ = placed(new QComboBox(frame1_), QStringLiteral("cmboRmTo"), 4440, 360, 2880, 315);
    label3_ = placed(new QLabel(QStringLiteral("Excluded Rooms"), frame1_), QStringLiteral("Label3"), 240,
                     960, 3000, 255);
    lstRmEn_ = placed(new QListWidget(frame1_), QStringLiteral("lstRmEn"), 240, 1260, 7080, 4440);
    cmdExclude_ = placed(new QPushButton(QStringLiteral("Exclude"), frame1_), QStringLiteral("CmdExclude"),
                         kButtonLeft, 360, kButtonWidth, kButtonHeight);
    cmdInclude_ = placed(new QPushButton(QStringLiteral("Include"), frame1_), QStringLiteral("cmdInclude"),
                         kButtonLeft, 840, kButtonWidth, kButtonHeight);
    cmdDownload_ = placed(new QPushButton(QStringLiteral("Download"), frame1_), QStringLiteral("cmdDownload"),
                          kButtonLeft, 4845, kButtonWidth, kButtonHeight);
    cmdUpload_ = placed(new QPushButton(QStringLiteral("Upload"), frame1_), QStringLiteral("cmdUpload"),
                        kButtonLeft, 5325, kButtonWidth, kButtonHeight);

    // This row is never shown but still works: txtData_ carries the text between the record and
    // the mask, so formLoad and cmdSaveClick depend on it.
    data1_ = placed(new RecordNavigator(this), QStringLiteral("Data1"), 120, kHiddenTop, 3000, 375);
    txtData_ = placed(new QPlainTextEdit(this), QStringLiteral("txtData"), 3240, kHiddenTop, 3000, 975);
    cmdLoad_ = placed(new QPushButton(QStringLiteral("Load"), this), QStringLiteral("cmdLoad"), 6360,
                      kHiddenTop, 1095, kButtonHeight);
    cmdSave_ = placed(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"), 7560,
                      kHiddenTop, 1095, kButtonHeight);
    cmdUpdateList_ = placed(new QPushButton(QStringLiteral("Update List"), this),
                            QStringLiteral("cmdUpdateList"), 8760, kHiddenTop, 1335, kButtonHeight);
    for (QWidget* hidden :
         {static_cast<QWidget*>(data1_), static_cast<QWidget*>(txtData_), static_cast<QWidget*>(cmdLoad_),
          static_cast<QWidget*>(cmdSave_), static_cast<QWidget*>(cmdUpdateList_)})
        hidden->hide();

    // Two signals are needed: currentIndexChanged also reports changes made by code, such as a
    // double-click in the list, while activated also reports the user picking the entry already
    // selected. Either way "to" is set back to the "from" room.
    connect(cmboRmFrom_, &QComboBox::currentIndexChanged, this, [this] { cmboRmFromClick(); });
    connect(cmboRmFrom_, &QComboBox::activated, this, [this] { cmboRmFromClick(); });
    connect(cmdExclude_, &QPushButton::clicked, this, [this] { cmdExcludeClick(); });
    connect(cmdInclude_, &QPushButton::clicked, this, [this] { cmdIncludeClick(); });
    connect(lstRmEn_, &QListWidget::itemDoubleClicked, this, [this] { lstRmEnDblClick(); });
    connect(cmdUpload_, &QPushButton::clicked, this, [this] { cmdUploadClick(); });
    connect(cmdDownload_, &QPushButton::clicked, this, [this] { cmdDownloadClick(); });
    // Every write to txtData_ that is not meant as an edit has to block this signal, or it would
    // go on to store the text in the record.
    connect(txtData_, &QPlainTextEdit::textChanged, this, [this] { txtDataChange(); });
    connect(cmdLoad_, &QPushButton::clicked, this, [this] { cmdLoadClick(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { cmdSaveClick(); });
    connect(cmdUpdateList_, &QPushButton::clicked, this, [this] { cmdUpdateListClick(); });
}

// The order matters: the room map comes before the boxes whose lines use the room names, and the
// record is loaded before its value is read.
void BridgeHolidayWindow::formLoad() {
    makeRoomMap();
    fillRoomBoxes();
    data_.load(gDatabasePath);
    const QString stored = data_.value(kField).toString();
    {
        // Showing the stored text is no edit: only its parse and the list follow.
        const QSignalBlocker blocker(txtData_);
        txtData_->setPlainText(stored);
    }
    // With the signal blocked above, txtDataChange does not run, so its first two steps are called
    // here by hand. The list must come second because it is built from the parsed mask.
    cmdLoadClick();
    cmdUpdateListClick();
}

// Adds the rooms in ascending order from 0, so an entry's index is its room number. changeRange
// and lstRmEnDblClick use the index as the room and would hit the wrong ones if the lines were
// sorted or filtered.
void BridgeHolidayWindow::fillRoomBoxes() {
    QStringList lines;
    lines.reserve(HolidayRoomMask::kRooms);
    for (int room = 0; room < HolidayRoomMask::kRooms; ++room)
        lines.append(holidayRoomLine(room, gRoomNames[room]));
    for (QComboBox* box : {cmboRmFrom_, cmboRmTo_}) {
        // Clearing and refilling a box changes its current index, which for "from" would run
        // cmboRmFromClick in the middle of the filling.
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(lines);
        // Adding items to an empty combo box selects the first one. Taking that back makes the
        // user choose a room before Exclude or Include changes the mask.
        box->setCurrentIndex(-1);
    }
}

// Brings mask, list and record into line with the text, in that order. If storing fails, the mask
// and the list keep the new state and only the record stays behind.
void BridgeHolidayWindow::txtDataChange() {
    cmdLoadClick();
    cmdUpdateListClick();
    const QString text = txtData_->toPlainText();
    // The tests run left to right: without a loaded record nothing is written, an unchanged text
    // causes no write, and the message appears only when setValue itself fails.
    if (data_.isLoaded() && data_.value(kField).toString() != text && !data_.setValue(kField, text))
        showMessage(data_.lastError(), MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

void BridgeHolidayWindow::cmdLoadClick() {
    roomIncluded_ = HolidayRoomMask::fromStoredText(txtData_->toPlainText());
}

// Stores the mask by way of its text. The signal is blocked so that txtDataChange runs exactly
// once, by the direct call, which also reads the mask back from the text just written.
void BridgeHolidayWindow::cmdSaveClick() {
    {
        const QSignalBlocker blocker(txtData_);
        txtData_->setPlainText(roomIncluded_.storedText());
    }
    // The same text again is still parsed and listed anew.
    txtDataChange();
}

void BridgeHolidayWindow::cmdUpdateListClick() {
    lstRmEn_->clear();
    QStringList lines;
    // The lines have the same form as those in the room boxes, and lstRmEnDblClick gets the room
    // number back out of them.
    for (int room = 0; room < HolidayRoomMask::kRooms; ++room) {
        if (!roomIncluded_.isIncluded(room))
            lines.append(holidayRoomLine(room, gRoomNames[room]));
    }
    lstRmEn_->addItems(lines);
}

// A new start room shrinks the range to that single room; the user widens it afterwards with "to".
// An index of -1 is copied too and clears both.
void BridgeHolidayWindow::cmboRmFromClick() {
    const QSignalBlocker blocker(cmboRmTo_);
    cmboRmTo_->setCurrentIndex(cmboRmFrom_->currentIndex());
}

// Applies one inclusion state to the chosen rooms and stores the result. The transfer test is
// needed besides the disabled buttons because the public click methods can also be called
// directly.
void BridgeHolidayWindow::changeRange(bool included) {
    if (transferRunning_)
        return;
    const int from = cmboRmFrom_->currentIndex();
    if (from >= 0) {
        // An end before the start, or no end at all (-1), is raised to the start: from 5 to 2
        // becomes 5 to 5.
        if (cmboRmTo_->currentIndex() < from) {
            const QSignalBlocker blocker(cmboRmTo_);
            cmboRmTo_->setCurrentIndex(from);
        }
        roomIncluded_.setRange(from, cmboRmTo_->currentIndex(), included);
    }
    // Runs even when no start room is chosen. The mask is then unchanged but still stored, which
    // is also how a downloaded mask reaches the project.
    cmdSaveClick();
    cmdUpdateListClick();
}

void BridgeHolidayWindow::cmdExcludeClick() {
    changeRange(false);
}

void BridgeHolidayWindow::cmdIncludeClick() {
    changeRange(true);
}

void BridgeHolidayWindow::lstRmEnDblClick() {
    const QListWidgetItem* item = lstRmEn_->currentItem();
    if (!item)
        return;
    // A line without a readable room number leaves the boxes as they are.
    if (const std::optional<int> room = holidayRoomOfLine(item->text())) {
        cmboRmFrom_->setCurrentIndex(*room);
        // The same room again still selects it in "to".
        cmboRmFromClick();
    }
}

// Must be called in pairs around a transfer. The list, the room boxes and cmdUpdateList_ stay
// usable, as they do not alter the mask.
void BridgeHolidayWindow::setTransferRunning(bool running) {
    transferRunning_ = running;
    for (QPushButton* button : {cmdExclude_, cmdInclude_, cmdDownload_, cmdUpload_, cmdLoad_, cmdSave_})
        button->setEnabled(!running);
}

void BridgeHolidayWindow::cmdUploadClick() {
    if (transferRunning_)
        return;
    // The window can be destroyed while the transfer waits. The pointer then turns null, and after
    // the block it has to be tested before any member is touched.
    QPointer<BridgeHolidayWindow> self(this);
    setTransferRunning(true);
    bool written = false;
    bool cancelled = false;
    {
        TransferGuard guard({this});
        gTransferOk = true;
        // Once a block is in, the bridge holds part of the new mask until the other one is too.
        const auto blockWritten = [&guard](int) {
            guard.setCutNotice(partialUploadNotice(u"bridge", u"the holiday mask"));
        };
        written = writeBridgeArea(bridge_memory::kHolidayMask, roomIncluded_.bytes(), blockWritten, nullptr);
        // Both results go into locals, which remain valid even if the window does not.
        cancelled = isTransferCancelled();
        guard.end();
    }
    if (!self)
        return;
    setTransferRunning(false);
    // After a Cancel neither outcome is reported, since the user ended the transfer.
    if (cancelled)
        return;
    showMessage(written ? QStringLiteral("Upload Complete") : QStringLiteral("Upload Failed"),
                MessageButtons::Ok, written ? MessageIcon::Information : MessageIcon::Critical,
                QStringLiteral("Upload"));
}

void BridgeHolidayWindow::cmdDownloadClick() {
    if (transferRunning_)
        return;
    QPointer<BridgeHolidayWindow> self(this);
    setTransferRunning(true);
    std::optional<QByteArray> image;
    bool cancelled = false;
    {
        TransferGuard guard({this});
        // The result is held in a local and reaches the mask only after the checks below, so a
        // cancelled or failed read changes nothing.
        image = readBridgeArea(bridge_memory::kHolidayMask, {}, nullptr);
        cancelled = isTransferCancelled();
        guard.end();
    }
    if (!self)
        return;
    setTransferRunning(false);
    if (cancelled)
        return;
    if (!image) {
        // The copy keeps what it was: a later store must not take stale buffer bytes for the bridge's.
        showMessage(QStringLiteral("Download Failed"), MessageButtons::Ok, MessageIcon::Critical,
                    QStringLiteral("Download"));
        return;
    }
    // cmdSaveClick is left out on purpose of the data flow: the project keeps its old mask until
    // the next Exclude, Include or save.
    roomIncluded_ = HolidayRoomMask::fromBytes(*image);
    cmdUpdateListClick();
}

void showBridgeHolidayWindow() {
    auto* window = WindowRegistry::instance<BridgeHolidayWindow>();
    // For a window that is already open, show changes nothing; raise and activateWindow bring it
    // in front of the others and ask for the focus.
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
