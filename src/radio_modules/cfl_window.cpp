/*
 * Builds the window for a module's compact-fluorescent byte and sends that byte on Update. The
 * slider holds the warm-up time: the tooltip follows it as it moves, and the text box is set when
 * the mouse is released. The text box is for display, as the upload reads the slider and the two
 * check boxes instead.
 */
#include "cfl_window.h"

#include "cfl_settings.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "mouse_release.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace kestal::radio {

CflWindow::CflWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CFL"));
    setWindowTitle(QStringLiteral("Dimmable Compact Flourecent"));
    resize(twipsToPixels(5400), twipsToPixels(3720));

    slider1_ = placed(new QSlider(Qt::Vertical, this), QStringLiteral("Slider1"), 240, 360, 495, 2400);
    slider1_->setRange(kCflSliderMin, kCflSliderMax);
    slider1_->setSingleStep(1);
    slider1_->setPageStep(5);
    // 1 at the top: the longest warm-up.
    slider1_->setInvertedAppearance(true);
    // Turns the key and wheel direction round as well, to agree with the flipped scale.
    slider1_->setInvertedControls(true);
    slider1_->setValue(kCflSliderMin);
    placed(new QLabel(QStringLiteral("Max"), this), QStringLiteral("Label1"), 840, 360, 600, 255);
    placed(new QLabel(QStringLiteral("Warm-up time"), this), QStringLiteral("Label2"), 840, 1200, 1560, 255);
    text1_ = placed(new QLineEdit(this), QStringLiteral("Text1"), 840, 1500, 855, 315);
    placed(new QLabel(QStringLiteral("(Seconds)"), this), QStringLiteral("Label3"), 1800, 1530, 1200, 255);
    check2_ = placed(new QCheckBox(QStringLiteral("Enable Smart Start"), this), QStringLiteral("Check2"),
                     2520, 360, 2760, 285);
    auto* label4 = placed(
        new QLabel(QStringLiteral("This reduces the warm-up time if the lamp has recently been on."), this),
        QStringLiteral("Label4"), 2520, 720, 2760, 900);
    label4->setWordWrap(true);
    check1_ = placed(new QCheckBox(QStringLiteral("Enable Dimmable Compact Flourescent Support"), this),
                     QStringLiteral("Check1"), 120, 2880, 5160, 285);
    command1_ = placed(new QPushButton(QStringLiteral("Update"), this), QStringLiteral("Command1"), 3600,
                       3240, 1680, 375);

    // Connected after the range and value are set, so building the window sets no tooltip.
    connect(slider1_, &QSlider::valueChanged, this, [this] { slider1Scroll(); });
    new MouseRelease(slider1_, [this] { slider1MouseUp(); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
}

void CflWindow::slider1Scroll() {
    slider1_->setToolTip(cflSecondsText(slider1_->value()) + QStringLiteral(" Seconds"));
}

void CflWindow::slider1MouseUp() {
    // Slider 1 is shown as " 75", from 63 * 12 / 10.
    text1_->setText(cflSecondsText(slider1_->value()));
}

void CflWindow::command1Click() {
    // Another upload owns the link until it ends.
    if (ModuleUpload::refusesStart())
        return;
    // One byte: a cut leaves it as it was, nothing to say.
    TransferGuard guard({this});
    // An earlier transfer may have left this false, so each upload starts it afresh.
    gTransferOk = true;
    // Must come before the write, which is given a memory address and a value but no module.
    addressMainWindowModules();
    // The boxes are not in number order: check2_ is Smart Start (64) and check1_ the support
    // (128). Slider 61 with just the support gives 3 + 128 = 131.
    writeEepromByte(kCflAddress, cflByte(slider1_->value(), check2_->isChecked(), check1_->isChecked()));
    guard.end();
}

void showCflWindow() {
    CflWindow* window = WindowRegistry::instance<CflWindow>();
    window->show();
    // A window that is already open may lie behind others, and show alone would leave it there.
    window->raise();
    window->activateWindow();
}

}  // namespace kestal::radio
