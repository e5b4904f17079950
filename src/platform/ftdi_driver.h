#pragma once
// The cable driver: lists the FTDI cables present, opens exactly the one chosen, and gives the calls
// the cable link makes (line settings, write, bytes waiting, read, close) over the transport in use.
// Writes of any length go out whole; received bytes are kept until read, so nothing is lost.
#include "ftdi_transport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <optional>
#include <vector>

namespace kestal {

class FtdiCable {
  public:
    explicit FtdiCable(std::unique_ptr<FtdiPort> port);
    ~FtdiCable();

    bool setBaudRate(int baud);
    bool setDataCharacteristics(int dataBits, int stopBits, FtdiParity parity);
    bool setFlowControlNone();
    bool setTimeouts(int readMs, int writeMs);
    bool setChars(uint8_t eventCharacter, bool eventEnabled, uint8_t errorCharacter, bool errorEnabled);

    // Sends every byte, in as many transfers as the cable needs. False when the cable failed.
    bool write(QByteArrayView bytes);
    // The number of received bytes waiting, or nullopt when the cable failed.
    std::optional<qint64> queueStatus();
    // Takes up to `count` waiting bytes (see queueStatus), or nullopt when the cable failed.
    std::optional<QByteArray> read(qint64 count);

  private:
    // Moves what the cable holds into the receive queue; false when the cable failed.
    bool drain();

    std::unique_ptr<FtdiPort> port_;
    QByteArray received_;
};

class FtdiDriver {
  public:
    static bool isAvailable();
    // The cables present in the transport's order (index 0 first), or nullopt when listing failed.
    static std::optional<std::vector<FtdiDeviceInfo>> listDevices();
    // Opens exactly that device, or returns nullptr.
    static std::unique_ptr<FtdiCable> open(const FtdiDeviceInfo& device);
};

}  // namespace kestal
