#include "link_state.h"

#include "bridge_state.h"
#include "interface_address.h"
#include "owed_replies.h"
#include "reply_wait.h"
#include "transfer_guard.h"
#include "wired_reply_match.h"

#include <algorithm>

namespace kestal {

void resetLinkState() {
    gUsbHidConnected = gUsbHidConnectPending = gFtdiConnected = gBridgeConnected = gCommPortOpen = false;
    gFtdiIsTimeClock = false;
    std::fill(std::begin(gCommPortAvailable), std::end(gCommPortAvailable), false);
    gCommPortFound = false;
    gCommPortNumber = 0;
    gReply = ReplyState();
    forgetOwedReplies();
    forgetOwedWiredReplies();
    forgetAddressLines();
    std::fill(&gRoomChannelStatus[0][0], &gRoomChannelStatus[0][0] + kStatusRooms * kStatusChannels, 0);
    std::fill(&gRoomChannelScene[0][0], &gRoomChannelScene[0][0] + kStatusRooms * kStatusChannels, 0);
    gPacketSeen = gDataReplyReceived = gVersionReplyReceived = gDiscoverReplyReceived = false;
    gDataReplyCount = 0;
    std::fill(std::begin(gDataReplyBytes), std::end(gDataReplyBytes), 0);
    gAnalogVolts = 0;
    gTransferOk = false;
    forgetTransferCancel();
    gWaitTicks = 0;
    gLoggingOn = false;
    std::fill(std::begin(gWiredTxBytes), std::end(gWiredTxBytes), 0);
    gWiredTxCount = 0;
    std::fill(std::begin(gRawTxBytes), std::end(gRawTxBytes), 0);
    resetBridgeState();
    TransferGuard::forgetHeldRequests();
}

}  // namespace kestal
