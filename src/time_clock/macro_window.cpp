/*
 * Shows one stored macro at a time and edits its steps through the controls, then moves macros to
 * and from the time clock. A step travels from the row's hex text through stepBuffer_ into the
 * controls and, on Save, is encoded back into the row in memory. leaveRow alone writes the row to
 * the database, so the transfers, which work on the database, run only after it succeeds. Two
 * snapshots detect changes: storedRow_ for the row's texts and shownAsStored_ for the step in the
 * editor. Most of the reloading is driven by Qt signals, so the order in which controls are set
 * matters.
 */
#include "macro_window.h"

#include "clock_memory_map.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/unsaved_changes.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "macro_input_rules.h"
#include "macro_transfer.h"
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

// Lines count from 0: with 32 steps the last editable line is 31, and the lines after it are the
// fixed entries.
constexpr int kLastStepLine = kMacroSteps - 1;
// A mask, not a bit number: it is tested against the first byte of a step.
constexpr uint8_t kEmptyStepBit = 2;

const QString kFixedLinesText = QStringLiteral(
    "The bottom 2 entries are implied steps that show what happens when the macro finishes.  They are not "
    "editable.");

// Compares just the three texts this window can change; macroNum is left out because nothing here
// edits it.
bool sameTexts(const MacroRow& a, const MacroRow& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.comment == b.comment;
}

// Position of the first checked button, or -1 when none is checked, which callers must handle
// before using it as an index.
template <class Button, std::size_t N>
int checkedIndex(const std::array<Button*, N>& buttons) {
    for (std::size_t i = 0; i < N; ++i) {
        if (buttons[i]->isChecked())
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// The project path is copied once here, and every later read, write and transfer of this window
// uses that copy. The controls are connected before the lists are filled because filling combo10_
// must already reach combo10Click.
MacroWindow::MacroWindow(QWidget* parent) : QWidget(parent, Qt::Window), databasePath_(gDatabasePath) {
    setObjectName(QStringLiteral("frmMacro"));
    setWindowTitle(QStringLiteral("Macro Editor"));
    buildControls();
    connectControls();

    for (int macro = 1; macro <= clock_memory::kMacroCount; ++macro)
        combo1_->addItem(QStringLiteral("Macro ") + QString::number(macro));
    combo1_->setCurrentIndex(0);
    // Filling the special commands chooses the first and fills its lists.
    combo10_->addItems(
        {QStringLiteral("Holiday Mode"), QStringLiteral("Beep"), QStringLiteral("Event Control")});
    cmboChannel_->addItem(QStringLiteral("ALL"));
    for (int channel = 1; channel < kChannelChoices; ++channel)
        cmboChannel_->addItem(QString::number(channel));
    // No kind is chosen yet: nothing of the four kinds can be edited.
    for (QWidget* kindFrame : {static_cast<QWidget*>(frmInst_), static_cast<QWidget*>(frame1_),
                               static_cast<QWidget*>(frame2_), static_cast<QWidget*>(frame3_)})
        kindFrame->setEnabled(false);
    check3_->setEnabled(false);
    formLoaded_ = true;

    // readRows leaves no row current, so showRow has to follow; with an empty table showRow(0)
    // ends at position -1 and shows blank texts.
    readRows();
    showRow(0);
}

MacroWindow::~MacroWindow() = default;

void MacroWindow::connectControls() {
    for (int i = 0; i < 4; ++i) {
        // toggled also fires for the button that loses its check, so only the one switched on sets
        // the enabling.
        connect(optType_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optTypeClick(i);
        });
    }
    connect(check2_, &QCheckBox::toggled, this, &MacroWindow::check2Click);
    connect(check3_, &QCheckBox::toggled, this, &MacroWindow::check3Click);
    connect(combo10_, &QComboBox::currentIndexChanged, this, &MacroWindow::combo10Click);
    // activated comes only from a user's choice, so text3Change can set the entry without moving
    // to another row.
    connect(combo1_, &QComboBox::activated, this, &MacroWindow::combo1Click);
    combo1_->installEventFilter(this);
    // The navigator's own child widgets receive the mouse presses, so the filter must sit on them
    // rather than on data1_.
    for (QObject* child : data1_->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    connect(data1_, &RecordNavigator::moveRequested, this, &MacroWindow::moveToRow);
    // textEdited is not sent for setText, so showing another row's comment does not write into
    // rows_.
    connect(text4_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (current_ >= 0)
            rows_[current_].comment = text;
    });
    // Mouse presses in a list arrive at its viewport, and a filter there sees them before the list
    // changes its current line.
    list1_->viewport()->installEventFilter(this);
    // Clearing and refilling the list also changes the current line; listBusy_ keeps those changes
    // from loading steps.
    connect(list1_, &QListWidget::currentRowChanged, this, [this](int line) {
        if (!listBusy_)
            list1Click(line);
    });

    connect(txtRoom_, &QLineEdit::textEdited, this, [this] { boxEdited(txtRoom_, MacroBox::Room); });
    connect(text2_, &QLineEdit::textEdited, this, [this] { boxEdited(text2_, MacroBox::GotoTarget); });
    // Same order as text1_: level, minutes, seconds, hours. Changing one order without the other
    // gives a box the wrong rule.
    const MacroBox rules[] = {MacroBox::Level, MacroBox::Minutes, MacroBox::Seconds, MacroBox::Hours};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edited = text1_[i];
        const MacroBox rule = rules[i];
        connect(edited, &QLineEdit::textEdited, this, [this, edited, rule] { boxEdited(edited, rule); });
    }

    connect(command3_, &QPushButton::clicked, this, &MacroWindow::command3Click);
    connect(command4_, &QPushButton::clicked, this, &MacroWindow::command4Click);
    connect(command5_, &QPushButton::clicked, this, &MacroWindow::command5Click);
    connect(command6_, &QPushButton::clicked, this, &MacroWindow::command6Click);
    // Index 0 is the transfer of all macros, index 1 that of the current row.
    for (int i = 0; i < 2; ++i) {
        connect(cmdUpload_[i], &QPushButton::clicked, this, [this, i] { cmdUploadClick(i); });
        connect(cmdDownload_[i], &QPushButton::clicked, this, [this, i] { cmdDownloadClick(i); });
    }
}

// ---- Rows ----

const MacroRow* MacroWindow::currentRow() const {
    // The pointer goes into rows_ and is no longer valid once readRows has replaced the list.
    return current_ >= 0 && current_ < rows_.size() ? &rows_[current_] : nullptr;
}

// Replaces all rows without writing anything, so held changes must be written before. It leaves
// current_ at -1, and a caller has to use showRow next. A failed read empties the list, so no old
// row can be written later; the result is true only when there is at least one row.
bool MacroWindow::readRows() {
    QString error;
    std::optional<QList<MacroRow>> rows = readMacroRows(databasePath_, &error);
    if (!rows) {
        showMessage(error, MessageButtons::Ok, MessageIcon::Exclamation);
        rows_.clear();
        current_ = -1;
        return false;
    }
    rows_ = std::move(*rows);
    current_ = -1;
    return !rows_.isEmpty();
}

bool MacroWindow::leaveRow() {
    const MacroRow* row = currentRow();
    // No row or no change counts as success, so callers can go on.
    if (!row || sameTexts(*row, storedRow_))
        return true;
    QString error;
    if (!writeMacroRow(databasePath_, *row, &error)) {
        showMessage(error, MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    // The snapshot moves only after a successful write; after a failure the row still differs and
    // the next leaveRow tries again.
    storedRow_ = *row;
    return true;
}

void MacroWindow::submitPendingEdits() {
    leaveRow();
}

void MacroWindow::moveToRow(int position) {
    // The range is tested first, so an impossible position writes nothing. A failed write keeps
    // the window on its row with the edits still held.
    if (position < 0 || position >= rows_.size() || !leaveRow())
        return;
    showRow(position);
}

// Shows a row without writing the one before it, so callers use leaveRow or readRows first. A
// position out of range becomes -1.
void MacroWindow::showRow(int position) {
    current_ = position >= 0 && position < rows_.size() ? position : -1;
    // Taken before updateStepList pads the texts: a row stored with short texts then differs from
    // its snapshot and is written in full by the next leaveRow.
    storedRow_ = current_ >= 0 ? rows_[current_] : MacroRow();
    data1_->setPosition(current_, static_cast<int>(rows_.size()));
    showStoredText(text4_, storedRow_.comment);
    text3Change();
    updateStepList();
}

void MacroWindow::text3Change() {
    const QString number = currentRow() ? currentRow()->macroNum : QString();
    data1_->setCaption(QStringLiteral("Macro ") + number);
    // While the user works in the combo box its entry is left alone; otherwise it follows the row
    // shown.
    if (comboActive_)
        return;
    // Entries count from 0 and macro numbers from 1: number 7 gives entry 6. A number without an
    // entry, such as 65 among 64, clears the choice.
    const qint64 entry = roundHalfEven(numericValue(number, NumberBlanks::Anywhere)) - 1;
    combo1_->setCurrentIndex(entry >= 0 && entry < combo1_->count() ? static_cast<int>(entry) : -1);
}

// The entry is used as a position in stored order, not looked up by macro number.
void MacroWindow::combo1Click(int index) {
    if (!formLoaded_ || !comboActive_)
        return;
    // Entries past the table's last row move nowhere.
    moveToRow(index);
}

// Rebuilds the list from the row in memory and selects the same line again, which also reloads the
// editor. When no line was selected, the editor keeps what it shows.
void MacroWindow::updateStepList() {
    const int remembered = list1_->currentRow();
    listBusy_ = true;
    list1_->clear();
    QString data1;
    QString data2;
    if (current_ >= 0) {
        // Short texts are padded in the row too, so what the list shows is what is stored and sent.
        MacroRow& row = rows_[current_];
        row.data1 = paddedMacroHalf(row.data1);
        row.data2 = paddedMacroHalf(row.data2);
        data1 = row.data1;
        data2 = row.data2;
    } else {
        data1 = data2 = paddedMacroHalf(QString());
    }
    list1_->addItems(macroStepLines(data1, data2));
    listBusy_ = false;
    // The list was cleared, so this counts as a change of line and runs list1Click, now that
    // listBusy_ is off. That refreshes stepBuffer_ and shownAsStored_ after a save, a deletion or
    // a change of row.
    if (remembered >= 0)
        list1_->setCurrentRow(remembered);
}

// ---- Steps ----

void MacroWindow::list1MouseDown() {
    if (stepShown_ && stepBuffer_ != saveOpts(fieldsFromControls()).digits) {
        // A step stored as empty is not asked about: it is saved when its enabled box has been
        // ticked and dropped otherwise. A step in use needs a Yes.
        const bool empty = (stepBufferBytes(stepBuffer_)[0] & kEmptyStepBit) != 0;
        const bool save =
            empty ? check1_->isChecked()
                  : showMessage(QStringLiteral("Save Changes?"), MessageButtons::YesNo, MessageIcon::Question,
                                QStringLiteral("Save")) == MessageAnswer::Yes;
        if (save)
            command3Click();
    }
    // Loads the old line again. A press on the same line changes no current line, so only this
    // call puts the stored values back after a No.
    list1Click(list1_->currentRow());
}

void MacroWindow::list1Click(int line) {
    if (line > kLastStepLine) {
        showMessage(kFixedLinesText, MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Information"));
        // Selecting the last step sends currentRowChanged again, and that nested call loads the
        // step; this one must stop here.
        list1_->setCurrentRow(kLastStepLine);
        return;
    }
    if (line < 0)
        return;
    const MacroRow* row = currentRow();
    // Without a row the editor is given a step of zeros.
    stepBuffer_ =
        row ? macroStepDigits(row->data1, row->data2, line) : QString(kStepDigits, QLatin1Char('0'));
    selectedStep_ = line;
    loadStepIntoEditor();
    // The step as the editor shows it stored: what Save would write while nothing is changed.
    shownAsStored_ = encodeStep(fieldsFromControls()).digits;
}

// Compares with shownAsStored_, the editor's own encoding at load time, rather than with the
// stored digits, so a step that merely encodes differently from its stored form is no change. Uses
// encodeStep and shows no message itself.
std::optional<UnsavedChanges> MacroWindow::unsavedChanges(bool allMacros) const {
    const MacroRow* row = currentRow();
    if (!row || !stepShown_ || selectedStep_ < 0)
        return std::nullopt;
    // A value Save would refuse is a change of its own; so is a pasted step, until it is saved.
    const StepEncoding shown = encodeStep(fieldsFromControls());
    if (shown.errors == 0 && shown.digits == shownAsStored_)
        return std::nullopt;
    // Steps are counted from 1 for the user: selectedStep_ 4 of macro 7 reads as step 5 of macro
    // 7.
    const QString step = QStringLiteral("step ") + QString::number(selectedStep_ + 1);
    const QString macro = QStringLiteral("macro ") + row->macroNum.trimmed();
    const QString clock = QStringLiteral("time clock");
    const QString verb = QStringLiteral("sent");
    return UnsavedChanges{
        QStringLiteral("Step ") + QString::number(selectedStep_ + 1) + QStringLiteral(" of ") + macro,
        allMacros ? storedTransferNote(clock, verb, QStringLiteral("the macros"),
                                       step + QStringLiteral(" of ") + macro)
                  : storedTransferNote(clock, verb, macro, step)};
}

void MacroWindow::loadStepIntoEditor() {
    // loadStep starts from the controls' present values, so a field it does not set goes back to
    // its control unchanged.
    MacroStepFields fields = fieldsFromControls();
    loadStep(stepBuffer_, fields);
    showFields(fields);
    stepShown_ = true;
}

MacroStepFields MacroWindow::fieldsFromControls() const {
    MacroStepFields fields;
    fields.enabled = check1_->isChecked();
    const int kind = checkedIndex(optType_);
    // With no kind checked the field keeps its initial state, since -1 is not a valid StepKind.
    if (kind >= 0)
        fields.kind = static_cast<StepKind>(kind);
    fields.room = txtRoom_->text();
    fields.channel = cmboChannel_->currentIndex();
    fields.channelText = cmboChannel_->currentText();
    fields.command = checkedIndex(option1_);
    fields.level = text1_[0]->text();
    fields.local = option2_[1]->isChecked();
    fields.target = text2_->text();
    fields.pause = check2_->isChecked();
    fields.timeout = check3_->isChecked();
    // The boxes are not in clock order: text1_ holds level, minutes, seconds, hours, so hours is
    // index 3.
    fields.hours = text1_[3]->text();
    fields.minutes = text1_[1]->text();
    fields.seconds = text1_[2]->text();
    fields.special = combo10_->currentIndex();
    fields.action = combo11_->currentIndex();
    fields.third = combo13_->currentIndex();
    return fields;
}

void MacroWindow::showFields(const MacroStepFields& fields) {
    // Each control set to another value runs its click action, as a user's click would.
    check1_->setChecked(fields.enabled);
    // Without a kind the present choice stays.
    if (fields.kind)
        optType_[static_cast<int>(*fields.kind)]->setChecked(true);
    txtRoom_->setText(fields.room);
    cmboChannel_->setCurrentIndex(fields.channel);
    if (fields.command >= 0 && fields.command < kCommandCount)
        option1_[fields.command]->setChecked(true);
    text1_[0]->setText(fields.level);
    option2_[fields.local ? 1 : 0]->setChecked(true);
    text2_->setText(fields.target);
    check2_->setChecked(fields.pause);
    check3_->setChecked(fields.timeout);
    text1_[3]->setText(fields.hours);
    text1_[1]->setText(fields.minutes);
    text1_[2]->setText(fields.seconds);
    // Must come before combo11_ and combo13_: a changed command runs combo10Click, which refills
    // those lists and picks default entries, overwriting an earlier choice.
    combo10_->setCurrentIndex(fields.special);
    combo11_->setCurrentIndex(fields.action);
    combo13_->setCurrentIndex(fields.third);
}

void MacroWindow::command3Click() {
    saveStep();
}

// Stores the step in rows_ only; the database is written later by leaveRow. False means the row is
// unchanged, which lets an upload tell a refused save from a done one.
bool MacroWindow::saveStep() {
    // Nothing shown yet: the editor holds no step of this row to save.
    if (!stepShown_ || selectedStep_ < 0)
        return false;
    if (current_ < 0) {
        showMessage(QStringLiteral("Error in Save"), MessageButtons::Ok, MessageIcon::Critical);
        updateStepList();
        return false;
    }
    // A value the step cannot hold was reported: the editor keeps it for correction.
    const StepEncoding encoding = saveOpts(fieldsFromControls());
    if (encoding.errors > 0)
        return false;
    stepBuffer_ = encoding.digits;
    MacroRow& row = rows_[current_];
    // The first 16 steps are in data1, the rest in data2. Step index 18 goes to data2 at digit 8 *
    // (18 % 16) = 16.
    QString& half = selectedStep_ < kStepsPerHalf ? row.data1 : row.data2;
    // Padding first makes sure the digits to be replaced exist, even when the half was stored
    // short.
    half = paddedMacroHalf(half).replace(kStepDigits * (selectedStep_ % kStepsPerHalf), kStepDigits,
                                         stepBuffer_);
    updateStepList();
    return true;
}

void MacroWindow::command4Click() {
    // Copies the step as loaded, pasted or last saved; edits still only in the controls are not
    // included. The copy outlives a change of row, so a step can be carried to another macro.
    stepClipboard_ = stepBuffer_;
}

void MacroWindow::command5Click() {
    // shownAsStored_ is deliberately not renewed here: the difference is how unsavedChanges
    // recognises a pasted step. The row changes only on Save.
    stepBuffer_ = stepClipboard_;
    loadStepIntoEditor();
}

void MacroWindow::command6Click() {
    if (showMessage(QStringLiteral("Delete all macro steps.  Are you sure?"), MessageButtons::YesNo,
                    MessageIcon::Question, QStringLiteral("Delete Check")) != MessageAnswer::Yes)
        return;
    if (current_ >= 0) {
        // Only the step texts are zeroed, in memory; the comment stays, and leaveRow does the
        // writing.
        rows_[current_].data1 = QString(kMacroHalfDigits, QLatin1Char('0'));
        rows_[current_].data2 = rows_[current_].data1;
    }
    updateStepList();
}

// ---- Enabling ----

void MacroWindow::optTypeClick(int kind) {
    // Each call settles the controls of all four kinds, so the kind chosen before needs no
    // separate switching off.
    const bool instruction = kind == static_cast<int>(StepKind::Instruction);
    for (QWidget* control : {static_cast<QWidget*>(frmInst_), static_cast<QWidget*>(txtRoom_),
                             static_cast<QWidget*>(cmboChannel_), static_cast<QWidget*>(text1_[0]),
                             static_cast<QWidget*>(label4_), static_cast<QWidget*>(label8_)})
        control->setEnabled(instruction);
    for (QRadioButton* command : option1_)
        command->setEnabled(instruction);

    const bool pauseDelay = kind == static_cast<int>(StepKind::PauseDelay);
    for (QWidget* control :
         {static_cast<QWidget*>(frame1_), static_cast<QWidget*>(check2_), static_cast<QWidget*>(check3_)})
        control->setEnabled(pauseDelay);
    // Which time boxes are open depends on the two ticks as well as on the kind.
    if (pauseDelay)
        enableTimeBoxes();

    const bool jump = kind == static_cast<int>(StepKind::Goto);
    for (QWidget* control : {static_cast<QWidget*>(frame2_), static_cast<QWidget*>(option2_[0]),
                             static_cast<QWidget*>(option2_[1]), static_cast<QWidget*>(text2_)})
        control->setEnabled(jump);

    const bool special = kind == static_cast<int>(StepKind::Special);
    for (QWidget* control :
         {static_cast<QWidget*>(frame3_), static_cast<QWidget*>(combo10_), static_cast<QWidget*>(combo11_),
          static_cast<QWidget*>(combo13_), static_cast<QWidget*>(label11_[0]),
          static_cast<QWidget*>(label11_[1]), static_cast<QWidget*>(label13_)})
        control->setEnabled(special);
}

void MacroWindow::check2Click() {
    check3_->setEnabled(check2_->isChecked());
    enableTimeBoxes();
}

void MacroWindow::check3Click() {
    enableTimeBoxes();
}

void MacroWindow::enableTimeBoxes() {
    // A pause without time-out has no time.
    const bool timed = !check2_->isChecked() || check3_->isChecked();
    // Starts at 1 because text1_[0] is the level, which belongs to the instruction kind.
    for (int i = 1; i <= 3; ++i)
        text1_[i]->setEnabled(timed);
    for (QLabel* head : label3_)
        head->setEnabled(timed);
}

void MacroWindow::combo10Click(int special) {
    combo11_->clear();
    combo11_->addItems(specialActionEntries(special));
    combo11_->setCurrentIndex(special == kSpecialBeep ? 1 : 0);
    label11_[1]->setText(specialActionCaption(special));
    const QStringList third = specialThirdEntries(special);
    // Without a third list the command hides it and leaves its entries.
    label13_->setVisible(!third.isEmpty());
    combo13_->setVisible(!third.isEmpty());
    // combo13_ keeps its old entry while hidden, so fieldsFromControls still reports that index as
    // third.
    if (third.isEmpty())
        return;
    label13_->setText(specialThirdCaption(special));
    combo13_->clear();
    combo13_->addItems(third);
    combo13_->setCurrentIndex(special == kSpecialBeep ? 1 : 0);
}

void MacroWindow::boxEdited(QLineEdit* edited, MacroBox rule) {
    const QString corrected = correctedMacroBoxText(edited->text(), rule);
    // Text that needs no correction is left untouched, so typing in the middle keeps the cursor.
    // setText sends no textEdited, so the correction does not call this again.
    if (corrected == edited->text())
        return;
    edited->setText(corrected);
    edited->setCursorPosition(static_cast<int>(corrected.size()));
}

// ---- Transfers ----

void MacroWindow::cmdUploadClick(int index) {
    // Messages and transfers let other events run, and the window may be destroyed meanwhile; self
    // is tested before members are used again.
    QPointer<MacroWindow> self(this);
    // What goes to the clock is what the step list shows: the step being edited is offered for saving.
    const std::optional<QString> note =
        settleUnsavedChanges(unsavedChanges(index == 0), [this] { return saveStep(); });
    // The order matters: the step goes into the row first, then leaveRow puts the row into the
    // database that the upload reads. A missing note or a failed write stops the upload.
    if (!self || !note || !leaveRow())
        return;
    // Stays so when a single upload finds no current row, and then no closing note appears.
    TransferOutcome outcome = TransferOutcome::NoClock;
    if (index == 0) {
        UploadingProgress progress(this, clockCutNotice(u"the macros"));
        outcome = uploadAllMacros(databasePath_, progress);
        if (self)
            moveToRow(0);
    } else if (current_ >= 0) {
        // Without a progress dialog the window stays open to the user, and still cannot cut it silently.
        TransferGuard guard({this});
        // Only an upload that got under way can leave the clock holding part of the macro; one refused
        // (no clock) changed nothing, whatever an earlier transfer left gTransferOk at.
        outcome = uploadMacro(databasePath_, current_);
        if (outcome == TransferOutcome::Cancelled)
            guard.setCutNotice(clockCutNotice(u"the macro"));
        guard.end();
    }
    if (self && outcome == TransferOutcome::Done)
        showStoredSentNote(*note);
}

void MacroWindow::cmdDownloadClick(int index) {
    // Held edits must be in the database first, because the rows are read anew from it afterwards.
    if (!leaveRow())
        return;
    QPointer<MacroWindow> self(this);
    if (index == 0) {
        UploadingProgress progress(this);
        downloadAllMacros(databasePath_, progress);
        if (!self)
            return;
        // Read whatever the outcome, since a cancelled download also stores the pages it got.
        readRows();
        showRow(0);
        return;
    }
    // Remembered now because the user can move to another row during the transfer.
    const int position = current_;
    if (position < 0)
        return;
    {
        TransferGuard guard({this});
        downloadMacro(databasePath_, position);
        guard.end();
    }
    if (!self)
        return;
    // The window stayed open to the user meanwhile: only the downloaded row's step texts are taken anew.
    QString error;
    const std::optional<QList<MacroRow>> stored = readMacroRows(databasePath_, &error);
    if (!stored || position >= stored->size() || position >= rows_.size())
        return;
    // The snapshot is updated along with the row, so the downloaded texts do not count as an edit,
    // while a comment typed meanwhile still does. If another row is shown by now, storedRow_
    // belongs to that one and is left alone.
    for (MacroRow* row : {&rows_[position], position == current_ ? &storedRow_ : nullptr}) {
        if (row) {
            row->data1 = (*stored)[position].data1;
            row->data2 = (*stored)[position].data2;
        }
    }
    if (position == current_)
        updateStepList();
}

// ---- Events ----

bool MacroWindow::eventFilter(QObject* watched, QEvent* event) {
    // comboActive_ follows the combo box's focus, and a press on the navigator clears it too, so
    // the combo box follows the row even if the press does not move the focus.
    if (watched == combo1_ && event->type() == QEvent::FocusIn)
        comboActive_ = true;
    else if (watched == combo1_ && event->type() == QEvent::FocusOut)
        comboActive_ = false;
    else if (watched->parent() == data1_ && event->type() == QEvent::MouseButtonPress)
        comboActive_ = false;
    else if (watched == list1_->viewport() && event->type() == QEvent::MouseButtonPress)
        list1MouseDown();
    // The events are only observed here and still go on to their widgets; the list needs its press
    // to change the line.
    return QWidget::eventFilter(watched, event);
}

void MacroWindow::closeEvent(QCloseEvent* event) {
    leaveRow();
    QWidget::closeEvent(event);
}

void showMacroWindow() {
    // An already open window is reused with its row and edits, so it also has to be raised and
    // activated.
    auto* window = WindowRegistry::instance<MacroWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
