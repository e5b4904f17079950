#pragma once
// Device memory behind the simulated interface, moved in 64-byte blocks: page select ("eadd", short and
// long form), offset select ("add "), block writes ("BWRI" with the write guard, then the data line,
// echoed onto the open address line and acknowledged "OK") and reads ("bre <length>[,1]", "bre").
// "RESET <guard>" restarts the device (a bridge then flashes the firmware in its upgrade area); a wrong
// guard is refused.
// Faults: wrong echoes, read replies one character short or long or with a non-hex digit, every read
// of one block answered with a byte that differs from memory, blocks that cannot be read, block writes
// refused.
// Bytes never written read as the erased value: 0 unless the device's memory starts erased (0xFF).
// Every block write taken is logged in order.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kestal::sim {

class SimInstallation;

class SimDeviceMemory {
  public:
    SimDeviceMemory(SimInstallation& installation, int writeGuard);

    QByteArray bytes(int bank, qint64 address, int count) const;
    void setBytes(int bank, qint64 address, const QByteArray& bytes);
    // What bytes that were never written read as.
    void setErasedValue(quint8 value) { erased_ = static_cast<char>(value); }
    int blockWrites() const { return blockWrites_; }

    // One block write taken: the memory area and the 64-byte block the data line started in.
    struct BlockWrite {
        int bank = 0;
        int block = 0;
        bool operator==(const BlockWrite&) const = default;
    };
    // Every block write taken, in order.
    const QList<BlockWrite>& blockLog() const { return blockLog_; }
    // The blocks written to one memory area, in order.
    QList<int> blocksWritten(int bank = 0) const;
    void clearBlockLog() { blockLog_.clear(); }

    // The next `count` echoes differ from the data line in one digit (the data itself is written).
    void corruptEchoes(int count) { corruptEchoes_ = count; }
    // The next `count` read replies lose their last character, gain one, or carry a non-hex digit.
    void shortenReads(int count) { shortReads_ = count; }
    void lengthenReads(int count) { longReads_ = count; }
    void garbleReads(int count) { garbledReads_ = count; }
    // "bre" answers with one block instead of the whole page.
    void setOneBlockPages(bool oneBlock) { oneBlockPages_ = oneBlock; }
    // Every block write is answered "Error" and writes nothing, as a write-protected device does.
    void setRefusingWrites(bool refusing) { refusingWrites_ = refusing; }
    // Every read that starts in `block` answers with its first byte changed (-1: none).
    void corruptReadsOfBlock(qint64 block) { corruptBlock_ = block; }

    // The restart guard the device takes, and the restarts it took.
    void setResetGuard(int guard) { resetGuard_ = guard; }
    int resets() const { return resets_; }
    // Reads that touch this 64-byte block (in any area) are answered "Error".
    void setBlockUnreadable(int block, bool unreadable = true);

  private:
    static constexpr qint64 kMemoryLimit = 16 * 1024 * 1024;
    static constexpr qint64 kBlockBytes = 64;

    std::optional<QString> handle(const QString& line);
    std::optional<QString> handleData(const QString& line);
    QString readReply(int bank, int count);
    qint64 address() const { return page_ * 256 + offset_; }
    QString addressText(int digits) const;

    SimInstallation& installation_;
    int writeGuard_;
    QHash<int, QByteArray> banks_;
    char erased_ = '\0';
    qint64 page_ = 0;
    int offset_ = 0;
    bool longForm_ = false;
    std::optional<int> pendingWriteBank_;
    int blockWrites_ = 0;
    QList<BlockWrite> blockLog_;
    QSet<qint64> unreadableBlocks_;
    int corruptEchoes_ = 0;
    int shortReads_ = 0;
    int longReads_ = 0;
    int garbledReads_ = 0;
    bool oneBlockPages_ = false;
    bool refusingWrites_ = false;
    qint64 corruptBlock_ = -1;
    int resetGuard_ = 73;
    int resets_ = 0;
};

}  // namespace kestal::sim
