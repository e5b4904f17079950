#pragma once
// One link to the installation. The four links only move bytes; the command channel chooses the link
// and the receive decoder understands what comes back.
#include <QByteArray>

namespace kestal {

// In the order of precedence: the first connected link carries every text.
enum class LinkKind { UsbHid, Ftdi, Bridge, ComPort };

class Link {
  public:
    virtual ~Link() = default;
    // Whether this link is open and may carry the next text.
    virtual bool isConnected() const = 0;
    // Sends the bytes of one text, as they stand.
    virtual void sendText(const QByteArray& bytes) = 0;
    // Appends what has been received since the last call to `received`. Returns false when the decoder
    // must end its run at once (a USB-HID read that took no report).
    virtual bool collectReceived(QByteArray& received) = 0;
    // COM port and cable text is decoded as it arrives; the others wait for a line end or a prompt.
    virtual bool decodesPartialText() const = 0;
    // An exchange gave up waiting for its answer: nothing it sent may reach the device after this, where
    // the device would take it for part of the next exchange. A link that has written each text whole
    // before sendText returned (the USB-HID reports, the cable's transfers) holds nothing back.
    virtual void dropPendingOutput() {}
    // Whether the link's device went away under it (an adapter pulled), so that nothing sent now can be
    // answered until it is back. Links that cannot tell say no.
    virtual bool isLost() const { return false; }
};

// Registers the implementation of one kind of link (nullptr removes it). The caller keeps ownership.
void installLink(LinkKind kind, Link* link);
Link* installedLink(LinkKind kind);
// The first connected link by precedence, or nullptr when none is.
Link* activeLink();

}  // namespace kestal
