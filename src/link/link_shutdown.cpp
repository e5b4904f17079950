#include "link_shutdown.h"

#include "bridge_link.h"
#include "bridge_state.h"
#include "ftdi_link.h"
#include "input_while_busy/input_while_busy.h"
#include "link_state.h"
#include "usb_hid_link.h"

namespace kestal {

void closeOpenLink() {
    // The running transfer's link is not another window's to close.
    if (TransferActivity::turnAwayStray())
        return;
    if (gUsbHidConnected)
        closeKVUSB();
    else if (gFtdiConnected)
        ftdiClose();
    else if (gBridgeConnected) {
        // Quitting: the socket's close must not be taken for a bridge that went away.
        gExiting = true;
        bridgeLink().close();
    }
}

}  // namespace kestal
