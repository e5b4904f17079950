/*
 * Restores the link's shared flags and answers whether the connected bridge has the clock
 * features.
 */
#include "bridge_state.h"

#include "common/message_box.h"

namespace kestal {

void resetBridgeState() {
    gBridgeAddress.clear();
    gBridgeConnectTried = false;
    gBridgeClockCapable = false;
    gExiting = false;
}

bool checkBridgeCapable(bool showMessage) {
    if (!gBridgeClockCapable && showMessage)
        kestal::showMessage(QStringLiteral("The connected Bridge does not support this feature."),
                            MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Not capable"));
    return gBridgeClockCapable;
}

}  // namespace kestal
