/*
 * Narrows the possible links down to one, working on the connection flags shared with the link
 * code. The USB devices are connected first, then the user drops the surplus ones, and the bridge
 * or a COM port is tried when no USB device is left. The steps build on each other's flags, so
 * their order in run() matters.
 */
#include "link_choice.h"

#include "common/clock.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "link/bridge_connection.h"
#include "link/com_port_link.h"
#include "link/ftdi_link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/usb_hid_link.h"

namespace kestal {

namespace {

MessageAnswer askMultipleDevices(const QString& question) {
    return showMessage(QStringLiteral("Multiple devices detected/selected. ") + question,
                       MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Multiple devices"));
}

void reportCommunicationsError(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Communications Error"));
}

}  // namespace

LinkChoice::LinkChoice(BridgeOption bridge) : bridge_(std::move(bridge)) {}

void LinkChoice::run() {
    connectUsbDevices();
    gBridgeConnected = false;
    settleSeveralCandidates();
    offerToDisableBridge();
    connectBridgeOrFindCommPort();
    // Sent last, because the questions before may have closed the interface and cleared its flag.
    if (gUsbHidConnected)
        sendUsbHidStartReport();
}

void LinkChoice::connectUsbDevices() {
    // Taken before the connection starts, so the time that call takes counts towards the limit.
    const qint64 started = clock().nowMs();
    connectUsbHid();
    // The connection is made synchronously; the wait only matters should it ever report later.
    waitUntil([] { return !gUsbHidConnectPending; }, started + kUsbHidConnectWaitMs);
    gFtdiConnected = false;
    ftdiOpen();
}

// The bridge counts as a candidate when it is enabled, connected or not. With all three present,
// Yes to the first question closes the cable and leaves the second unasked; No brings the count
// from 3 to 2, so the cable question follows. With only the interface and the cable, No leaves 1
// and the cable is kept without another question.
void LinkChoice::settleSeveralCandidates() {
    int candidates = int(gUsbHidConnected) + int(gFtdiConnected) + int(bridge_.isEnabled());
    if (candidates <= 1)
        return;
    if (gUsbHidConnected) {
        if (askMultipleDevices(QStringLiteral("Do you want to connect to the KVUSB?")) ==
            MessageAnswer::Yes) {
            if (gFtdiConnected) {
                ftdiClose();
                gFtdiConnected = false;
                --candidates;
            }
            callHook(linkHooks().setStatusPanel, 1, QStringLiteral("KVUSB"));
        } else {
            gUsbHidConnected = false;
            closeKVUSB();
            --candidates;
        }
    }
    // Left with the cable and the bridge.
    if (gFtdiConnected && !gUsbHidConnected && candidates > 1) {
        if (askMultipleDevices(QStringLiteral("Do you want to connect to the Smart Remote/TZ4?")) ==
            MessageAnswer::Yes) {
            callHook(linkHooks().setStatusPanel, 1, QStringLiteral("KVH/TZ4"));
        } else {
            ftdiClose();
            gFtdiConnected = false;
        }
    }
}

// Asked only when a USB device was kept, since connectBridgeOrFindCommPort() then leaves the
// bridge alone.
void LinkChoice::offerToDisableBridge() {
    if (!(gUsbHidConnected || gFtdiConnected) || !bridge_.isEnabled())
        return;
    const MessageAnswer answer = showMessage(
        QStringLiteral("Do you want to continue checking for the Kivo Bridge? (It can be re-enabled in "
                       "Controls>Communications.)"),
        MessageButtons::YesNo, MessageIcon::None, QStringLiteral("Disable Bridge?"));
    // Yes keeps the bridge enabled in the project; it is not connected in this run all the same.
    if (answer == MessageAnswer::No)
        bridge_.disable();
}

void LinkChoice::connectBridgeOrFindCommPort() {
    if (gUsbHidConnected || gFtdiConnected)
        return;
    // Read once, so that the attempt and the choice of the error message below rest on the same
    // answer.
    const bool bridgeEnabled = bridge_.isEnabled();
    if (bridgeEnabled)
        tcpBridgeInit();
    // run() cleared this flag before the questions, so a connection from an earlier run does not
    // count here.
    if (gBridgeConnected)
        return;
    if (bridgeEnabled) {
        // With the bridge chosen, no COM port is tried.
        gCommPortFound = false;
        reportCommunicationsError(QStringLiteral("Unable to connect to Bridge."));
    } else if (scanCommPorts(gCommPortAvailable)) {
        // The main window opens the port.
        gCommPortFound = true;
    } else {
        gCommPortFound = false;
        reportCommunicationsError(QStringLiteral("Unable to find an available COM port."));
    }
}

}  // namespace kestal
