/*
 * Edits the mappings of one receiver at a time. Choosing a receiver reloads its records, counts
 * which circuits they use and shows one record, whose row number the handlers share, with -1 for
 * none. A change by the user goes to the database first and only then into the loaded records and
 * the list line. Addresses, identification and uploads go to the unit as commands, separately from
 * what is stored. Closing destroys the window, so handlers that wait on a dialog or an upload
 * check that it still exists before they touch it again.
 */
#include "mapping_window.h"

#include "common/file_dialog.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/staged_file.h"
#include "common/stored_text_box.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "database/room_map.h"
#include "input_while_busy/input_while_busy.h"
#include "kiv_diagram.h"
#include "link/command_channel.h"
#include "link/module_upload.h"
#include "receiver_map_report.h"
#include "receiver_map_upload.h"
#include "room_address_box.h"
#include "shell/room_line.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <limits>

namespace kestal::radio {

namespace {

// Sizes and positions are in twips, 1440 to the inch, so 10200 is 680 pixels at 96 dots per inch.
constexpr int kWindowWidth = 10200;
constexpr int kWindowHeight = 7560;
constexpr int kNodixNumbers = 15;
// This only sets how many boxes the drop-down offers, 0 to 3; takeTypedBox accepts other whole
// numbers too.
constexpr int kBoxes = 4;
constexpr int kCircuits = 8;
constexpr int kRooms = 255;

const QString kTrouble = QStringLiteral("Trouble");

template <class W>
W* inFrame(W* control, QWidget* frame, const QString& name, double left, double top, double width,
           double height) {
    // The parent is set first so that left and top count from the frame's corner and not from the
    // window's.
    control->setParent(frame);
    return placed(control, name, left, top, width, height);
}

int rounded(const QString& text) {
    return static_cast<int>(roundHalfEven(numericValue(text)));
}

// The list position of a value 1..count, or none.
int positionOf(const std::optional<int>& value, int count) {
    // With a count of 8, a stored 3 gives index 2, while 0, 9 and a missing value give -1, which a
    // combo box takes as no selection.
    return value && *value >= 1 && *value <= count ? *value - 1 : -1;
}

}  // namespace

MappingWindow::MappingWindow(QWidget* parent) : QWidget(parent) {
    // Qt deletes the window once it is closed. Code that runs on after a dialog or an upload
    // therefore holds a QPointer and tests it before using members.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    buildControls();
    // This must follow buildControls, because it looks buttons up by the object names given there
    // and uses the stored control pointers.
    connectControls();
    makeRoomMap();
    combo1_->addItems(roomListItems());
    readReceivers();
    // The first receiver is shown; its unit is addressed once the window is active.
    if (!receivers_.isEmpty()) {
        receiver_ = receivers_.first();
        text2_->setText(fieldText(receiver_->room));
        // A channel outside 1 to 15 selects nothing and leaves nodixText_ empty, and sendAddress
        // then sends no "ch:" line.
        const int nodix = positionOf(receiver_->channel, kNodixNumbers);
        combo6_->setCurrentIndex(nodix);
        nodixText_ = nodix >= 0 ? spacedNumber(qint64(nodix + 1)) : QString();
    }
    fillReceiverList();
    showReceiverMaps(receiver_);
}

void MappingWindow::buildControls() {
    setObjectName(QStringLiteral("Mapping"));
    setWindowTitle(QStringLiteral("Receiver Mapping"));
    resize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));

    auto* frame = placed(new QGroupBox(QStringLiteral("Receiver"), this), "Receiver", 120, 60, 9960, 2400);
    lstReceivers_ = inFrame(new QListWidget, frame, "lstReceivers", 120, 300, 3600, 1980);
    auto* refreshReceivers =
        inFrame(new QPushButton(QStringLiteral("Refresh")), frame, "cmdRefreshRec", 3840, 300, 975, 375);
    inFrame(new QLabel(QStringLiteral("Receiver Address")), frame, "Label1", 5040, 300, 2400, 255);
    inFrame(new QLabel(QStringLiteral("Address (Room)")), frame, "Label2", 5040, 720, 1500, 255);
    text2_ = inFrame(new QLineEdit, frame, "Text2", 6600, 680, 900, 315);
    text2_->setToolTip(
        QStringLiteral("The NODIX address must NOT match a room number used in the installation"));
    inFrame(new QLabel(QStringLiteral("Nodix No")), frame, "Label3", 5040, 1140, 1500, 255);
    combo6_ = inFrame(new QComboBox, frame, "Combo6", 6600, 1100, 900, 315);
    for (int n = 1; n <= kNodixNumbers; ++n)
        combo6_->addItem(spacedNumber(qint64(n)));
    auto* ident = inFrame(new QPushButton(QStringLiteral("Ident")), frame, "Command3", 7800, 680, 1980, 375);
    auto* newReceiver = inFrame(new QPushButton(QStringLiteral("Add New Receiver")), frame, "Command5", 7800,
                                1100, 1980, 375);

    lstMap_ = placed(new QListWidget(this), "lstMap", 120, 2580, 8640, 1800);
    auto* refreshList =
        placed(new QPushButton(QStringLiteral("Refresh"), this), "cmdRefreshList", 8880, 2580, 1200, 375);
    check1_ = placed(new QCheckBox(QStringLiteral("Active"), this), "Check1", 120, 4500, 1500, 255);
    const std::array<QString, 5> captions{QStringLiteral("Room"), QStringLiteral("Channel"),
                                          QStringLiteral("Box"), QStringLiteral("Circuit"),
                                          QStringLiteral("Profile")};
    const std::array<int, 5> lefts{120, 2280, 4440, 5400, 7560};
    const std::array<int, 5> widths{2040, 2040, 840, 2040, 2520};
    for (int k = 0; k < 5; ++k)
        placed(new QLabel(captions[k], this), QStringLiteral("Label4_%1").arg(k), lefts[k], 4860, widths[k],
               255);
    combo1_ = placed(new QComboBox(this), "Combo1", lefts[0], 5130, widths[0], 315);
    combo2_ = placed(new QComboBox(this), "Combo2", lefts[1], 5130, widths[1], 315);
    combo3_ = placed(new QComboBox(this), "Combo3", lefts[2], 5130, widths[2], 315);
    // The list is editable because a record may hold a box number that is not among the items; it
    // is then shown, and can be typed, as plain text.
    combo3_->setEditable(true);
    for (int box = 0; box < kBoxes; ++box)
        combo3_->addItem(spacedNumber(qint64(box)));
    combo4_ = placed(new QComboBox(this), "Combo4", lefts[3], 5130, widths[3], 315);
    combo5_ = placed(new QComboBox(this), "Combo5", lefts[4], 5130, widths[4], 315);
    combo5_->addItem(QStringLiteral("Use channel's Own Data"));
    placed(new QLabel(QStringLiteral("Comment"), this), "Label5", 120, 5640, 1000, 255);
    text1_ = placed(new QLineEdit(this), "Text1", 1200, 5600, 8880, 315);
    text1_->setMaxLength(70);

    const std::array<std::pair<const char*, QString>, 7> buttons{{
        {"cmdAdd", QStringLiteral("&Add")},
        {"cmdUpdate", QStringLiteral("&Refresh List")},
        {"cmdDelete", QStringLiteral("&Delete")},
        {"Command1", QStringLiteral("Upload &Selected")},
        {"Command2", QStringLiteral("&Upload All")},
        {"Command6", QStringLiteral("Report")},
        {"cmdDiagram", QStringLiteral("Diagram")},
    }};
    for (int k = 0; k < int(buttons.size()); ++k) {
        // Each button starts 1425 twips after the one before, which is its width of 1365 and a gap
        // of 60. The fourth, k = 3, thus starts at 120 + 4275 = 4395; it is kept in command1_
        // because both uploads write their progress on it.
        auto* button = placed(new QPushButton(buttons[k].second, this), QString::fromLatin1(buttons[k].first),
                              120 + k * 1425, 6120, 1365, 375);
        if (k == 3)
            command1_ = button;
    }
    data1_ = placed(new RecordNavigator(this), "Data1", 120, 6720, 5040, 375);
    data1_->setCaption(QStringLiteral("Mapping"));

    // Only the receiver list is read again here; the receiver shown and its loaded mappings stay
    // as they are.
    connect(refreshReceivers, &QPushButton::clicked, this, [this] {
        readReceivers();
        fillReceiverList();
    });
    connect(refreshList, &QPushButton::clicked, this, [this] { cmdUpdateClick(); });
    connect(ident, &QPushButton::clicked, this, [this] { command3Click(); });
    connect(newReceiver, &QPushButton::clicked, this, [this] { command5Click(); });
}

void MappingWindow::connectControls() {
    // The names must be those given in buildControls. For a name that is not found, findChild
    // returns null, no connection is made and the button does nothing.
    const auto button = [this](const char* name, void (MappingWindow::*handler)()) {
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, handler] { (this->*handler)(); });
    };
    button("cmdAdd", &MappingWindow::cmdAddClick);
    button("cmdUpdate", &MappingWindow::cmdUpdateClick);
    button("cmdDelete", &MappingWindow::cmdDeleteClick);
    button("Command1", &MappingWindow::command1Click);
    button("Command2", &MappingWindow::command2Click);
    button("Command6", &MappingWindow::command6Click);
    button("cmdDiagram", &MappingWindow::cmdDiagramClick);

    // itemClicked comes from the user's clicks only, so marking a line with setCurrentRow does not
    // load the receiver a second time.
    connect(lstReceivers_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstReceiversClick(lstReceivers_->row(item)); });
    connect(lstMap_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstMapClick(lstMap_->row(item)); });
    connect(data1_, &RecordNavigator::moveRequested, this, [this](int row) { showRecord(row); });
    // textEdited is not emitted by setText, so filling the box from a clicked receiver, or
    // correcting it in addressTyped, does not run this handler again.
    connect(text2_, &QLineEdit::textEdited, this, [this] { addressTyped(); });
    new FormActivation(this, [this] { formActivate(); });
    // The text is set before the call because sendAddress reads nodixText_ and not the list. The
    // room has not changed, so only the "ch:" line goes out.
    new UserChange(combo6_, [this](Qt::KeyboardModifiers) {
        nodixText_ = spacedNumber(qint64(combo6_->currentIndex() + 1));
        sendAddress(false, true);
    });
    connect(check1_, &QCheckBox::clicked, this, [this](bool checked) {
        store([checked](ReceiverMapRecord& r) { r.active = checked; });
        enableMappingLists();
    });
    // Items count from 0 and rooms from 1, so the fourth item stores room 4. The channel list is
    // built for the record's room and has to be filled again after the change.
    connect(combo1_, &QComboBox::activated, this, [this](int index) {
        store([index](ReceiverMapRecord& r) { r.room = index + 1; });
        fillChannelList();
    });
    connect(combo2_, &QComboBox::activated, this,
            [this](int index) { store([index](ReceiverMapRecord& r) { r.channel = index + 1; }); });
    // Picking an item also sets the edit text, so a picked box and a typed one are both read from
    // that text by takeTypedBox.
    connect(combo3_, &QComboBox::activated, this, [this] {
        takeTypedBox();
        showCircuitsFull();
    });
    // Typing goes to the box's own line: either losing focus ends the box's edit.
    combo3_->installEventFilter(this);
    combo3_->lineEdit()->installEventFilter(this);
    connect(combo4_, &QComboBox::activated, this, [this](int index) {
        store([index](ReceiverMapRecord& r) { r.circuit = index + 1; });
        showCircuitsFull();
    });
    // The profile is stored as the list index itself, without the 1 added for room, channel and
    // circuit.
    connect(combo5_, &QComboBox::activated, this,
            [this](int index) { store([index](ReceiverMapRecord& r) { r.profile = index; }); });
    // editingFinished also comes when the box is left without a change; the comparison avoids a
    // database write for that.
    connect(text1_, &QLineEdit::editingFinished, this, [this] {
        if (current_ >= 0 && records_[current_].comment != text1_->text())
            store([comment = text1_->text()](ReceiverMapRecord& r) { r.comment = comment; });
    });
}

void MappingWindow::readReceivers() {
    DatabaseConnection connection;
    // The qualifier is needed: inside the class the plain name means this method, which hides the
    // free function.
    receivers_ = radio::readReceivers(connection.database());
}

// Makes the given receiver the current one and reloads everything that depends on it, in this
// order: records, circuit use, list lines, shown record. The row may lie past the end and is then
// clamped to the last record. An empty result shows row -1, and clamp is not called for it because
// its upper bound would be below its lower one.
void MappingWindow::showReceiverMaps(std::optional<ReceiverAddress> receiver, int row) {
    receiver_ = receiver;
    {
        DatabaseConnection connection;
        records_ = readReceiverRecords(connection.database(), receiver);
    }
    use_ = countCircuitUse(records_);
    fillMapList();
    showRecord(records_.isEmpty() ? -1 : std::clamp<int>(row, 0, records_.size() - 1));
}

void MappingWindow::fillReceiverList() {
    const QSignalBlocker quiet(lstReceivers_);
    lstReceivers_->clear();
    for (const ReceiverAddress& receiver : std::as_const(receivers_))
        lstReceivers_->addItem(receiverLine(receiver));
    // indexOf gives -1 for a receiver that is not in the list, and then no line is marked.
    lstReceivers_->setCurrentRow(receiver_ ? int(receivers_.indexOf(*receiver_)) : -1);
}

void MappingWindow::fillMapList() {
    const QSignalBlocker quiet(lstMap_);
    lstMap_->clear();
    for (const ReceiverMapRecord& record : std::as_const(records_))
        lstMap_->addItem(mapLine(record));
    // After a reload current_ may still be a row of the earlier records, so it is checked against
    // the new count. The showRecord call that follows in showReceiverMaps sets the final row.
    lstMap_->setCurrentRow(current_ < lstMap_->count() ? current_ : -1);
}

// Builds the channel items for the shown record's room, with 0 standing in for a missing room or
// no record, and selects the record's channel again, since clearing the list drops the selection.
void MappingWindow::fillChannelList() {
    const QSignalBlocker quiet(combo2_);
    const ReceiverMapRecord* record = current_ >= 0 ? &records_[current_] : nullptr;
    combo2_->clear();
    combo2_->addItems(channelListItems(record ? record->room.value_or(0) : 0));
    combo2_->setCurrentIndex(record ? positionOf(record->channel, kNodixNumbers) : -1);
}

// Used after a box or circuit was edited and after the list was refreshed. It reads use_, so after
// an edit it must run once store has recounted the circuits. With no record it leaves the list
// alone, whereas showCircuitsShort still fills it, for box 0.
void MappingWindow::showCircuitsFull() {
    if (current_ < 0)
        return;
    const ReceiverMapRecord& record = records_[current_];
    const QSignalBlocker quiet(combo4_);
    combo4_->clear();
    combo4_->addItems(circuitItemsFull(use_, record.box.value_or(0)));
    combo4_->setCurrentIndex(positionOf(record.circuit, kCircuits));
}

void MappingWindow::showCircuitsShort() {
    const ReceiverMapRecord* record = current_ >= 0 ? &records_[current_] : nullptr;
    const QSignalBlocker quiet(combo4_);
    combo4_->clear();
    combo4_->addItems(circuitItemsShort(use_, record ? record->box.value_or(0) : 0));
    combo4_->setCurrentIndex(record ? positionOf(record->circuit, kCircuits) : -1);
}

// Moves the whole window to one record: the editing controls, both dependent lists, the marked
// list line and the record bar. A row outside the records becomes -1, and a default record then
// fills the controls.
void MappingWindow::showRecord(int row) {
    current_ = row >= 0 && row < records_.size() ? row : -1;
    const ReceiverMapRecord record = current_ >= 0 ? records_[current_] : ReceiverMapRecord{};
    {
        // The controls are filled with their signals blocked, so that showing a record is not
        // taken for an edit of it.
        const QSignalBlocker quiet1(combo1_), quiet3(combo3_), quiet5(combo5_), quiet(check1_);
        check1_->setChecked(record.active);
        combo1_->setCurrentIndex(positionOf(record.room, kRooms));
        // The index is cleared before the text is set, because changing the index of an editable
        // list replaces its text. This way box 7, which is no item, still shows as 7.
        combo3_->setCurrentIndex(-1);
        combo3_->setEditText(fieldText(record.box));
        combo5_->setCurrentIndex(0);
        showStoredText(text1_, record.comment);
    }
    fillChannelList();
    showCircuitsShort();
    enableMappingLists();
    {
        const QSignalBlocker quiet(lstMap_);
        lstMap_->setCurrentRow(current_);
    }
    data1_->setPosition(current_, int(records_.size()));
}

void MappingWindow::enableMappingLists() {
    for (QComboBox* list : {combo1_, combo2_, combo3_, combo4_, combo5_})
        list->setEnabled(check1_->isChecked());
}

// Every edit of a mapping field goes through here. The change is made on a copy, and the copy
// replaces the loaded record only after the database took it, so a refused write leaves records_,
// the circuit use and the list line as they were. Without a shown record it does nothing.
void MappingWindow::store(const std::function<void(ReceiverMapRecord&)>& change) {
    if (current_ < 0)
        return;
    ReceiverMapRecord record = records_[current_];
    change(record);
    QString error;
    bool stored;
    {
        // The connection lives only in this block, so it is gone before a message waits for the
        // user.
        DatabaseConnection connection;
        stored = updateReceiverRecord(connection.database(), record, &error);
    }
    if (!stored) {
        showMessage(error);
        return;
    }
    records_[current_] = record;
    use_ = countCircuitUse(records_);
    if (QListWidgetItem* line = lstMap_->item(current_))
        line->setText(mapLine(record));
}

void MappingWindow::addressTyped() {
    // Typing addresses the unit at once, but receiver_ and the mappings shown do not follow it.
    // The typed address is taken up by command5Click, and by cmdAddClick when there is no current
    // receiver. An emptied box sends nothing, so the user can clear it and start again.
    QString text = text2_->text();
    if (text.isEmpty())
        return;
    // An address above 255 keeps its last two digits, as typing on over a full box does; a fraction the
    // whole number in front of it. Each correction shortens the text or leaves a plain number.
    for (int round = 0; round < 4; ++round) {
        const std::optional<QString> corrected = correctedRoomAddressText(text);
        if (!corrected)
            break;
        text = *corrected;
    }
    if (text != text2_->text()) {
        text2_->setText(text);
        text2_->setCursorPosition(int(text.size()));
    }
    sendAddress(true, false);
}

// The flags choose which half of the address is sent, and the room goes before the channel. A half
// without a usable value is left out: a text that roomLineOf gives no line for, or an empty
// nodixText_.
void MappingWindow::sendAddress(bool room, bool channel) {
    // The room the box shows, in a form the unit reads as that room ("1e2" as 100).
    if (const std::optional<RoomLine> line = room ? roomLineOf(text2_->text()) : std::nullopt)
        sendCommandLine(line->line);
    if (channel && !nodixText_.isEmpty())
        sendCommandLine(QStringLiteral("ch:") + nodixText_);
}

void MappingWindow::lstReceiversClick(int line) {
    // A row outside the list falls back to the first receiver; the test for an empty list after it
    // keeps that fallback from reading receivers_[0] when there is none.
    if (line < 0 || line >= receivers_.size())
        line = 0;
    if (receivers_.isEmpty())
        return;
    const ReceiverAddress receiver = receivers_[line];
    text2_->setText(fieldText(receiver.room));
    const int nodix = positionOf(receiver.channel, kNodixNumbers);
    combo6_->setCurrentIndex(nodix);
    nodixText_ = nodix >= 0 ? spacedNumber(qint64(nodix + 1)) : QString();
    sendAddress(true, true);
    showReceiverMaps(receiver);
    const QSignalBlocker quiet(lstReceivers_);
    lstReceivers_->setCurrentRow(line);
}

void MappingWindow::lstMapClick(int line) {
    showRecord(line >= 0 && line < records_.size() ? line : 0);
}

// The shown record's own address comes first. receiver_ answers when no record is shown, and the
// result is empty when there is no receiver either.
std::optional<ReceiverAddress> MappingWindow::currentReceiver() const {
    if (current_ >= 0)
        return ReceiverAddress{records_[current_].receiverRoom, records_[current_].receiverChannel};
    return receiver_;
}

ReceiverAddress MappingWindow::typedReceiver() const {
    return {rounded(text2_->text()), rounded(nodixText_)};
}

void MappingWindow::cmdAddClick() {
    // A new mapping joins the receiver being shown; the typed address counts only when there is
    // none.
    const ReceiverAddress receiver = currentReceiver().value_or(typedReceiver());
    QString error;
    std::optional<qint64> added;
    {
        DatabaseConnection connection;
        added = addReceiverRecord(connection.database(), receiver, &error);
    }
    if (!added) {
        showMessage(error);
        return;
    }
    readReceivers();
    // records_ still has its old size here, which is the index a record added at the end will get:
    // with 5 records before, row 5 is the sixth. fillReceiverList comes last because it marks the
    // receiver_ set by this call.
    showReceiverMaps(receiver, int(records_.size()));
    fillReceiverList();
}

void MappingWindow::cmdDeleteClick() {
    if (current_ < 0)
        return;
    QPointer<MappingWindow> self(this);
    const MessageAnswer answer =
        showMessage(QStringLiteral("Are you sure you want to delete the selectd mapping?"),
                    MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Deletion Confirmation"));
    // The window may have closed or lost its record while the question was open, so both are
    // tested again before the row id is read.
    if (!self || answer != MessageAnswer::Yes || current_ < 0)
        return;
    QString error;
    bool deleted;
    {
        DatabaseConnection connection;
        deleted = deleteReceiverRecord(connection.database(), records_[current_].rowId, &error);
    }
    // The mappings are read again after a refusal as well, so the list shows what the table now
    // holds. Row 1 is clamped, so with a single record left that one is shown.
    if (!deleted)
        showMessage(error);
    if (!self)
        return;
    // As the record set does after a deletion: its first record, then one on.
    showReceiverMaps(receiver_, 1);
}

void MappingWindow::cmdUpdateClick() {
    // The row id is remembered rather than the position, because positions shift when rows were
    // added or removed. If the row is gone, the first record stays shown.
    const std::optional<qint64> shown =
        current_ >= 0 ? std::optional(records_[current_].rowId) : std::nullopt;
    showReceiverMaps(receiver_);
    for (int row = 0; shown && row < records_.size(); ++row)
        if (records_[row].rowId == *shown)
            showRecord(row);
    // This replaces the short circuit list that showRecord has just filled.
    showCircuitsFull();
}

void MappingWindow::command1Click() {
    if (current_ < 0 || ModuleUpload::refusesStart())
        return;
    // The record's position in the list is also its entry number in the unit, so the order in
    // which the records were read decides where it is written.
    const int entry = current_;
    const ReceiverMapRecord record = records_[entry];
    const QStringList outOfRange = outOfRangeFields(record);
    // Entries count from 0, so the last one the unit holds is kReceiverMapEntries - 1, while the
    // message counts from 1. A record with a field out of range is refused whole, before anything
    // is sent.
    if (entry >= kReceiverMapEntries || !outOfRange.isEmpty()) {
        const QString why = entry >= kReceiverMapEntries
                                ? QStringLiteral("the unit holds %1 mappings").arg(kReceiverMapEntries)
                                : outOfRange.join(QStringLiteral(", "));
        showMessage(QStringLiteral("Mapping %1 was not uploaded: %2.").arg(entry + 1).arg(why),
                    MessageButtons::Ok, MessageIcon::Critical, kTrouble);
        return;
    }
    QPointer<MappingWindow> self(this);
    // The button stays disabled during the upload, so it cannot start a second one while its
    // caption shows the steps.
    command1_->setEnabled(false);
    uploadReceiverEntry(record, entry, [self](const QString& step) {
        if (self)
            self->command1_->setText(step);
    });
    if (!self)
        return;
    command1_->setText(QStringLiteral("Update"));
    command1_->setEnabled(true);
}

void MappingWindow::command2Click() {
    if (records_.isEmpty() || ModuleUpload::refusesStart())
        return;
    // The upload works on a copy, so a reload of records_ while it runs cannot change what is
    // being sent. The shown row is kept because the upload moves the window along with its
    // progress.
    const QList<ReceiverMapRecord> records = records_;
    const int shown = current_;
    QPointer<MappingWindow> self(this);
    {
        // The block ends the upload object's life before the window is put back and the report on
        // left-out mappings is shown. If the upload does not start, the window is left as it was.
        ModuleUpload upload({this}, u"the receiver mapping", QStringLiteral("Uploading Mapping data"),
                            int(records.size()) + 1, 1);
        if (!upload.started())
            return;
        uploadReceiverEntries(
            records, upload,
            [self](int record) {
                if (self)
                    self->showRecord(record);
            },
            [self](const QString& step) {
                if (self)
                    self->command1_->setText(step);
            });
        upload.end();
    }
    if (!self)
        return;
    command1_->setText(QStringLiteral("Update"));
    showRecord(shown);
    if (const QString leftOut = leftOutReport(records); !leftOut.isEmpty())
        showMessage(leftOut, MessageButtons::Ok, MessageIcon::Critical, kTrouble);
}

void MappingWindow::command3Click() {
    const std::optional<ReceiverAddress> receiver = currentReceiver();
    if (!receiver)
        return;
    // The address is taken from the stored receiver and not from the typed boxes. It has to go out
    // before the command, which acts on the module addressed last.
    sendCommandLine(QStringLiteral("ro:") + fieldText(receiver->room));
    sendCommandLine(QStringLiteral("ch:") + fieldText(receiver->channel));
    sendCommandLine(QStringLiteral("com:8"));
}

void MappingWindow::command5Click() {
    const ReceiverAddress typed = typedReceiver();
    if (receiver_ && typed == *receiver_) {
        showMessage(QStringLiteral("Box already exists.  Choose new room and channel."), MessageButtons::Ok,
                    MessageIcon::Critical, kTrouble);
        return;
    }
    QString error;
    std::optional<qint64> added;
    {
        DatabaseConnection connection;
        added = addReceiverRecord(connection.database(), typed, &error);
    }
    if (!added) {
        showMessage(error);
        return;
    }
    readReceivers();
    // A receiver has no entry of its own to create: it gets a first mapping under the typed
    // address, and the lists are then read again and moved to it.
    showReceiverMaps(typed);
    fillReceiverList();
}

void MappingWindow::command6Click() {
    FileDialogRequest request;
    request.filter = QStringLiteral("CSV Files (*.csv)");
    request.defaultName = QStringLiteral("Mapping");
    request.folderKind = QStringLiteral("Mapping Report");
    request.confirmOverwrite = true;
    QPointer<MappingWindow> self(this);
    const FileDialogAnswer answer = showSaveDialog(request);
    if (!self || answer.outcome != FileDialogOutcome::Chosen)
        return;
    const QString& path = answer.path;
    // There are three outcomes: not written, which is reported with the reason; written with a
    // warning, which is passed on; and written, which is not announced.
    const FilePlacement report = writeReport(path);
    if (!report)
        showMessage(QStringLiteral("The report could not be written to %1: %2").arg(path, report.reason()),
                    MessageButtons::Ok, MessageIcon::Critical, kTrouble);
    else if (report.isUnassured())
        showMessage(report.warning(), MessageButtons::Ok, MessageIcon::Exclamation, kTrouble);
}

FilePlacement MappingWindow::writeReport(const QString& path) {
    QByteArray report;
    {
        // The report is built from the database and not from records_, so it does not depend on
        // the receiver shown. The connection is gone before the file is written.
        DatabaseConnection connection;
        report = mappingReport(reportedReceivers(connection.database()));
    }
    // A report is whole or not there: an old file is replaced only once the new one is on the disk.
    return writeStagedFile(path, report);
}

void MappingWindow::cmdDiagramClick() {
    // The diagram reads the receiver map from the open project itself and takes nothing from this
    // window's selection.
    frmKivDiagram::instance().ShowDiagram();
}

void MappingWindow::formActivate() {
    // Rooms may have been renamed meanwhile; the unit shown is addressed again.
    makeRoomMap();
    const QSignalBlocker quiet(combo1_);
    // Clearing the list resets its index to -1, so the selected room is saved first and set again
    // afterwards; the blocker keeps this from looking like a choice by the user.
    const int room = combo1_->currentIndex();
    combo1_->clear();
    combo1_->addItems(roomListItems());
    combo1_->setCurrentIndex(room);
    fillChannelList();
    fillMapList();
    sendAddress(true, true);
}

void MappingWindow::takeTypedBox() {
    if (current_ < 0)
        return;
    // Only one whole number as the whole text is a box: "3abc" or an emptied list would store box 3 or 0
    // while the list shows another text. The mapping then keeps its box, which the list shows again.
    const std::optional<qint64> typed = wholeNumberTextIn(
        combo3_->currentText(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!typed) {
        combo3_->setEditText(fieldText(records_[current_].box));
        return;
    }
    const int box = int(*typed);
    // An unchanged box is not written again, which matters because leaving the list also leads
    // here. A record without a box differs from any number, so a typed 0 is stored.
    if (records_[current_].box != box)
        store([box](ReceiverMapRecord& r) { r.box = box; });
}

// Ends the box edit when the list or its line loses focus. The event is still passed on, since
// returning true would keep the control from handling its own loss of focus.
bool MappingWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == combo3_ || watched == combo3_->lineEdit()) && event->type() == QEvent::FocusOut &&
        current_ >= 0) {
        takeTypedBox();
        showCircuitsFull();
    }
    return QWidget::eventFilter(watched, event);
}

MappingWindow* showMappingWindow() {
    // The registry supplies the window. Showing alone would leave an already open one behind
    // others, so it is also raised and activated, and activation runs formActivate, which
    // addresses the unit.
    MappingWindow* window = WindowRegistry::instance<MappingWindow>();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace kestal::radio
