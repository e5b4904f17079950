#pragma once
// An FTDI transport for tests, beneath the real cable driver. Each cable is either a pty (the program's
// side of a socat pair, so the simulated installation answers) or a plain recorder with bytes to hand
// out. Cables can be pulled out and plugged in again; every write and read moves at most kChunk bytes,
// as USB transfers do.
#include "platform/ftdi_transport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace kestal::test {

class FakeFtdiTransport final : public FtdiTransport {
  public:
    static constexpr int kChunk = 100;

    struct Cable {
        QByteArray description;
        QByteArray serialNumber;
        QString ptyPath;  // empty: a recorder
        bool present = true;
        bool stringsReadable = true;
        QByteArray written;   // recorder: every byte written
        QByteArray incoming;  // recorder: bytes the cable has received
        // Recorder: the device at the cable's end, handed every byte written (it answers into incoming).
        std::function<void(const QByteArray&)> device;
        int generation = 0;  // a new one per plug-in: handles of an older one fail
        // Pty: the bytes the program wrote to it and read from it.
        qint64 ptyWritten = 0;
        qint64 ptyRead = 0;
        // Pty: the program's end while a port has it open.
        int ptyFd = -1;
    };

    struct LineSettings {
        int baud = 0;
        int dataBits = 0;
        int stopBits = 0;
        FtdiParity parity = FtdiParity::Odd;
        bool flowControlNone = false;
        int readTimeoutMs = -1;
        int writeTimeoutMs = -1;
        int eventCharacter = -1;
        bool eventEnabled = false;
        int errorCharacter = -1;
        bool errorEnabled = true;
    };

    // Installs itself as the transport; the destructor closes the cable opened through it and restores
    // the real one.
    FakeFtdiTransport();
    ~FakeFtdiTransport() override;

    bool isAvailable() override { return available; }
    std::optional<std::vector<FtdiDeviceInfo>> enumerate() override;
    std::unique_ptr<FtdiPort> open(const FtdiDeviceInfo& device) override;

    int addCable(const QByteArray& description, const QByteArray& serialNumber, const QString& ptyPath = {});
    void unplug(int cable) { cables[cable].present = false; }
    void plug(int cable);
    // Pty: the bytes that reached the program's end and wait there to be read.
    qint64 ptyWaiting(int cable) const;

    // Runs before each write of the program's through any cable, with what it is about to write, as the
    // moment a user pulls a cable out between two lines.
    std::function<void(int cable, const QByteArray& bytes)> beforeWrite;

    bool available = true;
    bool listingFails = false;
    // The line setting call that fails (1 = baud rate ... 5 = characters), 0 for none.
    int failingSetting = 0;
    QList<Cable> cables;
    QList<int> opened;  // cable indexes, in the order opened
    int openPorts = 0;
    LineSettings settings;
};

}  // namespace kestal::test
