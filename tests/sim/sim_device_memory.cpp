/*
 * Keeps one byte array per memory area and serves the select, write and read lines on them. The
 * select lines set page_ and offset_, which form the address that later reads and writes use. A
 * write takes two lines: BWRI leaves its bank in pendingWriteBank_, and the next line goes to
 * handleData() as hex data. Transfers do not move the address on, so a sender has to select it
 * again for the next block. Corrupted echoes and reads change the answer and leave the stored
 * bytes alone.
 */
#include "sim_device_memory.h"

#include "common/number_text.h"
#include "sim_installation.h"

#include <QStringList>
#include <cmath>

namespace kestal::sim {

namespace {

const QString kOk = QStringLiteral("OK");
const QString kError = QStringLiteral("Error");

// The text after a command word when the line is that word alone or the word and a blank.
std::optional<QStringView> argumentsOf(const QString& line, QLatin1StringView word) {
    // A longer word that merely starts the same is turned down: "adder 1" is not "add". The text
    // returned still has its leading blank.
    if (!line.startsWith(word, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView rest = QStringView(line).mid(word.size());
    if (!rest.isEmpty() && !rest.startsWith(u' '))
        return std::nullopt;
    return rest;
}

std::optional<qint64> wholeNumber(QStringView text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const double value = numericValue(text);
    // The comparison with floor() turns down fractions such as 1.5, and also NaN, which passes the
    // two range tests but is unequal to itself.
    if (value < 0 || value > 1e9 || value != std::floor(value))
        return std::nullopt;
    return static_cast<qint64>(value);
}

}  // namespace

SimDeviceMemory::SimDeviceMemory(SimInstallation& installation, int writeGuard)
    : installation_(installation), writeGuard_(writeGuard) {
    installation_.addCommandHandler([this](const QString& line) { return handle(line); });
}

QByteArray SimDeviceMemory::bytes(int bank, qint64 address, int count) const {
    // value() gives an empty array for a bank never written and adds no entry to the hash; bytes
    // past the end of the array keep the erased value.
    const QByteArray memory = banks_.value(bank);
    QByteArray result(count, erased_);
    for (int i = 0; i < count; ++i) {
        if (address + i < memory.size())
            result[i] = memory[address + i];
    }
    return result;
}

void SimDeviceMemory::setBytes(int bank, qint64 address, const QByteArray& bytes) {
    // A write that would pass the 16 MiB limit is dropped whole, not cut short.
    if (address < 0 || address + bytes.size() > kMemoryLimit)
        return;
    QByteArray& memory = banks_[bank];
    // A gap before the new bytes is filled with the erased value of this moment; a later
    // setErasedValue() does not change bytes already filled in.
    if (memory.size() < address + bytes.size())
        memory.resize(address + bytes.size(), erased_);
    memory.replace(address, bytes.size(), bytes);
}

QList<int> SimDeviceMemory::blocksWritten(int bank) const {
    QList<int> blocks;
    for (const BlockWrite& write : blockLog_) {
        if (write.bank == bank)
            blocks.append(write.block);
    }
    return blocks;
}

void SimDeviceMemory::setBlockUnreadable(int block, bool unreadable) {
    if (unreadable)
        unreadableBlocks_.insert(block);
    else
        unreadableBlocks_.remove(block);
}

QString SimDeviceMemory::addressText(int digits) const {
    // Four bits per digit: with 4 digits the mask is 0xFFFF, so address 0x10300 shows as "0300";
    // with 6 digits it shows as "010300".
    const qint64 mask = (qint64(1) << (4 * digits)) - 1;
    return QStringLiteral("%1").arg(address() & mask, digits, 16, QLatin1Char('0')).toUpper();
}

std::optional<QString> SimDeviceMemory::handle(const QString& line) {
    // This test must come first: after an accepted BWRI the next line is data, even if it reads
    // like a command.
    if (pendingWriteBank_)
        return handleData(line);
    if (const auto args = argumentsOf(line, QLatin1StringView("eadd"))) {
        const QList<QStringView> numbers = args->split(u',');
        const auto first = wholeNumber(numbers.value(0));
        const auto second = numbers.size() == 2 ? wholeNumber(numbers[1]) : std::optional<qint64>(0);
        if (numbers.size() > 2 || !first || !second || (numbers.size() == 2 && *first > 255))
            return kError;
        longForm_ = numbers.size() == 2;
        // The long form gives the low byte first: "eadd 3,1" selects page 3 + 256 = 259, so
        // addresses start at 259 * 256 = 0x10300. The offset stays as it was.
        page_ = *first + 256 * *second;
        return kOk;
    }
    if (const auto args = argumentsOf(line, QLatin1StringView("add"))) {
        const auto offset = wholeNumber(*args);
        if (!offset || *offset > 255)
            return kError;
        offset_ = static_cast<int>(*offset);
        return kOk;
    }
    if (const auto args = argumentsOf(line, QLatin1StringView("BWRI"))) {
        const QList<QStringView> numbers = args->split(u',');
        const auto guard = wholeNumber(numbers.value(0));
        const auto bank = numbers.size() == 2 ? wholeNumber(numbers[1]) : std::optional<qint64>(0);
        // A refused write leaves no bank pending, so the line after it is read as a command again.
        if (numbers.size() > 2 || !guard || *guard != writeGuard_ || !bank || *bank > 255 || refusingWrites_)
            return kError;
        pendingWriteBank_ = static_cast<int>(*bank);
        // The prompt ends in ">" without a line end, which leaves the line open for the echo of
        // the data. The empty string returned below only marks the command as handled.
        installation_.replyRaw("\r\n" + addressText(longForm_ ? 6 : 4).toLatin1() + ">");
        return QString();
    }
    if (const auto args = argumentsOf(line, QLatin1StringView("RESET"))) {
        const auto guard = wholeNumber(*args);
        if (!guard || *guard != resetGuard_)
            return kError;
        // A restart is only counted; memory, page and offset keep their values.
        ++resets_;
        return QString();
    }
    if (const auto args = argumentsOf(line, QLatin1StringView("bre"))) {
        if (args->isEmpty())
            return readReply(0, oneBlockPages_ ? 64 : 256);
        const QList<QStringView> fields = args->split(u',');
        const auto count = wholeNumber(fields.value(0));
        if (fields.size() > 2 || !count || *count < 1 || *count > 64)
            return kError;
        // The second field is compared as exact text, so "bre 64,1" reads bank 1, while "bre 64,
        // 1" with a blank reads bank 0.
        const int bank = fields.size() == 2 && fields[1] == u"1" ? 1 : 0;
        return readReply(bank, static_cast<int>(*count));
    }
    return std::nullopt;
}

std::optional<QString> SimDeviceMemory::handleData(const QString& line) {
    // The pending bank is cleared before the data is checked, so one BWRI covers exactly one data
    // line, even a bad one.
    const int bank = *std::exchange(pendingWriteBank_, std::nullopt);
    const QByteArray data = QByteArray::fromHex(line.toLatin1());
    QByteArray echo = line.toLatin1();
    // fromHex() skips characters that are not hex digits, so the bytes are turned back into text
    // and compared: "0G1A" does not come back the same and is refused. 128 digits are one block of
    // 64 bytes.
    const bool valid = !line.isEmpty() && line.size() <= 128 && line.size() % 2 == 0 &&
                       data.toHex().toUpper() == line.toUpper().toLatin1();
    if (valid) {
        setBytes(bank, address(), data);
        ++blockWrites_;
        // Blocks count from the start of the area: page 1 with offset 128 is address 384, block 6.
        blockLog_.append({bank, static_cast<int>(address() / kBlockBytes)});
    }
    if (corruptEchoes_ > 0 && !echo.isEmpty()) {
        --corruptEchoes_;
        // A '0' becomes '1' and any other character becomes '0', so the echo is sure to differ
        // while its length stays the same.
        echo[echo.size() / 2] = echo[echo.size() / 2] == '0' ? '1' : '0';
    }
    installation_.replyRaw(echo + "\r\n" + (valid ? kOk : kError).toLatin1() + "\r\n>");
    return QString();
}

QString SimDeviceMemory::readReply(int bank, int count) {
    // Checks each block the read touches, not just the first: 8 bytes from address 60 touch blocks
    // 0 and 1. An error here uses up none of the counted read faults below.
    for (qint64 block = address() / kBlockBytes; block <= (address() + count - 1) / kBlockBytes; ++block) {
        if (unreadableBlocks_.contains(block))
            return kError;
    }
    QByteArray data = bytes(bank, address(), count);
    // data is a copy, so the memory itself stays intact. XOR with a nonzero value always changes
    // the byte.
    if (corruptBlock_ >= 0 && address() / 64 == corruptBlock_ && !data.isEmpty())
        data[0] = static_cast<char>(data[0] ^ 0x5A);
    QString reply =
        addressText(longForm_ ? 6 : 4) + QLatin1Char(':') + QString::fromLatin1(data.toHex().toUpper());
    // One reply carries at most one of these faults. If several counts are set, the short replies
    // come first, then the long ones, then the garbled ones.
    if (shortReads_ > 0) {
        --shortReads_;
        reply.chop(1);
    } else if (longReads_ > 0) {
        --longReads_;
        reply += QLatin1Char('0');
    } else if (garbledReads_ > 0) {
        --garbledReads_;
        reply[reply.size() - 1] = QLatin1Char('G');
    }
    return reply;
}

}  // namespace kestal::sim
