#pragma once
// What happens when a device of a type announces setup mode: an open clone dialog takes it; otherwise
// the user is asked whether to configure it, Yes hands it to commissioning and No sends it out of setup
// mode. The same procedure serves every wired type, configured by its profile.
#include "wired_device_profile.h"

#include <functional>

namespace kestal {

// The clone dialog, when it exists: whether it is shown, and how it takes a device of a type that
// announced itself.
struct CloneDialogSeams {
    // Shows the dialog for a device of the type (the Clone button).
    std::function<void(const WiredDeviceProfile& profile)> open;
    std::function<bool()> isVisible;
    std::function<void(const WiredDeviceProfile& profile)> takeDevice;
    // Whether the dialog waits for a device of the type; any other device is answered as usual.
    std::function<bool(const WiredDeviceProfile& profile)> awaits;
};
CloneDialogSeams& cloneDialogSeams();

// Answers an announcement of `value` (nothing below 1). `showWindow` shows the type's setup window and
// `commission` opens commissioning for the type code. Without `offerToClone` an open clone dialog is
// passed over.
void answerSetupAnnouncement(const WiredDeviceProfile& profile, int value,
                             const std::function<void()>& showWindow,
                             const std::function<void(int typeCode)>& commission, bool offerToClone = true);

}  // namespace kestal
