/*
 * Asks for confirmation, then resets the modules at the main window's address while a progress
 * dialog is shown. The upload object holds the link for the whole reset; the address is sent again
 * first, and the steps for the chosen type then run and report their captions and progress to the
 * dialog. The message box and the waits let other events run, so the window may disappear in
 * between and is checked again after each.
 */
#include "restore_window.h"

#include "common/clock.h"
#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "factory_reset.h"
#include "link/command_channel.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "link/uploading_dialog.h"
#include "shell/control_panel.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace kestal {

namespace {

constexpr int kClientWidth = 4560;
constexpr int kClientHeight = 2040;
// The second prompt of the address lines may trail the first this long.
constexpr qint64 kAddressSettleMs = 100;

// The dialog is looked up for each caption, because it may not be loaded; the caption is then
// dropped.
void showStepCaption(const QString& caption) {
    if (UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>())
        dialog->label()->setText(caption);
}

void advanceBar(int advance) {
    UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
    if (!dialog)
        return;
    QProgressBar* bar = dialog->progressBar();
    // Capped at the maximum, so steps that add up to more than the bar's length leave it full: at
    // 95 of 100, an advance of 10 gives 100.
    bar->setValue(qMin(bar->value() + advance, bar->maximum()));
}

// Sends the main window's address again and lets its lines be answered, so that the writes reach the
// module the warning named, whatever another window addressed since.
void addressMainWindowSelection() {
    if (!loadedControlPanel())
        return;
    // Cleared before sending, so that only a reply arriving after the address lines can end the
    // wait below.
    gReplyReceived = false;
    callHook(linkHooks().activateMainWindow);
    // A link that lost its device ends the wait at once: the reset's first write then fails and says so.
    if (waitForReply([] { return gReplyReceived && !isSendInProgress(); },
                     clock().nowMs() + kCommandReplyTimeoutMs))
        pauseFor(kAddressSettleMs);
    // Cleared again, so the prompt of the address lines is not taken as the answer to the reset's
    // first write.
    gReplyReceived = false;
}

}  // namespace

RestoreWindow::RestoreWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restore Defaults"));
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    placed(new QLabel(QStringLiteral("Module Type"), this), QStringLiteral("Label1"), 240, 240, 1500, 255);
    combo1_ = placed(new QComboBox(this), QStringLiteral("Combo1"), 240, 540, 2640, 315);
    combo1_->addItems(factoryResetTypeTexts());
    // The first type is preselected, so the index is valid from the start.
    combo1_->setCurrentIndex(0);
    check1_ = placed(new QCheckBox(QStringLiteral("Restore Profile"), this), QStringLiteral("Check1"), 240,
                     1080, 2640, 315);
    check1_->setChecked(true);
    cmdRestore_ = placed(new QPushButton(QStringLiteral("Restore Defaults"), this),
                         QStringLiteral("cmdRestore"), 3000, 540, 1440, 855);
    connect(cmdRestore_, &QPushButton::clicked, this, [this] { cmdRestoreClick(); });
}

void RestoreWindow::cmdRestoreClick() {
    // Another upload owns the link until it ends.
    if (ModuleUpload::refusesStart())
        return;
    // Without a loaded control panel the question shows an empty room and channel.
    const ControlPanel* panel = loadedControlPanel();
    const QString question = QStringLiteral("WARNING: The '") + combo1_->currentText() +
                             QStringLiteral(" (s)' whose address is Room ") +
                             (panel ? panel->roomInForce() : QString()) + QStringLiteral(", Channel ") +
                             (panel ? panel->selectedChannelText() : QString()) +
                             QStringLiteral(" Will be reset to factory default values.  Are you sure?");
    // The message box runs an event loop in which this window can be destroyed. The guarded
    // pointer is tested before any member is touched again.
    QPointer<RestoreWindow> self(this);
    if (showMessage(question, MessageButtons::YesNo, MessageIcon::Question,
                    QStringLiteral("Factory Reset")) != MessageAnswer::Yes ||
        !self)
        return;
    // The list position serves as the type code, so the order of factoryResetTypeTexts() must
    // agree with the codes factoryResetSteps() expects. No selection (-1) becomes kNoModuleType.
    const int typeCode = combo1_->currentIndex() < 0 ? kNoModuleType : combo1_->currentIndex();
    const bool restoreProfile = check1_->isChecked();

    // The type and the profile choice were copied above, so changes to the controls during the
    // reset have no effect on it. The bar's length depends on whether the profile steps are
    // included.
    ModuleUpload upload({this}, u"the factory settings", QString(),
                        restoreProfile ? kResetBarWithProfile : kResetBarWithoutProfile, kResetBarStart);
    if (!upload.started())
        return;
    if (self)
        addressMainWindowSelection();
    // Tested again because sending the address waits for a reply, and the window may have gone
    // meanwhile.
    if (self) {
        // The last argument tells the reset whether the window still exists.
        runFactoryReset(factoryResetSteps(typeCode, restoreProfile), {showStepCaption, advanceBar},
                        [&self] { return !self.isNull(); });
        showStepCaption(QString());
    }
    // Reached with or without the window, so the link is given back even when the window was
    // closed during the reset.
    upload.end();
}

void showRestoreWindow() {
    RestoreWindow* window = WindowRegistry::instance<RestoreWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
