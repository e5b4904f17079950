/*
 * Runs the clone dialog in steps: open blanks the boxes and stores the clone type, Next fills the
 * boxes from the source device, an announced device enables Add, and Add hands the boxes to
 * cloneDevice. The dialog keeps its values in its controls; a click copies the boxes into a
 * CommissioningBoxes and lets the planning functions work on that copy. The device windows reach
 * the dialog through the seams set at the end, so registerClonePlateDialog has to run before they
 * use them.
 */
#include "clone_plate_window.h"

#include "common/twips_placement.h"
#include "setup_announcement.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace kestal {

namespace {

constexpr int kWindowWidth = 7485;
constexpr int kWindowHeight = 4500;
constexpr int kMargin = 120;
constexpr int kFrameWidth = 3900;
constexpr int kFrameHeight = 1035;
constexpr int kFieldsTop = kMargin + kFrameHeight + kMargin;
constexpr int kLabelWidth = 1500;
constexpr int kBoxLeft = 1740;
constexpr int kBoxWidth = 2280;
constexpr int kRowStep = 420;
constexpr int kBoxHeight = 315;
constexpr int kButtonLeft = 4260;
constexpr int kButtonWidth = 1815;
constexpr int kButtonHeight = 375;

QLineEdit* field(QWidget* parent, const char* labelName, const char* caption, const char* boxName, int top) {
    placed(new QLabel(QString::fromLatin1(caption), parent), QString::fromLatin1(labelName), kMargin, top,
           kLabelWidth, kBoxHeight);
    return placed(new QLineEdit(parent), QString::fromLatin1(boxName), kBoxLeft, top, kBoxWidth, kBoxHeight);
}

}  // namespace

ClonePlateWindow::ClonePlateWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmClonePlate"));
    setWindowTitle(QStringLiteral("Clone Plate"));
    buildControls();
    connectControls();
}

void ClonePlateWindow::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    // Holds the clone type that cloneType() reads for Next, Add and awaits; it stays hidden, so
    // only code sets it.
    txtType_ = new QLineEdit(this);
    txtType_->setObjectName(QStringLiteral("txtType"));
    txtType_->hide();

    auto* frame = placed(new QGroupBox(QStringLiteral("Clone Type"), this), QStringLiteral("Frame1"), kMargin,
                         kMargin, kFrameWidth, kFrameHeight);
    optAdd_ = placed(new QRadioButton(QStringLiteral("Add a new clone plate"), frame),
                     QStringLiteral("optAddType_1"), kMargin, 300, kFrameWidth - 2 * kMargin, kBoxHeight);
    // Both buttons have the frame as parent, so Qt unchecks one when the other is checked. This
    // one ends at 300 + 315 + 60 + 315 = 990 of the frame's 1035.
    optReplace_ = placed(new QRadioButton(QStringLiteral("Replace Missing Plate"), frame),
                         QStringLiteral("optAddType_0"), kMargin, 300 + kBoxHeight + 60,
                         kFrameWidth - 2 * kMargin, kBoxHeight);
    cmdNext_ = placed(new QPushButton(QStringLiteral("Next >>>"), this), QStringLiteral("cmdNext"),
                      kButtonLeft, kMargin + 450, kButtonWidth, kButtonHeight);

    int top = kFieldsTop;
    txtUid_ = field(this, "Label1", "Unique ID", "txtUid", top);
    command3_ = placed(new QPushButton(QStringLiteral("Next Free UID"), this), QStringLiteral("Command3"),
                       kButtonLeft, top - 30, kButtonWidth, kButtonHeight);
    top += kRowStep;
    txtRoom_ = field(this, "Label2", "Room Number", "txtRoom", top);
    top += kRowStep;
    txtName_ = field(this, "Label3", "Name", "txtName", top);
    // QLineEdit cuts text set by code to this length too, so a copied name also stays within the
    // limit.
    txtName_->setMaxLength(kMaxStoredNameLength);
    top += kRowStep;
    txtDevice_ = field(this, "Label6", "Device Number", "txtDevice", top);
    cmdNextFreeDev_ =
        placed(new QPushButton(QStringLiteral("Next Free Device"), this), QStringLiteral("cmdNextFreeDev"),
               kButtonLeft, top - 30, kButtonWidth, kButtonHeight);
    top += kRowStep + 60;
    lblAdd_ = placed(new QLabel(this), QStringLiteral("lblAdd"), kMargin, top, kWindowWidth - 2 * kMargin,
                     kBoxHeight);
    top += kRowStep + 60;
    cmdAdd_ = placed(new QPushButton(QStringLiteral("&Add"), this), QStringLiteral("cmdAdd"), kMargin, top,
                     kButtonWidth, kButtonHeight);
    cmdQuit_ = placed(new QPushButton(QStringLiteral("Quit"), this), QStringLiteral("cmdQuit"), kButtonLeft,
                      top, kButtonWidth, kButtonHeight);
}

void ClonePlateWindow::connectControls() {
    connect(command3_, &QPushButton::clicked, this, [this] {
        CommissioningBoxes current = boxes();
        proposeFreeUid(current);
        showBoxes(current);
    });
    // proposeCloneDevice can show a message, and the window may be gone when it returns; the
    // guarded pointer keeps showBoxes from running on a destroyed dialog.
    connect(cmdNextFreeDev_, &QPushButton::clicked, this, [this] {
        CommissioningBoxes current = boxes();
        QPointer<ClonePlateWindow> self(this);
        proposeCloneDevice(current);
        if (self)
            showBoxes(current);
    });
    connect(cmdNext_, &QPushButton::clicked, this, [this] { nextClicked(); });
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(cmdQuit_, &QPushButton::clicked, this, [this] { quitClicked(); });
}

void ClonePlateWindow::open(const WiredDeviceProfile& profile) {
    // What the usage tables say of every wired type is what the proposals rest on.
    markEveryWiredTable();
    // For a source found online the start mode is Add and Replace is hidden, so mode() cannot
    // answer Replace. Otherwise both are offered with Replace checked.
    const CloneMode start = initialCloneMode(profile.cloneLabel);
    optReplace_->setVisible(start == CloneMode::Replace);
    (start == CloneMode::Add ? optAdd_ : optReplace_)->setChecked(true);
    lblAdd_->clear();
    // takeDevice leaves Add on and Next off, so a dialog opened again has to undo both before a
    // new clone.
    cmdAdd_->setEnabled(false);
    cmdNext_->setEnabled(true);
    showBoxes({});
    setCloneType(profile.cloneLabel);
    show();
    raise();
    activateWindow();
}

// Compares type codes, not texts; a box text that is no clone type has no profile and awaits
// nothing.
bool ClonePlateWindow::awaits(const WiredDeviceProfile& profile) const {
    const WiredDeviceProfile* cloned = cloneTypeProfile(cloneType());
    return cloned && cloned->typeCode == profile.typeCode;
}

// Does not compare the type with the clone type, so the caller has to ask awaits first. With Next
// off, the source can no longer refill the boxes before Add.
void ClonePlateWindow::takeDevice(const WiredDeviceProfile& profile) {
    cmdAdd_->setEnabled(true);
    lblAdd_->setText(profile.cloneDetectedText);
    cmdNext_->setEnabled(false);
}

QString ClonePlateWindow::cloneType() const {
    return txtType_->text();
}

void ClonePlateWindow::setCloneType(const QString& text) {
    txtType_->setText(text);
}

CloneMode ClonePlateWindow::mode() const {
    return optReplace_->isChecked() ? CloneMode::Replace : CloneMode::Add;
}

CommissioningBoxes ClonePlateWindow::boxes() const {
    return {txtUid_->text(), txtRoom_->text(), txtDevice_->text(), txtName_->text()};
}

void ClonePlateWindow::showBoxes(const CommissioningBoxes& boxes) {
    txtUid_->setText(boxes.uid);
    txtRoom_->setText(boxes.room);
    txtDevice_->setText(boxes.device);
    txtName_->setText(boxes.name);
}

// A refused or unreadable source leaves boxes and label as they were. Add stays off here:
// takeDevice enables it once a device has announced itself.
void ClonePlateWindow::nextClicked() {
    CommissioningBoxes current = boxes();
    QPointer<ClonePlateWindow> self(this);
    const bool taken = takeCloneSource(cloneType(), mode(), current);
    if (!self || !taken)
        return;
    showBoxes(current);
    lblAdd_->setText(QStringLiteral("Place new device in setup mode"));
}

// Only the two complete outcomes close the dialog. After a refusal, a missing acknowledgement or a
// row that was not stored it stays open with its boxes. The guard covers the time cloneDevice
// spends on questions and messages.
void ClonePlateWindow::addClicked() {
    QPointer<ClonePlateWindow> self(this);
    const CloneOutcome outcome = cloneDevice(cloneType(), mode(), boxes());
    if (self && (outcome == CloneOutcome::Readdressed || outcome == CloneOutcome::Added))
        WindowRegistry::unload(this);
}

void ClonePlateWindow::quitClicked() {
    sendLeaveSetup();
    WindowRegistry::unload(this);
}

// open uses instance and takes a window for granted. The other three use loaded, which gives null
// when no dialog is loaded: isVisible and awaits then answer false and takeDevice does nothing.
void registerClonePlateDialog() {
    CloneDialogSeams& seams = cloneDialogSeams();
    seams.open = [](const WiredDeviceProfile& profile) {
        WindowRegistry::instance<ClonePlateWindow>()->open(profile);
    };
    seams.isVisible = [] {
        const ClonePlateWindow* dialog = WindowRegistry::loaded<ClonePlateWindow>();
        return dialog && dialog->isVisible();
    };
    seams.takeDevice = [](const WiredDeviceProfile& profile) {
        if (auto* dialog = WindowRegistry::loaded<ClonePlateWindow>())
            dialog->takeDevice(profile);
    };
    seams.awaits = [](const WiredDeviceProfile& profile) {
        const ClonePlateWindow* dialog = WindowRegistry::loaded<ClonePlateWindow>();
        return dialog && dialog->awaits(profile);
    };
}

}  // namespace kestal
