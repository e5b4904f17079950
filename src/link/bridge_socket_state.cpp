/*
 * Turns the state numbers of the bridge connection into display texts and into the message for an
 * attempt that ran out of time. BridgeLink::socketState supplies such numbers, though it never
 * returns kSocketConnectionPending or kSocketHostResolved.
 */
#include "bridge_socket_state.h"

#include "common/number_text.h"

namespace kestal {

QString getTCPStateDescription(int state) {
    switch (state) {
        case kSocketClosed:
            return QStringLiteral("Closed");
        case kSocketOpen:
            return QStringLiteral("Open");
        case kSocketListening:
            return QStringLiteral("Listening");
        case kSocketConnectionPending:
            return QStringLiteral("connection pending");
        case kSocketResolvingHost:
            return QStringLiteral("resolving host");
        case kSocketHostResolved:
            return QStringLiteral("host resolved");
        case kSocketConnecting:
            return QStringLiteral("Connecting");
        case kSocketConnected:
            return QStringLiteral("Connected");
        case kSocketPeerClosing:
            return QStringLiteral("Peer closing the connection");
        case kSocketError:
            return QStringLiteral("Error");
        default:
            // Reached by a number outside 0 to 9, such as 12.
            return QStringLiteral("Unknown state:") + spacedNumber(qint64(state));
    }
}

// The state must be read before the attempt is dropped: BridgeLink::close leaves the socket
// closed, and kSocketClosed gets only the general text.
ConnectionFailureMessage connectionFailureMessage(int state) {
    switch (state) {
        case kSocketConnecting:
            return {QStringLiteral(
                        "Problem connecting to the KIVO Bridge.  Is the bridge in use by another process?"),
                    QStringLiteral("Timeout")};
        case kSocketResolvingHost:
            return {
                QStringLiteral(
                    "Problem connecting to the KIVO Bridge: Unable to resolve Host. Try using IP address."),
                QStringLiteral("Unable to resolve Host")};
        // Every other state, kSocketError included, shares this text and the "Timeout" title.
        default:
            return {QStringLiteral("Problem connecting to the KIVO Bridge"), QStringLiteral("Timeout")};
    }
}

}  // namespace kestal
