#pragma once
// The program-wide state of the link to the installation: which link is open, and the reply state that
// the receive decoder keeps and every sender waits on. The program is single-threaded; these are plain
// variables, as every window reads and writes them.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>

namespace kestal {

// Link flags, in the order the send dispatcher and the receive decoder choose a link.
inline bool gUsbHidConnected = false;
inline bool gUsbHidConnectPending = false;
inline bool gFtdiConnected = false;
inline bool gBridgeConnected = false;
inline bool gCommPortOpen = false;
// The open cable is the time clock's (not the hand-held remote's).
inline bool gFtdiIsTimeClock = false;

// COM ports: present ports found by the start-up scan (elements 1 to 14), the port in use (0 = none).
inline constexpr int kMaxCommPort = 14;
inline bool gCommPortAvailable[kMaxCommPort + 1] = {};
inline bool gCommPortFound = false;
inline int gCommPortNumber = 0;

// The reply state that the receive decoder keeps and senders wait on, as one value: a link that comes
// back takes it and puts it back whole (link_comeback.h).
struct ReplyState {
    bool replyReceived = false;  // a '>' prompt arrived since a sender last cleared it
    bool lineReady = false;      // the current reply line is complete
    QString lastLine;
    QString previousLine;
    int lastLineLength = 0;
    // Counts completed reply lines, so a waiter can tell a line completed after its send from an older
    // one.
    quint64 linesCompleted = 0;
    // The texts of the last lines completed, line n at n % kRecentLines: the interface's answer counts
    // also when a status report or a device's packet came right behind it in the same read.
    static constexpr int kRecentLines = 32;
    std::array<QString, kRecentLines> recentLines;
    // Counts the prompts that are the interface's own: a status report or a packet the interface
    // forwards comes with a '>' of its own, which answers nothing the program sent.
    quint64 interfacePrompts = 0;
    // gLinesCompleted at the last prompt, so a prompt can tell which line came right before it.
    quint64 linesAtLastPrompt = 0;
};
inline ReplyState gReply;
// The names the decoder, the senders and the windows use: the members of gReply.
inline bool& gReplyReceived = gReply.replyReceived;
inline bool& gLineReady = gReply.lineReady;
inline QString& gLastLine = gReply.lastLine;
inline QString& gPreviousLine = gReply.previousLine;
inline int& gLastLineLength = gReply.lastLineLength;
inline quint64& gLinesCompleted = gReply.linesCompleted;

// The decoder completed the current reply line (gLastLine): it is counted and kept among the recent ones.
void noteLineCompleted();
// Whether a line with exactly `text` was completed after the count `before` was taken, whatever lines
// completed after it. Only the last kRecentLines lines are kept: a line further back is not seen.
bool lineCompletedSince(quint64 before, QStringView text);
// A status report ("<...") or a packet ("*..."): devices send them whenever they speak, and they answer
// no line of the program.
bool isDeviceLine(QStringView line);
// The interface's own lines completed after the count `before` was taken, oldest first: every kept line
// but the devices' lines.
QStringList interfaceLinesSince(quint64 before);
// The decoder received a '>': it is counted as the interface's unless the line completed right before
// it, since the previous prompt, is a device's line.
void notePromptCounted();
// The count of the interface's prompts so far, to be taken before a send.
quint64 interfacePromptCount();
// Whether the interface's own prompt came after the count `before` was taken: a status report's or a
// packet's prompt never passes for the answer to a line the program sent.
bool interfacePromptSince(quint64 before);

inline constexpr int kStatusRooms = 256;
inline constexpr int kStatusChannels = 16;
inline qint16 gRoomChannelStatus[kStatusRooms][kStatusChannels] = {};
inline qint16 gRoomChannelScene[kStatusRooms][kStatusChannels] = {};

// Radio packet replies.
inline bool gPacketSeen = false;
inline bool gDataReplyReceived = false;
inline bool gVersionReplyReceived = false;
inline bool gDiscoverReplyReceived = false;
inline int gDataReplyCount = 0;
inline uint8_t gDataReplyBytes[9] = {};
inline double gAnalogVolts = 0;

// Transfers: cleared by a time-out or the user's Cancel; the editors' loops stop when it is clear.
inline bool gTransferOk = false;
// Seconds counted by the waiting dialog (0 to 120).
inline int gWaitTicks = 0;
// True while the diagnostic log records the traffic.
inline bool gLoggingOn = false;

// Wired-bus send buffers, filled by callers before a wired message is sent.
inline uint8_t gWiredTxBytes[9] = {};
inline int gWiredTxCount = 0;
inline uint8_t gRawTxBytes[9] = {};

// Puts every flag, reply and table above back to its state at program start.
void resetLinkState();

}  // namespace kestal
