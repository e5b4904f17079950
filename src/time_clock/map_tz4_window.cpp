/*
 * Runs the editor for the stored input maps. A row's map text goes through setBuffer() and
 * showFields() into the controls; fieldsFromControls() and encodeInputMap() turn them back into
 * text, and a difference from buffer_ is what counts as an unsaved change. Moving between rows
 * goes through goToRow(), which settles the row being left before the next is shown. The summary
 * list is made by walking the rows through the same controls. Three flags steer this: walking_
 * stops a walk from starting another, listBusy_ mutes the list's own selection signal, and
 * askToSave_ turns the save question off around transfers.
 */
#include "map_tz4_window.h"

#include "clock_memory_map.h"
#include "clock_number_box.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/unsaved_changes.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "input_map_transfer.h"
#include "uploading_progress.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace kestal {

namespace {

constexpr int kDays = 7;

// Returns the index of the first checked button, or the caller's fallback when none is checked, as
// before the first map has been shown.
template <std::size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& options, int none) {
    for (std::size_t i = 0; i < N; ++i) {
        if (options[i]->isChecked())
            return static_cast<int>(i);
    }
    return none;
}

void enableAll(const QList<QWidget*>& controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

}  // namespace

MapTz4Window::MapTz4Window(QWidget* parent) : QWidget(parent, Qt::Window), table_(gDatabasePath) {
    setObjectName(QStringLiteral("frmMapTZ4"));
    setWindowTitle(QStringLiteral("TZ4 Mapping"));
    // The controls must exist before connectControls() uses their pointers. The special lists are
    // filled next, so that they have entries when the first map is shown.
    buildControls();
    connectControls();
    fillSpecialLists(kHolidayMode);
    // Both buttons are switched off before the first row is shown, because showing a row calls
    // setBuffer(), which enables Copy. With an empty table Copy stays off.
    cmdCut_->setEnabled(false);
    cmdPaste_->setEnabled(false);
    if (!table_.load())
        reportDatabaseError();
    showRow(0);
    // showRow() reaches updateEnabling() only through a row's map; this call sets the enabled
    // states for an empty table too.
    updateEnabling();
}

MapTz4Window::~MapTz4Window() = default;

// The rows.

void MapTz4Window::goToRow(int position) {
    // The question in leaveRow() runs its own event loop, during which this window can be
    // destroyed. The guarded pointer then turns null, and no member may be touched afterwards.
    QPointer<MapTz4Window> self(this);
    const bool saved = leaveRow();
    if (!self)
        return;
    showRow(position);
    // During a walk buildInputMapList() is the caller and looks after the list itself; rebuilding
    // here would start over inside it.
    if (walking_)
        return;
    // A saved map may have a new summary or no longer pass the filter, so the lines are made
    // again. Otherwise moving the highlight is enough.
    if (saved)
        buildInputMapList();
    else
        markLineOfCurrentRow();
}

bool MapTz4Window::leaveRow() {
    // After a reload the table can have fewer rows than before, so current_ is checked against its
    // size and not just against -1.
    if (current_ < 0 || current_ >= table_.size())
        return false;
    bool saved = false;
    const QString encoding = encodeInputMap(fieldsFromControls());
    // The question needs three things: asking is switched on, the controls differ from the map as
    // last shown or stored, and this exact encoding was not declined before. A further edit gives
    // another encoding and so a new question.
    if (askToSave_ && buffer_ != encoding && declinedEncoding_ != encoding) {
        QPointer<MapTz4Window> self(this);
        const MessageAnswer answer = showMessage(kSaveChangesText, MessageButtons::YesNo,
                                                 MessageIcon::Question, QStringLiteral("Save?"));
        if (!self)
            return false;
        if (answer == MessageAnswer::Yes) {
            // setBuffer() comes first because storeMap() writes buffer_, not the controls.
            setBuffer(encoding);
            storeMap();
            saved = true;
        } else {
            declinedEncoding_ = encoding;
        }
    }
    // The comment is not part of the map text. It is stored without a question, also when the map
    // was declined or askToSave_ is off.
    if (comment_->text() != table_.rows()[current_].comment && !table_.setComment(current_, comment_->text()))
        reportDatabaseError();
    return saved;
}

void MapTz4Window::showRow(int position) {
    // A row shown again keeps what the user declined: one walk over the rows asks once per row.
    if (position != current_)
        declinedEncoding_.reset();
    // A position outside the table, such as 0 in an empty one, means no row. With current_ at -1,
    // leaving, storing and pasting do nothing.
    if (position < 0 || position >= table_.size()) {
        current_ = -1;
        data1_->setPosition(-1, table_.size());
        data1_->setCaption(QStringLiteral("Map:"));
        comment_->clear();
        return;
    }
    current_ = position;
    const InputMapRow& row = table_.rows()[current_];
    text6_ = row.mapNum.toString();
    data1_->setCaption(QStringLiteral("Map:") + text6_.trimmed());
    data1_->setPosition(current_, table_.size());
    showStoredText(comment_, row.comment);
    // A short map reads as padded with zeros wherever it is read; showing it writes nothing.
    setBuffer(paddedInputMapText(row.mapData));
}

void MapTz4Window::reloadTable() {
    if (!table_.load())
        reportDatabaseError();
}

std::optional<UnsavedChanges> MapTz4Window::unsavedChanges() const {
    // Unlike leaveRow(), this ignores declinedEncoding_ and askToSave_ and looks at the map alone,
    // not at the comment.
    if (current_ < 0 || current_ >= table_.size() || encodeInputMap(fieldsFromControls()) == buffer_)
        return std::nullopt;
    const QString map = QStringLiteral("map ") + text6_.trimmed();
    return UnsavedChanges{QStringLiteral("Map ") + text6_.trimmed(),
                          storedTransferNote(QStringLiteral("time clock"), QStringLiteral("sent"),
                                             QStringLiteral("the input maps"), map)};
}

bool MapTz4Window::saveShownMap() {
    setBuffer(encodeInputMap(fieldsFromControls()));
    storeMap();
    return true;
}

// Writes buffer_ to the current row, so callers bring buffer_ up to date first.
void MapTz4Window::storeMap() {
    if (current_ >= 0 && !table_.setMapData(current_, buffer_))
        reportDatabaseError();
}

void MapTz4Window::reportDatabaseError() {
    showMessage(table_.lastError());
}

// The controls.

void MapTz4Window::setBuffer(const QString& text) {
    buffer_ = text;
    // The controls are rewritten from the text even when the text was just encoded from them, so
    // they show the map in its decoded form.
    showFields(decodeInputMap(text, fieldsFromControls()));
    cmdCut_->setEnabled(true);
}

InputMapFields MapTz4Window::fieldsFromControls() const {
    InputMapFields fields;
    fields.enabled = active_->isChecked();
    fields.source = option4_[1]->isChecked() ? MapSource::AuxInput : MapSource::Kvcom;
    fields.sourceRoom = txtRoom_->text();
    fields.sourceChannel = combo1_->currentIndex();
    fields.sourceButton = combo2_->currentIndex();
    fields.triggerEdge = combo12_->currentIndex();
    fields.condition = static_cast<MapCondition>(checkedIndex(option1_, 0));
    fields.hours = text1_3_->text();
    fields.minutes = text1_1_->text();
    fields.laterThan = option2_[1]->isChecked();
    // The day mask comes from text3_ and not from the check boxes; daysClicked() keeps the two in
    // step.
    fields.dayMask = text3_;
    fields.elseTicked = check2_->isChecked();
    fields.action = static_cast<MapAction>(checkedIndex(option3_, static_cast<int>(MapAction::Macro)));
    fields.actionRoom = text2_->text();
    fields.actionChannel = combo4_->currentIndex();
    fields.actionButton = combo3_->currentIndex();
    fields.firstMacro = combo7_->currentIndex();
    fields.firstOperation = combo5_->currentIndex();
    fields.elseMacro = combo8_->currentIndex();
    fields.elseOperation = combo6_->currentIndex();
    fields.specialKind = combo10_->currentIndex();
    fields.specialOption = combo11_->currentIndex();
    // A hidden target list may still hold the entries and choice of an earlier kind. It is
    // reported as -1, so that leftover stays out of the map.
    fields.specialTarget = specialListsFor(fields.specialKind).targetShown ? combo13_->currentIndex() : -1;
    return fields;
}

// Setting controls from code does not emit clicked or activated, so the handlers behind those
// signals do not run. That is why the special lists and the enabled states are refreshed by hand
// here.
void MapTz4Window::showFields(const InputMapFields& fields) {
    active_->setChecked(fields.enabled);
    option4_[fields.source == MapSource::AuxInput ? 1 : 0]->setChecked(true);
    txtRoom_->setText(fields.sourceRoom);
    combo1_->setCurrentIndex(fields.sourceChannel);
    combo2_->setCurrentIndex(fields.sourceButton);
    combo12_->setCurrentIndex(fields.triggerEdge);
    option1_[static_cast<int>(fields.condition)]->setChecked(true);
    text1_3_->setText(fields.hours);
    text1_1_->setText(fields.minutes);
    option2_[fields.laterThan ? 1 : 0]->setChecked(true);
    setDayMask(fields.dayMask);
    check2_->setChecked(fields.elseTicked);
    option3_[static_cast<int>(fields.action)]->setChecked(true);
    text2_->setText(fields.actionRoom);
    combo4_->setCurrentIndex(fields.actionChannel);
    combo3_->setCurrentIndex(fields.actionButton);
    combo7_->setCurrentIndex(fields.firstMacro);
    combo5_->setCurrentIndex(fields.firstOperation);
    combo8_->setCurrentIndex(fields.elseMacro);
    combo6_->setCurrentIndex(fields.elseOperation);
    combo10_->setCurrentIndex(fields.specialKind);
    // The lists must be filled before the option and target are chosen, since filling sets both to
    // their defaults and would undo the choice.
    fillSpecialLists(fields.specialKind);
    combo11_->setCurrentIndex(fields.specialOption);
    if (fields.specialTarget >= 0)
        combo13_->setCurrentIndex(fields.specialTarget);
    updateEnabling();
}

void MapTz4Window::fillSpecialLists(int kind) {
    const SpecialLists& lists = specialListsFor(kind);
    // The lists of the kind already shown are only set back to their first choice.
    if (kind != filledSpecialKind_) {
        filledSpecialKind_ = kind;
        label11_1_->setText(lists.optionCaption);
        combo11_->clear();
        combo11_->addItems(lists.options);
        // When the kind has no target, the old entries stay in the hidden list and the defaults
        // below skip it.
        if (lists.targetShown) {
            label13_->setText(lists.targetCaption);
            combo13_->clear();
            combo13_->addItems(lists.targets);
        }
        label13_->setVisible(lists.targetShown);
        combo13_->setVisible(lists.targetShown);
    }
    combo11_->setCurrentIndex(lists.defaultOption);
    if (lists.targetShown)
        combo13_->setCurrentIndex(lists.defaultTarget);
}

void MapTz4Window::setDayMask(const QString& text) {
    text3_ = text;
    // Bit i belongs to check box i, with Sunday as bit 0. The text "65" is 64 + 1 and ticks
    // Saturday and Sunday.
    const qint64 days = inputMapNumber(text);
    for (int i = 0; i < kDays; ++i)
        check1_[i]->setChecked(((days >> i) & 1) != 0);
}

void MapTz4Window::daysClicked() {
    qint64 days = 0;
    for (int i = 0; i < kDays; ++i) {
        // Adds up the bits of the ticked days: Monday (2) and Friday (32) give "34".
        if (check1_[i]->isChecked())
            days += qint64(1) << i;
    }
    setDayMask(QString::number(days));
}

void MapTz4Window::applyEntryRules(QLineEdit* box, double maximum, int keptCharacters) {
    const QString corrected = correctedNumberText(box->text(), maximum, keptCharacters);
    // setText() below emits textChanged, which calls this method again. Returning when nothing
    // needs correcting ends that recursion, and it leaves the cursor alone while valid text is
    // edited in the middle.
    if (corrected == box->text())
        return;
    box->setText(corrected);
    box->setCursorPosition(static_cast<int>(corrected.size()));
}

void MapTz4Window::updateEnabling() {
    const InputMapFields fields = fieldsFromControls();
    const bool aux = fields.source == MapSource::AuxInput;
    // The room, channel and button need both an enabled map and the Kvcom source, while the
    // trigger list depends on the source alone.
    enableAll({txtRoom_, combo1_, combo2_, label1_0_, label2_, label3_1_}, fields.enabled && !aux);
    enableAll({combo12_, label12_}, aux);
    enableAll(timeControls_, fields.condition == MapCondition::Time);
    enableAll(commandControls_, fields.action == MapAction::Command);
    enableAll(macroControls_, fields.action == MapAction::Macro);
    // The second macro is open when the action is Macro and Else is ticked; the tick box itself
    // belongs to the macro controls and stays reachable.
    enableAll(elseControls_, fields.action == MapAction::Macro && fields.elseTicked);
    enableAll(specialControls_, fields.action == MapAction::Special);
}

// The list.

bool MapTz4Window::listed(const InputMapFields& fields) const {
    if (!fields.enabled && check3_->isChecked())
        return false;
    // Entry 0 is "All" and entry n stands for room n - 1, so index 1 selects room 0. An index of
    // -1, no choice, also lets every room through.
    const int filter = combo9_->currentIndex();
    return filter <= 0 || inputMapSourceRoom(fields) == filter - 1;
}

void MapTz4Window::buildInputMapList() {
    // A question asked during the walk lets other events run, and one of them may ask for the list
    // again; the walk under way goes on alone.
    if (walking_)
        return;
    QPointer<MapTz4Window> self(this);
    // The list shows what is stored.
    reloadTable();
    walking_ = true;
    // Clearing the list can report a changed current row, which must not be taken for a user's
    // choice.
    listBusy_ = true;
    list1_->clear();
    listBusy_ = false;
    listBookmarks_.clear();
    const int remembered = current_;
    const int maps = qMin(table_.size(), clock_memory::kMapCount);
    for (int position = 0; position < maps; ++position) {
        // The first step leaves the row being edited, so its question comes up here. Later steps
        // load each row into the controls, from which the summary is then read.
        goToRow(position);
        if (!self)
            return;
        const InputMapFields fields = fieldsFromControls();
        if (!listed(fields))
            continue;
        // Bookmarks and list lines are appended together, so line n always belongs to
        // listBookmarks_[n], also when the filter leaves rows out.
        listBookmarks_.append(table_.rows()[position].rowId);
        list1_->addItem(inputMapSummary(position + 1, fields));
    }
    // walking_ is still set, so this return to the earlier row does not start another rebuild. A
    // remembered -1 shows no row.
    goToRow(remembered);
    if (!self)
        return;
    walking_ = false;
    markLineOfCurrentRow();
}

void MapTz4Window::lineChosen(int line) {
    if (line < 0)
        return;
    // The line is resolved by row id and not by position, because filtered lists skip rows and a
    // reload may shift them.
    const int position = line < listBookmarks_.size() ? table_.positionOf(listBookmarks_[line]) : -1;
    if (position >= 0) {
        goToRow(position);
        return;
    }
    // The line's row is gone: the first row and the first line instead.
    goToRow(0);
    listBusy_ = true;
    list1_->setCurrentRow(0);
    listBusy_ = false;
}

void MapTz4Window::selectLine(int line) {
    if (line < 0 || line >= list1_->count())
        return;
    // The highlight is moved with the signal muted and lineChosen() is called directly. The row is
    // thus handled once, even if the line was already current.
    listBusy_ = true;
    list1_->setCurrentRow(line);
    listBusy_ = false;
    lineChosen(line);
}

void MapTz4Window::markLineOfCurrentRow() {
    const qint64 rowId = current_ >= 0 ? table_.rows()[current_].rowId : -1;
    listBusy_ = true;
    // A row that the filter hides has no bookmark; indexOf() then gives -1, which clears the
    // highlight.
    list1_->setCurrentRow(static_cast<int>(listBookmarks_.indexOf(rowId)));
    listBusy_ = false;
}

void MapTz4Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The list is built once the window is up, so a question about a row shows over it.
    if (!firstPaintDone_)
        QMetaObject::invokeMethod(this, &MapTz4Window::firstPaint, Qt::QueuedConnection);
}

void MapTz4Window::firstPaint() {
    if (firstPaintDone_)
        return;
    // Set before building, as a question during the build lets further queued calls in. Showing
    // the window repeatedly can queue several of them, and the later ones return above.
    firstPaintDone_ = true;
    buildInputMapList();
}

void MapTz4Window::closeEvent(QCloseEvent* event) {
    // The answer decides whether the map is stored, not whether the window closes.
    leaveRow();
    event->accept();
}

void MapTz4Window::submitPendingEdits() {
    leaveRow();
}

// The buttons.

void MapTz4Window::command1Click() {
    const int line = list1_->currentRow();
    if (firstPaintDone_ && current_ >= 0) {
        setBuffer(encodeInputMap(fieldsFromControls()));
        storeMap();
    }
    buildInputMapList();
    selectLine(line < list1_->count() ? line : list1_->count() - 1);
    if (active_->isChecked() && inputMapNumber(text3_) == 0) {
        showMessage(kNoActiveDaysWarning, MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Selection warning"));
    }
}

void MapTz4Window::cmdCutClick() {
    if (buffer_.size() != kInputMapDigits)
        return;
    // Copies the map as last shown or stored; edits not yet saved are not in buffer_.
    copiedMap_ = buffer_;
    cmdPaste_->setEnabled(true);
}

void MapTz4Window::cmdPasteClick() {
    if (copiedMap_.size() != kInputMapDigits || current_ < 0)
        return;
    // Pasting stores at once and asks nothing. The row keeps its own comment, which is not part of
    // the copied text.
    setBuffer(copiedMap_);
    storeMap();
}

void MapTz4Window::command3Click() {
    if (!timeClockDetectedOrWarn())
        return;
    QPointer<MapTz4Window> self(this);
    const int line = list1_->currentRow();
    // The rows go out as stored: the map being edited is offered for saving first, also when the user
    // declined to save it before.
    const std::optional<QString> note =
        settleUnsavedChanges(unsavedChanges(), [this] { return saveShownMap(); });
    // An empty result ends the upload before anything is sent.
    if (!self || !note)
        return;
    // Only the comment is left for the row; the map was settled above.
    askToSave_ = false;
    leaveRow();
    askToSave_ = true;
    TransferOutcome outcome = TransferOutcome::NoClock;
    {
        // The block ends the progress display before the rows are reloaded. The transfer gets the
        // database path and not table_, which is why pending edits had to be stored first.
        UploadingProgress progress(this, clockCutNotice(u"the input maps"));
        outcome = uploadInputMaps(gDatabasePath, progress);
    }
    if (!self)
        return;
    // The maps are shown as stored again; changes the user chose not to save are not asked about twice.
    askToSave_ = false;
    reloadTable();
    goToRow(0);
    buildInputMapList();
    selectLine(line);
    askToSave_ = true;
    if (outcome == TransferOutcome::Done)
        showStoredSentNote(*note);
}

void MapTz4Window::cmdDownloadClick() {
    if (!timeClockDetectedOrWarn())
        return;
    QPointer<MapTz4Window> self(this);
    // The order of the two tests matters: self is looked at after the message has been answered,
    // when the window may be gone.
    if (showMessage(kOverwriteMapsText, MessageButtons::YesNo, MessageIcon::Question,
                    QStringLiteral("Overwrite!")) != MessageAnswer::Yes ||
        !self)
        return;
    // The maps are about to be replaced, so map edits are dropped without a question, while
    // leaveRow() still stores a changed comment.
    askToSave_ = false;
    leaveRow();
    {
        UploadingProgress progress(this);
        downloadInputMaps(gDatabasePath, progress);
    }
    if (!self)
        return;
    // The download works on the database by its path, so table_ has to be read again before a row
    // is shown.
    reloadTable();
    goToRow(0);
    buildInputMapList();
    selectLine(0);
    askToSave_ = true;
}

void showMapTz4Window() {
    auto* window = WindowRegistry::instance<MapTz4Window>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
