#include "upload_runner.h"

#include "common/message_box.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/wired_bus.h"
#include "link/wired_read_display.h"

#include <algorithm>

namespace kestal {

namespace {

bool gUploadRunning = false;

// Disables the caller and the main window for the upload's time, whatever way it ends.
class UploadScope {
  public:
    UploadScope(const UploadPlan& plan, const std::function<void(bool)>& setCallerEnabled)
        : setCallerEnabled_(setCallerEnabled), showProgress_(plan.showProgress) {
        gUploadRunning = true;
        callHook(setCallerEnabled_, false);
        callHook(linkHooks().setMainWindowEnabled, false);
        if (showProgress_)
            showWiredProgress(plan.caption, plan.maximum);
        gTransferOk = true;
    }
    ~UploadScope() {
        callHook(setCallerEnabled_, true);
        callHook(linkHooks().setMainWindowEnabled, true);
        if (showProgress_)
            endWiredProgress();
        gUploadRunning = false;
    }
    UploadScope(const UploadScope&) = delete;
    UploadScope& operator=(const UploadScope&) = delete;

  private:
    const std::function<void(bool)>& setCallerEnabled_;
    const bool showProgress_;
};

bool write(const WiredWrite& step) {
    if (step.block.isEmpty()) {
        if (canWriteMemory(step.address, step.value, step.size))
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
    return canUploadBlock(step.address, count);
}

}  // namespace

bool isWiredUploadRunning() {
    return gUploadRunning;
}

UploadResult runUpload(const UploadPlan& plan, const std::function<void(bool)>& setCallerEnabled) {
    if (plan.refusal)
        return UploadResult::Failed;
    UploadScope scope(plan, setCallerEnabled);
    for (const WiredWrite& step : plan.writes) {
        if (!step.caption.isEmpty() && plan.showProgress)
            setWiredProgressCaption(step.caption);
        if (step.captionOnly)
            continue;
        if (!write(step))
            return isTransferCancelled() ? UploadResult::Cancelled : UploadResult::Failed;
        if (step.progress > 0 && plan.showProgress)
            setReadProgress(step.progress);
        if (!gTransferOk)
            return UploadResult::Cancelled;
    }
    return UploadResult::Done;
}

}  // namespace kestal
