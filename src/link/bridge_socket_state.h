#pragma once
// The states of the bridge connection as the program numbers them, their texts, and the message that a
// connection attempt which ran out of time shows for each.
#include <QString>

namespace kestal {

enum BridgeSocketState : int {
    kSocketClosed = 0,
    kSocketOpen = 1,
    kSocketListening = 2,
    kSocketConnectionPending = 3,
    kSocketResolvingHost = 4,
    kSocketHostResolved = 5,
    kSocketConnecting = 6,
    kSocketConnected = 7,
    kSocketPeerClosing = 8,
    kSocketError = 9,
};

// "Closed", "Open", ..., "Error"; any other number gives "Unknown state:" and the number in spaced form.
QString getTCPStateDescription(int state);

struct ConnectionFailureMessage {
    QString text;
    QString title;
};
// What a connection attempt that ran out of time says, by the state it was left in.
ConnectionFailureMessage connectionFailureMessage(int state);

}  // namespace kestal
