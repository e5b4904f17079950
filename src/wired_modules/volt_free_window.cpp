/*
 * Sets up the wired setup window for volt-free modules and keeps two views of each input mask in
 * step: a hidden text bound to the record and a row of boxes. A click rewrites the texts from the
 * boxes, and a changed text sets the boxes, so loading a record and clicking meet in the same
 * place. The enable boxes also serve the conflict check handed to the map controls, and the enable
 * text supplies the mask bytes of an upload.
 */
#include "volt_free_window.h"

#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "map_entry_editor.h"
#include "map_template_panel.h"
#include "volt_free_codec.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kestal {

namespace {

constexpr int kFrameLeft = 3900;
constexpr int kFrameTop = 3760;
constexpr int kFrameWidth = 4900;
constexpr int kFrameHeight = 1100;
constexpr int kInset = 150;
constexpr int kRow = 315;
// Two rows of five boxes, A to E above F to J, as the inputs lie in the mask's two bytes.
constexpr int kBoxesLeft = 1100;
// The step exceeds the box width by 40 twips, which keeps neighbouring boxes apart.
constexpr int kBoxStep = 720;
constexpr int kBoxWidth = 680;
constexpr int kFirstRowTop = 300;
constexpr int kRowStep = 380;
constexpr int kPerRow = 5;

EditorVariant voltFreeEditor(const WiredDeviceProfile& profile) {
    EditorVariant variant;
    variant.entryCount = profile.mapEntryCount;
    variant.finderOriginator = QStringLiteral("CANVFR");
    variant.triggerItems = {QStringLiteral("Trigger on Make"), QStringLiteral("Trigger on Break")};
    variant.durationItems = {QStringLiteral("Input Longer than"), QStringLiteral("Input Shorter than")};
    variant.ipAddressCaption = QStringLiteral("Sonos® IP Address");
    variant.typedRoom = true;
    variant.keyTicksMask = true;
    variant.masksAlwaysShown = true;
    variant.pickAddressOnly = true;
    variant.fadeTipWholeSeconds = true;
    return variant;
}

}  // namespace

VoltFreeWindow::VoltFreeWindow(QWidget* parent)
    : WiredSetupWindow(*findWiredDeviceProfile(9), QStringLiteral("Wired Volt Free/ Mains In"), parent) {
    const WiredDeviceProfile& module = profile();
    addMapControls(
        std::make_unique<VoltFreeCodec>(), voltFreeEditor(module),
        {module.templateKind, module.mapHexLength(), module.templateHeader, wallPlateProfile().templateKind},
        [this] { return confirmInputs(); });
    // "Frame4" is the input frame here.
    templatePanel()->setObjectName(QStringLiteral("Frame5"));
    // Has to run before the two bindBox calls, because it creates the line edits they bind.
    buildInputRow();
    bindBox(txtInEn_, QStringLiteral("InputEnable"));
    bindBox(txtInInvert_, QStringLiteral("InputInvert"));
}

void VoltFreeWindow::buildInputRow() {
    auto* frame = placed(new QGroupBox(QStringLiteral("Input"), this), QStringLiteral("Frame4"), kFrameLeft,
                         kFrameTop, kFrameWidth, kFrameHeight);
    placed(new QLabel(QStringLiteral("Enable"), frame), QStringLiteral("Label7"), kInset, kFirstRowTop, 900,
           kRow);
    // The invert row exists in the same places, never shown.
    auto* invert = placed(new QLabel(QStringLiteral("Invert"), frame), QStringLiteral("lblInvert"), kInset,
                          kFirstRowTop, 900, kRow);
    invert->hide();
    for (int i = 0; i < kVoltFreeInputs; ++i) {
        const QString index = QString::number(i);
        // Input H (i = 7) lands in column 2 of row 1: left 1100 + 2 * 720 = 2540, top 300 + 380 =
        // 680.
        const int left = kBoxesLeft + (i % kPerRow) * kBoxStep;
        const int top = kFirstRowTop + (i / kPerRow) * kRowStep;
        chkInEn_[i] = placed(new QCheckBox(inputLetter(i), frame), QStringLiteral("chkInEn_") + index, left,
                             top, kBoxWidth, kRow);
        chkInEn_[i]->setToolTip(QStringLiteral("Deselect unused inputs"));
        chkInInvert_[i] =
            placed(new QCheckBox(frame), QStringLiteral("chkInInvert_") + index, left, top, kBoxWidth, kRow);
        chkInInvert_[i]->hide();
        // Connected to clicked, which setChecked does not emit, so boxes set by spreadMask do not
        // start another encoding.
        connect(chkInEn_[i], &QCheckBox::clicked, this, [this] { encodeInputMasks(); });
        connect(chkInInvert_[i], &QCheckBox::clicked, this, [this] { encodeInputMasks(); });
    }
    // Kept out of sight: the user sets the masks through the boxes.
    txtInEn_ = new QLineEdit(this);
    txtInEn_->setObjectName(QStringLiteral("txtInEn"));
    txtInEn_->hide();
    txtInInvert_ = new QLineEdit(this);
    txtInInvert_->setObjectName(QStringLiteral("txtInInvert"));
    txtInInvert_->hide();
    // Connected to textChanged, so the boxes follow the text whether a click or a newly shown
    // record changed it. Setting an identical text emits nothing.
    connect(txtInEn_, &QLineEdit::textChanged, this, [this] { spreadMask(txtInEn_, chkInEn_); });
    connect(txtInInvert_, &QLineEdit::textChanged, this, [this] { spreadMask(txtInInvert_, chkInInvert_); });
}

InputBoxes VoltFreeWindow::ticked(const MaskRow& boxes) {
    InputBoxes values{};
    for (int i = 0; i < kVoltFreeInputs; ++i)
        values[i] = boxes[i]->isChecked();
    return values;
}

void VoltFreeWindow::encodeInputMasks() {
    if (maskUpdating_)
        return;
    // This setText runs spreadMask for the enable row before it returns. The invert boxes are
    // untouched by that, so the next line still reads what the user ticked.
    txtInEn_->setText(maskTextOf(ticked(chkInEn_)));
    txtInInvert_->setText(maskTextOf(ticked(chkInInvert_)));
}

void VoltFreeWindow::spreadMask(const QLineEdit* text, const MaskRow& boxes) {
    // Marks the boxes as being set from a text, so that encodeInputMasks returns early instead of
    // writing the texts from a half-updated row.
    maskUpdating_ = true;
    // An unreadable or empty text counts as mask 0 and clears the whole row.
    const InputBoxes values = boxesOfMask(maskValue(text->text()));
    for (int i = 0; i < kVoltFreeInputs; ++i)
        boxes[i]->setChecked(values[i]);
    maskUpdating_ = false;
}

// Looks at the boxes as they stand on screen, for the sources as well as for the enabled inputs.
bool VoltFreeWindow::confirmInputs() {
    InputBoxes sources{};
    for (int i = 0; i < kVoltFreeInputs; ++i) {
        // The source boxes belong to the map editor and are found by object name, chkBtn_0 to
        // chkBtn_9, so a renamed box would silently drop out of the check. A box that is not found
        // counts as not ticked.
        const auto* source = mapEditor()->findChild<QCheckBox*>(QStringLiteral("chkBtn_%1").arg(i));
        sources[i] = source && source->isChecked();
    }
    // One message per conflicting input, in the order A to J. Ok goes on to the next conflict, and
    // the first other answer stops the loop and returns false.
    for (int input : conflictingInputs(sources, ticked(chkInEn_))) {
        const QString text = QStringLiteral("Warning: Input '") + chkInEn_[input]->text() +
                             QStringLiteral(
                                 "' is selected in source but the input is disabled.  The "
                                 "condition will never be met.");
        if (showMessage(text, MessageButtons::OkCancel, MessageIcon::Information,
                        QStringLiteral("Input Conflict")) != MessageAnswer::Ok)
            return false;
    }
    return true;
}

QList<WiredWrite> VoltFreeWindow::writesBeforeMap() const {
    // Takes the enable text as it stands in the window. The invert mask has no part in these
    // writes.
    return inputMaskWrites(txtInEn_->text());
}

void showVoltFreeWindow() {
    showInFront(WindowRegistry::instance<VoltFreeWindow>());
}

}  // namespace kestal
