#pragma once
// Access to FTDI USB-serial cables: listing them with their strings and moving bytes. The program uses
// the libftdi1 backend; tests install a fake one beneath the cable driver.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestal {

struct FtdiDeviceInfo {
    std::string id;  // the backend's name of exactly this device (for USB: its bus and address)
    // Each is nullopt when it could not be read.
    std::optional<QByteArray> description;
    std::optional<QByteArray> serialNumber;
};

enum class FtdiParity { None, Odd, Even };

// One open cable. Every call returns false (or -1) when the cable failed.
class FtdiPort {
  public:
    virtual ~FtdiPort() = default;
    virtual bool setBaudRate(int baud) = 0;
    virtual bool setLineProperties(int dataBits, int stopBits, FtdiParity parity) = 0;
    virtual bool setFlowControlNone() = 0;
    // 0 for the write time-out means the backend's own bounded default.
    virtual bool setTimeouts(int readMs, int writeMs) = 0;
    virtual bool setEventCharacter(uint8_t character, bool enabled) = 0;
    virtual bool setErrorCharacter(uint8_t character, bool enabled) = 0;
    // Returns the number of bytes taken (possibly fewer than given), or -1.
    virtual int write(const char* data, int size) = 0;
    // Returns the number of bytes read without waiting for more, 0 when none are waiting, or -1.
    virtual int read(char* data, int size) = 0;
};

class FtdiTransport {
  public:
    virtual ~FtdiTransport() = default;
    // False when the USB library cannot be used at all.
    virtual bool isAvailable() = 0;
    // The cables present, or nullopt when listing failed.
    virtual std::optional<std::vector<FtdiDeviceInfo>> enumerate() = 0;
    // Opens exactly that device, or returns nullptr.
    virtual std::unique_ptr<FtdiPort> open(const FtdiDeviceInfo& device) = 0;
};

// The transport in use: libftdi1 unless another was installed.
FtdiTransport& ftdiTransport();
// Installs a transport (nullptr restores libftdi1). The caller keeps ownership.
void setFtdiTransport(FtdiTransport* transport);

}  // namespace kestal
