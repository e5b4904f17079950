/*
 * Edits the records of the type 5 units on top of the shared WiredUnitWindow and uploads the
 * selected one to its device. The base supplies the list, the identity boxes and the table; this
 * class adds the channel, address, scene and cycling settings and binds their boxes to columns.
 * The options travel as one number in the hidden txtOptions_: a click on a check box rewrites the
 * number, and a change of the number sets the check boxes. An upload first corrects the boxes,
 * then builds its plan from them and only then turns to the device.
 */
#include "dmx_gateway_window.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "unit_upload_plans.h"
#include "upload_runner.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <utility>

namespace kestal {

namespace {

constexpr int kDmxGatewayType = 5;
constexpr int kWindowWidth = 9300;
constexpr int kWindowHeight = 5850;
constexpr int kMargin = 120;
constexpr int kListWidth = 3600;
constexpr int kListHeight = 4200;
constexpr int kLabelLeft = 3900;
constexpr int kLabelWidth = 1500;
constexpr int kBoxLeft = 5500;
constexpr int kBoxWidth = 1500;
constexpr int kNameWidth = 3600;
constexpr int kRowStep = 420;
constexpr int kBoxHeight = 315;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kButtonStep = 1275;
constexpr int kFrameTop = 2640;
constexpr int kFrameWidth = 5200;
constexpr int kFrameHeight = 1380;
// The bit of each option in the order of the captions in buildControls: Enable 1, Cycle from power
// up 2, Master Mode 64. The loops over chkOptions_ index this array, so captions and values must
// grow together.
constexpr int kOptionValues[] = {1, 2, 64};

// Dereferenced without a test, so type 5 has to stay among the profiles for this window to be
// constructed.
const WiredDeviceProfile& dmxGatewayProfile() {
    return *findWiredDeviceProfile(kDmxGatewayType);
}

QLineEdit* settingBox(QWidget* parent, const QString& name, const QString& tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

}  // namespace

frmCanDMXSetup::frmCanDMXSetup(QWidget* parent)
    : WiredUnitWindow(
          dmxGatewayProfile(), QStringLiteral("DMX Setup"),
          {QStringLiteral("lstDMX"), QStringLiteral("cmdUpdateList"), QStringLiteral("cmdDelete")}, parent) {
    // connectControls uses the controls that buildControls creates, so it has to come second;
    // finishLoading follows once both are done.
    buildControls();
    connectControls();
    finishLoading();
    new FormActivation(this, [this] { activated(); });
}

void frmCanDMXSetup::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    placeInTwips(lstDevices_, kMargin, kMargin, kListWidth, kListHeight);
    const int listButtons = kMargin + kListHeight + 120;
    placeInTwips(cmdReList_, kMargin, listButtons, kButtonWidth, kButtonHeight);
    placeInTwips(cmdDelDev_, kMargin + kButtonStep, listButtons, kButtonWidth, kButtonHeight);

    txtChOffset_ = settingBox(this, QStringLiteral("txtChOffset"),
                              QStringLiteral("First channel that is mapped to DMX"));
    txtDMXStart_ = settingBox(this, QStringLiteral("txtDMXStart"),
                              QStringLiteral("Start address of the DMX device.  This should be the same "
                                             "address that the DMX device is set to."));
    auto* offsetLabel = new QLabel(QStringLiteral("Start Channel"), this);
    offsetLabel->setObjectName(QStringLiteral("Label5"));
    auto* startLabel = new QLabel(QStringLiteral("DMX Address"), this);
    startLabel->setObjectName(QStringLiteral("Label6"));
    QList<QLabel*> labels = identityLabels_;
    labels << offsetLabel << startLabel;
    // Boxes and labels pair by index, so the first four must follow the order of identityLabels_.
    // The sixth row starts at 120 + 5 * 420 = 2220 and ends at 2535, above the frame at 2640.
    const QList<QLineEdit*> boxes{txtUid_, txtRoom_, txtName_, txtDevice_, txtChOffset_, txtDMXStart_};
    for (int row = 0; row < boxes.size(); ++row) {
        placeInTwips(labels[row], kLabelLeft, kMargin + row * kRowStep, kLabelWidth, kBoxHeight);
        placeInTwips(boxes[row], kBoxLeft, kMargin + row * kRowStep,
                     boxes[row] == txtName_ ? kNameWidth : kBoxWidth, kBoxHeight);
    }

    auto* cycling = placed(new QGroupBox(QStringLiteral("Cycling"), this), QStringLiteral("Frame1"),
                           kLabelLeft, kFrameTop, kFrameWidth, kFrameHeight);
    const QStringList captions{QStringLiteral("Enable"), QStringLiteral("Cycle from power up"),
                               QStringLiteral("Master Mode")};
    // The append order gives each box its index into kOptionValues. The tops are 300, 640 and 980,
    // so the last ends at 1295 of the frame's 1380.
    for (int i = 0; i < captions.size(); ++i)
        chkOptions_.append(placed(new QCheckBox(captions[i], cycling), QStringLiteral("chkOptions_%1").arg(i),
                                  kMargin, 300 + i * 340, 2500, kBoxHeight));
    placed(new QLabel(QStringLiteral("Scene Limit"), cycling), QStringLiteral("Label7"), 2800, 300, 1200,
           kBoxHeight);
    txtSceneLimit_ =
        placed(new QLineEdit(cycling), QStringLiteral("txtSceneLimit"), 4000, 300, 900, kBoxHeight);

    placeInTwips(txtStatus_, kLabelLeft, kFrameTop + kFrameHeight + 90, kFrameWidth, kBoxHeight);
    const int buttons = kFrameTop + kFrameHeight + 480;
    cmdUpdate_ = placed(new QPushButton(QStringLiteral("Upload"), this), QStringLiteral("cmdUpdate"),
                        kLabelLeft, buttons, kButtonWidth, kButtonHeight);
    cmdUpdate_->setToolTip(QStringLiteral("Updates ID and Name"));
    placeInTwips(cmdShowEeprom_, kLabelLeft + kButtonStep, buttons, kButtonWidth, kButtonHeight);
    placeInTwips(cmdIdent_, kLabelLeft + 2 * kButtonStep, buttons, kButtonWidth, kButtonHeight);
    placeInTwips(cmdUpgrade_, kLabelLeft + 3 * kButtonStep, buttons, kButtonWidth, kButtonHeight);

    // Buttons the window keeps but never shows; they do nothing.
    const auto unseen = [this](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->hide();
        return button;
    };
    cmdDownload_ = unseen(QStringLiteral("cmdDownload"), QStringLiteral("Download"));
    cmdDownload_->setToolTip(QStringLiteral("Reads data from the plate"));
    cmdVerify_ = unseen(QStringLiteral("cmdVerify"), QStringLiteral("Verify"));
    cmdClone_ = unseen(QStringLiteral("cmdClone"), QStringLiteral("Clone"));
    cmdAddPlate_ = unseen(QStringLiteral("cmdAddPlate"), QStringLiteral("Add"));
    // Holds the options number as the record has it; the check boxes are its visible form.
    txtOptions_ = new QLineEdit(this);
    txtOptions_->setObjectName(QStringLiteral("txtOptions"));
    txtOptions_->hide();
    setDeviceButtons({cmdUpdate_, cmdShowEeprom_, cmdDownload_, cmdVerify_});
}

void frmCanDMXSetup::connectControls() {
    // showOwnFields names these columns again; a box must be bound to the column it is filled
    // from.
    bindBox(txtChOffset_, QStringLiteral("channelOffset"));
    bindBox(txtDMXStart_, QStringLiteral("DMXStart"));
    bindBox(txtSceneLimit_, QStringLiteral("SceneLimit"));
    bindBox(txtOptions_, kOptionsField);
    // Qt emits clicked for the user's click but not for setChecked, so optionsChanged can set the
    // boxes without starting optionBoxClicked again.
    for (QCheckBox* option : chkOptions_)
        connect(option, &QCheckBox::clicked, this, [this] { optionBoxClicked(); });
    connect(txtOptions_, &QLineEdit::textChanged, this,
            [this](const QString& text) { optionsChanged(text); });
    connect(txtRoom_, &QLineEdit::textChanged, this, [this](const QString& text) { roomChanged(text); });
    connect(txtDevice_, &QLineEdit::textChanged, this, [this](const QString& text) { deviceChanged(text); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { uploadClicked(); });
}

void frmCanDMXSetup::activated() {
    refillWhenNoneSelected();
    // If the refill leaves nothing selected, the first unit of a list that is not empty is taken.
    if (selectedLine() < 0 && lstDevices_->count() > 0) {
        markLine(0);
        selectUnit(0, false);
    }
    // While this is set, roomChanged leaves an emptied room box alone.
    suppressEvents = true;
    sendTargetAddress();
}

// Numbers are stored with a leading blank, hence the trimming: " 5" and " 100" give "Room: 5
// Device: 100 - " and the name.
QString frmCanDMXSetup::listLine(int row) const {
    const WiredDeviceTable& rows = table();
    return QStringLiteral("Room: ") + rows.text(row, kRoomField).trimmed() + QStringLiteral(" Device: ") +
           rows.text(row, kDeviceField).trimmed() + QStringLiteral(" - ") +
           rows.text(row, dmxGatewayProfile().nameField).trimmed();
}

void frmCanDMXSetup::showOwnFields(int row) {
    WiredDeviceTable& rows = table();
    txtChOffset_->setText(rows.text(row, QStringLiteral("channelOffset")));
    txtDMXStart_->setText(rows.text(row, QStringLiteral("DMXStart")));
    txtSceneLimit_->setText(rows.text(row, QStringLiteral("SceneLimit")));
    // A changed number fires optionsChanged, which sets the check boxes, so they are not filled
    // here.
    txtOptions_->setText(rows.text(row, kOptionsField));
}

// Builds the number anew from the check boxes: Enable and Master Mode give 1 + 64 = 65. Other bits
// that stood in the text are not carried over.
void frmCanDMXSetup::optionBoxClicked() {
    qint64 sum = 0;
    for (int i = 0; i < chkOptions_.size(); ++i) {
        if (chkOptions_[i]->isChecked())
            sum += kOptionValues[i];
    }
    txtOptions_->setText(spacedNumber(sum));
}

// Runs for a loaded record as well as after a click. 66 has the bits 2 and 64, so the second and
// third boxes are checked and the first is not. The text is rounded first because the bit test
// needs a whole number.
void frmCanDMXSetup::optionsChanged(const QString& text) {
    const qint64 options = roundHalfEven(numericValue(text));
    for (int i = 0; i < chkOptions_.size(); ++i)
        chkOptions_[i]->setChecked((options & kOptionValues[i]) != 0);
}

// An emptied room of a shown record becomes 1 at once. The setText calls this again, but with text
// that is not empty, so it ends there. showingRecord() keeps the rule from acting while a record
// is being filled in.
void frmCanDMXSetup::roomChanged(const QString& text) {
    if (!suppressEvents && !showingRecord() && currentRow() >= 0 && text.isEmpty())
        txtRoom_->setText(QStringLiteral("1"));
}

void frmCanDMXSetup::deviceChanged(const QString& text) {
    Q_UNUSED(text)
    if (!suppressEvents && !showingRecord() && currentRow() >= 0 && txtRoom_->text().isEmpty())
        txtDevice_->setText(QStringLiteral("1"));
}

// Filled by position, so the order must stay that of DmxSettings, where the options come before
// the scene limit. The texts are passed on unchecked.
DmxSettings frmCanDMXSetup::settings() const {
    return {txtUid_->text(),      txtRoom_->text(),     txtDevice_->text(),  txtName_->text(),
            txtChOffset_->text(), txtDMXStart_->text(), txtOptions_->text(), txtSceneLimit_->text()};
}

std::optional<QString> frmCanDMXSetup::getDMXName() {
    return unitName();
}

void frmCanDMXSetup::uploadClicked() {
    QPointer<frmCanDMXSetup> self(this);
    const DmxSettings inRange = dmxSettingsInRange(settings());
    // Corrected boxes change the record too.
    for (const auto& [box, text] :
         {std::pair{txtChOffset_, inRange.channelOffset}, std::pair{txtDMXStart_, inRange.dmxStart},
          std::pair{txtSceneLimit_, inRange.sceneLimit}}) {
        if (box->text() != text)
            box->setText(text);
    }
    // The boxes are read again, so the plan holds the corrected texts they now show.
    const UploadPlan plan = dmxUploadPlan(settings());
    if (plan.refusal) {
        showMessage(*plan.refusal, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
        return;
    }
    // deviceReady runs first and self is tested after it, as the window may be destroyed during
    // the call and access() needs it alive.
    if (!deviceReady() || !self)
        return;
    runUpload(plan, access().device(), this);
}

// raise and activateWindow bring a window that is already open to the front, which show alone does
// not do.
void showCanDmxSetup() {
    auto* window = WindowRegistry::instance<frmCanDMXSetup>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
