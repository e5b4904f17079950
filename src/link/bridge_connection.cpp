/*
 * Opens the TCP link to a bridge, either in full view with status panels and message boxes, or
 * quietly by going back to the address that last answered. Both ways share one static state, whose
 * running flag turns away a second connect started by a handler that runs during the waits. The
 * visible way picks a host, by search or from the settings, retries until a deadline and reports
 * how it failed. Success on either way ends in the same closing steps, which record the peer
 * address that later connects prefer.
 */
#include "bridge_connection.h"

#include "bridge_discovery.h"
#include "bridge_link.h"
#include "bridge_settings.h"
#include "bridge_socket_state.h"
#include "bridge_state.h"
#include "choose_bridge.h"
#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "discovery_reply.h"
#include "input_while_busy/input_while_busy.h"
#include "link.h"
#include "link_hooks.h"
#include "link_state.h"

#include <QScopeGuard>
#include <algorithm>

namespace kestal {

namespace {

struct ConnectionState {
    // Stays set after the first search, whatever it found, until resetBridgeConnection.
    bool autoDetectDone = false;
    QString bridgeHost;
    // The peer address of the last successful connection; while it is set, it is dialled in place
    // of the host.
    QString lastBridgeIp;
    bool running = false;
};

ConnectionState& state() {
    static ConnectionState connection;
    return connection;
}

// Line breaks inside the text go too, so "ab\r\ncd" becomes "abcd"; a blank host comes out empty,
// which tcpBridgeInit tests for.
QString cleanHost(QString host) {
    host = host.trimmed();
    host.remove(u'\r');
    host.remove(u'\n');
    return host.trimmed();
}

void showInUse(const DiscoveredBridge& bridge) {
    showMessage(QStringLiteral("The chosen bridge is in use by a device at '") + bridge.usedBy +
                    QStringLiteral("'. This device must be disconnected befor Kestal can connect!"),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

// Finds the bridges that answer and picks one; the host to connect to, or the configured one.
QString autoDetect(const BridgeSettings& settings) {
    // Set ahead of the search, so one that finds nothing is not repeated by the next connect
    // either.
    state().autoDetectDone = true;
    BridgeDiscovery& discovery = bridgeDiscovery();
    discovery.clearEntries();
    discovery.findBridge();
    gBridgeAddress.clear();
    pauseFor(kAutoDetectExtraListenMs);
    const QList<DiscoveredBridge> bridges = discoveredBridges(discovery.entries());
    discovery.close();
    if (bridges.isEmpty()) {
        callHook(linkHooks().setBridgeResultLabel, QStringLiteral("Auto find failed."));
        return settings.address;
    }
    int chosen = 1;
    if (bridges.size() > 1) {
        QStringList lines;
        for (const DiscoveredBridge& bridge : bridges)
            lines.append(chooserLine(bridge));
        // The choice counts from 1 and is forced into the list: with 3 bridges, an answer of 0
        // takes bridges[0] and an answer of 5 takes bridges[2].
        chosen = std::clamp(chooseBridge(lines), 1, static_cast<int>(bridges.size()));
    }
    const DiscoveredBridge& bridge = bridges[chosen - 1];
    if (bridge.inUse)
        showInUse(bridge);
    callHook(linkHooks().storeBridgeAddress, bridge.name);
    gBridgeAddress = bridge.address;
    // A text of seven characters or fewer empties the label instead of being shown.
    callHook(linkHooks().setBridgeResultLabel, gBridgeAddress.size() > 7 ? gBridgeAddress : QString());
    return bridge.address;
}

void showPanels(const QString& first, const QString& second) {
    callHook(linkHooks().setStatusPanel, 1, first);
    callHook(linkHooks().setStatusPanel, 2, second);
}

// Connects within the deadline, retrying refused and failed attempts after a pause. The state the
// socket was left in, kSocketConnected on success.
int connectWithinDeadline(BridgeLink& link, const QString& host) {
    link.close();
    processPendingEvents();
    const quint16 port = bridgeTcpPort();
    const qint64 deadline = clock().nowMs() + kBridgeConnectTimeoutMs;
    qint64 nextAttemptAt = clock().nowMs();
    for (;;) {
        const int seen = link.socketState();
        showPanels(QStringLiteral("Connecting.."), getTCPStateDescription(seen));
        // Connected is tested together with the deadline on the same reading, so a connection seen
        // just as time runs out still counts as success.
        if (seen == kSocketConnected || clock().nowMs() >= deadline)
            return seen;
        const bool idle = seen == kSocketError || seen == kSocketClosed;
        if (idle && clock().nowMs() >= nextAttemptAt) {
            const QString& lastIp = state().lastBridgeIp;
            link.startConnecting(lastIp.isEmpty() ? host : lastIp, port);
            // The pause runs from the start of an attempt, not from its failure: an attempt that
            // took longer than the pause to fail is followed by the next one at once.
            nextAttemptAt = clock().nowMs() + kBridgeConnectRetryPauseMs;
            continue;
        }
        // Any change of state wakes the loop to refresh the panels. An idle socket may not change
        // by itself, so its wait also ends when the next attempt is due; an attempt under way may
        // use all the time left.
        waitUntil([&link, seen] { return link.socketState() != seen; },
                  idle ? std::min(nextAttemptAt, deadline) : deadline);
    }
}

void reportFailure(BridgeLink& link, int socketState) {
    // A name that cannot be resolved fails at once here; say so as for one that never resolves.
    const bool unresolved =
        link.hostNotFound() && (socketState == kSocketError || socketState == kSocketClosed);
    const ConnectionFailureMessage failure =
        connectionFailureMessage(unresolved ? kSocketResolvingHost : socketState);
    // The attempt still under way must not connect after the failure was reported.
    link.close();
    showMessage(failure.text, MessageButtons::Ok, MessageIcon::Critical, failure.title);
    callHook(linkHooks().setStatusPanel, 1, QStringLiteral("Disconnected"));
}

// The probe's prompt is waited for, so that the version query that follows does not take it for its
// own answer.
void probe() {
    // Cleared before the send, or a reply that came earlier would end the wait at once. A probe
    // left unanswered is no failure: the version query goes out after the timeout all the same.
    gReplyReceived = false;
    send(QStringLiteral("X\r"));
    waitFor([] { return gReplyReceived; }, kProbeReplyTimeoutMs);
}

// The connection is made: the link is the bridge's, its panels say so, and it is probed and asked its
// version.
void finishConnection(BridgeLink& link) {
    gBridgeConnected = true;
    state().lastBridgeIp = link.peerAddress();
    callHook(linkHooks().setStatusPanel, 2,
             configuredBridgeSettings().address + QStringLiteral(" (") + state().lastBridgeIp + u')');
    callHook(linkHooks().setStatusPanel, 1, QStringLiteral("Connected"));
    probe();
    callHook(linkHooks().updateVersionInfo);
}

}  // namespace

void tcpBridgeInit() {
    // The running transfer's link is not another window's to change.
    if (TransferActivity::turnAwayStray())
        return;
    ConnectionState& connection = state();
    if (connection.running)
        return;
    connection.running = true;
    // Clears the flag on every way out, including the early returns after a failure; a flag left
    // set would block all later connects.
    const auto done = qScopeGuard([&connection] { connection.running = false; });

    BridgeLink& link = bridgeLink();
    installLink(LinkKind::Bridge, &link);
    gBridgeConnectTried = true;
    const BridgeSettings settings = configuredBridgeSettings();
    if (settings.autoDetect && !connection.autoDetectDone)
        connection.bridgeHost = autoDetect(settings);
    else
        connection.bridgeHost = settings.address;
    const QString host = cleanHost(connection.bridgeHost);
    // An empty host alone is no obstacle, because a remembered peer address is dialled first. With
    // neither there is nothing to dial, and the failure is reported as for a closed socket.
    if (host.isEmpty() && connection.lastBridgeIp.isEmpty()) {
        reportFailure(link, kSocketClosed);
        return;
    }
    const int socketState = connectWithinDeadline(link, host);
    if (socketState != kSocketConnected) {
        reportFailure(link, socketState);
        return;
    }
    finishConnection(link);
}

// Makes a single attempt at the remembered address and shows no message when it fails. Without an
// earlier successful connection, or while another connect runs, it returns false and leaves the
// socket alone.
bool reconnectBridgeQuietly() {
    if (TransferActivity::turnAwayStray())
        return false;
    ConnectionState& connection = state();
    if (connection.running || connection.lastBridgeIp.isEmpty())
        return false;
    connection.running = true;
    const auto done = qScopeGuard([&connection] { connection.running = false; });
    BridgeLink& link = bridgeLink();
    link.startConnecting(connection.lastBridgeIp, bridgeTcpPort());
    // Error and closed settle the wait as well, so a refused attempt returns early instead of
    // using up the whole timeout.
    const auto settled = [&link] {
        const int seen = link.socketState();
        return seen == kSocketConnected || seen == kSocketError || seen == kSocketClosed;
    };
    waitUntil(settled, clock().nowMs() + kQuietReconnectTimeoutMs);
    if (link.socketState() != kSocketConnected) {
        // After a timeout the attempt may still be under way; closing it keeps it from connecting
        // once false was returned.
        link.close();
        return false;
    }
    finishConnection(link);
    return true;
}

// The next tcpBridgeInit then dials its host again, and quiet reconnects are refused until a
// connection has succeeded.
void forgetLastBridgeIp() {
    state().lastBridgeIp.clear();
}

void resetBridgeConnection() {
    bridgeLink().close();
    bridgeDiscovery().close();
    bridgeDiscovery().clearEntries();
    state() = ConnectionState();
}

}  // namespace kestal
