#pragma once
// The serial COM port link. The program numbers ports COM1 to COM14 as the installation's users know
// them; each number maps to a device path through the setting "ComPorts/COM<n>". When the port's device
// goes away (a USB-serial adapter pulled out), the link closes the port and tells the user as it happens
// ("Warning: The interface on COM3 has been removed.", left to the transfer's own failure while one the
// user started runs, and then told by the next text sent while the device is still away). It tries the
// same device path again every second while nothing is sent, and at every text sent; once it is back the
// user is told so ("The interface on COM3 has been re initialized.", when the loss was told) and the
// installation is addressed again before the next text, which goes out. Both words are notices that
// nothing waits for.
#include "link.h"

#include <QObject>
#include <memory>

class QSerialPort;

namespace kestal {

class ComPortLink : public QObject, public Link {
    Q_OBJECT
  public:
    ComPortLink();
    ~ComPortLink() override;

    // Open, or lost and to be opened again by the next text.
    bool isConnected() const override;
    // A lost port is opened again first; once it is, the installation is addressed again before the
    // text goes out. While the device is still away the text is refused (textsRefused() counts it) and
    // the user is told, once for each loss.
    void sendText(const QByteArray& bytes) override;
    bool collectReceived(QByteArray& received) override;
    bool decodesPartialText() const override { return true; }
    // What the port has not yet written (a device that stopped reading holds the line up) is dropped,
    // from the port's buffer and the driver's.
    void dropPendingOutput() override;

    // Opens COM<portNumber> at `baud` ("<baud>,N,8,1", no handshaking; DTR and RTS on at 1200 baud),
    // closing the port first. False when the device refuses.
    bool open(int portNumber, int baud);
    // Closes the port; this is no loss.
    void close();
    // The port's device went away and the port was closed; the next text opens it again.
    bool isLost() const override { return lost_; }

    QSerialPort& port() { return *port_; }

  private:
    bool openPort();
    void deviceLost();
    void warnLost();
    void warnBack();
    void scheduleReopen(quint64 loss);
    bool reopenLostPort(const QByteArray& kept);
    void readdressBefore(const QByteArray& kept);

    std::unique_ptr<QSerialPort> port_;
    int portNumber_ = 0;
    int baud_ = 0;
    bool lost_ = false;
    // The user was told of the loss, and is told of the comeback.
    bool lostWarned_ = false;
    // Opened again between texts: the next text is preceded by the address lines.
    bool readdressOwed_ = false;
    // Counts losses and fresh opens: what was scheduled for an earlier one does nothing.
    quint64 losses_ = 0;
};

// The link object of the program (created on first use and installed as the COM port link).
ComPortLink& comPortLink();

// The device path of COM<port>: the setting "ComPorts/COM<port>", else this machine's usual serial
// devices (COM1-4 the built-in ports, COM5-8 USB serial adapters, COM9-14 USB modem-class devices).
QString commPortDevicePath(int port);

// Finds which of COM1 to COM14 are present. A present port held by another program counts as present.
// True when at least one was found; `available` (elements 1 to 14) is then filled, else left unchanged.
bool scanCommPorts(bool (&available)[15]);

// True when the port was found by the scan and can be opened now (no other program holds it).
bool isCommPortFree(int port);

// Opens the port at `baud` ("<baud>,N,8,1", no handshaking; DTR and RTS on at 1200 baud). On success
// sets gCommPortOpen, gCommPortNumber and the status text "COM:<port>". A port that is taken or cannot
// be opened is reported to the user, who then picks another in the Communication window; the call
// returns false once that window is closed. A port not found by the scan, while another is open, gives
// false at once.
bool openCommPort(int& port, int baud);

// Opens COM<port> at `baud` ("<baud>,N,8,1", no handshaking) for a caller that talks to the device in
// bytes of its own (the serial boot loader): no scan, no messages. True when it is open; then sets
// gCommPortOpen and gCommPortNumber, else clears gCommPortOpen.
bool openCommPortDirect(int port, int baud);

// Closes the port (also one that was lost) and clears gCommPortOpen; gCommPortNumber is kept.
void closeCommPort();

// "<baud>,N,8,1"
QString commSettingsText(int baud);

}  // namespace kestal
