/*
 * Edits bridge string records one database row at a time and exchanges them with the bridge.
 * Loading a row puts its hex text into the hidden txtBuffer_, whose textChanged signal runs
 * cmdUpdateTxtClick to fill the decoded boxes; cmdUpdateBufferClick encodes the boxes the other
 * way. storeRow writes the number, txtBuffer_ and the comment but not the decoded boxes, so
 * saveShown encodes them first. Transfers read and write the database, not the boxes, so unsaved
 * changes are dealt with or noted before one starts. The window can go away during a message or
 * transfer, hence the QPointer tests.
 */
#include "bridge_custom_strings_window.h"

#include "bridge_custom_string.h"
#include "bridge_hex_image.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/twips_placement.h"
#include "common/unsaved_changes.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "link/link_state.h"
#include "link/transfer_guard.h"
#include "shell/device_identity.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace kestal {

namespace {

namespace cs = custom_string;

// Positions and sizes are in twips, 1440 to the inch, and are converted to pixels when a control
// is placed.
constexpr int kWindowWidth = 11730;
constexpr int kWindowHeight = 7440;
constexpr int kButtonHeight = 375;
constexpr int kBoxHeight = 315;
constexpr int kOptionHeight = 285;
constexpr int kLabelHeight = 255;
constexpr int kBoxLeft = 1680;
// This is 11970, 240 twips past the right edge. The window has a fixed size, so widening it cannot
// bring these controls into view.
constexpr int kHiddenLeft = kWindowWidth + 240;
constexpr int kLargestOctet = 255;
constexpr int kLargestPort = 65535;

const QString kTable = QStringLiteral("CustomString");
const QString kNumberField = QStringLiteral("StringNum");
const QString kRecordField = QStringLiteral("String");
const QString kCommentField = QStringLiteral("Comment");

// Gives the controls of a group numbered names, so "txtIpDot" with index 2 becomes txtIpDot_2.
QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

QLabel* label(QWidget* parent, const char* name, const char* caption, int left, int top, int width) {
    return placed(new QLabel(QString::fromLatin1(caption), parent), QString::fromLatin1(name), left, top,
                  width, kLabelHeight);
}

// A box that must hold a whole number within a range before Save writes it into the record.
std::optional<int> boxNumber(const QLineEdit* box, int maximum) {
    // The range is checked before the narrowing to int, so the cast cannot overflow. In a box with
    // maximum 255, 300 gives nothing; it is neither clamped nor wrapped.
    const std::optional<qint64> value = wholeNumberTextIn(box->text(), 0, maximum);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// Shared by numberAccepted and transferNumber, so Save and the transfers word the refusal alike.
const QString kNumberRefusal = wholeNumberRefusal(QStringLiteral("String Number"), 1, cs::kStringCount);

}  // namespace

BridgeCustomStringsWindow::BridgeCustomStringsWindow(QWidget* parent)
    : ReloadingWindow(parent), rows_(kTable, {kNumberField, kRecordField, kCommentField}, kNumberField) {
    setObjectName(QStringLiteral("frmBridge232"));
    setWindowTitle(QStringLiteral("232 Bridge Custom Strings"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

BridgeCustomStringsWindow::~BridgeCustomStringsWindow() = default;

// The decoded boxes are built before txtBuffer_ is connected, because its signal writes into them.
// setTabs comes last since it links widgets made by the other builders.
void BridgeCustomStringsWindow::buildControls() {
    data1_ = placed(new RecordNavigator(this), QStringLiteral("Data1"), 120, 120, 5400, kButtonHeight);
    // The navigator only asks for a move. showRow decides, and stays on the present row when the
    // number box is refused.
    connect(data1_, &RecordNavigator::moveRequested, this, [this](int row) { showRow(row); });
    label(this, "Label1", "String Number", 120, 660, 1440);
    txtNum_ = placed(new QLineEdit(this), QStringLiteral("txtNum"), kBoxLeft, 600, 1080, kBoxHeight);
    // textChanged fires for setText as well as for typing, so the caption follows both a row
    // change and an edit of the number.
    connect(txtNum_, &QLineEdit::textChanged, this,
            [this](const QString& text) { data1_->setCaption(QStringLiteral("String ") + text); });
    label(this, "Label2", "Comment", 120, 1080, 1440);
    txtComment_ = placed(new QLineEdit(this), QStringLiteral("txtComment"), kBoxLeft, 1020, 9840, kBoxHeight);
    txtComment_->setMaxLength(90);
    buildDecodedBoxes();
    buildLegend();
    buildButtons();
    lblWarning_ = placed(new QLabel(this), QStringLiteral("lblWarning"), 6960, 6240, 4560, 495);
    lblWarning_->setWordWrap(true);
    lblWarning_->setStyleSheet(QStringLiteral("color: red"));

    txtBuffer_ = placed(new QLineEdit(this), QStringLiteral("txtBuffer"), kHiddenLeft, 120, 1200, kBoxHeight);
    txtBuffer_->hide();
    // A new record text, whether from a row change, a paste or an encoding, reaches the decoded
    // boxes through this connection. Setting the text already there gives no signal, a case
    // showCurrentRow handles itself.
    connect(txtBuffer_, &QLineEdit::textChanged, this, [this] { cmdUpdateTxtClick(); });
    setTabs();
}

void BridgeCustomStringsWindow::buildDecodedBoxes() {
    chkEnabled_ = placed(new QCheckBox(QStringLiteral("Enabled"), this), QStringLiteral("chkEnabled"), 120,
                         1500, 1440, kOptionHeight);
    auto* output =
        placed(new QGroupBox(QStringLiteral("Output"), this), QStringLiteral("Frame1"), 120, 1860, 4200, 660);
    // The order is tied to cs::Output: cmdUpdateTxtClick uses the enum value as the index, and
    // shownFields reads index 1 as Tcp and 2 as Udp. Having the group box as parent makes the
    // three exclude one another without affecting the All/Current pair.
    const char* const outputs[] = {"RS-232", "TCP/IP", "UDP/IP"};
    for (int i = 0; i < 3; ++i)
        optOutput_[i] = placed(new QRadioButton(QString::fromLatin1(outputs[i]), output),
                               arrayName("optOutput", i), 120 + 1320 * i, 300, 1260, kOptionHeight);
    label(this, "Label3", "Length", 4560, 1980, 780);
    // Computed from the text on every Save.
    txtLength_ = placed(new QLineEdit(this), QStringLiteral("txtLength"), 5400, 1920, 720, kBoxHeight);
    txtLength_->setReadOnly(true);
    label(this, "Label4", "IP Address", 120, 2700, 1440);
    for (int i = 0; i < 4; ++i)
        txtIpDot_[i] =
            placed(new QLineEdit(this), arrayName("txtIpDot", i), kBoxLeft + 720 * i, 2640, 600, kBoxHeight);
    label(this, "Label5", "Port", 4800, 2700, 540);
    txtPort_ = placed(new QLineEdit(this), QStringLiteral("txtPort"), 5400, 2640, 1080, kBoxHeight);
    label(this, "Label6", "String", 120, 3120, 1440);
    txtEdit_ = placed(new QPlainTextEdit(this), QStringLiteral("txtEdit"), 120, 3420, 7200, 1800);
}

void BridgeCustomStringsWindow::buildLegend() {
    auto* legend = placed(new QGroupBox(QStringLiteral("Special Characters"), this), QStringLiteral("Frame2"),
                          7560, 3300, 3960, 1560);
    // Help text only. The conversion itself is done by cs::escapedText and cs::unescapedBytes, so
    // a change to the escapes there has to be repeated here.
    const char* const entries[] = {"\\n  New Line", "\\r  Carrage Return", "\\\\  Literal '\\'",
                                   "\\x0nn  Hex value nn"};
    for (int i = 0; i < 4; ++i)
        placed(new QLabel(QString::fromLatin1(entries[i]), legend), arrayName("lblSpecial", i), 120,
               300 + 300 * i, 3720, kLabelHeight);
}

void BridgeCustomStringsWindow::buildButtons() {
    const auto button = [](const char* name, const char* caption, QWidget* parent, int left, int top,
                           int width) {
        return placed(new QPushButton(QString::fromLatin1(caption), parent), QString::fromLatin1(name), left,
                      top, width, kButtonHeight);
    };
    cmdCopy_ = button("cmdCopy", "&Copy", this, 120, 5400, 1200);
    cmdPaste_ = button("cmdPaste", "Paste &v", this, 1440, 5400, 1200);
    cmdSave_ = button("cmdSave", "&Save", this, 2760, 5400, 1200);
    connect(cmdCopy_, &QPushButton::clicked, this, &BridgeCustomStringsWindow::cmdCopyClick);
    connect(cmdPaste_, &QPushButton::clicked, this, &BridgeCustomStringsWindow::cmdPasteClick);
    connect(cmdSave_, &QPushButton::clicked, this, &BridgeCustomStringsWindow::cmdSaveClick);

    auto* frame = placed(new QGroupBox(QStringLiteral("Upload/Download"), this), QStringLiteral("Frame3"),
                         120, 5940, 6600, 1080);
    // Index 0 is All and index 1 is Current; scope() and formLoad depend on that order.
    const char* const modes[] = {"All", "Current"};
    for (int i = 0; i < 2; ++i)
        optComMode_[i] = placed(new QRadioButton(QString::fromLatin1(modes[i]), frame),
                                arrayName("optComMode", i), 120, 300 + 360 * i, 1320, kOptionHeight);
    cmdVerify_ = button("cmdVerify", "Verify", frame, 1680, 420, 1320);
    cmdDownload_ = button("cmdDownload", "Download", frame, 3120, 420, 1320);
    cmdUploadCurrent_ = button("cmdUploadCurrent", "Upload", frame, 4560, 420, 1320);
    connect(cmdVerify_, &QPushButton::clicked, this, &BridgeCustomStringsWindow::cmdVerifyClick);
    connect(cmdDownload_, &QPushButton::clicked, this, &BridgeCustomStringsWindow::cmdDownloadClick);
    connect(cmdUploadCurrent_, &QPushButton::clicked, this,
            &BridgeCustomStringsWindow::cmdUploadCurrentClick);

    // These hidden buttons run the two conversions on their own. The second also stores the row,
    // but only if the boxes could be encoded.
    auto* updateTxt = button("cmdUpdateTxt", "Update Text", this, kHiddenLeft, 600, 1200);
    auto* updateBuffer = button("cmdUpdateBuffer", "Update Buffer", this, kHiddenLeft, 1080, 1200);
    updateTxt->hide();
    updateBuffer->hide();
    connect(updateTxt, &QPushButton::clicked, this, &BridgeCustomStringsWindow::cmdUpdateTxtClick);
    connect(updateBuffer, &QPushButton::clicked, this, [this] {
        if (cmdUpdateBufferClick())
            storeRow();
    });
}

// Links the controls pairwise in list order. Each setTabOrder call places its second widget after
// its first, so calls made out of sequence would break the chain. The read-only length box and the
// hidden controls are left out.
void BridgeCustomStringsWindow::setTabs() {
    // "Current" leads, then the rest of the transfer frame, then the record.
    QList<QWidget*> order{optComMode_[1],    optComMode_[0], cmdVerify_,  cmdDownload_,
                          cmdUploadCurrent_, txtNum_,        txtComment_, chkEnabled_};
    for (QRadioButton* option : optOutput_)
        order.append(option);
    for (QLineEdit* box : txtIpDot_)
        order.append(box);
    order << txtPort_ << txtEdit_ << cmdCopy_ << cmdPaste_ << cmdSave_;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Reads the bridge type once and keeps the answer in transfersAllowed_, which transfer uses later
// to restore the buttons. With another bridge type only the three transfer buttons are disabled,
// so rows can still be edited and saved.
void BridgeCustomStringsWindow::formLoad() {
    transfersAllowed_ = gBridgeType == QLatin1String("SER-BRIDGE");
    lblWarning_->setText(transfersAllowed_ ? QString() : QStringLiteral("Not supported on connected bridge"));
    lblWarning_->setVisible(!transfersAllowed_);
    for (QPushButton* button : {cmdVerify_, cmdDownload_, cmdUploadCurrent_})
        button->setEnabled(transfersAllowed_);
    optComMode_[1]->setChecked(true);
    optComMode_[1]->setFocus();
    if (rows_.read(gDatabasePath))
        showRow(0);
}

void BridgeCustomStringsWindow::formUnload() {
    storeRow();
}

void BridgeCustomStringsWindow::submitPendingEdits() {
    storeRow();
}

// Separates text that is no number, which gives nothing and leads to a message in transferNumber,
// from a number out of range, which is passed on.
std::optional<int> BridgeCustomStringsWindow::shownNumber() const {
    const WholeNumberReading number = readWholeNumberText(txtNum_->text());
    if (!number.isNumber())
        return std::nullopt;
    // A number outside the strings' range is no string; the transfers refuse it as such.
    return int(std::clamp<qint64>(number.value, -1, cs::kStringCount + 1));
}

// Comparing with the stored text first lets a row whose stored number is itself missing or out of
// range be left or saved without a message, as long as that number is not edited.
bool BridgeCustomStringsWindow::numberAccepted() {
    // The number as stored, or one of the 128 strings: never no number, which the row would keep as none.
    if (txtNum_->text() == rows_.value(kNumberField).toString())
        return true;
    if (wholeNumberTextIn(txtNum_->text(), 1, cs::kStringCount))
        return true;
    showMessage(kNumberRefusal, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Save"));
    return false;
}

// Writes the number, txtBuffer_ and the comment to the current row, and counts as success when
// there is no current row. Edits in the decoded boxes are not included until cmdUpdateBufferClick
// has encoded them. A false result can also mean that only the number was refused and the rest was
// stored.
bool BridgeCustomStringsWindow::storeRow() {
    if (rows_.current() < 0)
        return true;
    // A number the row cannot keep is refused; the rest of the row is stored with the number it holds.
    const bool numberKept = numberAccepted();
    // This is also empty when numberAccepted let through an unedited stored value outside 1 to
    // 128. That value is then written back as it was.
    const std::optional<qint64> typed = wholeNumberTextIn(txtNum_->text(), 1, cs::kStringCount);
    const QVariant number = numberKept && typed ? QVariant(*typed) : rows_.value(kNumberField);
    if (rows_.store({{kNumberField, number},
                     {kRecordField, txtBuffer_->text()},
                     {kCommentField, txtComment_->text()}}))
        return numberKept;
    showMessage(rows_.lastError(), MessageButtons::Ok, MessageIcon::Critical);
    return false;
}

// The old row must be stored before moveTo, because store writes to whichever row is current:
// after the move, the old boxes would land in the new row.
void BridgeCustomStringsWindow::showRow(int row) {
    // A number the row cannot keep keeps the row shown, for the user to mend.
    if (!numberAccepted())
        return;
    storeRow();
    if (rows_.moveTo(row))
        showCurrentRow();
}

void BridgeCustomStringsWindow::showStoredRow() {
    // Read afresh, nothing of the boxes stored first: what a download put into the row is shown, and
    // no later move can write the text shown before over it.
    if (rows_.current() >= 0 && rows_.moveTo(rows_.current()))
        showCurrentRow();
}

void BridgeCustomStringsWindow::showCurrentRow() {
    data1_->setPosition(rows_.current(), rows_.count());
    txtNum_->setText(rows_.value(kNumberField).toString());
    showStoredText(txtComment_, rows_.value(kCommentField).toString());
    const QString record = rows_.value(kRecordField).toString();
    // Two rows may hold equal records, and then setText would give no signal. Decoding directly
    // keeps edits made in the boxes for the previous row from staying on screen.
    if (record == txtBuffer_->text())
        cmdUpdateTxtClick();
    else
        txtBuffer_->setText(record);
}

// Decodes txtBuffer_ into the boxes and overwrites whatever they held, so edits not yet encoded
// are lost.
void BridgeCustomStringsWindow::cmdUpdateTxtClick() {
    const QString padded = cs::padRecordText(txtBuffer_->text());
    // The padded text is written back so that Copy and storeRow use the same text that is decoded
    // here. Without the blocker this write would call the method again from inside itself.
    if (padded != txtBuffer_->text()) {
        const QSignalBlocker blocker(txtBuffer_);
        txtBuffer_->setText(padded);
    }
    const cs::StringFields fields = cs::decodeRecord(hexImageBytes(padded, cs::kRecordBytes));
    chkEnabled_->setChecked(fields.enabled);
    optOutput_[static_cast<int>(fields.output)]->setChecked(true);
    txtLength_->setText(spacedNumber(qint64(fields.data.size())));
    for (int i = 0; i < 4; ++i)
        txtIpDot_[i]->setText(spacedNumber(qint64(fields.address[i])));
    txtPort_->setText(spacedNumber(qint64(fields.port)));
    txtEdit_->setPlainText(cs::escapedText(fields.data));
}

// Shows no message, so hasUnsavedEdits can call it quietly while cmdUpdateBufferClick reports the
// refusal. It stops at the first box that fails, the four octets before the port. The remaining
// fields are then not filled in, so callers must test refusal before using them.
BridgeCustomStringsWindow::ShownFields BridgeCustomStringsWindow::shownFields() const {
    ShownFields shown;
    cs::StringFields& fields = shown.fields;
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> octet = boxNumber(txtIpDot_[i], kLargestOctet);
        if (!octet) {
            // Octets are counted from 1 for the user: a bad box at index 0 is reported as IP
            // Address 1.
            shown.refusal = wholeNumberRefusal(QStringLiteral("IP Address ") + plainNumber(qint64(i + 1)), 0,
                                               kLargestOctet);
            return shown;
        }
        fields.address[i] = *octet;
    }
    const std::optional<int> port = boxNumber(txtPort_, kLargestPort);
    if (!port) {
        shown.refusal = wholeNumberRefusal(QStringLiteral("Port"), 0, kLargestPort);
        return shown;
    }
    fields.port = *port;
    fields.enabled = chkEnabled_->isChecked();
    // Anything but the second or third option counts as RS-232, including no option chosen.
    fields.output = optOutput_[1]->isChecked()   ? cs::Output::Tcp
                    : optOutput_[2]->isChecked() ? cs::Output::Udp
                                                 : cs::Output::Rs232;
    // The data is not cut to kMaxData here. Save cuts it with a notice, hasUnsavedEdits without
    // one.
    fields.data = cs::unescapedBytes(txtEdit_->toPlainText());
    return shown;
}

// Compares in three steps, cheapest first: the number, the record text in txtBuffer_, then the
// decoded boxes. The last is needed because typing in those boxes does not change txtBuffer_.
bool BridgeCustomStringsWindow::hasUnsavedEdits() const {
    if (rows_.current() < 0)
        return false;
    // What the transfers send: the number and the record. The comment never reaches the bridge.
    const QVariant storedNumber = rows_.value(kNumberField);
    // Values are compared as well as texts, so another spelling of the stored number, such as 05
    // for 5, is no edit. Text that is no number from 1 to 128 gives an empty optional, which is
    // unequal to any stored value and so counts as an edit.
    if (txtNum_->text() != storedNumber.toString() &&
        wholeNumberTextIn(txtNum_->text(), 1, cs::kStringCount) != storedNumber.toLongLong())
        return true;
    // Both sides are padded, so a stored record that is merely short does not look edited. A
    // difference here comes from text such as a paste that has not been stored yet.
    const QString stored = cs::padRecordText(rows_.value(kRecordField).toString());
    if (cs::padRecordText(txtBuffer_->text()) != stored)
        return true;
    ShownFields shown = shownFields();
    // A box that cannot be encoded cannot match the stored record, so it counts as a change.
    if (!shown.refusal.isEmpty())
        return true;
    // Makes the same cut as Save, so characters beyond the limit do not count as an edit by
    // themselves.
    shown.fields.data.truncate(cs::kMaxData);
    // Compared as Save would write both, so bits Save drops are no edit.
    return cs::encodeRecord(shown.fields) !=
           cs::encodeRecord(cs::decodeRecord(hexImageBytes(stored, cs::kRecordBytes)));
}

// Encodes the boxes into txtBuffer_ only; the row is not written until storeRow runs. When a box
// is refused, txtBuffer_ keeps its old text.
bool BridgeCustomStringsWindow::cmdUpdateBufferClick() {
    ShownFields shown = shownFields();
    if (!shown.refusal.isEmpty()) {
        showMessage(shown.refusal, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Save"));
        return false;
    }
    cs::StringFields& fields = shown.fields;
    if (fields.data.size() > cs::kMaxData) {
        QPointer<BridgeCustomStringsWindow> self(this);
        showMessage(QStringLiteral("String too long.  It will be truncated to ") +
                        spacedNumber(qint64(cs::kMaxData)) + QStringLiteral(" Characters."),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Size error"));
        // Events run while the message is open and may destroy the window, so self is tested
        // before txtBuffer_ is touched.
        if (!self)
            return false;
        fields.data.truncate(cs::kMaxData);
    }
    // If the text differs, its signal decodes it straight back, so the boxes then show the record
    // as encoded, with cut text and the new length.
    txtBuffer_->setText(cs::encodeRecord(fields));
    return true;
}

void BridgeCustomStringsWindow::cmdSaveClick() {
    saveShown();
}

bool BridgeCustomStringsWindow::saveShown() {
    QPointer<BridgeCustomStringsWindow> self(this);
    // The number is checked first so that a bad one stops the save with txtBuffer_ and the row
    // untouched. storeRow alone would still store the rest of the row.
    if (!numberAccepted() || !self || !cmdUpdateBufferClick() || !self)
        return false;
    // The position is remembered, not the string number, so after a renumbering another string may
    // be at this place. The min below covers a table that has become shorter.
    const int position = rows_.current();
    if (!storeRow())
        return false;
    // The stored number may have moved the row in the order.
    if (rows_.read(gDatabasePath))
        showRow(std::min(position, rows_.count() - 1));
    return true;
}

void BridgeCustomStringsWindow::cmdCopyClick() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // This is the record as last loaded, pasted or encoded; edits made in the decoded boxes since
    // then are not in it.
    clipboard->setText(txtBuffer_->text());
}

// The clipboard is read once, before the question, so the text that passed the check is the text
// written even if the clipboard changes meanwhile. It goes into txtBuffer_ and so into the boxes,
// and reaches the row at the next storeRow.
void BridgeCustomStringsWindow::cmdPasteClick() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!cs::isRecordText(text)) {
        showMessage(QStringLiteral("Invalid format!"), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Trouble"));
        return;
    }
    QPointer<BridgeCustomStringsWindow> self(this);
    const MessageAnswer answer =
        showMessage(QStringLiteral("Overwrite current Text?"), MessageButtons::OkCancel,
                    MessageIcon::Question, QStringLiteral("Import Text"));
    if (!self || answer != MessageAnswer::Ok)
        return;
    txtBuffer_->setText(text);
}

// Runs one transfer with a guard around it. gTransferOk is set to true first, so the result of an
// earlier transfer does not carry over. The inner block ends the guard's life before self is
// tested, and no member is used after the run unless the window still exists.
template <class Transfer>
void BridgeCustomStringsWindow::transfer(Transfer run, int number, const QString& cutNotice) {
    QPointer<BridgeCustomStringsWindow> self(this);
    for (QPushButton* button : {cmdVerify_, cmdDownload_, cmdUploadCurrent_})
        button->setEnabled(false);
    {
        TransferGuard guard({this});
        guard.setCutNotice(cutNotice);
        gTransferOk = true;
        run(scope(), number);
        guard.end();
    }
    if (!self)
        return;
    // Restores what formLoad decided instead of simply enabling the buttons.
    for (QPushButton* button : {cmdVerify_, cmdDownload_, cmdUploadCurrent_})
        button->setEnabled(transfersAllowed_);
}

// Only the Current button is read, so anything else means All.
custom_string::Scope BridgeCustomStringsWindow::scope() const {
    return optComMode_[1]->isChecked() ? cs::Scope::Current : cs::Scope::All;
}

std::optional<int> BridgeCustomStringsWindow::transferNumber() {
    const std::optional<int> number = shownNumber();
    if (!number)
        showMessage(kNumberRefusal, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
    return number;
}

// With All chosen the note needs two names: the transfer covers the strings, while the unsaved
// changes concern only the one shown.
QString BridgeCustomStringsWindow::storedNote(const QString& verb) const {
    const QString shown = QStringLiteral("string ") + txtNum_->text().trimmed();
    return scope() == cs::Scope::Current
               ? storedTransferNote(QStringLiteral("bridge"), verb, shown)
               : storedTransferNote(QStringLiteral("bridge"), verb, QStringLiteral("the strings"), shown);
}

void BridgeCustomStringsWindow::cmdUploadCurrentClick() {
    QPointer<BridgeCustomStringsWindow> self(this);
    // The number shown is the one sent, also when Save moves the row it names elsewhere in the order.
    const std::optional<int> number = shownNumber();
    std::optional<UnsavedChanges> changes;
    if (hasUnsavedEdits())
        changes = UnsavedChanges{QStringLiteral("String ") + txtNum_->text().trimmed(),
                                 storedNote(QStringLiteral("sent"))};
    // Settled before the transfer, which reads the database, so changes saved here are part of
    // what is sent. Getting no note back ends the upload before anything goes out.
    const std::optional<QString> note = settleUnsavedChanges(changes, [this] { return saveShown(); });
    if (!self || !note)
        return;
    // transferNumber is called here for its message; its result is not needed.
    if (!number) {
        transferNumber();
        return;
    }
    transfer([](cs::Scope scope, int current) { cs::uploadStrings(gDatabasePath, scope, current); }, *number,
             partialUploadNotice(u"bridge", u"the custom strings"));
    if (self)
        showStoredSentNote(*note);
}

// The order matters: a usable number first, then the user's consent, then the comment stored, and
// only then the transfer, so a refusal or a No leaves the row untouched.
void BridgeCustomStringsWindow::cmdDownloadClick() {
    QPointer<BridgeCustomStringsWindow> self(this);
    const std::optional<int> number = transferNumber();
    if (!number)
        return;
    // The download replaces what is stored; changes shown and not saved go with it, so only when the
    // user says so.
    if (hasUnsavedEdits()) {
        // Only the row shown can hold unsaved changes, because showRow stores a row before leaving
        // it. One string is therefore named even when All is chosen.
        const MessageAnswer answer = showMessage(
            QStringLiteral("String %1 has changes that are not saved.  The download replaces them.  "
                           "Download anyway?")
                .arg(txtNum_->text().trimmed()),
            MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Download"));
        if (!self || answer != MessageAnswer::Yes)
            return;
    }
    // The comment never travels: a change to it is kept, as leaving the row would keep it.
    rows_.store({{kCommentField, txtComment_->text()}});
    transfer([](cs::Scope scope, int current) { cs::downloadStrings(gDatabasePath, scope, current); },
             *number);
    if (self)
        showStoredRow();
}

// The note is made before the transfer and captured by value, so it describes the window as it was
// when the button was pressed. Nothing of the window is used after transfer returns, so no
// QPointer is needed here.
void BridgeCustomStringsWindow::cmdVerifyClick() {
    const std::optional<int> number = transferNumber();
    if (!number)
        return;
    // Verify compares the bridge with what is stored, and says so while the window shows other changes.
    const QString note = hasUnsavedEdits() ? storedNote(QStringLiteral("compared with")) : QString();
    transfer([note](cs::Scope scope, int current) { cs::verifyStrings(gDatabasePath, scope, current, note); },
             *number);
}

// show alone could leave a window that is already open behind others; raise and activateWindow
// bring it forward and ask for the focus.
void showBridgeCustomStringsWindow() {
    auto* window = WindowRegistry::instance<BridgeCustomStringsWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
