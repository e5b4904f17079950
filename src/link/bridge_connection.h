#pragma once
// Choosing a bridge and connecting to it: auto-detection once per run (one bridge taken directly,
// several offered in the chooser), else the configured address; then the connection within its
// deadline, the probe and the version query.
#include <QtGlobal>

namespace kestal {

// Replies to the discovery request keep coming in for this long after the listening of findBridge.
inline constexpr qint64 kAutoDetectExtraListenMs = 1000;
// A connection must be made within this time.
inline constexpr qint64 kBridgeConnectTimeoutMs = 10000;
// A refused or failed attempt is retried after this pause.
inline constexpr qint64 kBridgeConnectRetryPauseMs = 500;
// The bridge answers the probe within this time.
inline constexpr qint64 kProbeReplyTimeoutMs = 2000;

// Chooses the bridge and connects. On success the bridge link is connected, gBridgeConnected is set,
// the probe "X" has been sent and the version query has run; otherwise a message has been shown and
// gBridgeConnected is unchanged. A call made while one runs returns at once.
void tcpBridgeInit();

// A reconnection's first try: the bridge last connected, at its address, within this time.
inline constexpr qint64 kQuietReconnectTimeoutMs = 1000;

// Connects again to the bridge last connected, straight to its address and without a word: true when it
// took the connection (the probe and the version query have run, as after tcpBridgeInit). False at once
// when no bridge was connected yet; false, with the attempt dropped, when it refused or did not answer in
// time, for the caller to go on with tcpBridgeInit and its messages.
bool reconnectBridgeQuietly();

// Forgets the address of the last successful connection (the link window does so when it loads): the
// next attempt goes to the chosen or configured bridge again.
void forgetLastBridgeIp();

// A fresh program: the bridge link closed without a report, auto-detection not yet run, nothing
// remembered.
void resetBridgeConnection();

}  // namespace kestal
