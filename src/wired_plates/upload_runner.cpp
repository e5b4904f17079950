#include "upload_runner.h"

#include "common/message_box.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "link/wired_bus.h"
#include "link/wired_read_display.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace kestal {

namespace {

// Disables the caller and the main window for the upload's time, whatever way it ends, and guards the
// caller meanwhile. end() enables them again and then gives the notice of an upload cut short; the
// destructor, for an upload left without end(), only enables them.
class UploadScope {
  public:
    UploadScope(const UploadPlan& plan, QWidget* caller)
        : caller_(caller), showProgress_(plan.showProgress), guard_({caller}) {
        guard_.setCutNotice(plan.cutNotice);
        setEnabled(false);
        if (showProgress_)
            showWiredProgress(plan.caption, plan.maximum);
        gTransferOk = true;
    }
    ~UploadScope() { restore(); }
    UploadScope(const UploadScope&) = delete;
    UploadScope& operator=(const UploadScope&) = delete;

    void markFailed() { guard_.markCut(); }
    void end() {
        restore();
        guard_.end();
    }

  private:
    void restore() {
        if (std::exchange(restored_, true))
            return;
        setEnabled(true);
        if (showProgress_)
            endWiredProgress();
    }
    void setEnabled(bool enabled) {
        if (caller_)
            caller_->setEnabled(enabled);
        callHook(linkHooks().setMainWindowEnabled, enabled);
    }

    const QPointer<QWidget> caller_;
    const bool showProgress_;
    bool restored_ = false;
    TransferGuard guard_;
};

bool write(const WiredDevice& device, const WiredWrite& step) {
    if (step.block.isEmpty()) {
        if (canWriteMemory(device, step.address, step.value, step.size))
            return true;
        if (isTransferCancelled())
            return false;
        showMessage(QStringLiteral("Error uploading."), MessageButtons::Ok, MessageIcon::Critical,
                    QStringLiteral("Trouble"));
        return false;
    }
    // A failed block has shown its own "Error uploading." (a cancelled one none).
    const int count = std::min<int>(step.block.size(), kWiredImageSize);
    std::copy_n(reinterpret_cast<const uint8_t*>(step.block.constData()), count, gWiredMemoryImage);
    return canUploadBlock(device, step.address, count);
}

}  // namespace

UploadResult runUpload(const UploadPlan& plan, const std::optional<WiredDevice>& target, QWidget* caller) {
    if (plan.refusal || !target)
        return UploadResult::Failed;
    const WiredDevice device = *target;
    UploadScope scope(plan, caller);
    const UploadResult result = [&plan, &device, &scope] {
        bool wrote = false;
        for (const WiredWrite& step : plan.writes) {
            if (!step.caption.isEmpty() && plan.showProgress)
                setWiredProgressCaption(step.caption);
            if (step.captionOnly)
                continue;
            if (!write(device, step)) {
                if (isTransferCancelled())
                    return UploadResult::Cancelled;
                // A block may have gone in part.
                if (wrote || !step.block.isEmpty())
                    scope.markFailed();
                return UploadResult::Failed;
            }
            wrote = true;
            if (step.progress > 0 && plan.showProgress)
                setReadProgress(step.progress);
            if (!gTransferOk)
                return UploadResult::Cancelled;
        }
        return UploadResult::Done;
    }();
    scope.end();
    return result;
}

}  // namespace kestal
