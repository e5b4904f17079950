/*
 * Lets the user pick, edit, store and upload dimming profiles. BoundRecords ties the current
 * database row to the name box and to a hidden box with the curve's text; showing a row decodes
 * that text into curve_, which the chart and the sliders then display. Edits change curve_ and set
 * curveEdited_, and encodeProfileData must put them back into the hidden box before the row is
 * left or saved. Point slider, point list and chart all meet in selectPoint, with quiet_ stopping
 * the echo of their signals. An upload smooths the curve as the name and mode demand, then writes
 * it to the modules byte by byte.
 */
#include "profile_editor_window.h"

#include "common/help.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "database/bound_records.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "profile_chart.h"
#include "profile_table.h"
#include "shell/control_panel.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>

namespace kestal::radio {

namespace {

const QString kTable = QStringLiteral("Profiles");
const QString kNameColumn = QStringLiteral("Profile Name");
const QString kDataColumn = QStringLiteral("data");
constexpr int kModuleCurveAddress = 63;  // point i goes to 63 + i; 63 itself is written 0 last
constexpr int kFirstPointShown = 32;

const QString kUploadWarning = QStringLiteral(
    "Warning. You are about to upload new data to the selected modules.\r\n"
    "Please ensure you have the correct Room and Channels selected.\r\n"
    "Loading inappropriate data can cause the modules to exhibit undesirable behaviour.\r\n"
    "IF YOU ARE UNSURE PLEASE DON'T CONTINUE!");

// Positions and widths are in twips like the window size; the height is the same 375 for every
// button.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, const QString& tip = QString()) {
    auto* made = placed(new QPushButton(caption, parent), name, left, top, width, 375);
    made->setToolTip(tip);
    return made;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
    return placed(new QLabel(caption, parent), name, left, top, width, 255);
}

}  // namespace

ProfileEditorWindow::ProfileEditorWindow(QWidget* parent)
    : QWidget(parent), records_(new BoundRecords(kTable, {kNameColumn, kDataColumn}, this)) {
    // Closing destroys the window, which is why the handlers below hold a QPointer to it across
    // message boxes and the upload.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Each newly opened editor starts with the read-only names protected again.
    gEditAllProfiles = false;
    buildControls();
    setHelpContexts();
    installHelpKey(this);
    // Range, curve and point are set after the controls exist, since they act on them, and before
    // connectControls, so that no handler takes this set-up for user input. The curve must precede
    // selectPoint, which reads the level of the point.
    setRange(1, kProfilePoints - 1);
    curve_ = defaultProfileCurve();
    selectPoint(kFirstPointShown);
    connectControls();
    new FormActivation(this, [this] { refreshProfileList(); });

    // Bindings and signal handlers are in place before open, so that a row shown or an error
    // reported during it would reach the window.
    records_->bind(text1_, kNameColumn);
    records_->bind(profileData_, kDataColumn);
    connect(records_, &BoundRecords::recordShown, this, [this](int row) { rowShown(row); });
    connect(records_, &BoundRecords::saveFailed, this, [](const QString& error) { showMessage(error); });
    if (!records_->open(gDatabasePath))
        showMessage(records_->lastError());
}

ProfileEditorWindow::~ProfileEditorWindow() = default;

void ProfileEditorWindow::buildControls() {
    setObjectName(QStringLiteral("ProfileEditor"));
    setWindowTitle(QStringLiteral("KIVO Profile Editor"));
    setFixedSize(twipsToPixels(11400), twipsToPixels(6660));

    lstProfiles_ = placed(new QListWidget(this), QStringLiteral("lstProfiles"), 120, 120, 3120, 3600);
    text1_ = placed(new QLineEdit(this), QStringLiteral("Text1"), 120, 3840, 3120, 315);
    text1_->setMaxLength(50);
    // The filter catches the moment the name box loses focus.
    text1_->installEventFilter(this);
    // Never visible: it carries the stored 64-character text of the curve between the record and
    // decodeProfileData and encodeProfileData.
    profileData_ = placed(new QLineEdit(this), QStringLiteral("profileData"), 120, 3840, 600, 315);
    profileData_->hide();
    auto* add = button(this, QStringLiteral("cmdAddPlate"), QStringLiteral("Add"), 120, 4260, 840);
    auto* remove = button(this, QStringLiteral("cmdDelete"), QStringLiteral("Delete"), 1080, 4260, 960);
    auto* update =
        button(this, QStringLiteral("cmdUpdateList"), QStringLiteral("Update List"), 2160, 4260, 1080);
    connect(add, &QPushButton::clicked, this, [this] { cmdAddPlateClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(update, &QPushButton::clicked, this, [this] { refreshProfileList(); });

    auto* control = placed(new QGroupBox(QStringLiteral("Profile Control"), this), QStringLiteral("Frame2"),
                           120, 4800, 3120, 840);
    setHelpContext(control, 4080);
    const char* const captions[2] = {"Disable", "Enable"};
    const char* const tips[2] = {"Disables the currently stored profile.  This command has immediate effect.",
                                 "Enables the currently stored profile.  This command has immediate effect."};
    // Enable is created first, so it also comes first in the tab order. The index doubles as the
    // value passed to command3Click: 1 switches the profile on, 0 off.
    for (int index : {1, 0}) {
        auto* use =
            button(control, QStringLiteral("Command3_%1").arg(index), QString::fromLatin1(captions[index]),
                   index == 1 ? 120 : 1620, 330, 1380, QString::fromLatin1(tips[index]));
        connect(use, &QPushButton::clicked, this, [this, index] { command3Click(index); });
    }
    label(this, QStringLiteral("Label5"), QStringLiteral("* Denotes no smoothing before upload"), 120, 5820,
          3360);

    buildCurveControls();
    buildInterpolationControls();
}

void ProfileEditorWindow::buildCurveControls() {
    label(this, QStringLiteral("Label3"), QStringLiteral("Light Output"), 3300, 120, 1140);
    slider1_ = placed(new QSlider(Qt::Vertical, this), QStringLiteral("Slider1"), 3630, 420, 480, 4200);
    // The slider holds the negated level, so every reader and writer of its value changes the
    // sign: -70 stands for 70 percent.
    slider1_->setRange(-100, 0);
    slider1_->setPageStep(10);
    slider1_->setTickInterval(10);
    slider1_->setTickPosition(QSlider::TicksBothSides);
    slider1_->setInvertedAppearance(true);  // -100, a level of 100 %, at the top

    chart_ = placed(new ProfileChart(this), QStringLiteral("MSChart1"), 4500, 120, 5460, 4500);
    slider2_ = placed(new QSlider(Qt::Horizontal, this), QStringLiteral("Slider2"), 4500, 4680, 5460, 420);
    // The value is the point number itself, unlike the rows of List1, which run from 0.
    slider2_->setRange(1, kProfilePoints);
    slider2_->setPageStep(5);
    slider2_->setTickInterval(8);
    slider2_->setTickPosition(QSlider::TicksBelow);
    slider2_->setToolTip(
        QStringLiteral("To select blue interpolation range hold SHIFT key down and drag the pointer"));
    // Press and release are intercepted to set the interpolation range; see eventFilter.
    slider2_->installEventFilter(this);
    label(this, QStringLiteral("Label2"), QStringLiteral("Control Input"), 6630, 5130, 1200);

    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), 10080, 120, 1200, 4980);
    for (int point = 1; point <= kProfilePoints; ++point)
        list1_->addItem(pointListEntry(point));
}

void ProfileEditorWindow::buildInterpolationControls() {
    auto* frame = placed(new QGroupBox(QStringLiteral("Interpolation"), this), QStringLiteral("Frame1"), 3360,
                         5400, 4680, 1140);
    setHelpContext(frame, 4070);
    label(frame, QStringLiteral("Label1"), QStringLiteral("Mode"), 120, 330, 600);
    combo1_ = placed(new QComboBox(frame), QStringLiteral("Combo1"), 720, 300, 1800, 315);
    // The order must match the values of InterpolationMode, because mode() casts the index
    // directly.
    combo1_->addItems(
        {QStringLiteral("None"), QStringLiteral("Straight Line"), QStringLiteral("Sine Function")});
    combo1_->setCurrentIndex(int(InterpolationMode::SineFunction));
    check2_ = placed(new QCheckBox(QStringLiteral("Force Monotonic"), frame), QStringLiteral("Check2"), 2640,
                     330, 1920, 285);
    check2_->setToolTip(QStringLiteral("prevents an increasing input causing a decresing output"));
    check2_->setChecked(true);
    auto* fullRange = button(frame, QStringLiteral("Command4"), QStringLiteral("Full Range"), 120, 690, 1440,
                             QStringLiteral("Selects interpolation over the full range (default setting)"));
    // The second argument is a length, not an end: 1 + 63 gives point 64.
    connect(fullRange, &QPushButton::clicked, this, [this] { setRange(1, kProfilePoints - 1); });

    command5_ = button(this, QStringLiteral("Command5"), QStringLiteral("Smooth Curve"), 8160, 5460, 1560,
                       QStringLiteral("Smooths the current profile"));
    connect(command5_, &QPushButton::clicked, this, [this] { command5Click(); });
    auto* upload = button(this, QStringLiteral("Command1"), QStringLiteral("Upload"), 8160, 5940, 1560,
                          QStringLiteral("Transmits Profile to the Dimmers addressed in the main panel"));
    connect(upload, &QPushButton::clicked, this, [this] { command1Click(); });
    auto* help = button(this, QStringLiteral("Command6"), QStringLiteral("Help"), 9840, 5460, 1440);
    connect(help, &QPushButton::clicked, this, [this] {
        // Help opens for the control that has the focus, or for the window as a whole when the
        // focus is elsewhere or nowhere.
        QWidget* focused = QApplication::focusWidget();
        showContextHelp(focused && focused->window() == this ? focused : this);
    });
}

void ProfileEditorWindow::setHelpContexts() {
    setHelpContext(this, 4000);
    // These two are found by object name, so the names given when they were built must stay in
    // step with this list.
    for (const char* name : {"Command1", "Command5"})
        setHelpContext(findChild<QWidget*>(QString::fromLatin1(name)), 4015);
    setHelpContext(slider1_, 4040);
    setHelpContext(slider2_, 4050);
    setHelpContext(text1_, 4060);
    setHelpContext(list1_, 4090);
}

void ProfileEditorWindow::connectControls() {
    // A click on the entry already current changes no row, so the click needs its own connection.
    // A click on another entry arrives through both; the second call finds the row already shown
    // and only checks the name.
    connect(lstProfiles_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { profileChosen(lstProfiles_->row(item)); });
    connect(lstProfiles_, &QListWidget::currentRowChanged, this, [this](int index) {
        if (!quiet_)
            profileChosen(index);
    });
    // Runs for typed text and for text set by the records alike, so the protection follows the
    // name at once.
    connect(text1_, &QLineEdit::textChanged, this, [this] { nameChanged(); });
    connect(list1_, &QListWidget::currentRowChanged, this, [this](int entry) {
        // An entry of -1 means that the list has no current row, which names no point.
        if (!quiet_ && entry >= 0)
            selectPoint(entry + 1);
    });
    connect(slider2_, &QSlider::valueChanged, this, [this](int value) {
        // The pop-up appears only while the handle is held, not when the value is set by keys or
        // by code.
        if (slider2_->isSliderDown())
            QToolTip::showText(QCursor::pos(), pointPopupText(), slider2_);
        if (!quiet_)
            selectPoint(value);
    });
    connect(slider1_, &QSlider::valueChanged, this, [this](int value) {
        if (slider1_->isSliderDown())
            QToolTip::showText(QCursor::pos(), levelPopupText(), slider1_);
        if (!quiet_)
            levelChosen(value);
    });
    connect(chart_, &ProfileChart::pointSelected, this, [this](int point) { selectPoint(point); });
}

InterpolationMode ProfileEditorWindow::mode() const {
    // A combo box without a selection reports -1, which is treated as None.
    return InterpolationMode(std::max(0, combo1_->currentIndex()));
}

QString ProfileEditorWindow::pointPopupText() const {
    return controlInputPopupText(slider2_->value());
}

QString ProfileEditorWindow::levelPopupText() const {
    return percentPopupText(-slider1_->value());
}

// ---- Rows ----

void ProfileEditorWindow::refreshProfileList() {
    // The list position is remembered only if its entry is really selected; -1 leaves the list
    // without a choice after the reload.
    const int remembered = lstProfiles_->currentItem() && lstProfiles_->currentItem()->isSelected()
                               ? lstProfiles_->currentRow()
                               : -1;
    // Pending edits go to the database first, since the reload reads the rows from there.
    storeRow();
    // Row numbers can shift with the reload, so the record is found again by its id.
    const std::optional<qint64> currentId = records_->rowIdOf(records_->current());
    if (!records_->reload())
        return;
    {
        // Clearing and filling would otherwise call profileChosen while list and bookmarks do not
        // match yet.
        const QSignalBlocker quiet(lstProfiles_);
        lstProfiles_->clear();
        profileBookmarks_.clear();
        for (int row = 0; row < records_->count(); ++row) {
            lstProfiles_->addItem(records_->value(row, kNameColumn).toString().trimmed());
            // Entry n of the bookmarks belongs to list row n; both are filled together and must
            // stay the same length.
            profileBookmarks_.append(records_->rowIdOf(row).value_or(-1));
        }
    }
    // Back to the record shown before, or to the first row when it had no id or its id is not
    // found.
    records_->show(std::max(0, currentId ? records_->rowOfId(*currentId) : 0));
    // The place counts here, not the record: with entry 3 of four remembered and three left, 3 < 3
    // fails and entry 0 is chosen. A remembered -1 passes the test and stays -1.
    const int index = remembered < lstProfiles_->count() ? remembered : 0;
    if (index < 0) {
        lstProfiles_->setCurrentRow(-1);
        return;
    }
    {
        const QSignalBlocker quiet(lstProfiles_);
        lstProfiles_->setCurrentRow(index);
    }
    // Called by hand because the signal was blocked just above.
    profileChosen(index);
}

void ProfileEditorWindow::profileChosen(int index) {
    // From list position to record id to present row; a position without a bookmark gives -1 and
    // ends in the fallback below.
    const int row =
        index >= 0 && index < profileBookmarks_.size() ? records_->rowOfId(profileBookmarks_[index]) : -1;
    if (row >= 0 && row == records_->current()) {
        nameChanged();  // chosen again: only the read-only state is looked at anew
        return;
    }
    if (row >= 0) {
        showRow(row);
        return;
    }
    // A position that cannot be restored: the first row and entry.
    showRow(0);
    if (lstProfiles_->count() > 0) {
        const QSignalBlocker quiet(lstProfiles_);
        lstProfiles_->setCurrentRow(0);
    }
}

void ProfileEditorWindow::showRow(int row) {
    // Must come before the move, while curve_ still belongs to the row being left.
    encodeProfileData();
    records_->show(row);
}

void ProfileEditorWindow::storeRow() {
    // The record sees only the bound boxes, so the curve has to be turned into text before the
    // save.
    encodeProfileData();
    records_->save();
}

void ProfileEditorWindow::submitPendingEdits() {
    storeRow();
}

void ProfileEditorWindow::rowShown(int row) {
    // No record is shown, so the controls keep what they have.
    if (row < 0)
        return;
    nameChanged();
    decodeProfileData();
}

void ProfileEditorWindow::nameChanged() {
    profileReadOnly_ = isReadOnlyProfileName(text1_->text(), gEditAllProfiles);
    // Only the means of changing the profile are disabled. Point slider, point list and chart stay
    // usable, so a protected curve can still be inspected.
    for (QWidget* control : std::initializer_list<QWidget*>{text1_, slider1_, command5_})
        control->setEnabled(!profileReadOnly_);
}

void ProfileEditorWindow::decodeProfileData() {
    // A stored text that is not 64 characters long shows as the default curve. With curveEdited_
    // cleared next, that substitute is not written back unless the user edits it.
    curve_ = decodeProfileCurveText(profileData_->text()).value_or(defaultProfileCurve());
    curveEdited_ = false;
    showCurve();
    showLevelOfCurrentPoint();
}

void ProfileEditorWindow::encodeProfileData() {
    // A curve only shown is left as stored (also one that reads as the default curve).
    if (profileReadOnly_ || records_->current() < 0 || !curveEdited_)
        return;
    profileData_->setText(encodeProfileCurveText(curve_));
}

// ---- The curve ----

void ProfileEditorWindow::showCurve() {
    chart_->setCurve(curve_);
}

void ProfileEditorWindow::showLevelOfCurrentPoint() {
    // Without the blocker, setting the slider would call levelChosen, which would mark the curve
    // as edited and interpolate it merely because a point was selected.
    const QSignalBlocker quiet(slider1_);
    slider1_->setValue(-int(roundHalfEven(curve_[currentPoint_ - 1])));
}

void ProfileEditorWindow::selectPoint(int point) {
    currentPoint_ = std::clamp(point, 1, kProfilePoints);
    chart_->setCurrentPoint(currentPoint_);
    // Slider and list both lead back to selectPoint when their value changes; the flag keeps these
    // two updates from calling it again.
    quiet_ = true;
    slider2_->setValue(currentPoint_);
    list1_->setCurrentRow(currentPoint_ - 1);
    quiet_ = false;
    // Comes last because it reads the level of the point just stored in currentPoint_.
    showLevelOfCurrentPoint();
}

void ProfileEditorWindow::levelChosen(int sliderValue) {
    // The new level must be in the curve before the interpolation, which starts from the current
    // point's value.
    curve_[currentPoint_ - 1] = -sliderValue;
    curveEdited_ = true;
    interpolateProfile(curve_, currentPoint_, range_, mode(), check2_->isChecked());
    showCurve();
}

void ProfileEditorWindow::setRange(int start, int length) {
    // setRange(20, 10) covers points 20 to 30; a length of 0 leaves a single point with nothing to
    // interpolate.
    range_ = {start, start + length};
    chart_->setRange(range_);
}

void ProfileEditorWindow::slider2MouseDown(Qt::KeyboardModifiers modifiers) {
    // Shift must be the only modifier held. The range then shrinks to the slider's position and
    // grows from there at the release.
    if (modifiers == Qt::ShiftModifier)
        setRange(slider2_->value(), 0);
}

void ProfileEditorWindow::slider2MouseUp(Qt::KeyboardModifiers modifiers) {
    const int value = slider2_->value();
    const int start = range_.start;
    const int length = range_.end - range_.start;
    if (modifiers == Qt::ShiftModifier) {
        // Pressed at 20 and released at 35, this gives 20 to 35. Released to the left of the
        // start, the range stays the single point of the press.
        if (value - start >= 0)
            setRange(start, value - start);
    } else if (value < start) {
        // A plain release below the range shifts it and keeps its length: 20 to 40 released at 10
        // becomes 10 to 30.
        setRange(value, length);
    } else if (value > start + length) {
        // A plain release above the range moves only the end: 20 to 40 released at 50 becomes 20
        // to 50. A release inside changes nothing.
        setRange(start, value - start);
    }
}

void ProfileEditorWindow::command5Click() {
    // Smooths all inner points of the profile, not just the selected range.
    smoothProfile(curve_);
    curveEdited_ = true;
    showCurve();
    // The current point may have a new level, so its slider is set again.
    showLevelOfCurrentPoint();
}

// ---- Profiles ----

void ProfileEditorWindow::cmdAddPlateClick() {
    // The row on screen is stored before the table is changed behind it and the list is read
    // again.
    storeRow();
    if (addNewProfile(gDatabasePath) == NewProfileResult::NameTaken) {
        // The window can be closed and destroyed while the message box is open; the pointer then
        // turns null and no member may be used.
        QPointer<ProfileEditorWindow> self(this);
        showMessage(
            QStringLiteral("There is already a profile calles 'New Profile'.  Rename it before adding a "
                           "new profile"),
            MessageButtons::Ok, MessageIcon::Information);
        if (!self)
            return;
    }
    refreshProfileList();
}

void ProfileEditorWindow::cmdDeleteClick() {
    if (profileReadOnly_) {
        showMessage(QStringLiteral("Profile is read only."), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Warning"));
        return;
    }
    QPointer<ProfileEditorWindow> self(this);
    if (showMessage(QStringLiteral("Delete current record.  Are you sure?"), MessageButtons::OkCancel,
                    MessageIcon::None, QStringLiteral("Delete Confirm")) != MessageAnswer::Ok ||
        !self)
        return;
    // Read after the question has been answered, so it is the row current at that moment.
    const int row = records_->current();
    // The table must keep at least one profile, so a single remaining record is refused.
    if (records_->count() <= 1 || row < 0) {
        showMessage(QStringLiteral("Can't delete the last record.  Edit it rather than deleting it."),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Warning"));
        return;
    }
    if (!records_->remove(row))
        return;
    // The next record has moved into the deleted one's place. If the last was deleted, the one
    // before is shown: removing row 3 of four leaves three, so row 2.
    records_->show(row < records_->count() ? row : row - 1);
    // The list keeps the deleted entry's place, or goes to its first entry when that place is gone.
    refreshProfileList();
}

// ---- The modules ----

void ProfileEditorWindow::command1Click() {
    // Both questions and the transfer can outlive the window, so it is checked after each of them
    // before a member is used.
    QPointer<ProfileEditorWindow> self(this);
    if (!roomZeroWriteConfirmed(addressedRoomText()) || !self)
        return;
    if (showMessage(kUploadWarning, MessageButtons::OkCancel, MessageIcon::Exclamation,
                    QStringLiteral("Uploading Warning")) != MessageAnswer::Ok ||
        !self)
        return;
    ModuleUpload upload({this}, u"the dimming profile", QStringLiteral("Calculating Data"), kProfilePoints);
    if (!upload.started())
        return;
    // The window may have gone while the upload was being started; the upload still has to be
    // ended.
    if (!self) {
        upload.end();
        return;
    }
    // The target modules are addressed before the first byte is written.
    addressMainWindowModules();
    const int passes = uploadSmoothingPasses(text1_->text(), mode(), profileReadOnly_);
    // Smooths curve_ itself, so the chart is redrawn afterwards to show what is really sent.
    const ProfileBytes bytes = profileUploadBytes(curve_, passes);
    showCurve();
    upload.setCaption(QStringLiteral("Uploading Data"));
    for (int point = 1; point <= kProfilePoints; ++point) {
        upload.setValue(point);
        // Cleared before each write, so that no flag left over from the previous byte is carried
        // into this one.
        gReplyReceived = false;
        // Moves the marker, slider and list along with the transfer as a sign of progress.
        selectPoint(point);
        // Point 1 goes to address 64 and point 64 to address 127.
        writeEepromByte(kModuleCurveAddress + point, bytes[point - 1]);
        // The window is tested first, because the next round would call selectPoint on it; a
        // failed transfer ends the loop too.
        if (!self || !gTransferOk)
            break;
    }
    if (self)
        writeEepromByte(kModuleCurveAddress, 0);
    upload.end();
}

void ProfileEditorWindow::command3Click(int index) {
    // The address line has to go out first, as the data line names no address of its own. Index 1
    // sends a 1 and index 0 a 0.
    sendToMainWindowModules(profileUseAddressLine() + QLatin1Char('\r'));
    sendCommandLine(profileUseDataLine(index == 1));
}

// ---- Events ----

bool ProfileEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == text1_ && type == QEvent::FocusOut) {
        // Leaving the name box shows the stored curve; a writable one is stored from the chart first.
        encodeProfileData();
        // Reading the text back replaces the curve by its stored form, so the chart now shows
        // whole percentages. It also clears curveEdited_; the edit itself is by then in the bound
        // box.
        decodeProfileData();
    } else if (watched == slider2_ &&
               (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        // The slider moves first; the range follows where it stopped.
        const Qt::KeyboardModifiers modifiers = static_cast<QMouseEvent*>(event)->modifiers();
        // The event is delivered to the slider by hand. With the filter still installed, sendEvent
        // would come straight back here without end.
        slider2_->removeEventFilter(this);
        QCoreApplication::sendEvent(slider2_, event);
        slider2_->installEventFilter(this);
        if (type == QEvent::MouseButtonPress)
            slider2MouseDown(modifiers);
        else
            slider2MouseUp(modifiers);
        // The slider has already handled the event; returning false would deliver it a second
        // time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProfileEditorWindow::closeEvent(QCloseEvent* event) {
    // Stored while the controls and records still exist, since the window is destroyed once the
    // close is accepted.
    storeRow();
    QWidget::closeEvent(event);
}

ProfileEditorWindow* showProfileEditor() {
    QPointer<ProfileEditorWindow> window = WindowRegistry::instance<ProfileEditorWindow>();
    // The pointer may be null, in which case nothing is raised and the caller receives null.
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return window;
}

}  // namespace kestal::radio
