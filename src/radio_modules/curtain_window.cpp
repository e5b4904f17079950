/*
 * Builds the curtain controller's window and sends its settings to the modules addressed in the
 * main window. Motor buttons and speed sliders send a command line at once, while the option and
 * mapping boxes wait for Update, which writes three memory bytes with pauses between them. A click
 * on an option box copies the boxes into a CurtainOptions, runs the interlock on it and writes the
 * result back. updating_ marks an upload in progress, because clicks can still arrive during the
 * pauses.
 */
#include "curtain_window.h"

#include "common/twips_placement.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "latch_after.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

namespace kestal::radio {

namespace {

constexpr int kClientWidth = 8400;
constexpr int kClientHeight = 5160;
constexpr int kButtonWidth = 1320;
constexpr int kButtonHeight = 375;
// An update has two of these pauses, so it takes at least two seconds.
constexpr qint64 kWritePauseMs = 1000;

// In the order of CurtainOption, whose values index the boxes and the option arrays.
const char* const kOptionCaptions[] = {"Disable Up/Down buttons", "Enable Momentry Action",
                                       "Enable Latching Action", "Enable Stop on Changeover"};
// Box order is bit order in the mapping byte, so moving an entry changes what is written.
const char* const kMappingCaptions[] = {"OFF -> STOP", "Scene 1 -> Open", "Scene 2 -> Open",
                                        "Scene 3 -> Stop", "Scene 4 -> Close"};

}  // namespace

CurtainWindow::CurtainWindow(QWidget* parent) : QWidget(parent) {
    // Must come first, as everything below uses the widgets it creates.
    buildControls();
    for (int i = 0; i < kCurtainMotorButtons; ++i)
        connect(cmdSet_[i], &QPushButton::clicked, this,
                [i] { sendToMainWindowModules(curtainMotorLine(kCurtainMotorButtonTable[i].code)); });
    for (int i = 0; i < int(slider2_.size()); ++i) {
        // valueChanged also fires when code sets the value, so it just updates the tooltip;
        // sending hangs on UserChange.
        connect(slider2_[i], &QSlider::valueChanged, this,
                [this, i](int value) { slider2_[i]->setToolTip(QLatin1Char(' ') + QString::number(value)); });
        new UserChange(slider2_[i], [this, i](Qt::KeyboardModifiers) { slider2Click(i); });
    }
    // Unlike toggled, clicked is not emitted by setChecked, so check5Click can set the boxes
    // without calling itself again.
    for (int i = 0; i < int(check5_.size()); ++i)
        connect(check5_[i], &QCheckBox::clicked, this, [this, i] { check5Click(i); });
    connect(command3_, &QPushButton::clicked, this, [this] { command3Click(); });

    // Filled in table order, since command3Click uses the current index to look up the byte.
    for (const LatchAfterChoice& choice : kLatchAfterChoices)
        combo1_->addItem(QString::fromLatin1(choice.text));
    combo1_->setCurrentIndex(0);
    // Matches a default CurtainOptions: nothing checked, with stop on changeover and the latch
    // list disabled.
    combo1_->setEnabled(false);
    label8_->setEnabled(false);
    check5_[StopOnChangeover]->setEnabled(false);
}

void CurtainWindow::buildControls() {
    setObjectName(QStringLiteral("frmKVCUB485"));
    setWindowTitle(QStringLiteral("KVCUB485"));
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    auto* position = placed(new QGroupBox(QStringLiteral("Position"), this), QStringLiteral("Frame3"), 120,
                            120, 2880, 2400);
    auto* direction = placed(new QGroupBox(QStringLiteral("Direction"), this), QStringLiteral("Frame2_1"),
                             120, 2640, 2880, 840);
    // Where each motor button sits: its frame and its cell there (column, row).
    struct Place {
        QWidget* frame;
        int column;
        int row;
    };
    // One entry per motor button, in the order of kCurtainMotorButtonTable; reordering one means
    // reordering the other.
    const Place places[kCurtainMotorButtons] = {
        {position, 0, 0},  {position, 1, 0},  {position, 0, 1}, {position, 1, 1}, {position, 0, 3},
        {direction, 0, 0}, {direction, 1, 0}, {position, 0, 2}, {position, 1, 2}, {this, 0, 0},
    };
    for (int i = 0; i < kCurtainMotorButtons; ++i) {
        const Place& p = places[i];
        // The last button sits on the window itself at a fixed place. In a frame, columns are 1380
        // and rows 480 twips apart, so button 3 lies at 1500, 780.
        const bool beside = p.frame == this;
        cmdSet_[i] =
            placed(new QPushButton(QString::fromLatin1(kCurtainMotorButtonTable[i].caption), p.frame),
                   QStringLiteral("CmdSet_%1").arg(i), beside ? 840 : 120 + 1380 * p.column,
                   beside ? 3600 : 300 + 480 * p.row, kButtonWidth, kButtonHeight);
    }

    auto* speed = placed(new QGroupBox(QStringLiteral("Motor Speed"), this), QStringLiteral("Frame1"), 120,
                         4080, 8160, 960);
    const char* speedLabels[] = {"Motor Speed", "Motor Slow Down Speed"};
    for (int i = 0; i < int(slider2_.size()); ++i) {
        placed(new QLabel(QString::fromLatin1(speedLabels[i]), speed), QStringLiteral("Label%1").arg(3 + i),
               120 + 4080 * i, 270, 3840, 255);
        slider2_[i] = placed(new QSlider(Qt::Horizontal, speed), QStringLiteral("Slider2_%1").arg(i),
                             120 + 4080 * i, 540, 3840, 315);
        slider2_[i]->setRange(kCurtainSpeedMin, kCurtainSpeedMax);
        slider2_[i]->setValue(kCurtainSpeedMin);
    }

    auto* options = placed(new QGroupBox(QStringLiteral("Options"), this), QStringLiteral("Frame2_0"), 3120,
                           120, 5160, 3840);
    for (int i = 0; i < int(check5_.size()); ++i)
        check5_[i] = placed(new QCheckBox(QString::fromLatin1(kOptionCaptions[i]), options),
                            QStringLiteral("Check5_%1").arg(i), 120, 300 + 330 * i, 2880, 285);
    label8_ = placed(new QLabel(QStringLiteral("Latch After"), options), QStringLiteral("Label8"), 120, 1680,
                     1200, 255);
    combo1_ = placed(new QComboBox(options), QStringLiteral("Combo1"), 1380, 1620, 1500, 315);
    auto* mapping = placed(new QGroupBox(QStringLiteral("Mapping"), options), QStringLiteral("Frame4"), 3120,
                           300, 1920, 2040);
    for (int i = 0; i < kCurtainMappingOptions; ++i)
        chkMapOpt_[i] = placed(new QCheckBox(QString::fromLatin1(kMappingCaptions[i]), mapping),
                               QStringLiteral("chkMapOpt_%1").arg(i), 120, 300 + 330 * i, 1740, 285);
    command3_ = placed(new QPushButton(QStringLiteral("Update"), options), QStringLiteral("Command3"), 3360,
                       3240, 1680, 435);
}

CurtainOptions CurtainWindow::optionsShown() const {
    CurtainOptions options;
    for (int i = 0; i < int(check5_.size()); ++i) {
        options.checked[i] = check5_[i]->isChecked();
        options.enabled[i] = check5_[i]->isEnabled();
    }
    options.latchListEnabled = combo1_->isEnabled();
    return options;
}

void CurtainWindow::check5Click(int index) {
    // The clicked box already has its new state here, so the interlock sees the outcome of the
    // click.
    CurtainOptions options = optionsShown();
    applyCurtainInterlock(options, index);
    for (int i = 0; i < int(check5_.size()); ++i) {
        check5_[i]->setChecked(options.checked[i]);
        check5_[i]->setEnabled(options.enabled[i]);
    }
    combo1_->setEnabled(options.latchListEnabled);
    label8_->setEnabled(options.latchListEnabled);
}

void CurtainWindow::slider2Click(int index) {
    // Slider 1 is the slow-down speed: at 10 it sends "SUBC 33,138", where slider 0 sends "SUBC
    // 33,10".
    sendToMainWindowModules(curtainSpeedLine(slider2_[index]->value(), index == 1));
}

void CurtainWindow::command3Click() {
    // Another upload owns the link until it ends; a second click during the pauses waits for this one.
    if (ModuleUpload::refusesStart() || TransferActivity::turnAwayStart(updating_))
        return;
    updating_ = true;
    // The window may be destroyed while a pause runs events; self is then null.
    QPointer<CurtainWindow> self(this);
    // The widgets are all read before the first pause, so changes made during the upload do not
    // mix into it, and no widget is needed once the window may be gone.
    std::array<bool, kCurtainMappingOptions> mapping{};
    for (int i = 0; i < kCurtainMappingOptions; ++i)
        mapping[i] = chkMapOpt_[i]->isChecked();
    // currentIndex is -1 when nothing is selected, and the first choice then applies. The byte is
    // sent even while the list is disabled.
    const int latch = kLatchAfterChoices[qMax(0, combo1_->currentIndex())].byte;
    const int optionsByte = curtainOptionsByte(optionsShown());
    const int mappingByte = curtainMappingByte(mapping);

    TransferGuard guard({this});
    // Set before the first write, so that the test after it reflects this upload and not an
    // earlier one.
    gTransferOk = true;
    addressMainWindowModules();
    writeEepromByte(kCurtainOptionsAddress, optionsByte);
    // From the first byte on, a cut leaves the module with part of the new settings.
    if (gTransferOk)
        guard.setCutNotice(partialUploadNotice(u"module", u"the curtain settings"));
    pauseFor(kWritePauseMs);
    writeEepromByte(kCurtainLatchAddress, latch);
    pauseFor(kWritePauseMs);
    writeEepromByte(kCurtainMappingAddress, mappingByte);
    // updating_ is a member and goes with the window; the guard is a local and is ended either
    // way.
    if (self)
        updating_ = false;
    guard.end();
}

void showCurtainWindow() {
    CurtainWindow* window = WindowRegistry::instance<CurtainWindow>();
    window->show();
    // Brings forward a window that was already open behind others.
    window->raise();
    window->activateWindow();
}

}  // namespace kestal::radio
