#pragma once
// Runs an upload plan against a device: the shared progress dialog shown, the caller and
// the main window disabled meanwhile, Cancel ending the write in hand and the upload at once, and the
// first failed write ending the upload with one "Error uploading.". The caller cannot cut the upload
// silently (its close asks first), and an upload cut short or failed says that the device holds a
// partial upload.
#include "link/wired_device.h"
#include "upload_plan.h"

#include <optional>

class QWidget;

namespace kestal {

enum class UploadResult { Done, Cancelled, Failed };

// Every write goes to `device`; without one (a record that is no target) nothing is sent and the upload
// fails. `caller` (when given) is the window that started the upload: disabled meanwhile, and guarded.
UploadResult runUpload(const UploadPlan& plan, const std::optional<WiredDevice>& device,
                       QWidget* caller = nullptr);

}  // namespace kestal
