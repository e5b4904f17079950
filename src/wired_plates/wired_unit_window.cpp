/*
 * Runs a window for one type of wired unit: a list filled from that type's table, boxes bound to
 * the chosen record's columns, and buttons that check the unit, identify it or read its memory.
 * Choosing a line shows its record first and then targets and checks the unit by the room and
 * device numbers in the boxes. Edits in a bound box go straight to the table and update the list
 * line. Two flags keep these paths apart: suppressEvents holds back selection handling during a
 * refill, and showingRecord_ stops the filling of boxes from counting as an edit. Steps that can
 * run other events hold a QPointer and stop if the window was destroyed meanwhile.
 */
#include "wired_unit_window.h"

#include "bootloader_callers.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "device_check_view.h"
#include "new_can_window.h"
#include "setup_announcement.h"
#include "unit_list_selection.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <limits>

namespace kestal {

namespace {

constexpr int kDumpSource = 0;

// The parent owns the box, as with the button and label helpers below; the object name makes it
// reachable through findChild.
QLineEdit* namedBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

QPushButton* namedButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* namedLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

WiredUnitWindow::WiredUnitWindow(const WiredDeviceProfile& profile, const QString& caption,
                                 const ListNames& names, QWidget* parent)
    : QWidget(parent, Qt::Window), profile_(profile), table_(profile, gDatabasePath), access_(profile) {
    setObjectName(profile.windowName);
    setWindowTitle(caption);
    lstDevices_ = new QListWidget(this);
    lstDevices_->setObjectName(names.list);
    cmdReList_ = namedButton(this, names.refill, QStringLiteral("Update List"));
    cmdDelDev_ = namedButton(this, names.deleteRecord, QStringLiteral("Delete"));
    txtUid_ = namedBox(this, QStringLiteral("txtUid"));
    txtRoom_ = namedBox(this, QStringLiteral("txtRoom"));
    txtName_ = namedBox(this, QStringLiteral("txtName"));
    // QLineEdit cuts anything longer than this, including text set by code, not only typed text.
    txtName_->setMaxLength(kMaxStoredNameLength);
    txtDevice_ = namedBox(this, QStringLiteral("txtDevice"));
    identityLabels_ = {namedLabel(this, QStringLiteral("Label1"), QStringLiteral("Unique ID")),
                       namedLabel(this, QStringLiteral("Label2"), QStringLiteral("Room Number")),
                       namedLabel(this, QStringLiteral("Label3"), QStringLiteral("Name")),
                       namedLabel(this, QStringLiteral("Label4"), QStringLiteral("Device Number"))};
    txtStatus_ = namedLabel(this, QStringLiteral("txtStatus"), QStringLiteral("Status"));
    QPalette red = txtStatus_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    txtStatus_->setPalette(red);
    cmdAYT_ = namedButton(this, QStringLiteral("cmdAYT"), QStringLiteral("AYT"));
    cmdAYT_->hide();
    cmdIdent_ = namedButton(this, QStringLiteral("cmdIdent"), QStringLiteral("Ident"));
    cmdShowEeprom_ = namedButton(this, QStringLiteral("cmdShowEeprom"), QStringLiteral("Show EEProm"));
    cmdUpgrade_ = namedButton(this, QStringLiteral("cmdUpgrade"), QStringLiteral("Upgrade"));
    canInBuff_ = namedBox(this, QStringLiteral("canInBuff"));
    canInBuff_->hide();

    // While updateList sets suppressEvents, a selection change does nothing here; a cleared
    // selection (row -1) leaves the last record in the boxes.
    connect(lstDevices_, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = selectedLine();
        if (!suppressEvents && row >= 0)
            selectUnit(row);
    });
    connect(cmdReList_, &QPushButton::clicked, this, [this] { updateList(); });
    connect(cmdDelDev_, &QPushButton::clicked, this, [this] { deleteClicked(); });
    connect(cmdAYT_, &QPushButton::clicked, this, [this] { deviceReady(); });
    connect(cmdIdent_, &QPushButton::clicked, this, [this] { identClicked(); });
    connect(cmdShowEeprom_, &QPushButton::clicked, this, [this] { showEepromClicked(); });
    connect(cmdUpgrade_, &QPushButton::clicked, this, [this] {
        showFirmwareForWiredUpgrade(WiredFirmwareTarget{profile_.typeCode, profile_.upgradeVariant});
    });
    bindBox(txtUid_, kUidField);
    bindBox(txtRoom_, kRoomField);
    bindBox(txtName_, profile_.nameField);
    bindBox(txtDevice_, kDeviceField);
    // The hidden box is a mailbox: setSetupMailbox puts a number in it, and a value of 1 or more
    // starts the answer.
    connect(canInBuff_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (numericValue(text) >= 1)
            answerAnnouncement();
    });
    // The signal covers the tables of all wired types, so changes to other types are filtered out
    // by type code.
    connect(&wiredTables(), &WiredTables::tableChanged, this, [this](int typeCode) {
        if (typeCode == profile_.typeCode)
            updateList();
    });
}

WiredUnitWindow::~WiredUnitWindow() = default;

// The constructor only builds and connects; it loads no records, so the first fill happens here.
void WiredUnitWindow::finishLoading() {
    updateList();
}

// The buttons start disabled because no unit has been checked yet; deviceReady and showCheck pass
// this same list on with each result.
void WiredUnitWindow::setDeviceButtons(const QList<QPushButton*>& buttons) {
    deviceButtons_ = buttons;
    for (QPushButton* device : deviceButtons_)
        device->setEnabled(false);
}

// Writes on every text change, so each keystroke reaches the table; showRecord raises
// showingRecord_ so that its own setText calls are not written back.
void WiredUnitWindow::bindBox(QLineEdit* box, const QString& column) {
    connect(box, &QLineEdit::textChanged, this, [this, column](const QString& text) {
        if (!showingRecord_)
            writeField(column, text);
    });
}

QString WiredUnitWindow::listLine(int row) const {
    return table_.listLine(row);
}

void WiredUnitWindow::updateList() {
    suppressEvents = true;
    const int remembered = selectedLine();
    // A failed load leaves the old lines and current_ as they were, but the flag must still drop
    // or later selections would be ignored.
    if (!table_.load()) {
        suppressEvents = false;
        return;
    }
    table_.markUsage();
    {
        const QSignalBlocker blocker(lstDevices_);
        lstDevices_->clear();
        for (int row = 0; row < table_.size(); ++row)
            lstDevices_->addItem(listLine(row));
    }
    suppressEvents = false;
    const int count = lstDevices_->count();
    if (count == 0) {
        current_ = -1;
        return;
    }
    if (remembered < 0) {
        // No line is selected; the boxes still show a record, as a bound form does.
        if (current_ < 0 || current_ >= count)
            showRecord(0);
        return;
    }
    const int row = remembered < count ? remembered : 0;
    markLine(row);
    selectUnit(row);
}

// Processing pending events can destroy the window, hence the check before members are used again.
// Passing false for target shows the record without contacting the unit.
void WiredUnitWindow::selectUnit(int row, bool target) {
    QPointer<WiredUnitWindow> self(this);
    makeRoomMap();
    showRecord(row);
    processPendingEvents();
    if (!self)
        return;
    unitShown();
    if (target)
        sendTargetAddress();
}

// Signals are blocked so that marking a line does not run the selection handler; updateList calls
// selectUnit itself afterwards.
void WiredUnitWindow::markLine(int row) {
    const QSignalBlocker blocker(lstDevices_);
    lstDevices_->setCurrentRow(row);
}

void WiredUnitWindow::refillWhenNoneSelected() {
    if (selectedLine() < 0)
        updateList();
}

int WiredUnitWindow::selectedLine() const {
    return selectedRow(lstDevices_);
}

void WiredUnitWindow::showRecord(int row) {
    current_ = row;
    showingRecord_ = true;
    txtUid_->setText(table_.text(row, kUidField));
    txtRoom_->setText(table_.text(row, kRoomField));
    showStoredText(txtName_, table_.text(row, profile_.nameField));
    txtDevice_->setText(table_.text(row, kDeviceField));
    showOwnFields(row);
    showingRecord_ = false;
}

// With no record shown the edit is dropped. When the table refuses the value, its error is shown
// and the list line keeps its old text.
void WiredUnitWindow::writeField(const QString& column, const QString& value) {
    if (current_ < 0)
        return;
    if (!table_.setText(current_, column, value)) {
        showMessage(table_.lastError());
        return;
    }
    if (QListWidgetItem* item = lstDevices_->item(current_))
        item->setText(listLine(current_));
}

void WiredUnitWindow::sendTargetAddress() {
    QPointer<WiredUnitWindow> self(this);
    processPendingEvents();
    // Pending events run first, so suppressEvents is judged by its state after them; it holds
    // targeting back only where targetingSuppressible allows that.
    if (!self || (targetingSuppressible() && suppressEvents))
        return;
    suppressEvents = false;
    deviceReady();
    if (self)
        suppressEvents = false;
}

// The online state and the status are reset before anything is sent, so an earlier unit's result
// cannot linger when no record is shown or while the check runs. Returns true only if the unit
// answered and the window still exists.
bool WiredUnitWindow::deviceReady() {
    deviceOnline_ = false;
    clearDeviceCheck(txtStatus_, deviceButtons_);
    if (current_ < 0)
        return false;
    QPointer<WiredUnitWindow> self(this);
    const bool online = access_.targetAndCheck(txtRoom_->text(), txtDevice_->text());
    if (!self)
        return false;
    showCheck();
    return online;
}

void WiredUnitWindow::showCheck() {
    const DeviceCheck& check = access_.lastCheck();
    deviceOnline_ = check.online;
    showDeviceCheck(check, txtStatus_, deviceButtons_);
}

// Skips deviceReady and shows whatever check result the access object holds after the identify
// call.
void WiredUnitWindow::identClicked() {
    QPointer<WiredUnitWindow> self(this);
    access_.ident(txtRoom_->text(), txtDevice_->text());
    if (self)
        showCheck();
}

void WiredUnitWindow::showEepromClicked() {
    if (deviceReady())
        access_.showMemoryDump(kDumpSource);
}

void WiredUnitWindow::deleteClicked() {
    if (confirmAndRemoveDevice(table_, current_))
        updateList();
}

// An empty optional means the read failed, which differs from a name that was read and is blank.
std::optional<QString> WiredUnitWindow::unitName() {
    const std::optional<QByteArray> bytes = access_.readNameBytes();
    return bytes ? std::optional<QString>(printableName(*bytes)) : std::nullopt;
}

void WiredUnitWindow::setSetupMailbox(const QString& text) {
    canInBuff_->setText(text);
}

void WiredUnitWindow::answerAnnouncement() {
    QPointer<WiredUnitWindow> self(this);
    // Text without a whole number from 1 up to the largest int becomes 0.
    const int value =
        int(wholeNumberIn(canInBuff_->text(), 1, std::numeric_limits<int>::max(), WholeRounding::TowardZero)
                .value_or(0));
    answerSetupAnnouncement(
        profile_, value,
        [self] {
            if (self)
                self->show();
        },
        [](int typeCode) {
            // The type code is handed over as text through the other window's mailbox, the same
            // way announcements arrive here.
            WindowRegistry::instance<NewCanWindow>()->setSetupMailbox(QString::number(typeCode));
        },
        false);
    if (self)
        canInBuff_->clear();
}

}  // namespace kestal
