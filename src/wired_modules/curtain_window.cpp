/*
 * Sets up the wired setup window for curtain units and rebuilds the look of its map editor. The
 * constructor passes a curtain codec and an editor variant to addMapControls, and arrangeEditor
 * then finds the editor's controls by object name and moves them into two new frames. Because the
 * same widgets are moved and not replaced, the editor keeps working with them. addMapControls has
 * to run before arrangeEditor, which needs the editor to be there.
 */
#include "curtain_window.h"

#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "curtain_codec.h"
#include "map_entry_editor.h"
#include "map_template_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kestal {

namespace {

// The sizes are in twips, 1440 to the inch. At 96 dpi 15 twips make a pixel, so the window
// measures 1063 by 571 pixels.
constexpr int kWindowWidth = 15945;
constexpr int kWindowHeight = 8565;
constexpr int kListWidth = 6700;
constexpr int kListHeight = 2160;
constexpr int kFramesTop = 2280;
constexpr int kSourceWidth = 3900;
constexpr int kSourceHeight = 2450;
constexpr int kActionLeft = 4000;
constexpr int kActionWidth = 2700;
constexpr int kActionHeight = 1500;
constexpr int kInset = 150;
constexpr int kRow = 315;
constexpr int kStep = 390;

// findChild returns null when no child has that name and type, and the callers use the result
// directly, so the names passed in must match the editor's object names exactly.
template <class W>
W* editorControl(QWidget* editor, const QString& name) {
    return editor->findChild<W*>(name);
}

// Moves a control of the editor into a frame of its own at a design position.
QWidget* moveInto(QWidget* frame, QWidget* control, int left, int top, int width, int height = kRow) {
    // Changing the parent hides a widget in Qt and makes its position count from the new parent,
    // so placing and showing come afterwards. The show also reveals a control that was hidden
    // before, and callers that care must restore that state.
    control->setParent(frame);
    placeInTwips(control, left, top, width, height);
    control->show();
    return control;
}

}  // namespace

CurtainWindow::CurtainWindow(QWidget* parent)
    : WiredSetupWindow(*findWiredDeviceProfile(7), QStringLiteral("ZiCUB"), parent) {
    const WiredDeviceProfile& unit = profile();
    EditorVariant variant;
    variant.entryCount = unit.mapEntryCount;
    variant.finderOriginator.clear();
    variant.typedRoom = true;
    variant.clickEnables = false;
    variant.roomBoxesFollowChecks = false;
    addMapControls(
        std::make_unique<CurtainCodec>(), variant,
        {unit.templateKind, unit.mapHexLength(), unit.templateHeader, wallPlateProfile().templateKind});
    arrangeEditor();
    // The clone dialog knows no curtain unit.
    findChild<QPushButton*>(QStringLiteral("cmdClone"))->hide();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

void CurtainWindow::arrangeEditor() {
    QWidget* editor = mapEditor();
    // Hiding a frame hides the controls still inside it without destroying them, so they go on
    // holding their values. The controls the curtain unit needs are taken out below.
    for (const char* frame : {"Frame1", "Frame2", "Frame3"})
        editorControl<QWidget>(editor, QString::fromLatin1(frame))->hide();
    placeInTwips(editorControl<QListWidget>(editor, QStringLiteral("lstMap")), 0, 0, kListWidth, kListHeight);

    auto* source = placed(new QGroupBox(QStringLiteral("Source"), editor), QStringLiteral("fraSource"), 0,
                          kFramesTop, kSourceWidth, kSourceHeight);
    const auto sourceControl = [&](const char* name, int left, int top, int width, int height = kRow) {
        return moveInto(source, editorControl<QWidget>(editor, QString::fromLatin1(name)), left, top, width,
                        height);
    };
    // The rows start at 300, 690, 1080, 1530 and 1980 within the frame. The last one is 360 high
    // and ends at 2340, inside the frame's 2450, so a further row would need a taller frame.
    int top = 300;
    sourceControl("chkEnabled", kInset, top, 1700);
    sourceControl("chkUseLocalRm", kInset + 1750, top, 1900);
    top += kStep;
    sourceControl("lblRemRoom", kInset, top, 1300);
    sourceControl("txtRemRoom", kInset + 1350, top, 1200);
    top += kStep;
    sourceControl("lblchannel", kInset, top, 1300);
    // The combo box is 45 twips taller than the label beside it and starts 20 higher, which keeps
    // the two roughly centred on each other.
    sourceControl("comboChannel", kInset + 1350, top - 20, 2250, kRow + 45);
    top += kStep + 60;
    sourceControl("comboAction", kInset, top, kSourceWidth - 2 * kInset, kRow + 45);
    top += kStep + 60;
    auto* subAction = editorControl<QComboBox>(editor, QStringLiteral("comboSubAction"));
    moveInto(source, subAction, kInset, top, kSourceWidth - 2 * kInset, kRow + 45);
    // moveInto has just shown the box, so it is hidden again while it has no choices to offer.
    subAction->setVisible(subAction->count() > 0);

    auto* action = placed(new QGroupBox(QStringLiteral("Action"), editor), QStringLiteral("fraAction"),
                          kActionLeft, kFramesTop, kActionWidth, kActionHeight);
    // The key indices pick the check boxes by name: chkLed_5 and chkMask_5 for "Direction",
    // chkLed_9 and chkMask_9 for "Power". Both arrays must stay in the same order.
    const int outputs[] = {CurtainCodec::kDirection, CurtainCodec::kPower};
    const QString captions[] = {QStringLiteral("Direction"), QStringLiteral("Power")};
    top = 300;
    for (int n = 0; n < 2; ++n) {
        const QString index = QString::number(outputs[n]);
        auto* led = editorControl<QCheckBox>(editor, QStringLiteral("chkLed_") + index);
        led->setText(captions[n]);
        moveInto(action, led, kInset, top, 1500);
        auto* mask = editorControl<QCheckBox>(editor, QStringLiteral("chkMask_") + index);
        // Read before the move, because moveInto shows the box regardless. isHidden is used since
        // isVisible is false for every child while the window itself is not yet on screen.
        const bool shown = !mask->isHidden();
        moveInto(action, mask, kInset + 1650, top, 400);
        mask->setVisible(shown);
        top += kStep;
    }
    auto* maskEnable = editorControl<QCheckBox>(editor, QStringLiteral("chkLedMask"));
    maskEnable->setText(QStringLiteral("Mask Enable"));
    moveInto(action, maskEnable, kInset, top, kActionWidth - 2 * kInset);

    auto* save = editorControl<QPushButton>(editor, QStringLiteral("btnSave"));
    // The button stays a direct child of the editor, below the "Action" frame and flush with its
    // right edge: left 4000 + 2700 - 1200 = 5500, top 2280 + 1500 + 120 = 3900.
    moveInto(editor, save, kActionLeft + kActionWidth - 1200, kFramesTop + kActionHeight + 120, 1200, 375);
}

void showCurtainWindow() {
    showInFront(WindowRegistry::instance<CurtainWindow>());
}

}  // namespace kestal
