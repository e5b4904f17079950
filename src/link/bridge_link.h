#pragma once
// The bridge link: the command channel over one TCP connection to a network bridge. A text sent while
// the bridge has dropped the connection starts one reconnection and is sent after it. A bridge that
// cannot be reached is tried once per gesture of the user: the rest of the gesture's texts are refused
// at once, without another wait or another word; every text that does not reach the bridge is counted
// as refused (textsRefused()), so the windows keep no change the bridge never got.
#include "link.h"

#include <QList>
#include <QObject>
#include <optional>

class QTcpSocket;

namespace kestal {

// A text handed to the bridge is written within this time, or the send stops waiting for it.
inline constexpr qint64 kBridgeSendTimeoutMs = 10000;

class BridgeLink : public QObject, public Link {
    Q_OBJECT
  public:
    BridgeLink();
    ~BridgeLink() override;

    bool isConnected() const override;
    // Writes the text and waits until the socket has written it. When the connection is lost, one
    // reconnection: first straight to the bridge last connected, without a word (a bridge that is back
    // takes the gesture as if it had never gone); when that fails, the "Disconnected" panel, the warning
    // and the whole connection with its deadline. Once connected, a lone carriage return, the address
    // lines and the text. Texts sent while that reconnection runs follow it.
    void sendText(const QByteArray& bytes) override;
    bool collectReceived(QByteArray& received) override;
    bool decodesPartialText() const override { return false; }
    // The bridge may not have read what the exchange sent yet (a connection that takes no data keeps it
    // in the socket's buffers and the network's): the connection is reset, so that nothing unsent goes
    // out, and made afresh to the same bridge at once, which drops the old one with what it had not
    // read. The next text follows a lone carriage return and the address lines, as after a reconnection.
    void dropPendingOutput() override;

    // The bridge dropped the connection (or could not be reached again since) and no reconnection runs:
    // nothing sent now can be answered.
    bool isLost() const override { return lost_ && !reconnecting_; }

    // The socket's state by the program's numbering (BridgeSocketState).
    int socketState() const;
    // The last attempt ended because the host name could not be resolved.
    bool hostNotFound() const { return hostNotFound_; }
    // Starts a connection attempt (an earlier one is dropped first).
    void startConnecting(const QString& host, quint16 port);
    // Closes the connection or drops a pending attempt; this is not reported as a loss.
    void close();
    // The bridge's IPv4 address while connected.
    QString peerAddress() const;
    // Connection attempts started so far.
    int attempts() const { return attempts_; }

  private:
    // False when the connection ended before the socket had written the text.
    bool writeAndWait(const QByteArray& bytes);
    // Writes a text that was held back, now owed its answers.
    void writeOwed(const QByteArray& bytes);
    void reconnectAndSend(const QByteArray& kept);
    // Sends the text after the lines a fresh connection is owed.
    void readdressAndSend(const QByteArray& kept);
    // Closes at once, discarding what the socket and the system still hold to send.
    void resetConnection();
    void connectionClosedByBridge();

    QTcpSocket* socket_;
    bool sendPending_ = false;
    bool closing_ = false;
    bool wasConnected_ = false;
    bool failed_ = false;
    bool hostNotFound_ = false;
    bool reconnecting_ = false;
    // The connection was made afresh: the next text is preceded by what a reconnection sends.
    bool readdressOwed_ = false;
    // The bridge dropped the connection, or a reconnection failed; a connection made clears it.
    bool lost_ = false;
    // The user's gesture during which a reconnection last failed (userGestureCount()).
    std::optional<quint64> failedForGesture_;
    int attempts_ = 0;
    QList<QByteArray> heldTexts_;
};

// The program's bridge link (created on first use).
BridgeLink& bridgeLink();

}  // namespace kestal
