#pragma once
// The serial boot loader's packets, made from a firmware file's records: program memory in 64-byte
// block packets (0x00, address high, address low, 0x40, 64 bytes, checksum), EEPROM one byte per packet
// (0x40, address, byte, 0x00, checksum); each checksum makes its packet's bytes after the first add up
// to 0 modulo 256, and each packet is answered by the unit. Every 64-byte-aligned block that holds data
// goes out as one whole packet, its missing bytes erased (0xFF), so a file whose records cross a block
// or leave gaps is framed as the unit expects; a file of aligned, contiguous records gives the bytes
// as they are read.
#include "firmware_record.h"

#include <QList>

namespace kestal {

enum class PacketAnswer {
    Acknowledged,  // exactly "K"
    Error,         // any other answer
    Timeout,       // no answer
};

// Where the packets go: one byte at a time (bootloader::blockByteCount tells the pacing where in a
// block it is), and the unit's answer after each packet.
class BootLoaderPort {
  public:
    virtual ~BootLoaderPort() = default;
    virtual void sendByte(quint8 byte) = 0;
    virtual PacketAnswer awaitAnswer() = 0;
};

inline constexpr int kBootBlockBytes = 64;
inline constexpr quint8 kBlockPacketStart = 0x00;
inline constexpr quint8 kBlockPacketLength = 0x40;
inline constexpr quint8 kEepromPacketStart = 0x40;
inline constexpr quint8 kEepromPacketEnd = 0x00;
inline constexpr quint8 kErasedByte = 0xFF;

class BootLoaderStream {
  public:
    explicit BootLoaderStream(BootLoaderPort& port) : port_(port) {}

    // Sends what the record brings: nothing for records other than data under upper address 0 (program)
    // or 0xF0 (EEPROM). False once a packet went unanswered: the stream stops there.
    [[nodiscard]] bool sendRecord(const FirmwareRecord& record);
    // Closes a block packet that is still open. False when it went unanswered.
    bool finish();

    int acknowledged() const { return acknowledged_; }
    int errors() const { return errors_; }
    bool timedOut() const { return timedOut_; }

    // The unit writes each block once, in the order it comes: program data must come in rising
    // addresses within 64 KB. True when it does.
    static bool programInAddressOrder(const QList<FirmwareRecord>& records);

  private:
    void send(quint8 byte);
    bool sendProgramByte(int address, quint8 byte);
    bool sendEepromByte(quint8 byte);
    bool closeBlock();
    bool answered();

    BootLoaderPort& port_;
    int upperAddress_ = 0;
    bool blockOpen_ = false;
    int blockStart_ = 0;
    int eepromAddress_ = 0;
    int acknowledged_ = 0;
    int errors_ = 0;
    bool timedOut_ = false;
};

}  // namespace kestal
