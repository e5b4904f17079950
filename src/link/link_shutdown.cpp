#include "link_shutdown.h"

#include "ftdi_link.h"
#include "link_state.h"
#include "usb_hid_link.h"

namespace kestal {

void closeOpenLink() {
    if (gUsbHidConnected)
        closeKVUSB();
    else if (gFtdiConnected)
        ftdiClose();
}

}  // namespace kestal
