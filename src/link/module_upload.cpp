/*
 * Runs the frame around one upload: the constructor claims the single upload slot, shows the
 * dialog and disables the windows, and restore() undoes this once, whether reached from end() or
 * the destructor. The flag gUploadRunning is shared by all instances, while started_ and ended_
 * keep a refused or finished one from touching the dialog or windows.
 */
#include "module_upload.h"

#include "common/wait.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link_hooks.h"
#include "link_state.h"
#include "reply_wait.h"
#include "uploading_dialog.h"

#include <QApplication>
#include <QProgressBar>

namespace kestal {

namespace {

bool gUploadRunning = false;

// Without widgets (a benchmark, a tool) an upload runs without its dialog.
UploadingDialog* uploadingDialog(bool create) {
    // The dialog is a widget and needs a QApplication, not just a QCoreApplication; callers take
    // the null as no dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return create ? WindowRegistry::instance<UploadingDialog>() : WindowRegistry::loaded<UploadingDialog>();
}

}  // namespace

ModuleUpload::ModuleUpload(std::initializer_list<QWidget*> callers, QStringView uploaded,
                           const QString& caption, int maximum, std::optional<int> startValue)
    : started_(!refusesStart()) {
    if (!started_)
        return;
    // Set before events run below, so a handler that asks for another upload is already refused.
    gUploadRunning = true;
    for (QWidget* caller : callers)
        callers_.append(caller);
    guard_.emplace(QList<QWidget*>(callers));
    guard_->setCutNotice(partialUploadNotice(u"module", uploaded));
    if (UploadingDialog* dialog = uploadingDialog(true)) {
        dialog->setWindowTitle(QString());
        dialog->show();
        dialog->progressBar()->setMaximum(maximum);
        if (startValue)
            dialog->progressBar()->setValue(*startValue);
    }
    setWindowsEnabled(false);
    setCaption(caption);
    // A cancel left from before this run must not end it.
    forgetTransferCancel();
    gTransferOk = true;
    processPendingEvents();
}

ModuleUpload::~ModuleUpload() {
    // The guard, destroyed after this, says that the notice was not shown.
    restore();
}

void ModuleUpload::setCaption(const QString& caption) {
    if (UploadingDialog* dialog = started_ && !ended_ ? uploadingDialog(false) : nullptr)
        dialog->setWindowTitle(caption);
}

void ModuleUpload::setValue(int value) {
    if (UploadingDialog* dialog = started_ && !ended_ ? uploadingDialog(false) : nullptr)
        dialog->progressBar()->setValue(value);
}

void ModuleUpload::end() {
    // The guard exists only when the upload started, and restore() returns false otherwise, so the
    // empty optional is never dereferenced.
    if (restore())
        guard_->end();
}

bool ModuleUpload::restore() {
    // A refused upload stops here too, or its destructor would clear gUploadRunning and enable
    // windows under the upload still running.
    if (!started_ || ended_)
        return false;
    ended_ = true;
    if (UploadingDialog* dialog = uploadingDialog(false))
        dialog->hide();
    forgetTransferCancel();
    setWindowsEnabled(true);
    gUploadRunning = false;
    return true;
}

bool ModuleUpload::isRunning() {
    return gUploadRunning;
}

bool ModuleUpload::refusesStart() {
    return TransferActivity::turnAwayStart(gUploadRunning);
}

void ModuleUpload::setWindowsEnabled(bool enabled) {
    // A caller may be destroyed while events run during the upload; its QPointer is then null and
    // is skipped.
    for (const QPointer<QWidget>& caller : std::as_const(callers_)) {
        if (caller)
            caller->setEnabled(enabled);
    }
    callHook(linkHooks().setMainWindowEnabled, enabled);
}

}  // namespace kestal
