#pragma once
// One line of a firmware hex file. Plain records begin ":"; scrambled ones begin "$" and have every
// byte XORed with the keystream; "#CS=" lines carry the file's checksum trailer; anything else is a
// remark. After the first character a record is digit pairs: LL, AAAA, TT, LL data bytes, CC.
#include "firmware_keystream.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kestal {

enum class FirmwareLineKind { PlainRecord, ScrambledRecord, Trailer, Remark };

FirmwareLineKind firmwareLineKind(QByteArrayView line);

inline constexpr char kTrailerPrefix[] = "#CS=";

// Record types that change anything; the others are checked and counted only.
inline constexpr int kDataRecordType = 0x00;
inline constexpr int kEndOfFileType = 0x01;
inline constexpr int kExtendedLinearAddressType = 0x04;
// LL, the two address bytes, TT and CC.
inline constexpr int kRecordOverheadBytes = 5;

struct FirmwareRecord {
    // LL through CC, one byte per digit pair, descrambled.
    QByteArray bytes;
    bool scrambled = false;
    // The line of the file it was read from, counted from 1 (0 when it was not read from a file).
    int line = 0;
    // Every pair is two hexadecimal digits and there are exactly LL data bytes.
    bool wellFormed = false;

    int length() const { return byteAt(0); }
    int address() const { return byteAt(1) << 8 | byteAt(2); }
    int type() const { return byteAt(3); }
    // Data byte `index`; 0 where the line ends before it.
    quint8 dataByte(int index) const { return static_cast<quint8>(byteAt(4 + index)); }
    // A type 04 record's upper address: its first two data bytes as one number.
    int upperAddress() const;
    // All bytes add up to 0 modulo 256.
    bool checksumOk() const;
    // The record as a plain line: ":" and two upper-case digits per byte.
    QByteArray plainLine() const;

  private:
    int byteAt(int index) const { return index < bytes.size() ? static_cast<quint8>(bytes[index]) : 0; }
};

// Reads a ":" or "$" line. A pair reads as the value of its leading hexadecimal digits (0 when there are
// none; a last single digit counts as a pair). Each byte of a "$" line takes the next keystream value.
FirmwareRecord decodeRecordLine(QByteArrayView line, FirmwareKeystream& keystream);

// The value of a trailer line: its last eight characters read as hexadecimal, as a 32-bit pattern.
quint32 trailerValue(QByteArrayView line);

// Two upper-case hexadecimal digits.
void appendHexByte(QByteArray& text, quint8 value);

}  // namespace kestal
