/*
 * Edits the map of a link unit and moves it between the window and the device. The whole map is
 * the text of the hidden txtMapData_, and lstMaps_ only mirrors it. Choosing a line copies its 16
 * digits to the hidden txtEditBuffer_, whose change signal decodes them into the lists and the
 * check box; Add and Save go the other way, from the controls through the buffer into the map
 * text, and then list it again. Upload and Verify work from the map text, not from the controls,
 * so edits not yet saved are settled or mentioned first.
 */
#include "link_unit_window.h"

#include "common/design_font.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/unsaved_changes.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "input_while_busy/input_while_busy.h"
#include "link_map_entry.h"
#include "unit_list_selection.h"
#include "unit_upload_plans.h"
#include "upload_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace kestal {

namespace {

// Places and sizes in twips. The columns must not overlap: the boxes end at 5100 + 2500 = 7600,
// before the device buttons at 7900, and the map list ends at 120 + 7800 = 7920, before the editor
// at 8100.
constexpr int kWindowWidth = 13365;
constexpr int kWindowHeight = 7635;
constexpr int kMargin = 120;
constexpr int kListWidth = 3300;
constexpr int kListHeight = 2900;
constexpr int kLabelLeft = 3600;
constexpr int kLabelWidth = 1400;
constexpr int kBoxLeft = 5100;
constexpr int kBoxWidth = 2500;
constexpr int kRowStep = 420;
constexpr int kBoxHeight = 315;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kButtonStep = 1275;
constexpr int kDeviceButtonsLeft = 7900;
constexpr int kMapsTop = 3660;
constexpr int kMapsWidth = 7800;
constexpr int kMapsHeight = 3800;
constexpr int kEditorLeft = 8100;
constexpr int kFrameWidth = 5100;
constexpr int kComboLeft = 1000;
constexpr int kComboWidth = 3900;

const QString kSelectChannel = QStringLiteral("<Select Channel>");
constexpr int kLinkUnitType = 3;

// The lookup's result is used unchecked, so the profile table has to keep an entry for this type.
const WiredDeviceProfile& linkUnitProfile() {
    return *findWiredDeviceProfile(kLinkUnitType);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
    return placed(new QPushButton(caption, parent), name, left, top, kButtonWidth, kButtonHeight);
}

// An editable list whose item positions are the values an entry stores. NoInsert keeps typed text
// from becoming an item and shifting those positions, and without a completer a typed "1" is not
// extended to another item's text.
QComboBox* listBox(QWidget* parent, const QString& name, int top) {
    auto* combo = placed(new QComboBox(parent), name, kComboLeft, top, kComboWidth, kBoxHeight);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    return combo;
}

QLabel* frameLabel(QWidget* parent, const QString& name, const QString& text, int top) {
    return placed(new QLabel(text, parent), name, kMargin, top, kComboLeft - kMargin, kBoxHeight);
}

// The position a list's typed text stands for, or its selection when nothing was typed: an item's own
// text typed out, or one whole number of the list; nothing for other text.
std::optional<int> chosenPosition(const QComboBox* combo, bool fromOne = false) {
    const int index = combo->currentIndex();
    const QString text = combo->currentText();
    // An untouched selection is taken by its index, so two items with the same text can't be
    // confused here.
    if (index >= 0 && text == combo->itemText(index))
        return index;
    const QString typed = text.trimmed();
    // Blanks at either end are ignored, so a typed "3" finds the circuit item for 3, at position
    // 2. The first match wins.
    for (int item = 0; !typed.isEmpty() && item < combo->count(); ++item) {
        if (combo->itemText(item).trimmed() == typed)
            return item;
    }
    // Reached when no item reads like the text, as when "5" is typed for a room listed with its
    // number and name; the number itself then gives the position.
    return typedListPosition(text, combo->count(), fromOne);
}

// Sets the edit text along with the index, so text typed earlier doesn't stay in the box and
// chosenPosition then takes the index directly.
void selectItem(QComboBox* combo, int position) {
    combo->setCurrentIndex(position);
    combo->setEditText(combo->itemText(position));
}

void trouble(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

}  // namespace

// The order matters: the controls exist before they are connected, the room map is made before the
// lists read its names, and the rooms are filled before the channels, which depend on the chosen
// room.
frmCanLink::frmCanLink(QWidget* parent)
    : WiredUnitWindow(
          linkUnitProfile(), QStringLiteral("KIVlink Mapping"),
          {QStringLiteral("lstDevices"), QStringLiteral("cmdReList"), QStringLiteral("cmdDelDev")}, parent) {
    buildControls();
    connectControls();
    makeRoomMap();
    fillLinkRooms();
    fillLinkChannels();
    finishLoading();
    new FormActivation(this, [this] { activated(); });
}

// The device list, the identity boxes and some buttons come from the base window and are only
// placed here. The others are made with the window or a frame as parent, which owns and deletes
// them.
void frmCanLink::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    placeInTwips(lstDevices_, kMargin, kMargin, kListWidth, kListHeight);
    const int listButtons = kMargin + kListHeight + 80;
    placeInTwips(cmdReList_, kMargin, listButtons, kButtonWidth, kButtonHeight);
    cmdReList_->setToolTip(QStringLiteral("Refreshes the list of devices"));
    placeInTwips(cmdDelDev_, kMargin + kButtonStep, listButtons, kButtonWidth, kButtonHeight);

    txtDescription_ = new QLineEdit(this);
    txtDescription_->setObjectName(QStringLiteral("txtDescription"));
    auto* descriptionLabel = new QLabel(QStringLiteral("Description"), this);
    descriptionLabel->setObjectName(QStringLiteral("Label5"));
    const QList<QWidget*> boxes{txtUid_, txtRoom_, txtName_, txtDevice_, txtDescription_};
    // Labels and boxes are paired by index, so identityLabels_ must hold the labels of the four
    // identity boxes in this same order for the description's to come fifth.
    QList<QLabel*> labels = identityLabels_;
    labels.append(descriptionLabel);
    for (int row = 0; row < boxes.size(); ++row) {
        placeInTwips(labels[row], kLabelLeft, kMargin + row * kRowStep, kLabelWidth, kBoxHeight);
        placeInTwips(boxes[row], kBoxLeft, kMargin + row * kRowStep, kBoxWidth, kBoxHeight);
    }
    // One row below the five boxes, at 120 + 5 * 420 + 60 = 2280, and as wide as label and box
    // together: 5100 + 2500 - 3600 = 4000.
    placeInTwips(txtStatus_, kLabelLeft, kMargin + 5 * kRowStep + 60, kBoxLeft + kBoxWidth - kLabelLeft,
                 kBoxHeight);

    const int top = kMargin;
    cmdRead_ = button(this, QStringLiteral("cmdRead"), QStringLiteral("Download"), kDeviceButtonsLeft, top);
    cmdRead_->setToolTip(QStringLiteral("Reads mappings from the Kivlink"));
    cmdUpdate_ = button(this, QStringLiteral("cmdUpdate"), QStringLiteral("Upload"),
                        kDeviceButtonsLeft + kButtonStep, top);
    cmdUpdate_->setToolTip(QStringLiteral("Sends mappings to the Kivlink"));
    cmdVerify_ = button(this, QStringLiteral("cmdVerify"), QStringLiteral("Verify"),
                        kDeviceButtonsLeft + 2 * kButtonStep, top);
    const int second = top + kButtonHeight + kMargin;
    placeInTwips(cmdShowEeprom_, kDeviceButtonsLeft, second, kButtonWidth, kButtonHeight);
    placeInTwips(cmdIdent_, kDeviceButtonsLeft + kButtonStep, second, kButtonWidth, kButtonHeight);
    cmdIdent_->setToolTip(QStringLiteral("Causes the LED on the Kivlink to flash"));
    placeInTwips(cmdUpgrade_, kDeviceButtonsLeft + 2 * kButtonStep, second, kButtonWidth, kButtonHeight);
    cmdUpgrade_->setToolTip(QStringLiteral("Firmware Upgrade Tool"));
    cmdDiagram_ = button(this, QStringLiteral("cmdDiagram"), QStringLiteral("Show Diagram"),
                         kDeviceButtonsLeft, second + kButtonHeight + kMargin);
    setDeviceButtons({cmdUpdate_, cmdShowEeprom_, cmdRead_, cmdVerify_});

    lstMaps_ =
        placed(new QListWidget(this), QStringLiteral("lstMaps"), kMargin, kMapsTop, kMapsWidth, kMapsHeight);
    // Fixed pitch, so that the right-aligned numbers of the entries line up.
    lstMaps_->setFont(designFont(QStringLiteral("Courier")));

    // What is placed inside a frame counts from the frame's own corner, which is why the tops
    // below start again at 300.
    auto* source = placed(new QGroupBox(QStringLiteral("Source"), this), QStringLiteral("Frame2"),
                          kEditorLeft, kMapsTop, kFrameWidth, 1560);
    frameLabel(source, QStringLiteral("Label6"), QStringLiteral("Room"), 300);
    cmboRoom_ = listBox(source, QStringLiteral("cmboRoom"), 300);
    frameLabel(source, QStringLiteral("Label7"), QStringLiteral("Channel"), 720);
    cmboChannel_ = listBox(source, QStringLiteral("cmboChannel"), 720);
    chkEnabled_ = placed(new QCheckBox(QStringLiteral("Enabled"), source), QStringLiteral("chkEnabled"),
                         kComboLeft, 1140, 1600, kBoxHeight);
    auto* kiv = placed(new QGroupBox(QStringLiteral("KIV"), this), QStringLiteral("Frame1"), kEditorLeft,
                       kMapsTop + 1680, kFrameWidth, 1140);
    frameLabel(kiv, QStringLiteral("Label8"), QStringLiteral("Box"), 300);
    cmboBox_ = listBox(kiv, QStringLiteral("cmboBox"), 300);
    frameLabel(kiv, QStringLiteral("Label9"), QStringLiteral("Circuit"), 720);
    cmboBoxChannel_ = listBox(kiv, QStringLiteral("cmboBoxChannel"), 720);
    // Boxes show 0 to 15 and circuits 1 to 8, yet both are stored by position: circuit 8 is item 7
    // and goes into the entry as 7.
    for (int box = 0; box < kLinkBoxCount; ++box)
        cmboBox_->addItem(spacedNumber(qint64(box)));
    for (int circuit = 1; circuit <= kLinkCircuitCount; ++circuit)
        cmboBoxChannel_->addItem(spacedNumber(qint64(circuit)));
    selectItem(cmboBox_, 0);
    selectItem(cmboBoxChannel_, 0);

    const int editButtons = kMapsTop + 3000;
    cmdAdd_ = button(this, QStringLiteral("cmdAdd"), QStringLiteral("Add"), kEditorLeft, editButtons);
    cmdSave_ = button(this, QStringLiteral("cmdSave"), QStringLiteral("Save"), kEditorLeft + kButtonStep,
                      editButtons);
    cmdDelete_ = button(this, QStringLiteral("cmdDelete"), QStringLiteral("Delete"),
                        kEditorLeft + 2 * kButtonStep, editButtons);

    // Controls the user never sees.
    cmdRefresh_ = new QPushButton(QStringLiteral("Refresh"), this);
    cmdRefresh_->setObjectName(QStringLiteral("cmdRefresh"));
    command2_ = new QPushButton(QStringLiteral("Update"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    // These two hold working data rather than input: the digits of the entry being edited and the
    // whole map. A line edit's default limit of 32767 characters leaves ample room for the map's
    // 512 digits.
    txtEditBuffer_ = new QLineEdit(this);
    txtEditBuffer_->setObjectName(QStringLiteral("txtEditBuffer"));
    txtMapData_ = new QLineEdit(this);
    txtMapData_->setObjectName(QStringLiteral("txtMapData"));
    for (QWidget* hidden : QList<QWidget*>{cmdRefresh_, command2_, txtEditBuffer_, txtMapData_})
        hidden->hide();
}

void frmCanLink::connectControls() {
    bindBox(txtDescription_, QStringLiteral("Description"));
    bindBox(txtMapData_, linkUnitProfile().mapField);
    connect(lstMaps_, &QListWidget::itemSelectionChanged, this,
            [this] { entryChosen(selectedRow(lstMaps_)); });
    // Choosing the line already selected changes no selection and so gives no signal above; this
    // brings the stored entry back in that case too.
    new LineChosenAgain(lstMaps_, [this](int) { entryChosen(selectedRow(lstMaps_)); });
    // The activated signal comes from the user's choice alone, not from setCurrentIndex, so code
    // that selects a room must refill the channels itself, as encodeLinkEntry and decodeLinkEntry
    // do.
    connect(cmboRoom_, &QComboBox::activated, this, [this] { fillLinkChannels(); });
    // Shorter or longer text leaves the controls as they are. encodeLinkEntry writes here too, so
    // a changed result is decoded straight back into the controls it came from, which gives the
    // same values.
    connect(txtEditBuffer_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() == kLinkEntryDigits)
            decodeLinkEntry(text);
    });
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { deleteEntryClicked(); });
    connect(cmdRead_, &QPushButton::clicked, this, [this] { downloadClicked(); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { uploadClicked(); });
    connect(cmdVerify_, &QPushButton::clicked, this, [this] { verifyClicked(); });
    connect(cmdDiagram_, &QPushButton::clicked, this, [this] { diagramClicked(); });
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { listLinkEntries(); });
}

void frmCanLink::activated() {
    refillWhenNoneSelected();
    sendTargetAddress();
}

void frmCanLink::showOwnFields(int row) {
    txtDescription_->setText(table().text(row, QStringLiteral("Description")));
    txtMapData_->setText(table().text(row, linkUnitProfile().mapField));
}

QString frmCanLink::mapText() const {
    return txtMapData_->text();
}

void frmCanLink::setMapText(const QString& map) {
    txtMapData_->setText(map);
    // Listing reads the box, so the text has to be set first; the other way round the old map
    // would be listed.
    listLinkEntries();
}

// Adds every room, named or not, because an item's position must equal its room number for
// encoding and decoding.
void frmCanLink::fillLinkRooms() {
    // Adding to an empty combo box selects its first item; the blocker keeps clearing and filling
    // from sending signals.
    const QSignalBlocker blocker(cmboRoom_);
    cmboRoom_->clear();
    for (int room = 0; room < kLinkRoomCount; ++room) {
        const QString& name = gRoomNames[room];
        cmboRoom_->addItem(name.isEmpty() ? QString::number(room).leftJustified(4)
                                          : spacedNumber(qint64(room)) + QLatin1Char(' ') + name);
    }
    selectItem(cmboRoom_, 0);
}

// Lists the channels of the selected room and always ends on "<Select Channel>". A caller that
// wants a particular channel must select it after this call, or the choice is lost.
void frmCanLink::fillLinkChannels() {
    const int index = cmboRoom_->currentIndex();
    // With no room selected the index is -1, which would read outside the name table; room 0
    // stands in for it.
    const int room = index < 0 || index >= kLinkRoomCount ? 0 : index;
    cmboChannel_->clear();
    // Takes position 0, so that channel n is item n; saveEntry refuses this position.
    cmboChannel_->addItem(kSelectChannel);
    for (int channel = 1; channel < kLinkChannelCount; ++channel) {
        const QString& name = gChannelNames[room][channel];
        cmboChannel_->addItem(name.isEmpty() ? QString::number(channel).leftJustified(3)
                                             : spacedNumber(qint64(channel)) + QLatin1Char(' ') + name);
    }
    selectItem(cmboChannel_, 0);
}

// Reads the four lists without changing them and stops at the first whose text stands for no
// position, so at most one message appears. With `warn` false nothing is shown, which lets the
// comparison for unsaved changes run silently.
std::optional<frmCanLink::ListPositions> frmCanLink::shownPositions(bool warn) const {
    const struct {
        const QComboBox* combo;
        const char* label;
        bool fromOne;
    } lists[] = {{cmboRoom_, "Room", false},
                 {cmboChannel_, "Channel", false},
                 {cmboBox_, "Box", false},
                 {cmboBoxChannel_, "Circuit", true}};
    int positions[std::size(lists)] = {};
    for (size_t i = 0; i < std::size(lists); ++i) {
        const std::optional<int> position = chosenPosition(lists[i].combo, lists[i].fromOne);
        if (!position) {
            if (warn) {
                // The range in the message is the one the user sees: 0 to 15 for Box, but 1 to 8
                // for Circuit.
                const int first = lists[i].fromOne ? 1 : 0;
                trouble(wholeNumberRefusal(QString::fromLatin1(lists[i].label), first,
                                           first + lists[i].combo->count() - 1));
            }
            return std::nullopt;
        }
        positions[i] = *position;
    }
    // The order of the table above is the order of the fields: room, channel, box, circuit.
    return ListPositions{positions[0], positions[1], positions[2], positions[3]};
}

// Turns typed text into real selections and writes the entry's digits to the edit buffer. On false
// neither the lists nor the buffer have changed.
bool frmCanLink::encodeLinkEntry() {
    // Every typed text is read before a room change refills the channel list.
    const std::optional<ListPositions> shown = shownPositions(true);
    if (!shown)
        return false;
    const auto [room, channel, box, circuit] = *shown;
    // A room that was typed, not picked, has not refilled the channel list yet. The refill selects
    // channel 0, so the channel is set only afterwards.
    if (room != cmboRoom_->currentIndex()) {
        selectItem(cmboRoom_, room);
        fillLinkChannels();
    }
    selectItem(cmboChannel_, channel);
    selectItem(cmboBox_, box);
    selectItem(cmboBoxChannel_, circuit);
    txtEditBuffer_->setText(
        LinkMapEntry::encode(chkEnabled_->isChecked(), room, channel, box, circuit).text());
    return true;
}

// The room goes first, since it decides the names in the channel list, and the channel last of the
// two, since the refill resets it.
void frmCanLink::decodeLinkEntry(const QString& digits) {
    const LinkMapEntry entry = LinkMapEntry::fromText(digits);
    chkEnabled_->setChecked(entry.enabled());
    if (entry.room() < cmboRoom_->count())
        selectItem(cmboRoom_, entry.room());
    fillLinkChannels();
    selectItem(cmboChannel_, entry.channel());
    // The entry's byte can reach 255 while the list holds 16 boxes; a value past the list leaves
    // the selection as it was. The circuit below follows the same rule with 8.
    if (entry.box() < cmboBox_->count())
        selectItem(cmboBox_, entry.box());
    if (entry.circuitIndex() < cmboBoxChannel_->count())
        selectItem(cmboBoxChannel_, entry.circuitIndex());
}

// Lists the map again and keeps the selected row number, not the entry: after deleting entry 3 of
// 5, row 2 is selected again and now shows the former entry 4. After deleting the last entry that
// row is gone and none is selected.
void frmCanLink::listLinkEntries() {
    const int remembered = selectedRow(lstMaps_);
    {
        // Blocks signals for the clearing and filling only. The row is selected again outside this
        // block, so entryChosen runs and the editor shows what the new map holds.
        const QSignalBlocker blocker(lstMaps_);
        lstMaps_->clear();
        lstMaps_->addItems(linkEntryLines(txtMapData_->text()));
    }
    if (remembered >= 0 && remembered < lstMaps_->count())
        lstMaps_->setCurrentRow(remembered);
}

void frmCanLink::entryChosen(int row) {
    if (row < 0)
        return;
    // An empty entry arrives as 0004010000000000, which the editor shows as disabled, room 4,
    // channel 1, box 0 and circuit 1.
    const QString entry = linkEntryForEditor(txtMapData_->text(), row);
    // Shown again when the text is the same too: edits not saved never stay on show.
    if (txtEditBuffer_->text() == entry && entry.size() == kLinkEntryDigits)
        decodeLinkEntry(entry);
    else
        txtEditBuffer_->setText(entry);
    // The entry as the editor shows it stored: what Save would write while nothing is changed.
    shownAsStored_ = shownEntryText();
}

QString frmCanLink::shownEntryText() const {
    // A list Save would refuse holds a change of its own.
    const std::optional<ListPositions> shown = shownPositions(false);
    if (!shown)
        return QString();
    // Encodes as Save does but leaves the buffer and the lists alone, so asking for unsaved
    // changes alters nothing on show.
    return LinkMapEntry::encode(chkEnabled_->isChecked(), shown->room, shown->channel, shown->box,
                                shown->circuit)
        .text();
}

// Compares the controls with what they showed when the entry was chosen, not with the map's
// digits. Digits the editor can't show, such as a box past 15, therefore don't count as a change
// by the user.
std::optional<UnsavedChanges> frmCanLink::unsavedChanges(const QString& verb) const {
    const int row = selectedRow(lstMaps_);
    if (row < 0 || shownEntryText() == shownAsStored_)
        return std::nullopt;
    const QString entry = QString::number(row + 1);
    return UnsavedChanges{QStringLiteral("Map entry ") + entry,
                          storedTransferNote(QStringLiteral("link unit"), verb, QStringLiteral("the map"),
                                             QStringLiteral("map entry ") + entry)};
}

void frmCanLink::addClicked() {
    if (!encodeLinkEntry())
        return;
    // A copy is edited, so a full map of 512 digits is refused with the stored text untouched.
    QString map = txtMapData_->text();
    if (!appendLinkEntry(map, txtEditBuffer_->text())) {
        showMessage(QStringLiteral("You can only have 32 maps."), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Out of maps"));
        return;
    }
    // The selection stays on the line chosen before, so the editor returns to that entry and not
    // to the one just added.
    setMapText(map);
}

void frmCanLink::saveClicked() {
    saveEntry();
}

// Returns true only once the entry is in the map text; uploadClicked hands this to
// settleUnsavedChanges as its way of saving.
bool frmCanLink::saveEntry() {
    const int row = selectedRow(lstMaps_);
    if (row < 0)
        return false;
    const std::optional<ListPositions> shown = shownPositions(true);
    if (!shown)
        return false;
    // Tested before encoding, so a refusal leaves the edit buffer and the user's typed text as
    // they were.
    if (shown->channel == 0) {
        trouble(QStringLiteral("Please select a valid source channel"));
        return false;
    }
    if (!encodeLinkEntry() || txtEditBuffer_->text().size() != kLinkEntryDigits)
        return false;
    QString map = txtMapData_->text();
    replaceLinkEntry(map, row, txtEditBuffer_->text());
    setMapText(map);
    return true;
}

void frmCanLink::deleteEntryClicked() {
    const int row = selectedRow(lstMaps_);
    if (row < 0) {
        showMessage(QStringLiteral("Please select a record to delete!"), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Delete trouble"));
        return;
    }
    // A last group shorter than 16 digits leaves the buffer short when chosen, and is not deleted
    // here.
    if (txtEditBuffer_->text().size() != kLinkEntryDigits)
        return;
    QString map = txtMapData_->text();
    removeLinkEntry(map, row);
    setMapText(map);
}

std::optional<QString> frmCanLink::getLinkData() {
    return access().readMapHex();
}

std::optional<QString> frmCanLink::getLinkName() {
    return unitName();
}

// Reads first and asks afterwards, so the stored map changes only after a complete read and the
// user's OK. The window may be destroyed while a device call or message box runs, hence the
// guarded pointer.
void frmCanLink::downloadClicked() {
    QPointer<frmCanLink> self(this);
    // The check and the map are one read: a reply counted against either, up to the quiet time after
    // the last, refuses it.
    WiredReadOperation operation;
    if (!deviceReady())
        return;
    const std::optional<QString> map = getLinkData();
    if (!self)
        return;
    // settle is asked only when a map was read; either one failing ends in the same error message.
    const bool trusted = map && operation.settle();
    if (!self)
        return;
    if (!trusted) {
        trouble(QStringLiteral("Error reading data from the device."));
        return;
    }
    // `self` is tested after the answer, since the window can go while the question is open.
    if (showMessage(QStringLiteral("Overwrite the existing?"), MessageButtons::OkCancel, MessageIcon::None,
                    QStringLiteral("Overwrite")) == MessageAnswer::Ok &&
        self)
        setMapText(*map);
}

void frmCanLink::uploadClicked() {
    QPointer<frmCanLink> self(this);
    // The map goes as stored: the entry being edited is offered for saving first.
    const std::optional<QString> note =
        settleUnsavedChanges(unsavedChanges(QStringLiteral("sent")), [this] { return saveEntry(); });
    if (!self || !note)
        return;
    // Built after the changes are settled, so an entry just saved is part of it. A refusal is
    // reported before the device is addressed.
    const UploadPlan plan =
        linkUploadPlan({txtUid_->text(), txtRoom_->text(), {}, txtName_->text(), txtMapData_->text()});
    if (plan.refusal) {
        trouble(*plan.refusal);
        return;
    }
    if (!deviceReady() || !self)
        return;
    // The note is about what was sent, so it follows a finished upload only.
    if (runUpload(plan, access().device(), this) == UploadResult::Done && self)
        showStoredSentNote(*note);
}

void frmCanLink::verifyClicked() {
    QPointer<frmCanLink> self(this);
    // Verify compares the unit with the stored map, and says so while the editor shows changes.
    const std::optional<UnsavedChanges> changes = unsavedChanges(QStringLiteral("compared with"));
    const QString note = changes ? changes->storedNote : QString();
    // Stays false when the device isn't ready or the read fails, so those cases report a failed
    // verify too.
    bool passed = false;
    if (deviceReady()) {
        const std::optional<QByteArray> bytes =
            access().read(linkUnitProfile().mapAddress, kLinkMapBytes, true);
        if (!self)
            return;
        // Compares with the same 256 bytes an upload would send: a stored map of one entry expects
        // 248 zero bytes after its 8.
        passed = bytes && *bytes == linkMapBytes(txtMapData_->text());
    }
    if (passed)
        showMessage(withStoredNote(QStringLiteral("Verify OK"), note), MessageButtons::Ok,
                    MessageIcon::Information, QStringLiteral("Verify"));
    else
        showMessage(withStoredNote(QStringLiteral("Verify Failed!"), note), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Verify"));
}

void frmCanLink::diagramClicked() {
    // Opened by its registry key, so this window needs nothing of the diagram's class.
    WindowRegistry::open(kLinkMapDiagramOpener);
}

void showCanLink() {
    auto* window = WindowRegistry::instance<frmCanLink>();
    window->show();
    // show alone can leave a window that is already open behind others; raising and activating
    // bring it forward.
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
