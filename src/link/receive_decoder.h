#pragma once
// Everything the installation sends back passes through the receive decoder: it keeps the prompt flag
// and the reply lines that senders wait on, the room and channel status tables, the radio packet
// replies, hands setup-mode announcements to their windows and echoes all of it to the console and log.
#include <QByteArray>
#include <QString>

class QTimer;

namespace kestal {

class ReceiveDecoder {
  public:
    // Text held back between runs (no line end or prompt yet) is bounded; the oldest goes first.
    static constexpr qsizetype kMaxPendingBytes = 64 * 1024;
    // No device sends a reply line this long (the longest, a page of device memory in hex, is about 520
    // characters). A longer line is cut here: the rest of it is neither kept nor shown, and the console
    // and the diagnostic log say so once in its place.
    static constexpr qsizetype kMaxLineLength = 4096;
    // Received text is decoded, shown and logged in pieces of at most this many bytes, so a flood in one
    // read is never held twice over.
    static constexpr qsizetype kDecodeSliceBytes = 64 * 1024;

    // One run: collects what the open link has received and decodes it. Runs nest: a handler called
    // from a run may wait for a reply, which a nested run decodes.
    void receiveEvent();
    // Forgets held-back text and the line state (a fresh program).
    void reset();

  private:
    void decodeSlice(QByteArrayView bytes);
    void decodeCharacter(QChar c, QString& echo);
    void completeLine(QString& echo);
    void handleStatusLine(QStringView fields);
    void handleRadioPacket(QStringView text, QString& echo);

    QByteArray pending_;
    bool promptSeen_ = false;
    bool lineOpen_ = false;
    bool lineCut_ = false;
};

// What the console and the log show in place of the rest of a reply line that was cut.
QString cutLineNotice();

ReceiveDecoder& receiveDecoder();
// The main window's timer procedure and the links' data-arrival handlers call this.
void receiveEvent();

// The decoder's polling period while the USB-HID interface is the link, and on the other links.
inline constexpr int kUsbHidPollMs = 15;
inline constexpr int kOtherLinkPollMs = 20;

// The timer that runs the decoder: 15 ms while the USB-HID interface is the link, 20 ms otherwise.
void startReceiveTimer(int periodMs);
void stopReceiveTimer();
bool isReceiveTimerRunning();
// The period last set.
int receiveTimerPeriodMs();

// The link's polling, switched off while something else talks to the port or cable in bytes of its own
// (the serial boot loader): the timer stops and the decoder reads nothing, not even when the COM port
// reports data, so every byte received stays for that reader.
void pauseLinkPolling();
// Ends the pause and starts the timer at the open link's period.
void resumeLinkPolling();
bool isLinkPollingPaused();

// Pauses the polling for its lifetime; the polling runs again on every way out.
class LinkPollingPause {
  public:
    LinkPollingPause() { pauseLinkPolling(); }
    ~LinkPollingPause() { resumeLinkPolling(); }
    LinkPollingPause(const LinkPollingPause&) = delete;
    LinkPollingPause& operator=(const LinkPollingPause&) = delete;
};

}  // namespace kestal
