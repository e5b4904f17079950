/*
 * Routes a device in setup mode to a visible clone dialog, to commissioning after a Yes, or out of
 * setup mode on any other answer.
 */
#include "setup_announcement.h"

#include "commissioning.h"
#include "common/message_box.h"
#include "link/link_hooks.h"

namespace kestal {

CloneDialogSeams& cloneDialogSeams() {
    // One instance for the whole program, made at the first call, so hooks set through the
    // reference are the ones used below.
    static CloneDialogSeams seams;
    return seams;
}

void answerSetupAnnouncement(const WiredDeviceProfile& profile, int value,
                             const std::function<void()>& showWindow,
                             const std::function<void(int)>& commission, bool offerToClone) {
    if (value < 1)
        return;
    const CloneDialogSeams& clone = cloneDialogSeams();
    // Without an isVisible hook no dialog is assumed; without an awaits hook a visible one takes
    // every type.
    if (offerToClone && clone.isVisible && clone.isVisible() && (!clone.awaits || clone.awaits(profile))) {
        callHook(clone.takeDevice, profile);
        return;
    }
    if (showMessage(profile.setupQuestion, MessageButtons::YesNo, MessageIcon::Question,
                    QStringLiteral("Setup")) == MessageAnswer::Yes) {
        callHook(showWindow);
        callHook(commission, profile.typeCode);
    } else {
        sendLeaveSetup();
    }
}

}  // namespace kestal
