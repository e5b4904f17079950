/*
 * Edits 64 timed events held as one hex text and exchanges that text with the bridge. Selecting a
 * line cuts the slot's 32 digits from the image and decodes them into the controls; saving goes
 * the other way, from controls to digits to image, after which setImage hands the image to the
 * database binding and rebuilds the list. Upload, Verify and Download work on the stored image,
 * not on the controls, so Upload settles open edits first. Where a handler is called directly, a
 * signal blocker keeps it from also running through the text box's signal.
 */
#include "bridge_events_window.h"

#include "bridge_day_boxes.h"
#include "bridge_event_record.h"
#include "bridge_image_dialog.h"
#include "bridge_memory_map.h"
#include "common/design_font.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/unsaved_changes.h"
#include "common/window_registry.h"
#include "link/bridge_state.h"
#include "link/link_state.h"
#include "link/transfer_guard.h"
#include "shell/device_identity.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSignalBlocker>

namespace kestal {

namespace {

namespace event = bridge_event;

constexpr int kWindowWidth = 13392;
constexpr int kWindowHeight = 7740;
constexpr int kButtonHeight = 375;
constexpr int kBoxHeight = 315;
constexpr int kOptionHeight = 285;
// Left edge of the right-hand column, which leaves 120 twips free beside the action editor. The
// list takes kRight - 240 from a left edge of 120, so it ends 120 twips short of this column.
constexpr int kRight = kWindowWidth - BridgeActionEditor::kWidth - 120;
// Lies beyond the right edge of the fixed-size window. buildButtons also compares against this
// value to decide which buttons stay invisible, so no visible button may use it.
constexpr int kHiddenLeft = kWindowWidth + 240;

const QString kEventsTable = QStringLiteral("BridgeEvents");
const QString kEventDataField = QStringLiteral("EventData");
const QString kVerifyTitle = QStringLiteral("Verify");

// Index 2 of "Option1" gives "Option1_2".
QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// Whether the connected bridge type runs events; any other type (or none) gets the warning.
bool typeRunsEvents(const QString& type) {
    // The match is exact, letter case included. It decides only the warning that formLoad shows
    // and does not hold back a transfer.
    static const QStringList kTypes{QStringLiteral("GMB-BRIDGE"), QStringLiteral("NOV-BRIDGE"),
                                    QStringLiteral("PLT-BRIDGE"), QStringLiteral("QSC-BRIDGE")};
    return kTypes.contains(type);
}

ActionEditorNames eventEditorNames() {
    // The names are matched by position, so their order has to follow ActionEditorNames.
    return {QStringLiteral("cmboRoom"), QStringLiteral("Label2"),  QStringLiteral("Room"),
            QStringLiteral("Label7"),   QStringLiteral("channel"), QStringLiteral("Label1"),
            QStringLiteral("Frame3")};
}

// The bar counts blocks 0 to 15.
ImageDialogSteps eventSteps(const QString& caption) {
    return {caption, bridge_memory::kEvents.blockCount - 1, {}};
}

}  // namespace

// Only builds the controls. The database row is read in formLoad, so until then the binding is not
// loaded and imageChanged has nowhere to store an image.
BridgeEventsWindow::BridgeEventsWindow(QWidget* parent)
    : ReloadingWindow(parent), eventData_(kEventsTable, {kEventDataField}) {
    setObjectName(QStringLiteral("frmBridgeEvents"));
    setWindowTitle(QStringLiteral("Bridge Events"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

BridgeEventsWindow::~BridgeEventsWindow() = default;

// Creates the controls first and connects the box and list signals last, because the handlers
// reach for the list, the boxes and the editor through member pointers that are unset until then.
void BridgeEventsWindow::buildControls() {
    lstEvents_ = placed(new QListWidget(this), QStringLiteral("lstEvents"), 120, 120, kRight - 240, 6840);
    lstEvents_->setFont(designFont(QStringLiteral("Courier")));
    active_ = placed(new QCheckBox(QStringLiteral("Enabled"), this), QStringLiteral("Active"), kRight, 120,
                     1800, kOptionHeight);
    buildTriggerFrame();
    buildDaysFrame();
    editor_ = new BridgeActionEditor(bridge_action::Editor::Event, eventEditorNames(), this);
    placeInTwips(editor_, kRight, 2100, BridgeActionEditor::kWidth, BridgeActionEditor::kHeight);
    buildButtons();
    lblInfo_ = placed(new QLabel(this), QStringLiteral("lblInfo"), 120, 7080, kRight - 240, 495);
    lblInfo_->setWordWrap(true);
    lblInfo_->setStyleSheet(QStringLiteral("color: red"));

    txtEventsData_ =
        placed(new QLineEdit(this), QStringLiteral("txtEventsData"), kHiddenLeft, 120, 1200, kBoxHeight);
    txtEventBuffer_ =
        placed(new QLineEdit(this), QStringLiteral("txtEventBuffer"), kHiddenLeft, 480, 1200, kBoxHeight);
    for (QLineEdit* box : {txtEventsData_, txtEventBuffer_})
        box->hide();
    // Serves changes made without a blocker. setImage blocks this signal and calls imageChanged
    // itself.
    connect(txtEventsData_, &QLineEdit::textChanged, this, [this] { imageChanged(); });
    connect(txtEventBuffer_, &QLineEdit::textChanged, this, [this] { decodeEventBuffer(); });
    // Clearing and refilling the list also moves the current row. The flag keeps those moves from
    // reloading the slot while the list is only partly rebuilt.
    connect(lstEvents_, &QListWidget::currentRowChanged, this, [this] {
        if (!rebuilding_)
            lstEventsClick();
    });
    // Qt emits currentRowChanged only when the row really changes, so this adds a second way into
    // lstEventsClick.
    new LineChosenAgain(lstEvents_, [this](int) { lstEventsClick(); });
}

// The hour and minute boxes and the offset frame occupy the same area of the group, so only one of
// the two sets may be visible; option1Click switches between them.
void BridgeEventsWindow::buildTriggerFrame() {
    eventTime_ = placed(new QGroupBox(QStringLiteral("Event Trigger"), this), QStringLiteral("eventTime"),
                        kRight, 420, 2640, 1560);
    // The order must match the values of Trigger (Dawn 0, Dusk 1, Time 2), because
    // decodeEventBuffer uses the enum value as an index into option1_.
    const char* const captions[] = {"Dawn", "Dusk", "Time"};
    for (int i = 0; i < 3; ++i) {
        option1_[i] = placed(new QRadioButton(QString::fromLatin1(captions[i]), eventTime_),
                             arrayName("Option1", i), 120 + 840 * i, 300, 800, kOptionHeight);
        // clicked comes from the user and not from setChecked, so code that selects a trigger has
        // to call option1Click itself.
        connect(option1_[i], &QRadioButton::clicked, this, [this] { option1Click(); });
    }
    hour_ = placed(new QLineEdit(eventTime_), QStringLiteral("Hour"), 240, 780, 600, kBoxHeight);
    label4_ =
        placed(new QLabel(QStringLiteral(":"), eventTime_), QStringLiteral("Label4"), 900, 810, 120, 255);
    minute_ = placed(new QLineEdit(eventTime_), QStringLiteral("Minute"), 1080, 780, 600, kBoxHeight);
    frame1_ = placed(new QGroupBox(QStringLiteral("Offset Minutes"), eventTime_), QStringLiteral("Frame1"),
                     120, 660, 2400, 780);
    ddOffset_ = placed(new QLineEdit(frame1_), QStringLiteral("DDoffset"), 120, 330, 600, kBoxHeight);
    // Index 0 is Before, as shownTiming and decodeEventBuffer expect. With frame1_ as parent these
    // two form their own exclusive group, so choosing a side leaves the trigger choice alone.
    const char* const sides[] = {"Before", "After"};
    for (int i = 0; i < 2; ++i)
        option2_[i] = placed(new QRadioButton(QString::fromLatin1(sides[i]), frame1_),
                             arrayName("Option2", i), 840 + 780 * i, 345, 760, kOptionHeight);
}

void BridgeEventsWindow::buildDaysFrame() {
    dow_ = placed(new QGroupBox(QStringLiteral("Active Days"), this), QStringLiteral("DOW"), kRight + 2760,
                  120, 3480, 1860);
    // Fills two columns of up to four rows from the top down: day 5 lands in column 1, row 1, at
    // left 1800 and top 525.
    days_ = new DayBoxes(dow_, this, kHiddenLeft,
                         [](int i) { return QRect(120 + 1680 * (i / 4), 270 + 255 * (i % 4), 1560, 255); });
    // The masks follow the day bits with Sunday as bit 0: 62 is 2+4+8+16+32, Monday to Friday; 65
    // is 1+64, Sunday and Saturday; 127 sets all seven. They are kept as text because they are
    // typed into the mask box.
    const struct {
        const char* name;
        const char* caption;
        const char* mask;
        int left;
    } buttons[] = {{"cmdWeekDay", "Week Days", "62", 120},
                   {"cmdWeekend", "Weekend", "65", 1260},
                   {"Command4", "All", "127", 2400}};
    for (const auto& button : buttons) {
        auto* control = placed(new QPushButton(QString::fromLatin1(button.caption), dow_),
                               QString::fromLatin1(button.name), button.left, 1350, 1020, kButtonHeight);
        const QString mask = QString::fromLatin1(button.mask);
        connect(control, &QPushButton::clicked, this, [this, mask] { days_->maskBox()->setText(mask); });
    }
}

void BridgeEventsWindow::buildButtons() {
    const struct {
        const char* name;
        const char* caption;
        void (BridgeEventsWindow::*handler)();
        int left;
    } buttons[] = {
        {"cmdSave", "Save", &BridgeEventsWindow::cmdSaveClick, kRight},
        {"Command2", "Delete", &BridgeEventsWindow::command2Click, kRight + 1200},
        {"cmdUpload", "Upload", &BridgeEventsWindow::cmdUploadClick, kRight + 2760},
        {"cmdVerify", "Verify", &BridgeEventsWindow::cmdVerifyClick, kRight + 3960},
        {"Download", "Download", &BridgeEventsWindow::downloadClick, kRight + 5160},
        {"cmdUpdateList", "update List", &BridgeEventsWindow::cmdUpdateListClick, kHiddenLeft},
        {"cmdUpdateBuffer", "updateBuffer", &BridgeEventsWindow::cmdUpdateBufferClick, kHiddenLeft}};
    for (const auto& button : buttons) {
        auto* control = placed(new QPushButton(QString::fromLatin1(button.caption), this),
                               QString::fromLatin1(button.name), button.left, 6600, 1080, kButtonHeight);
        // The two update buttons exist and are connected like the rest, but stay invisible.
        control->setVisible(button.left != kHiddenLeft);
        connect(control, &QPushButton::clicked, this, button.handler);
    }
}

// The order matters: the editor is loaded before setImage, because setting the image selects a
// line and decodes its action into the editor.
void BridgeEventsWindow::formLoad() {
    editor_->load(bridge_action::EditorFlags{});
    lblInfo_->setText(typeRunsEvents(gBridgeType)
                          ? QString()
                          : QStringLiteral("Warning: The connected bridge does not support Events!"));
    eventData_.load(gDatabasePath);
    // Padding can change the stored text, and setImage then hands the new text to the binding.
    // Opening the window on an empty field therefore already stores 2048 zeros.
    setImage(event::padEventImage(eventData_.value(kEventDataField).toString()));
}

// The single way in for a whole new image. With the signal blocked and imageChanged called by
// hand, the list is rebuilt exactly once, even when the text is the same as before and Qt would
// emit nothing.
void BridgeEventsWindow::setImage(const QString& image) {
    {
        const QSignalBlocker blocker(txtEventsData_);
        txtEventsData_->setText(image);
    }
    imageChanged();
}

void BridgeEventsWindow::imageChanged() {
    // Writes only a real difference, so a plain rebuild leaves the row alone. Without a loaded row
    // the image lives in the text box only, and the list still follows it.
    if (eventData_.isLoaded() && eventData_.value(kEventDataField).toString() != txtEventsData_->text())
        eventData_.setValue(kEventDataField, txtEventsData_->text());
    cmdUpdateListClick();
}

// When padding changes the text, setImage rebuilds the list, which comes back here through
// lstEventsClick. The recursion ends there because an already padded image is returned unchanged.
QString BridgeEventsWindow::paddedImage() {
    const QString padded = event::padEventImage(txtEventsData_->text());
    if (padded != txtEventsData_->text())
        setImage(padded);
    return padded;
}

// Rows count from 0 and slots from 1, so row 0 is slot 1 and row 63 is slot 64. Qt's row -1 for no
// selection becomes 0, which callers test for.
int BridgeEventsWindow::selectedSlot() const {
    const int row = lstEvents_->currentRow();
    return row >= 0 ? row + 1 : 0;
}

void BridgeEventsWindow::cmdUpdateListClick() {
    // Read before clear, which drops the current row. With nothing selected the rebuilt list
    // starts on its first line.
    const int remembered = lstEvents_->currentRow();
    rebuilding_ = true;
    lstEvents_->clear();
    lstEvents_->addItems(event::eventListLines(txtEventsData_->text()));
    lstEvents_->setCurrentRow(remembered >= 0 && remembered < event::kEventCount ? remembered : 0);
    rebuilding_ = false;
    // The row signals were ignored during the rebuild, so the slot is loaded once here, from the
    // finished list.
    lstEventsClick();
}

void BridgeEventsWindow::lstEventsClick() {
    const int slot = selectedSlot();
    if (slot == 0)
        return;
    const QString image = paddedImage();
    // Reloaded even when the digits are the same, so unsaved edits never stay on show.
    {
        // Setting equal text emits no textChanged, so the decoding cannot depend on the signal.
        // Blocked and followed by a direct call, it runs once in either case.
        const QSignalBlocker blocker(txtEventBuffer_);
        txtEventBuffer_->setText(event::eventDigits(image, slot));
    }
    decodeEventBuffer();
    // The slot as the editor shows it stored: what Save would write while nothing is changed.
    shownAsStored_ = shownEncoding();
}

event::EventTiming BridgeEventsWindow::shownTiming() const {
    event::EventTiming timing;
    timing.active = active_->isChecked();
    // Time is the fallback when neither Dawn nor Dusk is checked. The box texts are passed on
    // unchecked; callers must ask boxRefusal before encoding them.
    timing.trigger = option1_[0]->isChecked()   ? event::Trigger::Dawn
                     : option1_[1]->isChecked() ? event::Trigger::Dusk
                                                : event::Trigger::Time;
    timing.hour = hour_->text();
    timing.minute = minute_->text();
    timing.offset = ddOffset_->text();
    timing.before = option2_[0]->isChecked();
    timing.days = days_->mask();
    return timing;
}

// The silent counterpart of encodeEditor: it shows no message and leaves txtEventBuffer_ alone, so
// it can be used just to compare. Its empty result differs from any 32-digit encoding.
QString BridgeEventsWindow::shownEncoding() const {
    const event::EventTiming timing = shownTiming();
    // A box Save would refuse is a change of its own.
    if (event::boxRefusal(timing) || editor_->boxRefusal())
        return QString();
    return event::encodeEvent(timing, editor_->encodeAction());
}

// Compares two encodings of the controls rather than the controls with the raw stored digits. A
// record that encoding would normalise, such as one with an out-of-range value, thus does not
// count as edited merely because it was shown.
std::optional<UnsavedChanges> BridgeEventsWindow::unsavedChanges(const QString& verb) const {
    const int slot = selectedSlot();
    if (slot == 0 || shownEncoding() == shownAsStored_)
        return std::nullopt;
    const QString event = QStringLiteral("event ") + QString::number(slot);
    return UnsavedChanges{
        QStringLiteral("Event ") + QString::number(slot),
        storedTransferNote(QStringLiteral("bridge"), verb, QStringLiteral("the events"), event)};
}

void BridgeEventsWindow::decodeEventBuffer() {
    QString digits = txtEventBuffer_->text();
    // A short text is completed on the right. The delete pattern has 16 digits, so it gains 16
    // zeros to make a full record.
    if (digits.size() < event::kEventDigits) {
        digits = digits.leftJustified(event::kEventDigits, QLatin1Char('0'));
        const QSignalBlocker blocker(txtEventBuffer_);
        txtEventBuffer_->setText(digits);
    }
    // The buffer holds a single record, so it is read as slot 1 whichever slot is selected in the
    // list.
    const QByteArray record = event::eventRecord(digits, 1);
    const event::EventTiming timing = event::decodeTiming(record);
    active_->setChecked(timing.active);
    option1_[static_cast<int>(timing.trigger)]->setChecked(true);
    // setChecked does not emit clicked, so the matching boxes are shown or hidden here.
    option1Click();
    minute_->setText(timing.minute);
    ddOffset_->setText(timing.offset);
    option2_[timing.before ? 0 : 1]->setChecked(true);
    hour_->setText(timing.hour);
    days_->setMask(timing.days);
    // Skips the 5 timing bytes and passes the remaining 11 of the 16 to the action editor.
    editor_->decodeAction(QByteArrayView(record).sliced(event::kActionOffset));
}

void BridgeEventsWindow::option1Click() {
    const bool time = option1_[2]->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(label4_), static_cast<QWidget*>(hour_), static_cast<QWidget*>(minute_)})
        control->setVisible(time);
    frame1_->setVisible(!time);
}

// Encodes without saving: the image and the row stay as they are.
void BridgeEventsWindow::cmdUpdateBufferClick() {
    encodeEditor();
}

bool BridgeEventsWindow::encodeEditor() {
    const event::EventTiming timing = shownTiming();
    // Both checks come before encodeEvent and encodeAction, which may only see boxes that passed.
    // The timing boxes have precedence, so one message is shown even if both parts refuse.
    const std::optional<QString> boxes = event::boxRefusal(timing);
    if (const std::optional<QString> refusal = boxes ? boxes : editor_->boxRefusal()) {
        showMessage(*refusal, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Save"));
        return false;
    }
    {
        const QSignalBlocker blocker(txtEventBuffer_);
        txtEventBuffer_->setText(event::encodeEvent(timing, editor_->encodeAction()));
    }
    // The controls show what was stored (a minute of 75 as 15).
    decodeEventBuffer();
    return true;
}

void BridgeEventsWindow::cmdSaveClick() {
    saveSlot();
}

// Encoding comes first, so a refused box is reported even when no slot is selected. The closing
// setImage reloads the same line, which renews shownAsStored_, and unsavedChanges then finds
// nothing.
bool BridgeEventsWindow::saveSlot() {
    if (!encodeEditor())
        return false;
    const QString image = paddedImage();
    const int slot = selectedSlot();
    if (slot == 0) {
        showMessage(QStringLiteral("Please select an event."), MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    setImage(event::withEventDigits(image, slot, txtEventBuffer_->text()));
    return true;
}

void BridgeEventsWindow::command2Click() {
    const int slot = selectedSlot();
    if (slot == 0) {
        showMessage(QStringLiteral("Please select a record."), MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    // The window can be destroyed while the message is open. The guard is tested before any member
    // is used again.
    QPointer<BridgeEventsWindow> self(this);
    const MessageAnswer answer = showMessage(QStringLiteral("Delete current record?"), MessageButtons::YesNo,
                                             MessageIcon::Question, QStringLiteral("Delete?"));
    if (!self || answer != MessageAnswer::Yes)
        return;
    // The signal is left unblocked here: it runs decodeEventBuffer, which extends the pattern to
    // 32 digits before the next line reads the box back.
    txtEventBuffer_->setText(event::deletedEventPattern);
    setImage(event::withEventDigits(txtEventsData_->text(), slot, txtEventBuffer_->text()));
}

void BridgeEventsWindow::cmdUploadClick() {
    if (transferRunning_)
        return;
    QPointer<BridgeEventsWindow> self(this);
    // The events go as stored: the event being edited is offered for saving first.
    const std::optional<QString> note =
        settleUnsavedChanges(unsavedChanges(QStringLiteral("sent")), [this] { return saveSlot(); });
    if (!self || !note)
        return;
    // Read only after the edits are settled, because saving them replaces the stored image.
    const QString image = paddedImage();
    transferRunning_ = true;
    const bool done =
        uploadImageInDialog(this, bridge_memory::kEvents, image, eventSteps(QStringLiteral("Uploading")),
                            partialUploadNotice(u"bridge", u"the events"));
    // If the window went away during the dialog, its flag went with it and must not be written.
    // Otherwise the flag is cleared on success and failure alike, or later transfers would be
    // ignored.
    if (!self)
        return;
    transferRunning_ = false;
    if (!done)
        showMessage(QStringLiteral("Uplaod aborted."), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Abort"));
    else
        showStoredSentNote(*note);
}

void BridgeEventsWindow::cmdVerifyClick() {
    if (transferRunning_)
        return;
    // Called for its effect on the text box, which is compared as a whole further down and must
    // have its full length by then.
    paddedImage();
    if (!checkBridgeCapable(true))
        return;
    QPointer<BridgeEventsWindow> self(this);
    // Verify compares the bridge with the stored events, and says so while the window shows changes.
    const std::optional<UnsavedChanges> changes = unsavedChanges(QStringLiteral("compared with"));
    transferRunning_ = true;
    const std::optional<QString> read =
        readImageInDialog(this, bridge_memory::kEvents, eventSteps(QStringLiteral("Verifying")));
    if (!self)
        return;
    transferRunning_ = false;
    QString text = QStringLiteral("Verify aborted.");
    // The comparison is of text, so letter case counts as well as value. Without a read image the
    // text stays at aborted, which keeps a broken transfer apart from a real difference.
    if (read)
        text = withStoredNote(*read == txtEventsData_->text() ? QStringLiteral("Verify Passed.")
                                                              : QStringLiteral("Verify Failed."),
                              changes ? changes->storedNote : QString());
    showMessage(text, MessageButtons::Ok, MessageIcon::Information, kVerifyTitle);
}

void BridgeEventsWindow::downloadClick() {
    if (transferRunning_)
        return;
    paddedImage();
    if (!checkBridgeCapable(true))
        return;
    QPointer<BridgeEventsWindow> self(this);
    const MessageAnswer answer =
        showMessage(QStringLiteral("Overwrite Existing mappings with data from the Bridge?"),
                    MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Download"));
    if (!self || answer != MessageAnswer::Yes)
        return;
    transferRunning_ = true;
    const std::optional<QString> read =
        readImageInDialog(this, bridge_memory::kEvents, eventSteps(QStringLiteral("Verifying")));
    if (!self)
        return;
    transferRunning_ = false;
    // An aborted read leaves the stored image as it was.
    if (!read) {
        showMessage(QStringLiteral("Download aborted."), MessageButtons::Ok, MessageIcon::Information,
                    kVerifyTitle);
        return;
    }
    // Replaces all 64 slots and reloads the selected one, so edits still open in the controls are
    // dropped.
    setImage(*read);
}

void showBridgeEventsWindow() {
    auto* window = WindowRegistry::instance<BridgeEventsWindow>();
    window->show();
    // An already open window may lie behind others, which show alone would not change.
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
