#pragma once
// Firmware hex files for the tests, built record by record, each record knowing whether a scrambled
// copy keeps it; and a reader of scrambled copies written apart from the program's own code.
#include <QByteArray>
#include <QList>
#include <QString>

namespace kestal::test {

// ":LLAAAATT<data>CC" with the right checksum.
QByteArray hexRecord(int type, int address, const QByteArray& data);
// The same record with its checksum byte off by one.
QByteArray hexRecordWithWrongChecksum(int type, int address, const QByteArray& data);

// A plain firmware file, and what its scrambled copy must hold.
class HexFixture {
  public:
    // A type 04 record; the copy keeps it when the upper address is above 0 (as a signed 16-bit number).
    HexFixture& upperAddress(int upper);
    // A data record at the low 16 bits of `fullAddress`; the copy keeps it from the boot block up to
    // 0x1FFF8, unless `inSkippedRun` (an erased run that starts on a 64-byte boundary).
    HexFixture& data(int fullAddress, const QByteArray& bytes, bool inSkippedRun = false);
    // Data records of `recordBytes` from `from` up to `to` (the upper address must already be set),
    // each byte a pattern of its address.
    HexFixture& program(int from, int to, int recordBytes = 16);
    // Any other record, always kept.
    HexFixture& record(int type, const QByteArray& bytes = {});
    HexFixture& remark(const QByteArray& text);

    // The file, every line ended by `lineEnd`.
    QByteArray text(const QByteArray& lineEnd = "\r\n") const;
    // The lines a copy made with that boot block keeps, as plain lines, in order.
    QList<QByteArray> keptLines(int bootBlock) const;
    int recordLines() const;

  private:
    enum class Fate { Kept, Dropped, KeptInRange };
    struct Line {
        QByteArray text;
        Fate fate;
        int address;
    };
    QList<Line> lines_;
};

// The byte of a test program at an address.
quint8 programByte(int address);

// A file of `dataRecords` 16-byte data records from address 0, and an end record.
QByteArray plainProgram(int dataRecords);
// Its scrambled copy with the checksum trailer, as the maker publishes firmware for download.
QByteArray scrambledProgram(int dataRecords);

// A plain file of more than 800 record lines with everything the writer treats specially: records in
// the boot block, an erased run on a 64-byte boundary and one off it, the top of memory, EEPROM, other
// record types and a remark.
HexFixture largeProgramFixture();

// A scrambled copy read with a keystream generator of its own.
struct ScrambledCopy {
    QList<QByteArray> lines;  // every line but the trailer; "$" lines descrambled to ":" lines
    quint32 byteTotal = 0;
    bool trailerFound = false;
    quint32 trailer = 0;
    bool trailerLast = false;
};
ScrambledCopy readScrambledCopy(const QByteArray& text);

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace kestal::test
