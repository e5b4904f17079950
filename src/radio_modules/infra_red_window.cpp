/*
 * Shows the infra-red settings of one database record at a time and uploads them to the addressed
 * modules. The lists are not bound to the record themselves: a change in a list writes its
 * position into a hidden edit box, and that box is bound to the column. In the other direction
 * rowShown reads the record and sets the lists, with showingRow_ keeping those changes from being
 * written back. Both the upload and the Pronto listing take their values from the lists through
 * prontoSettings, so what is on screen counts, saved or not.
 */
#include "infra_red_window.h"

#include "common/help.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "database/bound_records.h"
#include "database/record_navigator.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "pronto_codes_window.h"
#include "shell/control_panel.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kestal::radio {

namespace {

const QString kTable = QStringLiteral("InfraRed");
const QString kIndexColumn = QStringLiteral("Index");
const QString kCommentColumn = QStringLiteral("Comment");
constexpr int kListLeft = 2040;
constexpr int kCommandTop = 1860;
// Step from one command list to the next, in twips. The seventh list starts at 1860 + 6 * 405 =
// 4290 and ends at 4605, just above the comment box at 4740; a larger pitch would make them
// overlap.
constexpr int kCommandPitch = 405;

QStringList boundColumns() {
    return irRowFieldNames() << kIndexColumn << kCommentColumn;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
    return placed(new QLabel(caption, parent), name, left, top, width, 255);
}

QComboBox* list(QWidget* parent, const QString& name, int top, int width) {
    auto* combo = placed(new QComboBox(parent), name, kListLeft, top, width, 315);
    combo->setMaxVisibleItems(16);
    return combo;
}

// The clamp comes before the narrowing to int, so a huge entry can't wrap: 3000000000 becomes
// 1073741823. Halving the limits also leaves room to add an offset to the result without overflow.
int roomNumber(const QString& text) {
    return int(std::clamp<qint64>(roundHalfEven(numericValue(text)), INT_MIN / 2, INT_MAX / 2));
}

}  // namespace

// The order matters: the lists are filled before they are connected, so their defaults are not
// written into the field boxes, and the boxes are bound and the signals connected before the table
// is opened, so a record shown by the opening already reaches rowShown.
InfraRedWindow::InfraRedWindow(QWidget* parent)
    : QWidget(parent), records_(new BoundRecords(kTable, boundColumns(), this)) {
    buildControls();
    fillLists();
    connectLists();
    installHelpKey(this);
    // The source looks the window up at each call instead of capturing this, so the listing holds
    // no pointer to this object.
    prontoCodesWindow()->setSettingsSource([] { return infraRedWindow()->prontoSettings(); });
    prontoCodesWindow()->markSettingsChanged();

    for (int field = 0; field < kIrRowFields; ++field)
        records_->bind(text1_[field], irRowFieldNames()[field]);
    records_->bind(text3_, kIndexColumn);
    records_->bind(text2_, kCommentColumn);
    records_->setNavigator(data1_);
    connect(records_, &BoundRecords::recordShown, this, [this](int row) { rowShown(row); });
    connect(records_, &BoundRecords::saveFailed, this, [](const QString& error) { showMessage(error); });
    // A failed opening is reported but does not stop the window; the lists then stand at the
    // defaults from fillLists.
    if (!records_->open(gDatabasePath))
        showMessage(records_->lastError());
}

InfraRedWindow::~InfraRedWindow() = default;

void InfraRedWindow::buildControls() {
    setObjectName(QStringLiteral("InfraRed"));
    setWindowTitle(QStringLiteral("Infra Red Setup"));
    setFixedSize(twipsToPixels(6000), twipsToPixels(6360));
    buildLists();

    // The row's fields, as the lists write them.
    for (int field = 0; field < kIrRowFields; ++field) {
        // These boxes are never seen, so they can share one place. They carry the values between
        // the lists and the bound columns, with the index following irRowFieldNames.
        text1_[field] =
            placed(new QLineEdit(this), QStringLiteral("Text1_%1").arg(field), 120, 120, 600, 315);
        text1_[field]->hide();
    }
    text3_ = placed(new QLineEdit(this), QStringLiteral("Text3"), 120, 120, 600, 315);
    text3_->hide();

    label(this, QStringLiteral("Label7"), QStringLiteral("Comment:"), 120, 4770, 1200);
    text2_ = placed(new QLineEdit(this), QStringLiteral("Text2"), 1320, 4740, 4560, 315);
    text2_->setMaxLength(70);
    data1_ = placed(new RecordNavigator(this), QStringLiteral("Data1"), 120, 5190, 5760, 375);
    data1_->setCaption(QStringLiteral("Navigation"));

    auto* upload = placed(new QPushButton(QStringLiteral("Upload Settings"), this),
                          QStringLiteral("Command1"), 120, 5790, 1920, 375);
    connect(upload, &QPushButton::clicked, this, [this] { command1Click(); });
    auto* pronto = placed(new QPushButton(QStringLiteral("Pronto codes"), this), QStringLiteral("Command2"),
                          2160, 5790, 1800, 375);
    connect(pronto, &QPushButton::clicked, this, [this] { command2Click(); });
    auto* help = placed(new QPushButton(QStringLiteral("Help"), this), QStringLiteral("Command3"), 4080, 5790,
                        1800, 375);
    connect(help, &QPushButton::clicked, this, [this] { command3Click(); });
}

// Places each label beside its list. The command rows take their captions from irFunctionNames by
// slot, so slot 0 is Off and slot 6 Fade Down, the same order in which the upload writes them.
void InfraRedWindow::buildLists() {
    label(this, QStringLiteral("Label6"), QStringLiteral("Mode"), 120, 150, 1800);
    combo3_ = list(this, QStringLiteral("Combo3"), 120, 2400);
    label(this, QStringLiteral("Label5"), QStringLiteral("Room Increment"), 120, 570, 1800);
    combo4_ = list(this, QStringLiteral("Combo4"), 540, 1200);
    label(this, QStringLiteral("Label1"), QStringLiteral("RC5 Base Address"), 120, 990, 1800);
    combo1_ = list(this, QStringLiteral("Combo1"), 960, 3480);
    label(this, QStringLiteral("Label3"), QStringLiteral("Kivo Function"), 120, kCommandTop - 420, 1800)
        ->setStyleSheet(QStringLiteral("font-weight: bold"));
    label(this, QStringLiteral("Label4"), QStringLiteral("RC5 Command"), kListLeft, kCommandTop - 420, 1800)
        ->setStyleSheet(QStringLiteral("font-weight: bold"));
    const QStringList functions = irFunctionNames();
    for (int i = 0; i < kIrCommandSlots; ++i) {
        const int top = kCommandTop + i * kCommandPitch;
        label(this, QStringLiteral("Label2_%1").arg(i), functions[i], 120, top + 30, 1800);
        combo2_[i] = list(this, QStringLiteral("Combo2_%1").arg(i), top, 3480);
    }
}

// The mode and increment lists get no explicit position because Qt selects entry 0 when items are
// added to an empty list. The closing applyModeEnabling(0) matches that first mode; no signal
// would do it, as the lists are not connected yet.
void InfraRedWindow::fillLists() {
    combo3_->addItems(irModeEntries());
    combo4_->addItems(irIncrementEntries());
    combo1_->addItems(irSystemEntries());
    combo1_->setToolTip(QStringLiteral("Select the RC5 Address"));
    combo1_->setCurrentIndex(kIrSingleRoomSystem);
    for (int i = 0; i < kIrCommandSlots; ++i) {
        combo2_[i]->addItems(irCommandEntries());
        combo2_[i]->setCurrentIndex(kIrDefaultCommands[i]);
    }
    applyModeEnabling(0);
}

// Ties each list to its field box: 0 is the mode, 1 the increment, 2 the system and 3 + i command
// slot i, so Fade Down in slot 6 writes box 9. The mode has its own handler because it changes
// other lists too.
void InfraRedWindow::connectLists() {
    connect(combo3_, &QComboBox::currentIndexChanged, this, [this](int position) { modeChanged(position); });
    connect(combo4_, &QComboBox::currentIndexChanged, this,
            [this](int position) { listChanged(text1_[1], position); });
    connect(combo1_, &QComboBox::currentIndexChanged, this,
            [this](int position) { listChanged(text1_[2], position); });
    for (int i = 0; i < kIrCommandSlots; ++i)
        connect(combo2_[i], &QComboBox::currentIndexChanged, this,
                [this, i](int position) { listChanged(text1_[3 + i], position); });
}

void InfraRedWindow::rowShown(int row) {
    // Without a current record the lists stay as they are.
    if (row < 0)
        return;
    std::array<QVariant, kIrRowFields> stored;
    for (int field = 0; field < kIrRowFields; ++field)
        stored[field] = records_->value(row, irRowFieldNames()[field]);
    const IrRowPositions positions = irRowPositions(stored);
    // Mode first and the system after it, so the row's own system is the one shown.
    showingRow_ = true;
    combo3_->setCurrentIndex(positions[0]);
    combo4_->setCurrentIndex(positions[1]);
    combo1_->setCurrentIndex(positions[2]);
    for (int i = 0; i < kIrCommandSlots; ++i)
        combo2_[i]->setCurrentIndex(positions[3 + i]);
    showingRow_ = false;
    // modeChanged returns early while a record is being shown, so the enabling is done here. The
    // listing is marked here as well, since a list whose position stays the same sends no signal.
    applyModeEnabling(positions[0]);
    prontoCodesWindow()->markSettingsChanged();
    data1_->setCaption(QStringLiteral("Record ") + text3_->text());
}

// Marks the listing out of date on each change, but writes the box only for a real choice: not
// while a record is shown, and not for -1, which would replace the stored value with a
// non-position.
void InfraRedWindow::listChanged(QLineEdit* box, int position) {
    prontoCodesWindow()->markSettingsChanged();
    if (!showingRow_ && position >= 0)
        box->setText(spacedNumber(qint64{position}));
}

// A mode chosen by the user also resets the system, to 5 for a single room and 27 otherwise, even
// when going from 2 rooms to 4. Setting the system list fires its own signal, and through
// listChanged the new system reaches its field box.
void InfraRedWindow::modeChanged(int position) {
    listChanged(text1_[0], position);
    if (showingRow_ || position < 0)
        return;
    applyModeEnabling(position);
    if (combo1_->count() > kIrSingleRoomSystem)
        combo1_->setCurrentIndex(position == 0 ? kIrSingleRoomSystem : kIrMultiRoomSystem);
}

// Only position 0 counts as a single room; an unselected mode, -1, is handled like several rooms.
// A disabled list keeps its selection, and prontoSettings still reads it.
void InfraRedWindow::applyModeEnabling(int position) {
    const bool singleRoom = position == 0;
    for (QComboBox* commands : combo2_)
        commands->setEnabled(singleRoom);
    combo4_->setEnabled(!singleRoom);
}

// Takes the list positions as they are, so an unselected list comes through as -1 and the caller
// has to deal with it.
ProntoSettings InfraRedWindow::prontoSettings() const {
    ProntoSettings settings;
    settings.modeIndex = combo3_->currentIndex();
    settings.incrementIndex = combo4_->currentIndex();
    settings.system = combo1_->currentIndex();
    for (int i = 0; i < kIrCommandSlots; ++i)
        settings.commands[i] = combo2_[i]->currentIndex();
    settings.roomBase = roomNumber(addressedRoomText());
    return settings;
}

// The settings are read once at the start, so the values checked are the ones sent. The check
// comes before the module is addressed, because a -1 would otherwise end up in the mode byte or be
// sent as a command.
void InfraRedWindow::command1Click() {
    const ProntoSettings settings = prontoSettings();
    const bool anyUnchosen =
        settings.modeIndex < 0 || settings.incrementIndex < 0 || settings.system < 0 ||
        std::find(settings.commands.begin(), settings.commands.end(), -1) != settings.commands.end();
    if (anyUnchosen) {
        showMessage(QStringLiteral("Choose a setting in every list before uploading.  Nothing was sent."),
                    MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Input Error"));
        return;
    }
    // The confirmation may run its own event loop, in which this window can be destroyed; the
    // pointer then turns null and the method leaves without touching a member.
    QPointer<InfraRedWindow> self(this);
    if (!roomZeroWriteConfirmed(addressedRoomText()) || !self)
        return;
    ModuleUpload upload({this}, u"the infra red settings", QStringLiteral("Uploading Infra Red Settings"),
                        kIrCommandSlots, 1);
    if (!upload.started())
        return;
    addressMainWindowModules();
    // The mode byte goes to address 38 and the seven commands to 41 to 47. For 2 rooms, increment
    // 30/32 and system 27 the byte is 187.
    writeEepromByte(kIrModeAddress, irModeByte(settings.modeIndex, settings.incrementIndex, settings.system));
    for (int i = 0; i < kIrCommandSlots; ++i) {
        upload.setValue(i + 1);
        writeEepromByte(kIrFirstCommandAddress + i, settings.commands[i]);
        // The first failed transfer ends the loop, leaving the bytes already written in place;
        // upload.end() still runs.
        if (!gTransferOk)
            break;
    }
    upload.end();
}

// Passes no settings along: the listing has the source registered in the constructor to ask for
// them.
void InfraRedWindow::command2Click() {
    ProntoCodesWindow* listing = prontoCodesWindow();
    listing->show();
    listing->raise();
    listing->updateProntoCodes();
}

void InfraRedWindow::command3Click() {
    QWidget* focused = QApplication::focusWidget();
    // Help opens for the focused control when it belongs to this window; with no focus, or focus
    // elsewhere, it opens for the window itself.
    showContextHelp(focused && focused->window() == this ? focused : this);
}

void InfraRedWindow::submitPendingEdits() {
    records_->save();
}

void InfraRedWindow::closeEvent(QCloseEvent* event) {
    // Saves before the window goes, so an edit still in a box is not left behind. The close goes
    // ahead even if the save fails; the error is shown through the saveFailed connection.
    records_->save();
    QWidget::closeEvent(event);
}

InfraRedWindow* infraRedWindow() {
    return WindowRegistry::instance<InfraRedWindow>();
}

void showInfraRedWindow() {
    InfraRedWindow* window = infraRedWindow();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal::radio
