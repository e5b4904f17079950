/*
 * Shows the devices of one wired type in a list, edits the selected record and exchanges its data
 * with the device. Selecting a row goes through showRecord(), which fills the boxes under
 * filling_, and then sendTargetAddress(), which checks the device. Outside filling_ a change of a
 * bound box is written to the table at once, so code that sets a box also stores its text. The
 * window may be destroyed during device work or a dialog, so the longer methods test a QPointer
 * before they touch members again. editorReady_ holds automatic checks back until activated() sets
 * it.
 */
#include "wired_setup_window.h"

#include "bootloader_callers.h"
#include "clone_plan.h"
#include "commissioning.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/twips_placement.h"
#include "common/unsaved_changes.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "device_check_view.h"
#include "input_while_busy/input_while_busy.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/wired_reply_match.h"
#include "map_entry_editor.h"
#include "map_template_panel.h"
#include "new_can_window.h"
#include "setup_announcement.h"
#include "upload_runner.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

// Lengths from here to kButtonStep are in twips and pass through twipsToPixels() or the placement
// helpers. kButtonStep leaves a gap of 60 between buttons: 1275 - 1215.
constexpr int kPlateWindowWidth = 16305;
constexpr int kWindowHeight = 5700;
constexpr int kMapWindowHeight = 8700;
constexpr int kEditorLeft = 9000;
constexpr int kTemplatesTop = 5400;
constexpr int kTemplatesWidth = 8460;
constexpr int kTemplatesHeight = 2580;
constexpr int kMargin = 120;
constexpr int kListWidth = 3600;
constexpr int kListHeight = 4200;
constexpr int kFieldsLeft = 3900;
constexpr int kLabelWidth = 1400;
constexpr int kBoxLeft = 5400;
constexpr int kRowStep = 420;
constexpr int kBoxHeight = 315;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kButtonStep = 1275;
constexpr qint32 kUidSubstitute = 1999;
constexpr int kProgrammingBit = 1;
constexpr uint8_t kPollSetup = 0x25;

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
    return placed(new QPushButton(caption, parent), name, left, top, kButtonWidth, kButtonHeight);
}

QLineEdit* box(QWidget* parent, const QString& name, int top, int width) {
    return placed(new QLineEdit(parent), name, kBoxLeft, top, width, kBoxHeight);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int top) {
    return placed(new QLabel(text, parent), name, kFieldsLeft, top, kLabelWidth, kBoxHeight);
}

// A hidden box serves as a store with a change signal: setting its text runs textChanged handlers
// just as typing into a visible box does.
QLineEdit* hiddenBox(QWidget* parent, const QString& name) {
    auto* hidden = new QLineEdit(parent);
    hidden->setObjectName(name);
    hidden->hide();
    return hidden;
}

// Sets a window's flag for the time of a transfer; the window may go away inside the transfer's waits.
class RunningMark {
  public:
    RunningMark(QObject* owner, bool& flag) : owner_(owner), flag_(flag) { flag_ = true; }
    ~RunningMark() {
        // flag_ refers to a member of the owner, so writing it after the window was destroyed
        // would touch freed memory; the QPointer is null by then.
        if (owner_)
            flag_ = false;
    }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

  private:
    QPointer<QObject> owner_;
    bool& flag_;
};

void trouble(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

}  // namespace

WiredSetupWindow::WiredSetupWindow(const WiredDeviceProfile& profile, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window), profile_(profile), table_(profile, gDatabasePath), access_(profile) {
    setObjectName(profile.windowName);
    setFocusPolicy(Qt::ClickFocus);
    // The controls must exist before they are connected, and the connections before the first
    // fill, because the check box follows txtOptions_ through its signal.
    buildControls(caption);
    connectControls();
    updatePlateList();
    new FormActivation(this, [this] { activated(); });
    connect(&wiredTables(), &WiredTables::tableChanged, this, [this](int typeCode) {
        if (typeCode == profile_.typeCode)
            updatePlateList();
    });
}

WiredSetupWindow::~WiredSetupWindow() = default;

void WiredSetupWindow::buildControls(const QString& caption) {
    setWindowTitle(caption);
    setFixedSize(twipsToPixels(kPlateWindowWidth), twipsToPixels(kWindowHeight));
    lstPlates_ =
        placed(new QListWidget(this), QStringLiteral("lstPlates"), kMargin, kMargin, kListWidth, kListHeight);
    const int listButtons = kMargin + kListHeight + kMargin;
    cmdUpdateList_ =
        button(this, QStringLiteral("cmdUpdateList"), QStringLiteral("Update List"), kMargin, listButtons);
    cmdAddPlate_ = button(this, QStringLiteral("cmdAddPlate"), QStringLiteral("Add"), kMargin + kButtonStep,
                          listButtons);
    cmdDelete_ = button(this, QStringLiteral("cmdDelete"), QStringLiteral("Delete"),
                        kMargin + 2 * kButtonStep, listButtons);
    cmdClone_ = button(this, QStringLiteral("cmdClone"), QStringLiteral("Clone"), kMargin,
                       listButtons + kButtonHeight + kMargin / 2);
    cmdAddPlate_->setVisible(profile_.pollType != 0);

    int top = kMargin;
    label(this, QStringLiteral("Label1"), QStringLiteral("Unique ID"), top);
    txtUid_ = box(this, QStringLiteral("txtUid"), top, 1500);
    top += kRowStep;
    label(this, QStringLiteral("Label2"), QStringLiteral("Room Number"), top);
    txtRoom_ = box(this, QStringLiteral("txtRoom"), top, 1500);
    top += kRowStep;
    label(this, QStringLiteral("Label3"), QStringLiteral("Device Number"), top);
    txtDevice_ = box(this, QStringLiteral("txtDevice"), top, 1500);
    top += kRowStep;
    label(this, QStringLiteral("Label4"), QStringLiteral("Name"), top);
    txtName_ = box(this, QStringLiteral("txtName"), top, 3100);
    txtName_->setMaxLength(kMaxStoredNameLength);
    top += kRowStep;
    chkProgEnable_ = placed(new QCheckBox(QStringLiteral("Enable programming from plate"), this),
                            QStringLiteral("chkProgEnable"), kFieldsLeft, top, 3600, kBoxHeight);
    chkProgEnable_->setVisible(profile_.hasOptions && profile_.programmingBox);
    // The row is stepped over even when the check box is hidden, so the controls below sit at the
    // same height for every type.
    top += kRowStep;
    txtStatus_ = placed(new QLabel(QStringLiteral("Status"), this), QStringLiteral("txtStatus"), kFieldsLeft,
                        top, 4600, kBoxHeight);
    QPalette red = txtStatus_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    txtStatus_->setPalette(red);
    top += kRowStep + kMargin;

    cmdAYT_ = button(this, QStringLiteral("cmdAYT"), QStringLiteral("AYT"), kFieldsLeft, top);
    cmdIdent_ =
        button(this, QStringLiteral("cmdIdent"), QStringLiteral("Ident"), kFieldsLeft + kButtonStep, top);
    cmdShowEeprom_ = button(this, QStringLiteral("cmdShowEeprom"), QStringLiteral("Show EEProm"),
                            kFieldsLeft + 2 * kButtonStep, top);
    // Shares the place of cmdShowEeprom_ and starts hidden, so the two must not be shown together.
    cmdShowExtEeprom_ = button(this, QStringLiteral("cmdShowExtEeprom"), QStringLiteral("Show EEProm"),
                               kFieldsLeft + 2 * kButtonStep, top);
    cmdShowExtEeprom_->hide();
    cmdUpgrade_ = button(this, QStringLiteral("cmdUpgrade"), QStringLiteral("Upgrade"),
                         kFieldsLeft + 3 * kButtonStep, top);
    top += kButtonHeight + kMargin;
    cmdRefresh_ = button(this, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"), kFieldsLeft, top);
    cmdDownload_ = button(this, QStringLiteral("cmdDownload"), QStringLiteral("Download"),
                          kFieldsLeft + kButtonStep, top);
    cmdDownload_->setToolTip(QStringLiteral("Reads data from the plate"));
    cmdUpdate_ = button(this, QStringLiteral("cmdUpdate"), QStringLiteral("Upload"),
                        kFieldsLeft + 2 * kButtonStep, top);
    cmdUpdate_->setToolTip(QStringLiteral("Sends data to the plate"));
    cmdVerify_ = button(this, QStringLiteral("cmdVerify"), QStringLiteral("Verify"),
                        kFieldsLeft + 3 * kButtonStep, top);
    // These stay disabled until a device check passes them to showDeviceCheck(). AYT, Ident and
    // Upgrade are left out and stay enabled before any check.
    deviceButtons_ = {cmdShowEeprom_, cmdShowExtEeprom_, cmdUpdate_, cmdRefresh_, cmdDownload_, cmdVerify_};
    for (QPushButton* device : deviceButtons_)
        device->setEnabled(false);

    txtOptions_ = hiddenBox(this, QStringLiteral("txtOptions"));
    txtMapData_ = hiddenBox(this, QStringLiteral("txtMapData"));
    canInBuff_ = hiddenBox(this, QStringLiteral("canInBuff"));
}

void WiredSetupWindow::connectControls() {
    connect(lstPlates_, &QListWidget::currentRowChanged, this, [this](int row) {
        // clear() and setCurrentRow() during a refill also emit this signal; filling_ keeps them
        // from starting a device check, and row -1 means no selection.
        if (!filling_ && row >= 0)
            selectRow(row);
    });
    connect(cmdUpdateList_, &QPushButton::clicked, this, [this] { updatePlateList(); });
    connect(cmdAddPlate_, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { deleteClicked(); });
    connect(cmdClone_, &QPushButton::clicked, this, [this] { cloneClicked(); });
    connect(cmdAYT_, &QPushButton::clicked, this, [this] { aytClicked(); });
    connect(cmdIdent_, &QPushButton::clicked, this, [this] { identClicked(); });
    connect(cmdShowEeprom_, &QPushButton::clicked, this, [this] { showEepromClicked(0); });
    connect(cmdShowExtEeprom_, &QPushButton::clicked, this, [this] { showEepromClicked(1); });
    connect(cmdUpgrade_, &QPushButton::clicked, this, [this] { upgradeClicked(); });
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { refreshClicked(); });
    connect(cmdDownload_, &QPushButton::clicked, this, [this] { downloadClicked(); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { uploadClicked(); });
    connect(cmdVerify_, &QPushButton::clicked, this, [this] { verifyClicked(); });
    connect(chkProgEnable_, &QCheckBox::clicked, this, [this] { progEnableReleased(); });

    const auto bind = [this](QLineEdit* edit, const QString& column) {
        connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            // Without this test, showing a record would write each of its texts back to the table.
            if (!filling_)
                writeField(column, text);
        });
    };
    bind(txtUid_, kUidField);
    bind(txtRoom_, kRoomField);
    bind(txtDevice_, kDeviceField);
    bind(txtName_, profile_.nameField);
    if (profile_.hasOptions)
        bind(txtOptions_, kOptionsField);
    if (!profile_.mapField.isEmpty())
        bind(txtMapData_, profile_.mapField);
    // Connected after the bind above, so it runs second: a typed 3000 is written first, then
    // setText() stores 1999 through a nested signal. 1999 is below the limit, which ends the
    // recursion.
    if (profile_.uidSubstitute) {
        connect(txtUid_, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (numericValue(text) > kMaxWiredUidValue)
                txtUid_->setText(QString::number(kUidSubstitute));
        });
    }
    // Not guarded by filling_, so the check box also follows a newly shown record. setChecked()
    // emits no clicked signal, so progEnableReleased() is not called back.
    connect(txtOptions_, &QLineEdit::textChanged, this, [this](const QString& text) {
        chkProgEnable_->setChecked((roundHalfEven(numericValue(text)) & kProgrammingBit) != 0);
    });
    if (profile_.recordBoxRules) {
        connect(txtRoom_, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!editorReady_ && current_ >= 0 && text.isEmpty())
                txtRoom_->setText(QStringLiteral("1"));
        });
        // QLineEdit has no clicked signal, so eventFilter() watches for the mouse release.
        txtDevice_->installEventFilter(this);
    }
    connect(canInBuff_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (numericValue(text) >= 1) {
            QPointer<WiredSetupWindow> self(this);
            PlateInSetup();
            // Clearing matters because textChanged is emitted only when the text differs: without
            // it a second announcement with the same number would go unseen. The window may be
            // destroyed during PlateInSetup().
            if (self)
                canInBuff_->clear();
        }
    });
}

// Called from a derived constructor for a type with a map. It enlarges the window and takes over
// the codec and the confirmSave function.
void WiredSetupWindow::addMapControls(std::unique_ptr<MapEntryCodec> codec, const EditorVariant& variant,
                                      const TemplatePanelConfig& templates,
                                      std::function<bool()> confirmSave) {
    setFixedSize(twipsToPixels(kPlateWindowWidth), twipsToPixels(kMapWindowHeight));
    EditorHooks hooks;
    hooks.ready = [this] { return editorReady_; };
    hooks.deviceVersion = [this] { return access_.lastCheck().version; };
    hooks.checkFirmwareVersion = [this](qint32 required) { access_.checkFirmwareVersion(required); };
    hooks.confirmSave = std::move(confirmSave);
    // The editor comes before the template panel, which is given the editor's entry buffer. Both
    // work on txtMapData_, so a map they change there is stored by that box's binding.
    mapEditor_ = new MapEntryEditor(std::move(codec), variant, std::move(hooks), txtMapData_, this);
    mapEditor_->setObjectName(QStringLiteral("MapEditor"));
    mapEditor_->move(twipsToPixels(kEditorLeft), twipsToPixels(kMargin));
    templatePanel_ =
        new MapTemplatePanel(templates, gDatabasePath, txtMapData_, mapEditor_->entryBuffer(), this);
    placeInTwips(templatePanel_, kMargin, kTemplatesTop, kTemplatesWidth, kTemplatesHeight);
    templatePanel_->setObjectName(QStringLiteral("Frame4"));
}

void WiredSetupWindow::bindBox(QLineEdit* box, const QString& column) {
    boundBoxes_.append({box, column});
    connect(box, &QLineEdit::textChanged, this, [this, column](const QString& text) {
        if (!filling_)
            writeField(column, text);
    });
    // The base constructor has already shown a record by the time a derived class binds its boxes,
    // so the new box is filled here; later records reach it through boundBoxes_ in showRecord().
    if (current_ >= 0) {
        filling_ = true;
        showStoredText(box, table_.text(current_, column));
        filling_ = false;
    }
}

void WiredSetupWindow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // While a transfer runs, the window's activation is held until its end and targets the device then.
    if (profile_.targetsOnFocus && !TransferActivity::isRunning())
        sendTargetAddress();
}

bool WiredSetupWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDevice_ && event->type() == QEvent::MouseButtonRelease)
        deviceBoxClicked();
    return QWidget::eventFilter(watched, event);
}

void WiredSetupWindow::deviceBoxClicked() {
    if (!editorReady_ && current_ >= 0 && txtRoom_->text().isEmpty())
        txtDevice_->setText(QStringLiteral("1"));
}

void WiredSetupWindow::activated() {
    if (lstPlates_->currentRow() < 0)
        updatePlateList();
    if (lstPlates_->currentRow() < 0 && lstPlates_->count() > 0) {
        filling_ = true;
        lstPlates_->setCurrentRow(0);
        filling_ = false;
        showRecord(0);
    }
    editorReady_ = true;
    sendTargetAddress();
}

// The row is remembered by position, not by id: after deleting row 2 of 5 the record that was row
// 3 is shown, and a position past the end falls back to the first row.
void WiredSetupWindow::updatePlateList() {
    const int remembered = lstPlates_->currentRow();
    // When the table cannot be read, the old list and record stay on screen.
    if (!table_.load())
        return;
    table_.markUsage();
    filling_ = true;
    lstPlates_->clear();
    lstPlates_->addItems(table_.listLines());
    filling_ = false;
    const int row = remembered >= 0 && remembered < lstPlates_->count() ? remembered : 0;
    if (lstPlates_->count() == 0) {
        // With no record, -1 makes writeField() ignore edits and deviceReady() answer false.
        current_ = -1;
        return;
    }
    filling_ = true;
    lstPlates_->setCurrentRow(row);
    filling_ = false;
    showRecord(row);
    sendTargetAddress();
}

void WiredSetupWindow::selectRow(int row) {
    // Events still pending run before the switch, so an edit among them reaches the record it was
    // made in.
    processPendingEvents();
    showRecord(row);
    sendTargetAddress();
}

// current_ changes first, and filling_ keeps the boxes from writing the new record's texts back
// while they are filled one by one. showSettings() runs after the flag is cleared, so a bound box
// it sets without the flag would be written to the table.
void WiredSetupWindow::showRecord(int row) {
    current_ = row;
    filling_ = true;
    txtUid_->setText(table_.text(row, kUidField));
    txtRoom_->setText(table_.text(row, kRoomField));
    txtDevice_->setText(table_.text(row, kDeviceField));
    showStoredText(txtName_, table_.text(row, profile_.nameField));
    txtOptions_->setText(profile_.hasOptions ? table_.text(row, kOptionsField) : QString());
    txtMapData_->setText(profile_.mapField.isEmpty() ? QString() : table_.text(row, profile_.mapField));
    for (const auto& [box, column] : std::as_const(boundBoxes_))
        showStoredText(box, table_.text(row, column));
    filling_ = false;
    showSettings(row);
}

void WiredSetupWindow::writeField(const QString& column, const QString& value) {
    if (current_ < 0)
        return;
    if (!table_.setText(current_, column, value)) {
        showMessage(table_.lastError());
        return;
    }
    // The line is rebuilt from the stored fields, so an edited room, device or name appears in the
    // list at once.
    if (lstPlates_->item(current_))
        lstPlates_->item(current_)->setText(table_.listLine(current_));
}

void WiredSetupWindow::sendTargetAddress() {
    if (!editorReady_)
        return;
    deviceReady();
}

// The previous result is wiped first, so an old online state cannot be taken for the device now
// targeted. False also covers a window destroyed during the check, so callers can use members
// directly after true.
bool WiredSetupWindow::deviceReady() {
    deviceOnline_ = false;
    clearDeviceCheck(txtStatus_, deviceButtons_);
    if (current_ < 0)
        return false;
    QPointer<WiredSetupWindow> self(this);
    const bool online = access_.targetAndCheck(txtRoom_->text(), txtDevice_->text());
    if (!self)
        return false;
    showCheck();
    return online;
}

void WiredSetupWindow::showCheck() {
    const DeviceCheck& check = access_.lastCheck();
    deviceOnline_ = check.online;
    showDeviceCheck(check, txtStatus_, deviceButtons_);
}

void WiredSetupWindow::aytClicked() {
    deviceReady();
}

void WiredSetupWindow::identClicked() {
    QPointer<WiredSetupWindow> self(this);
    // There is no deviceReady() before it: ident() gets the address itself, and showCheck() then
    // shows what lastCheck() holds.
    access_.ident(txtRoom_->text(), txtDevice_->text());
    if (self)
        showCheck();
}

void WiredSetupWindow::showEepromClicked(int source) {
    if (deviceReady())
        access_.showMemoryDump(source);
}

void WiredSetupWindow::upgradeClicked() {
    showFirmwareForWiredUpgrade(WiredFirmwareTarget{profile_.typeCode, profile_.upgradeVariant});
}

void WiredSetupWindow::addClicked() {
    if (showMessage(profile_.pollPrompt, MessageButtons::OkCancel, MessageIcon::None,
                    QStringLiteral("Poll setup")) != MessageAnswer::Ok)
        return;
    // The message starts at index 1: three bytes at 1 to 3, with the count set before the send
    // hook runs.
    gWiredTxBytes[1] = kPollSetup;
    gWiredTxBytes[2] = 0x00;
    gWiredTxBytes[3] = uint8_t(profile_.pollType);
    gWiredTxCount = 3;
    callHook(linkHooks().sendCan);
}

void WiredSetupWindow::deleteClicked() {
    if (confirmAndRemoveDevice(table_, current_))
        updatePlateList();
}

void WiredSetupWindow::cloneClicked() {
    callHook(cloneDialogSeams().open, profile_);
}

// Nothing is stored until both reads and settle() succeed; the boxes then write the values through
// their bindings. The device number box is left as it is.
void WiredSetupWindow::refreshClicked() {
    QPointer<WiredSetupWindow> self(this);
    WiredReadOperation operation;
    if (!deviceReady())
        return;
    const std::optional<QByteArray> identity = access_.read(kIdentityAddress, kIdentityBytes, false);
    if (!self || !identity)
        return;
    const std::optional<QByteArray> name = access_.readNameBytes();
    if (!self || !name || !operation.settle() || !self)
        return;
    // Low byte first: bytes 0x34 0x01 give 52 + 256 * 1 = 308. The identifier starts at byte 0,
    // the room at byte 2.
    const auto word = [&identity](int low) {
        return uint8_t(identity->at(low)) + 256 * uint8_t(identity->at(low + 1));
    };
    txtUid_->setText(QString::number(word(0)));
    txtRoom_->setText(QString::number(word(2)));
    txtName_->setText(nameFromDevice(*name));
}

std::optional<QString> WiredSetupWindow::getPlateMap() {
    return access_.readMapHex();
}

std::optional<QString> WiredSetupWindow::getPlateName() {
    const std::optional<QByteArray> bytes = access_.readNameBytes();
    return bytes ? std::optional<QString>(printableName(*bytes)) : std::nullopt;
}

void WiredSetupWindow::downloadClicked() {
    QPointer<WiredSetupWindow> self(this);
    const RunningMark running(this, transferRunning_);
    // The check, the settings and the map are one read: a reply counted against any of them, up to the
    // quiet time after the last, refuses it all.
    WiredReadOperation operation;
    if (!deviceReady())
        return;
    const bool settingsRead = readSettings();
    if (!self)
        return;
    const std::optional<QString> map = settingsRead ? access_.readMapHex() : std::nullopt;
    if (!self)
        return;
    const bool trusted = settingsRead && map && operation.settle();
    if (!self)
        return;
    // The length must be exact: 24 entries of 20 bytes need 960 digits.
    if (!trusted || map->size() != profile_.mapHexLength()) {
        trouble(QStringLiteral("Error reading data from the device."));
        return;
    }
    // Both reads are complete before the question, so Cancel leaves the stored map as it was.
    // After Ok the map box stores the map through its binding, and takeReadSettings() follows for
    // the settings read earlier.
    if (showMessage(QStringLiteral("Overwrite the existing?"), MessageButtons::OkCancel, MessageIcon::None,
                    QStringLiteral("Overwrite")) == MessageAnswer::Ok &&
        self) {
        txtMapData_->setText(*map);
        takeReadSettings();
    }
}

std::optional<UnsavedChanges> WiredSetupWindow::unsavedMapChanges(const QString& verb) const {
    if (!mapEditor_ || !mapEditor_->hasUnsavedEntry())
        return std::nullopt;
    // Entries count from 0 inside and from 1 in the text shown, so entry 0 reads "Map entry 1".
    const QString entry = QString::number(mapEditor_->currentEntry() + 1);
    return UnsavedChanges{QStringLiteral("Map entry ") + entry,
                          storedTransferNote(QStringLiteral("device"), verb, QStringLiteral("the map"),
                                             QStringLiteral("map entry ") + entry)};
}

void WiredSetupWindow::verifyClicked() {
    QPointer<WiredSetupWindow> self(this);
    const RunningMark running(this, transferRunning_);
    // Verify compares the device with the stored map, and says so while the editor shows changes.
    const std::optional<UnsavedChanges> changes = unsavedMapChanges(QStringLiteral("compared with"));
    const QString note = changes ? changes->storedNote : QString();
    bool passed = false;
    WiredReadOperation operation;
    // A device that does not answer skips the reads and ends in the failed message, as passed is
    // still false.
    if (deviceReady()) {
        const bool settingsRead = readSettings();
        if (!self)
            return;
        const std::optional<QString> map = access_.readMapHex();
        if (!self)
            return;
        // A stored map shorter than the type's length fails; a longer one is compared by its
        // leading part, so extra digits at the end do not count. The settings are compared last,
        // when the map already agrees.
        const QString stored = txtMapData_->text();
        // Bytes are compared, so a map pasted in lower-case digits verifies.
        passed =
            settingsRead && map && stored.size() >= profile_.mapHexLength() &&
            lenientHexBytes(QStringView(stored).left(profile_.mapHexLength())) == lenientHexBytes(*map) &&
            readSettingsMatch();
        // A failed settle() turns a match into a failure, because the bytes compared can then not
        // be relied on.
        if (map && !operation.settle())
            passed = false;
        if (!self)
            return;
    }
    if (passed)
        showMessage(withStoredNote(QStringLiteral("Verifiy Passed"), note), MessageButtons::Ok,
                    MessageIcon::Information, QStringLiteral("Verify"));
    else
        showMessage(withStoredNote(QStringLiteral("Verifiy Failed"), note), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Verify"));
}

// What can stop the upload without the device comes first: the unsaved entry, the settings, then
// the plan's refusal. After that the device is checked and the plan is run.
void WiredSetupWindow::uploadClicked() {
    QPointer<WiredSetupWindow> self(this);
    const RunningMark running(this, transferRunning_);
    // The map goes as stored: the entry being edited is offered for saving first.
    const std::optional<QString> note = settleUnsavedChanges(unsavedMapChanges(QStringLiteral("sent")),
                                                             [this] { return mapEditor_->saveEntry(); });
    // No note means the unsaved entry was not settled, which ends the upload. self is tested twice
    // because the window may also go away during checkSettings().
    if (!self || !note || !checkSettings() || !self)
        return;
    // Read after the entry was settled, so the record holds an entry saved just now.
    const WiredRecord record{txtUid_->text(), txtRoom_->text(), txtOptions_->text(), txtName_->text(),
                             txtMapData_->text()};
    UploadPlan plan = plateUploadPlan(profile_, record, settingWrites());
    insertBeforeMap(plan, writesBeforeMap());
    if (plan.refusal) {
        trouble(*plan.refusal);
        return;
    }
    if (!deviceReady() || !self)
        return;
    // The padded map is stored before it is sent, so record and device hold the same map and
    // Verify does not fail on a stored map that is too short.
    if (plan.paddedMap != txtMapData_->text())
        txtMapData_->setText(plan.paddedMap);
    if (runUpload(plan, access_.device(), this) == UploadResult::Done && self)
        showStoredSentNote(*note);
}

void WiredSetupWindow::progEnableReleased() {
    // A number too large to hold stays as typed, for Upload to refuse; it is never turned into another.
    const WholeNumberReading options = readWholeNumber(txtOptions_->text());
    if (options.kind == NumberKind::TooLarge)
        return;
    // Checking sets bit 0 and leaves the rest: 6 becomes 7. Unchecking masks with 65534, which
    // clears bit 0 and keeps bits 1 to 15: 7 becomes 6.
    const qint64 changed =
        chkProgEnable_->isChecked() ? (options.value | kProgrammingBit) : (options.value & 65534);
    txtOptions_->setText(QString::number(changed));
}

void WiredSetupWindow::setSetupMailbox(const QString& text) {
    canInBuff_->setText(text);
}

QString WiredSetupWindow::shownText(const QString& column) const {
    const QList<QPair<const QLineEdit*, QString>> shown{
        {txtUid_, kUidField},           {txtRoom_, kRoomField},       {txtDevice_, kDeviceField},
        {txtName_, profile_.nameField}, {txtOptions_, kOptionsField}, {txtMapData_, profile_.mapField}};
    // Tested first because mapField is empty for a type without a map; an empty column would match
    // txtMapData_ below.
    if (column.isEmpty())
        return {};
    for (const auto& [box, boxColumn] : shown) {
        if (boxColumn == column)
            return box->text();
    }
    for (const auto& [box, boxColumn] : boundBoxes_) {
        if (boxColumn == column)
            return box->text();
    }
    return {};
}

// Taken from the boxes, not the table, with deviceOnline_ from the last check shown. A column that
// no box shows is passed on with an empty text.
CloneSource WiredSetupWindow::cloneSource() const {
    CloneSource source{txtUid_->text(),  txtRoom_->text(), txtDevice_->text(),
                       txtName_->text(), deviceOnline_,    {}};
    for (const QString& column : profile_.cloneColumns)
        source.copiedFields.append({column, shownText(column)});
    return source;
}

void WiredSetupWindow::PlateInSetup() {
    QPointer<WiredSetupWindow> self(this);
    // The first callback holds a QPointer instead of this, so it does nothing once the window is
    // gone; the second needs nothing of this window and hands the type code to NewCanWindow's
    // mailbox.
    answerSetupAnnouncement(
        profile_, 1,
        [self] {
            if (self)
                self->show();
        },
        [](int typeCode) {
            WindowRegistry::instance<NewCanWindow>()->setSetupMailbox(QString::number(typeCode));
        });
}

// Adds the map editor and the template panel to the common window. Entry count and map length come
// from the profile, so both agree with the length that download and verify test.
CanPlateSetup::CanPlateSetup(QWidget* parent)
    : WiredSetupWindow(wallPlateProfile(), QStringLiteral("Plate Setup"), parent) {
    const WiredDeviceProfile& plate = profile();
    EditorVariant variant;
    variant.entryCount = plate.mapEntryCount;
    addMapControls(std::make_unique<MapEntryCodec>(), variant,
                   {plate.templateKind, plate.mapHexLength(), plate.templateHeader, plate.templateKind});
}

void showCanPlateSetup() {
    showInFront(WindowRegistry::instance<CanPlateSetup>());
}

// Raising alone may leave the keyboard focus elsewhere, so activateWindow() asks for it as well;
// the window must be shown before it can become active.
void showInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
