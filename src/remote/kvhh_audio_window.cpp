/*
 * Edits the audio zones and the virtual buttons of their sources through two record sets, zones_
 * and keys_. Showing a zone or picking a source leads to command1Click(), which rebuilds the list
 * from the key rows of that zone and source. Selecting an entry looks up its row id in
 * keyMapBookmarks_ and shows that record, which fills the id and name boxes. The rebuild processes
 * pending events on the way, so refreshing_ bars a nested one and QPointer checks notice if the
 * window has gone.
 */
#include "kvhh_audio_window.h"

#include "audio_zone_rules.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/bound_records.h"
#include "database/record_navigator.h"
#include "kvhh_add_button_window.h"
#include "stored_number.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlQuery>

namespace kestal {

namespace {

constexpr int kWindowWidth = 10980;
constexpr int kWindowHeight = 5460;
// Source n sits at 600 + (n - 1) * 375 twips, so the third row is at 1350. The name boxes, check
// boxes and option buttons all use this rule.
constexpr int kSourceRowTop = 600;
constexpr int kSourceRowTwips = 375;
// These are indexes into check1_ and equally into ZoneStatusBoxes: 0 is the zone's own box and the
// sources' boxes start at 1. Moving a box to another index changes which part of the stored status
// it stands for.
constexpr int kCopyFromZone1Box = 9;
constexpr int kIgnoreButtonsBox = 10;

const QString kZoneStatusColumn = QStringLiteral("ZoneStatus");
const QString kZoneIdColumn = QStringLiteral("ZoneID");
const QString kSourceColumn = QStringLiteral("Source");
const QString kKeyMapColumn = QStringLiteral("keyMap");
const QString kKeyNameColumn = QStringLiteral("keyName");
const QString kCommentColumn = QStringLiteral("Comment");

QString sourceColumn(int source) {
    return QStringLiteral("Source%1Name").arg(source);
}

QStringList zoneColumns() {
    QStringList columns{QStringLiteral("ZoneName"), kZoneStatusColumn};
    for (int source = 1; source <= KvhhAudioWindow::kSources; ++source)
        columns.append(sourceColumn(source));
    columns.append(kCommentColumn);
    return columns;
}

QStringList keyMapColumns() {
    return {kZoneIdColumn, kSourceColumn, kKeyMapColumn, kKeyNameColumn, kCommentColumn};
}

// A stored value that is no short number equals nothing, so such a row is left out of the list.
bool sameNumber(const QVariant& stored, int wanted) {
    const std::optional<int> value = storedShort(stored);
    return value && *value == wanted;
}

}  // namespace

KvhhAudioWindow::KvhhAudioWindow(QWidget* parent) : ReloadingWindow(parent) {
    setObjectName(QStringLiteral("frmKVHHAudio"));
    setWindowTitle(QStringLiteral("Audio Setup"));
    // Both record sets must exist before buildControls(), which binds the boxes to them.
    zones_ = new BoundRecords(QStringLiteral("KVHH_Audio"), zoneColumns(), this);
    keys_ = new BoundRecords(QStringLiteral("KVHH_Audio_KeyMap"), keyMapColumns(), this);
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

KvhhAudioWindow::~KvhhAudioWindow() = default;

void KvhhAudioWindow::buildControls() {
    data1_ = placed(new RecordNavigator(this), QStringLiteral("Data1"), 120, 120, 3840, 375);
    check1_[0] = placed(new QCheckBox(QStringLiteral("Enabled"), this), QStringLiteral("Check1_0"), 4200, 180,
                        1200, 255);
    label1_ =
        placed(new QLabel(QStringLiteral("Zone Name"), this), QStringLiteral("Label1"), 120, 630, 1080, 255);
    text1_ = placed(new QLineEdit(this), QStringLiteral("Text1"), 1200, 600, 4200, 315);
    label1_->setBuddy(text1_);
    buildSources();
    label2_ =
        placed(new QLabel(QStringLiteral("Comment"), this), QStringLiteral("Label2"), 120, 4950, 1080, 255);
    txtComment_ = placed(new QLineEdit(this), QStringLiteral("txtComment"), 1200, 4920, 5280, 315);
    label2_->setBuddy(txtComment_);
    buildButtonList();

    // The hidden boxes hold the bound fields the window shows otherwise.
    text2_ = placed(new QLineEdit(this), QStringLiteral("Text2"), 0, 0, 600, 315);
    text7_ = placed(new QLineEdit(this), QStringLiteral("Text7"), 0, 0, 600, 315);
    text6_ = placed(new QLineEdit(this), QStringLiteral("Text6"), 0, 0, 600, 315);
    text5_ = placed(new QLineEdit(this), QStringLiteral("Text5"), 0, 0, 600, 315);
    data2_ = placed(new RecordNavigator(this), QStringLiteral("Data2"), 0, 0, 3840, 375);
    for (QWidget* hidden :
         {static_cast<QWidget*>(text2_), static_cast<QWidget*>(text7_), static_cast<QWidget*>(text6_),
          static_cast<QWidget*>(text5_), static_cast<QWidget*>(data2_)})
        hidden->hide();

    zones_->bind(text1_, QStringLiteral("ZoneName"));
    zones_->bind(text2_, kZoneStatusColumn);
    for (int source = 1; source <= kSources; ++source)
        zones_->bind(txtSource_[source - 1], sourceColumn(source));
    // A source name is never stored empty: an emptied one is stored as one blank.
    for (int source = 1; source <= kSources; ++source)
        zones_->storeEmptiedAsBlank(sourceColumn(source));
    zones_->bind(txtComment_, kCommentColumn);
    zones_->setNavigator(data1_);
    keys_->bind(text7_, kZoneIdColumn);
    keys_->bind(text6_, kSourceColumn);
    keys_->bind(text5_, kKeyMapColumn);
    keys_->bind(text4_, kKeyNameColumn);
    keys_->setNavigator(data2_);

    connect(zones_, &BoundRecords::recordShown, this, [this](int row) { zoneShown(row); });
    connect(keys_, &BoundRecords::recordShown, this, [this](int row) { keyShown(row); });
    for (BoundRecords* records : {zones_, keys_})
        connect(records, &BoundRecords::saveFailed, this, [](const QString& error) { showMessage(error); });
    // textEdited comes only from typing, so filling the box from a record does not trigger it;
    // zoneShown() calls text1Change() itself for that case.
    connect(text1_, &QLineEdit::textEdited, this, [this] { text1Change(); });
    // clicked, unlike toggled, is not sent by setChecked(). text2Change() can therefore set the
    // ticks without starting check1Click() again.
    for (QCheckBox* box : check1_)
        connect(box, &QCheckBox::clicked, this, [this] { check1Click(); });
}

void KvhhAudioWindow::buildSources() {
    frame1_ = placed(new QGroupBox(QStringLiteral("Source Control"), this), QStringLiteral("Frame1"), 120,
                     1080, 6360, 3720);
    check1_[kCopyFromZone1Box] = placed(new QCheckBox(QStringLiteral("Copy From Zone 1"), frame1_),
                                        QStringLiteral("Check1_9"), 120, 270, 2160, 255);
    check1_[kIgnoreButtonsBox] = placed(new QCheckBox(QStringLiteral("Ignore Virtual Buttons"), frame1_),
                                        QStringLiteral("Check1_10"), 2400, 270, 2520, 255);
    frame2_ = placed(new QGroupBox(QStringLiteral("Button"), frame1_), QStringLiteral("Frame2"), 5040,
                     kSourceRowTop - 300, 1200, 8 * kSourceRowTwips + 420);
    sources_ = new QButtonGroup(this);
    for (int n = 1; n <= kSources; ++n) {
        const int top = kSourceRowTop + (n - 1) * kSourceRowTwips;
        txtSource_[n - 1] =
            placed(new QLineEdit(frame1_), QStringLiteral("txtSource_%1").arg(n), 120, top, 3360, 315);
        check1_[n] = placed(new QCheckBox(QStringLiteral("Enabled"), frame1_),
                            QStringLiteral("Check1_%1").arg(n), 3600, top + 30, 1200, 255);
        // The option buttons lie inside frame2_, so the frame's own top of 300 is taken off. For
        // row 1 that gives 330 in the frame, which is 630 in frame1_, level with the check box
        // beside it.
        option1_[n - 1] = placed(new QRadioButton(frame2_), QStringLiteral("Option1_%1").arg(n - 1), 480,
                                 top - (kSourceRowTop - 300) + 30, 360, 255);
        option1_[n - 1]->setToolTip(QStringLiteral("Buttons of source %1").arg(n));
        // The group id is the source number as the key map stores it, counted from 0, while the
        // source name columns count from 1. checkedId() can thus be compared with the Source
        // column directly.
        sources_->addButton(option1_[n - 1], n - 1);
    }
    connect(sources_, &QButtonGroup::idClicked, this, [this] { command1Click(); });
}

void KvhhAudioWindow::buildButtonList() {
    frame3_ = placed(new QGroupBox(QStringLiteral("Virtual Button List"), this), QStringLiteral("Frame3"),
                     6600, 120, 4260, 5160);
    list1_ = placed(new QListWidget(frame3_), QStringLiteral("List1"), 120, 300, 4020, 2880);
    label3_ = placed(new QLabel(QStringLiteral("Button ID"), frame3_), QStringLiteral("Label3"), 120, 3360,
                     1080, 255);
    combo1_ = placed(new QComboBox(frame3_), QStringLiteral("Combo1"), 1200, 3330, 2940, 315);
    combo1_->setEditable(true);
    // Otherwise Enter would add the typed text as a new entry, and the entries would no longer
    // match buttonIdEntries().
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    label3_->setBuddy(combo1_);
    label4_ =
        placed(new QLabel(QStringLiteral("Name"), frame3_), QStringLiteral("Label4"), 120, 3810, 1080, 255);
    text4_ = placed(new QLineEdit(frame3_), QStringLiteral("Text4"), 1200, 3780, 2940, 315);
    label4_->setBuddy(text4_);
    command1_ = placed(new QPushButton(QStringLiteral("refresh"), frame3_), QStringLiteral("Command1"), 120,
                       4440, 1200, 375);
    cmdAdd_ = placed(new QPushButton(QStringLiteral("Add"), frame3_), QStringLiteral("cmdAdd"), 1560, 4440,
                     1200, 375);
    cmdDelete_ = placed(new QPushButton(QStringLiteral("Delete"), frame3_), QStringLiteral("cmdDelete"), 2940,
                        4440, 1200, 375);

    // Row -1 reports that nothing is selected, which has no record to show.
    connect(list1_, &QListWidget::currentRowChanged, this, [this](int entry) {
        if (entry >= 0)
            list1Click(entry);
    });
    connect(combo1_, &QComboBox::activated, this, [this](int entry) { combo1Chosen(entry); });
    connect(combo1_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { combo1Typed(text); });
    // Leaving the id or the name shows the edit in the list.
    combo1_->installEventFilter(this);
    text4_->installEventFilter(this);
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
}

bool KvhhAudioWindow::eventFilter(QObject* watched, QEvent* event) {
    // Opening the combo's own drop-down also takes the focus away, with the popup reason. That
    // case is left out, so the list is not rebuilt while the user is still choosing an id.
    if (event->type() == QEvent::FocusOut && (watched == combo1_ || watched == text4_) &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && isLoaded()) {
        // After the focus has moved on, not inside its change.
        QPointer<KvhhAudioWindow> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->command1Click();
            },
            Qt::QueuedConnection);
    }
    return ReloadingWindow::eventFilter(watched, event);
}

void KvhhAudioWindow::formLoad() {
    combo1_->clear();
    combo1_->addItems(buttonIdEntries());
    combo1_->setCurrentIndex(-1);
    // No source is chosen until the user picks one.
    sources_->setExclusive(false);
    for (QRadioButton* option : option1_)
        option->setChecked(false);
    sources_->setExclusive(true);
    keyMapBookmarks_.clear();
    QPointer<KvhhAudioWindow> self(this);
    // The key rows are opened before the zones, because showing a zone makes command1Click() read
    // them.
    if (!keys_->open(gDatabasePath))
        showMessage(keys_->lastError());
    if (!self)
        return;
    if (!zones_->open(gDatabasePath))
        showMessage(zones_->lastError());
}

void KvhhAudioWindow::formUnload() {
    saveAll();
}

void KvhhAudioWindow::submitPendingEdits() {
    if (isLoaded())
        saveAll();
}

// The results are not looked at here: a failure reported through saveFailed is shown by the
// handler connected in buildControls().
void KvhhAudioWindow::saveAll() {
    zones_->save();
    keys_->save();
}

int KvhhAudioWindow::chosenSource() const {
    return isLoaded() ? sources_->checkedId() : -1;
}

// A zone's number is its row position from 0, or -1 for none. The ZoneID column of the key map is
// compared with this same number; only the caption adds 1.
int KvhhAudioWindow::currentZone() const {
    return zones_->current();
}

void KvhhAudioWindow::zoneShown(int row) {
    // The status is turned into ticks by hand, since filling text2_ from the record does not do
    // it. text1Change() then sets the caption and rebuilds the button list for the new zone.
    text2Change();
    text1Change();
}

void KvhhAudioWindow::text1Change() {
    const int zone = zones_->current();
    data1_->setCaption(zone >= 0 ? QStringLiteral("Zone ") + plainNumber(qint64(zone + 1)) : QString());
    command1Click();
}

void KvhhAudioWindow::text2Change() {
    const ZoneStatusBoxes boxes = zoneStatusBoxes(text2_->text());
    for (int i = 0; i < kOptionBoxes; ++i)
        check1_[i]->setChecked(boxes[i]);
}

void KvhhAudioWindow::check1Click() {
    ZoneStatusBoxes boxes{};
    for (int i = 0; i < kOptionBoxes; ++i)
        boxes[i] = check1_[i]->isChecked();
    // The boxes are packed into one number and written to the hidden bound box, which is what gets
    // saved. Reading it back then makes the ticks show exactly what that number means.
    text2_->setText(plainNumber(qint64(zoneStatusOf(boxes))));
    text2Change();
}

void KvhhAudioWindow::command1Click() {
    // A click or a queued focus change can arrive while events are processed below. It returns
    // here, so it cannot clear the list while the outer call is still filling it.
    if (refreshing_ || !isLoaded())
        return;
    refreshing_ = true;
    QPointer<KvhhAudioWindow> self(this);
    // Resets the flag on every way out, including the early returns; a flag left set would block
    // all later refreshes. The window may be gone by then, hence the pointer check.
    const auto done = qScopeGuard([self] {
        if (self)
            self->refreshing_ = false;
    });
    // Row 0 is zone 1 itself, which has no other zone to copy from.
    check1_[kCopyFromZone1Box]->setEnabled(zones_->current() != 0);
    // Walking the records writes the shown button's edits, as moving through them does.
    keys_->save();
    const int source = chosenSource();
    {
        // Clearing changes the current row. Without the blocker that could run list1Click() while
        // the list and the bookmarks are out of step.
        const QSignalBlocker block(list1_);
        list1_->clear();
    }
    keyMapBookmarks_.clear();
    processPendingEvents();
    if (!self || keys_->count() == 0)
        return;
    for (int row = 0; row < keys_->count(); ++row) {
        processPendingEvents();
        if (!self)
            return;
        // The events just processed may have removed rows, so the count from the loop's own test
        // may be out of date.
        if (row >= keys_->count())
            break;
        if (!sameNumber(keys_->value(row, kSourceColumn), source) ||
            !sameNumber(keys_->value(row, kZoneIdColumn), zones_->current()))
            continue;
        {
            const QSignalBlocker block(list1_);
            list1_->addItem(keyMapListEntry(keys_->value(row, kKeyMapColumn),
                                            keys_->value(row, kKeyNameColumn).toString()));
        }
        // Entries past the limit are still listed but have no bookmark. A missing row id is stored
        // as -1 and not skipped, which keeps the later bookmarks at the same index as their
        // entries.
        if (keyMapBookmarks_.size() < kKeyMapBookmarks)
            keyMapBookmarks_.append(keys_->rowIdOf(row).value_or(-1));
    }
    if (list1_->count() > 0)
        selectEntry(0);
}

void KvhhAudioWindow::selectEntry(int entry) {
    // Setting the row that is already current sends no signal, so the record has to be shown by a
    // direct call.
    if (list1_->currentRow() == entry)
        list1Click(entry);
    else
        list1_->setCurrentRow(entry);
}

void KvhhAudioWindow::list1Click(int entry) {
    // Bookmarks hold row ids, not positions, because positions shift when records are deleted or
    // reloaded. -1 stands for an entry beyond the bookmarks.
    const int row = entry < keyMapBookmarks_.size() ? keys_->rowOfId(keyMapBookmarks_[entry]) : -1;
    if (row >= 0) {
        keys_->show(row);
        return;
    }
    // An entry without a record: the first record, then the first entry, whose record it shows.
    keys_->show(0);
    // Moving to entry 0 calls this method again through the signal. If entry 0 is itself the one
    // without a record, it is already current, no signal comes, and the calls end.
    if (list1_->count() > 0)
        list1_->setCurrentRow(0);
}

void KvhhAudioWindow::keyShown(int row) {
    const std::optional<int> entry = buttonIdEntryOf(text5_->text());
    // This does not send activated, so showing a record does not write its id back through
    // combo1Chosen().
    if (row >= 0 && entry)
        combo1_->setCurrentIndex(*entry);
}

void KvhhAudioWindow::combo1Chosen(int entry) {
    // The combo box is not bound to a column. The id reaches the record through the hidden text5_,
    // and without a current record there is nothing to change.
    if (keys_->current() >= 0)
        text5_->setText(plainNumber(qint64(buttonIdOfEntry(entry))));
}

void KvhhAudioWindow::combo1Typed(const QString& text) {
    if (keys_->current() >= 0)
        text5_->setText(plainNumber(qint64(buttonIdOfEntry(buttonIdEntryOfText(text)))));
}

void KvhhAudioWindow::cmdAddClick() {
    auto* add = WindowRegistry::instance<KvhhAddButtonWindow>();
    add->show();
    add->raise();
    add->activateWindow();
}

void KvhhAudioWindow::cmdDeleteClick() {
    if (list1_->count() == 0)
        return;
    QPointer<KvhhAudioWindow> self(this);
    const MessageAnswer answer =
        showMessage(QStringLiteral("Delete current record.  Are you sure?"), MessageButtons::OkCancel,
                    MessageIcon::None, QStringLiteral("Delete Confirm"));
    if (!self || answer != MessageAnswer::Ok)
        return;
    // Entry and record are read after the answer, not before the question, since they may change
    // while the message is open.
    const int entry = list1_->currentRow();
    const int current = keys_->current();
    if (current < 0)
        return;
    if (keys_->count() > 1) {
        // Of rows 0 to 4, deleting row 4 shows row 3, while deleting row 2 shows row 2 again,
        // which is the former row 3.
        const bool wasLast = current == keys_->count() - 1;
        if (!keys_->remove(current)) {
            showMessage(keys_->lastError());
            return;
        }
        keys_->reload();
        keys_->show(wasLast ? current - 1 : current);
        command1Click();
        if (!self)
            return;
        // The rebuild has selected the first entry. This moves the selection back to the deleted
        // button's place: after deleting entry 1 of 3, entry 1 of the remaining 2 is selected. If
        // the last entry was deleted, the first one is taken.
        if (entry >= 0 && entry < list1_->count())
            selectEntry(entry);
        else if (list1_->count() > 0)
            selectEntry(0);
        return;
    }
    // The table keeps its last record, withdrawn from every source.
    text6_->setText(QString::number(kWithdrawnSource));
    keys_->save();
    command1Click();
}

bool KvhhAudioWindow::addVirtualButton(int zone, int source, int buttonId, const QString& name) {
    // The shown button's edits are written first, because the reload below reads the table again.
    // If they cannot be saved, nothing is inserted.
    if (!isLoaded() || !keys_->save())
        return false;
    // The row id is remembered because the record may have another position after the reload.
    const std::optional<qint64> shown = keys_->rowIdOf(keys_->current());
    {
        // The inner block ends the query and then the connection before keys_ reads the table
        // again.
        DatabaseConnection connection(gDatabasePath);
        if (!connection.isOpen())
            return false;
        QSqlQuery query(connection.database());
        if (!query.prepare(
                QStringLiteral("INSERT INTO KVHH_Audio_KeyMap (ZoneID, Source, keyMap, keyName, Comment) "
                               "VALUES (?, ?, ?, ?, ?)")))
            return false;
        // The values must follow the order of the columns in the statement. As bound values they
        // need no quoting, so a name may contain an apostrophe.
        for (const QVariant& value : {QVariant(zone), QVariant(source), QVariant(buttonId), QVariant(name),
                                      QVariant(QStringLiteral(" "))})
            query.addBindValue(value);
        if (!query.exec())
            return false;
    }
    keys_->reload();
    // Goes back to the record shown before, or to the first if there was none. command1Click()
    // then selects the first entry of the rebuilt list, if it has any.
    keys_->show(shown ? keys_->rowOfId(*shown) : 0);
    command1Click();
    return true;
}

}  // namespace kestal
