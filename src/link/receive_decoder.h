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
    // A reply line never grows beyond this; the oldest characters go first.
    static constexpr qsizetype kMaxLineLength = 4096;

    // One run: collects what the open link has received and decodes it. Runs nest: a handler called
    // from a run may wait for a reply, which a nested run decodes.
    void receiveEvent();
    // Forgets held-back text and the line state (a fresh program).
    void reset();

  private:
    void decodeCharacter(QChar c, QString& echo);
    void completeLine(QString& echo);
    void handleStatusLine(QStringView fields);
    void handleRadioPacket(QStringView text, QString& echo);

    QByteArray pending_;
    bool promptSeen_ = false;
    bool lineOpen_ = false;
};

ReceiveDecoder& receiveDecoder();
// The main window's timer procedure and the links' data-arrival handlers call this.
void receiveEvent();

// The timer that runs the decoder: 15 ms while the USB-HID interface is the link, 20 ms otherwise.
void startReceiveTimer(int periodMs);
void stopReceiveTimer();
bool isReceiveTimerRunning();
// The period last set.
int receiveTimerPeriodMs();

}  // namespace kestal
