/*
 * Turns firmware records into boot-loader packets and counts the unit's answers. sendRecord takes
 * the records in file order: an extended address record moves upperAddress_, which decides whether
 * the data after it goes to program memory or EEPROM. Program bytes go into one open block at a
 * time, which closeBlock pads and ends when it fills, when a byte of another block arrives, or at
 * finish. The caller must call finish after the last record, or a part-filled block never gets its
 * checksum. The running sum and byte count live in bootloader_state.h, and a timeout stops the
 * stream for good.
 */
#include "boot_loader_stream.h"

#include "bootloader_state.h"

namespace kestal {

namespace {

constexpr int kProgramUpper = 0x0000;
constexpr int kEepromUpper = 0x00F0;
constexpr int kProgramSpace = 0x10000;

// An erased block at 0x0040 sums to 0x00 + 0x40 + 0x40 + 64 * 0xFF = 0x4040, so its checksum is
// 0xC0. The outer mask turns 256 into 0 when the sum's low byte is already 0.
quint8 packetChecksum() {
    return static_cast<quint8>((256 - (bootloader::blockChecksum & 0xFF)) & 0xFF);
}

}  // namespace

void BootLoaderStream::send(quint8 byte) {
    port_.sendByte(byte);
}

bool BootLoaderStream::answered() {
    switch (port_.awaitAnswer()) {
        case PacketAnswer::Acknowledged:
            ++acknowledged_;
            return true;
        // An error answer is counted but the stream goes on; silence counts as an error too, and
        // ends it.
        case PacketAnswer::Error:
            ++errors_;
            return true;
        case PacketAnswer::Timeout:
            ++errors_;
            timedOut_ = true;
            return false;
    }
    return false;
}

bool BootLoaderStream::sendRecord(const FirmwareRecord& record) {
    if (timedOut_)
        return false;
    if (record.type() == kExtendedLinearAddressType) {
        upperAddress_ = record.upperAddress();
        return true;
    }
    if (record.type() != kDataRecordType)
        return true;
    if (upperAddress_ == kProgramUpper) {
        for (int i = 0; i < record.length(); ++i) {
            if (!sendProgramByte(record.address() + i, record.dataByte(i)))
                return false;
        }
        return true;
    }
    if (upperAddress_ == kEepromUpper) {
        // An open program block must go out whole first, because both kinds of packet use the same
        // running sum and count.
        if (!finish())
            return false;
        eepromAddress_ = record.address() & 0xFF;
        for (int i = 0; i < record.length(); ++i) {
            if (!sendEepromByte(record.dataByte(i)))
                return false;
        }
    }
    return true;
}

bool BootLoaderStream::sendProgramByte(int address, quint8 byte) {
    const int blockStart = address & ~(kBootBlockBytes - 1);
    if (blockOpen_ && blockStart != blockStart_ && !closeBlock())
        return false;
    if (!blockOpen_) {
        blockOpen_ = true;
        blockStart_ = blockStart;
        bootloader::blockChecksum = 0;
        bootloader::blockByteCount = 0;
        send(kBlockPacketStart);
        for (const quint8 header : {quint8(blockStart >> 8), quint8(blockStart & 0xFF), kBlockPacketLength}) {
            bootloader::blockChecksum += header;
            send(header);
        }
    }
    // A gap before this byte within its block: the erased value stands in for the missing bytes.
    const int offset = address - blockStart_;
    // If 0x1234 opens a block, the block starts at 0x1200 and the offset is 52: 52 erased bytes go
    // out, then the byte itself. A byte whose offset was already passed is not sent, hence the
    // rising order that programInAddressOrder tests for.
    while (bootloader::blockByteCount <= offset) {
        const quint8 value = bootloader::blockByteCount == offset ? byte : kErasedByte;
        bootloader::blockChecksum += value;
        send(value);
        ++bootloader::blockByteCount;
    }
    return bootloader::blockByteCount < kBootBlockBytes || closeBlock();
}

bool BootLoaderStream::closeBlock() {
    if (!blockOpen_)
        return true;
    while (bootloader::blockByteCount < kBootBlockBytes) {
        bootloader::blockChecksum += kErasedByte;
        send(kErasedByte);
        ++bootloader::blockByteCount;
    }
    blockOpen_ = false;
    send(packetChecksum());
    return answered();
}

bool BootLoaderStream::sendEepromByte(quint8 byte) {
    bootloader::blockChecksum = 0;
    bootloader::blockByteCount = 0;
    for (const quint8 value : {kEepromPacketStart, quint8(eepromAddress_), byte, kEepromPacketEnd}) {
        bootloader::blockChecksum += value;
        send(value);
    }
    send(packetChecksum());
    bootloader::blockChecksum = 0;
    eepromAddress_ = (eepromAddress_ + 1) & 0xFF;
    return answered();
}

bool BootLoaderStream::finish() {
    return timedOut_ ? false : closeBlock();
}

bool BootLoaderStream::programInAddressOrder(const QList<FirmwareRecord>& records) {
    int upper = 0;
    // The first address after the data so far. A record of 16 bytes at 0x10 moves it to 0x20, so
    // one at 0x18 is then refused, while a gap passes.
    int nextFree = 0;
    for (const FirmwareRecord& record : records) {
        if (record.type() == kExtendedLinearAddressType)
            upper = record.upperAddress();
        if (record.type() != kDataRecordType || upper != kProgramUpper || record.length() == 0)
            continue;
        const int end = record.address() + record.length();
        if (record.address() < nextFree || end > kProgramSpace)
            return false;
        nextFree = end;
    }
    return true;
}

}  // namespace kestal
