#pragma once
// Runs an upload plan against the targeted device: the shared progress dialog shown, the caller and
// the main window disabled meanwhile, Cancel ending the write in hand and the upload at once, and the
// first failed write ending the upload with one "Error uploading.".
#include "upload_plan.h"

#include <functional>

namespace kestal {

enum class UploadResult { Done, Cancelled, Failed };

// `setCallerEnabled` (when given) disables the window that started the upload and enables it again.
UploadResult runUpload(const UploadPlan& plan,
                       const std::function<void(bool enabled)>& setCallerEnabled = {});

// Whether an upload runs: its writes leave the bus free between them, so periodic reads ask this too.
bool isWiredUploadRunning();

}  // namespace kestal
