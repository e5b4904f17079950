/*
 * Builds firmware texts for the tests and knows which of their lines a scrambled copy should keep.
 * The HexFixture methods append a line together with its fate and return the fixture for chaining;
 * text() then gives the input file and keptLines() the expected result for a boot block.
 * readScrambledCopy goes the other way and turns a scrambled copy back into plain lines that can
 * be compared with that list. The remaining functions wrap common programs and file access.
 */
#include "hex_fixture.h"

#include "firmware_scrambler.h"

#include <QBuffer>
#include <QFile>

namespace kestal::test {

namespace {

// The first address that a copy leaves out: a record at 0x1FFF0 is kept, one at 0x1FFF8 is not.
constexpr int kTopAddress = 0x1FFF8;

QByteArray recordWithChecksumOffset(int type, int address, const QByteArray& data, int offset) {
    QByteArray bytes;
    bytes.append(static_cast<char>(data.size()));
    bytes.append(static_cast<char>(address >> 8 & 0xFF));
    bytes.append(static_cast<char>(address & 0xFF));
    bytes.append(static_cast<char>(type));
    bytes.append(data);
    int sum = 0;
    for (const char b : bytes)
        sum += static_cast<quint8>(b);
    // The checksum brings the sum of all bytes to a multiple of 256. An end record sums to 1 and
    // gets 255, or FF; with offset 1 it gets 256 % 256 = 0, which is wrong. The outer remainder
    // also turns 256 into 0 when the sum is already a multiple.
    bytes.append(static_cast<char>((256 - sum % 256 + offset) % 256));
    return ':' + bytes.toHex().toUpper();
}

}  // namespace

QByteArray hexRecord(int type, int address, const QByteArray& data) {
    return recordWithChecksumOffset(type, address, data, 0);
}

QByteArray hexRecordWithWrongChecksum(int type, int address, const QByteArray& data) {
    return recordWithChecksumOffset(type, address, data, 1);
}

quint8 programByte(int address) {
    // The remainder stays at 250 or below, so program data never looks like erased 0xFF bytes.
    // Adding the high part of the address shifts the pattern from one 256-byte block to the next.
    return static_cast<quint8>((address * 7 + (address >> 8)) % 251);
}

HexFixture& HexFixture::upperAddress(int upper) {
    QByteArray bytes;
    bytes.append(static_cast<char>(upper >> 8 & 0xFF));
    bytes.append(static_cast<char>(upper & 0xFF));
    // Read as a signed 16-bit number the upper address must be above zero to be kept: 0 is
    // dropped, 1 and 0xF0 are kept, and 0x8000 becomes -32768 and is dropped.
    lines_.append({hexRecord(4, 0, bytes), static_cast<qint16>(upper) > 0 ? Fate::Kept : Fate::Dropped, 0});
    return *this;
}

HexFixture& HexFixture::data(int fullAddress, const QByteArray& bytes, bool inSkippedRun) {
    // The record holds the low 16 bits only, so the matching upperAddress call has to come first;
    // the full address is stored for keptLines.
    lines_.append({hexRecord(0, fullAddress & 0xFFFF, bytes),
                   inSkippedRun ? Fate::Dropped : Fate::KeptInRange, fullAddress});
    return *this;
}

HexFixture& HexFixture::program(int from, int to, int recordBytes) {
    // Writes whole records, so the span should be a multiple of recordBytes; otherwise the last
    // record runs past the end.
    for (int address = from; address < to; address += recordBytes) {
        QByteArray bytes;
        for (int i = 0; i < recordBytes; ++i)
            bytes.append(static_cast<char>(programByte(address + i)));
        data(address, bytes);
    }
    return *this;
}

HexFixture& HexFixture::record(int type, const QByteArray& bytes) {
    lines_.append({hexRecord(type, 0, bytes), Fate::Kept, 0});
    return *this;
}

HexFixture& HexFixture::remark(const QByteArray& text) {
    lines_.append({text, Fate::Kept, 0});
    return *this;
}

QByteArray HexFixture::text(const QByteArray& lineEnd) const {
    QByteArray file;
    for (const Line& line : lines_)
        file += line.text + lineEnd;
    return file;
}

QList<QByteArray> HexFixture::keptLines(int bootBlock) const {
    QList<QByteArray> kept;
    for (const Line& line : lines_) {
        // Other records and remarks are kept for any boot block, while data is judged by the
        // address of its first byte.
        if (line.fate == Fate::Kept ||
            (line.fate == Fate::KeptInRange && line.address >= bootBlock && line.address < kTopAddress))
            kept.append(line.text);
    }
    return kept;
}

int HexFixture::recordLines() const {
    int count = 0;
    for (const Line& line : lines_)
        count += line.text.startsWith(':') ? 1 : 0;
    return count;
}

QByteArray plainProgram(int dataRecords) {
    HexFixture fixture;
    // Gives one line more than dataRecords, for the end record. No upper address is written, so
    // the addresses stay distinct up to 4096 records, or 64 KB.
    fixture.program(0, dataRecords * 16).record(1);
    return fixture.text();
}

HexFixture largeProgramFixture() {
    const QByteArray erased(16, static_cast<char>(0xFF));
    HexFixture fixture;
    fixture.remark("; test firmware").upperAddress(0);
    fixture.program(0x0000, 0x1000);
    // An erased run from a 64-byte boundary is left out up to the next record holding data...
    for (int address = 0x1000; address < 0x1100; address += 16)
        fixture.data(address, erased, true);
    fixture.program(0x1100, 0x1210);
    // ...one that starts off a boundary is kept.
    fixture.data(0x1210, erased).data(0x1220, erased);
    fixture.program(0x1230, 0x3400);
    fixture.record(3, QByteArray::fromHex("00001234"));
    fixture.upperAddress(1);
    // Records of 8 bytes let the last one kept, at 0x1FFF0, end exactly below the top address.
    fixture.program(0x1FFE0, 0x1FFF8, 8);
    fixture.data(0x1FFF8, QByteArray::fromHex("0102030405060708"));
    fixture.upperAddress(0xF0);
    // Dropped for lying above the top address, although the upper address record before it is
    // kept.
    fixture.data(0xF00000, QByteArray::fromHex("11223344"));
    // From 0x8000 up the upper address reads as negative: left out, and so is its data.
    fixture.upperAddress(0x8000);
    // The product is the smallest 32-bit integer, so the address is negative and lies below every
    // boot block; its low 16 bits are 0x0010.
    fixture.data(-32768 * 65536 + 0x10, QByteArray::fromHex("55"));
    fixture.record(1);
    return fixture;
}

ScrambledCopy readScrambledCopy(const QByteArray& text) {
    ScrambledCopy copy;
    // The stream is computed here without calling the code under test, so a change in what the
    // scrambler writes shows up as differing lines. The state runs on from one record to the next
    // and is not restarted per line.
    quint32 x = 0x2545F491;
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Cleared for each line, so the flag stays true only when nothing follows the trailer.
        copy.trailerLast = false;
        if (line.startsWith("#CS=")) {
            copy.trailerFound = true;
            copy.trailer = line.mid(4).toUInt(nullptr, 16);
            copy.trailerLast = true;
            continue;
        }
        if (!line.startsWith('$')) {
            copy.lines.append(line);
            continue;
        }
        QByteArray bytes = QByteArray::fromHex(line.mid(1));
        for (char& byte : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            byte = static_cast<char>(static_cast<quint8>(byte) ^ (x >> 24));
            // Adds the byte after descrambling, with length, address, type and checksum included,
            // as the trailer does.
            copy.byteTotal += static_cast<quint8>(byte);
        }
        copy.lines.append(':' + bytes.toHex().toUpper());
    }
    return copy;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening for writing truncates, so a shorter text leaves no tail of the earlier one.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing file and an empty one give the same result; tests that need the difference must
    // check that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray scrambledProgram(int dataRecords) {
    QByteArray plain = plainProgram(dataRecords);
    QBuffer source(&plain);
    QByteArray scrambled;
    QBuffer copy(&scrambled);
    source.open(QIODevice::ReadOnly);
    copy.open(QIODevice::WriteOnly);
    // With neither flag set the boot block is 0x200, so the first 32 data records are left out:
    // 100 records give 68, followed by the end record and the trailer.
    scrambleFirmware(source, copy, bootBlockBytes(false, false));
    return scrambled;
}

}  // namespace kestal::test
