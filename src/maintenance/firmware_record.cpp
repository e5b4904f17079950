/*
 * Turns the text of a firmware line into a record and back. firmwareLineKind() sorts a line by its
 * first characters, and decodeRecordLine() reads its digit pairs, damaged ones too, and sets
 * wellFormed, so a caller can still show or count a bad record. The checksum is judged separately
 * by checksumOk().
 */
#include "firmware_record.h"

namespace kestal {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

FirmwareLineKind firmwareLineKind(QByteArrayView line) {
    if (line.startsWith(':'))
        return FirmwareLineKind::PlainRecord;
    if (line.startsWith('$'))
        return FirmwareLineKind::ScrambledRecord;
    if (line.startsWith(QByteArrayView(kTrailerPrefix)))
        return FirmwareLineKind::Trailer;
    return FirmwareLineKind::Remark;
}

int FirmwareRecord::upperAddress() const {
    // Read like the address: missing digits shorten the number rather than pad it.
    const int available = static_cast<int>(bytes.size()) - 4;
    if (available >= 2)
        return dataByte(0) << 8 | dataByte(1);
    return available == 1 ? dataByte(0) : 0;
}

// The sum wraps in eight bits: 02 00 00 04 00 01 F9 adds up to 0x100, which leaves 0. A record
// without bytes also passes, so wellFormed has to be tested as well.
bool FirmwareRecord::checksumOk() const {
    quint8 sum = 0;
    for (const char byte : bytes)
        sum += static_cast<quint8>(byte);
    return sum == 0;
}

QByteArray FirmwareRecord::plainLine() const {
    QByteArray line;
    line.reserve(1 + 2 * bytes.size());
    line.append(':');
    for (const char byte : bytes)
        appendHexByte(line, static_cast<quint8>(byte));
    return line;
}

FirmwareRecord decodeRecordLine(QByteArrayView line, FirmwareKeystream& keystream) {
    FirmwareRecord record;
    record.scrambled = line.startsWith('$');
    const qsizetype digits = line.size() - 1;
    record.bytes.reserve((digits + 1) / 2);
    bool pairsWellFormed = digits % 2 == 0;
    // A damaged pair still yields one byte, and on a "$" line takes one keystream value, so the
    // records after it stay in step with the stream. "1G" reads as 1 and "G1" as 0.
    for (qsizetype at = 1; at < line.size(); at += 2) {
        const int high = hexDigit(line[at]);
        const int low = at + 1 < line.size() ? hexDigit(line[at + 1]) : -1;
        quint8 value = 0;
        if (high >= 0)
            value = static_cast<quint8>(low >= 0 ? high << 4 | low : high);
        else
            pairsWellFormed = false;
        if (low < 0)
            pairsWellFormed = false;
        if (record.scrambled)
            value ^= keystream.next();
        record.bytes.append(static_cast<char>(value));
    }
    record.wellFormed = pairsWellFormed && record.bytes.size() >= kRecordOverheadBytes &&
                        record.bytes.size() == record.length() + kRecordOverheadBytes;
    return record;
}

// Eight digits fill the 32 bits exactly, so the shift loses nothing: "#CS=0001F2A0" gives
// 0x0001F2A0. Reading stops at the first character that is not a digit.
quint32 trailerValue(QByteArrayView line) {
    const QByteArrayView last = line.size() > 8 ? line.last(8) : line;
    quint32 value = 0;
    for (const char c : last) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value << 4 | static_cast<quint32>(digit);
    }
    return value;
}

void appendHexByte(QByteArray& text, quint8 value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text.append(kDigits[value >> 4]);
    text.append(kDigits[value & 0x0F]);
}

}  // namespace kestal
