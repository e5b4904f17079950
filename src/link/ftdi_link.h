#pragma once
// The USB-serial cable link: the hand-held remote's cable ("KIVO KVH") or the time clock's USB
// interface ("KIVO TZ4"), reached through the cable driver, with the same text protocol as the other
// links. A cable pulled out while in use is noticed by the next write or read, reported once, and
// opened again by the next write once it is back.
#include "link.h"

#include <QByteArray>
#include <QtGlobal>

namespace kestal {

// The serial line of the cable.
inline constexpr int kFtdiBaudRate = 9600;
inline constexpr int kFtdiReadTimeoutMs = 5000;
inline constexpr int kFtdiWriteTimeoutMs = 0;
inline constexpr char kFtdiEventCharacter = '~';

class FtdiLink final : public Link {
  public:
    bool isConnected() const override;
    void sendText(const QByteArray& bytes) override;
    bool collectReceived(QByteArray& received) override;
    bool decodesPartialText() const override { return true; }
    // A write or read failed and the cable has not been opened again since.
    bool isLost() const override;
};

// The cables the program uses: descriptions beginning "KIVO KVH" (the remote's) or "KIVO TZ4" (the
// time clock's), compared case-sensitively.
bool isKivoCableDescription(const QByteArray& description);

// The link object of the program, installed as the cable link.
FtdiLink& ftdiLink();

// Finds the cable (the matching device with the lowest index; several give a warning naming it), opens
// exactly that device and sets its line. True when it is open; sets gFtdiConnected and gFtdiIsTimeClock.
// A cable still held from before is closed first.
bool ftdiOpen();
// Sends the bytes, all of them. A failed write (or one after a failed read) tries to open the cable
// again; once back, the user is told (when the loss was told), a carriage return and the current address
// lines follow, and then the text. A cable still away is warned of once, and the text refused.
void ftdiWrite(const QByteArray& text);
// Everything received since the last call; empty when nothing is waiting, the link is not open or the
// cable failed (which warns once, like a failed write, and lets the cable go).
QByteArray ftdiRead();
// Closes the cable.
void ftdiClose();

// Forgets the cable and the warning state (a fresh program).
void resetFtdiCable();

}  // namespace kestal
