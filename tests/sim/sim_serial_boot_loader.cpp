/*
 * Waits as a command handler for the entry line, then takes over the installation's byte stream
 * and reads polls and packets from it. Bytes are gathered one at a time until a packet has its
 * full length; it is then checked, stored, logged and answered. Entry happens once, and answers go
 * out through emitAnswer(), so the installation's faults reach them too.
 */
#include "sim_serial_boot_loader.h"

#include "sim_installation.h"

#include <QRegularExpression>

namespace kestal::sim {

namespace {

constexpr quint8 kBlockStart = 0x00;
constexpr quint8 kEepromStart = 0x40;
constexpr quint8 kBlockLength = 0x40;
constexpr int kBlockDataBytes = 64;

quint8 byteAt(const QByteArray& bytes, int index) {
    return static_cast<quint8>(bytes[index]);
}

// The sum wraps at 256, so the checksum is the byte that brings it to zero: 0x40 + 0x10 + 0x05 +
// 0x00 is 0x55, and 0xAB completes it to 0x100.
bool sumsToZero(const QByteArray& bytes, int from) {
    quint8 sum = 0;
    for (int i = from; i < bytes.size(); ++i)
        sum += byteAt(bytes, i);
    return sum == 0;
}

}  // namespace

SimSerialBootLoader::SimSerialBootLoader(SimInstallation& installation, int guard)
    : installation_(installation), guard_(guard) {
    // The array has no initial values of its own, so it is filled before anything can read it.
    eeprom_.fill(0xFF);
    installation_.addCommandHandler([this](const QString& line) { return handleLine(line); });
}

QByteArray SimSerialBootLoader::program(int address, int count) const {
    return program_.mid(address, count);
}

void SimSerialBootLoader::answerWith(const QByteArray& answer, int first, int count) {
    faultAnswer_ = answer;
    faultFirst_ = first;
    faultCount_ = count;
}

std::optional<QString> SimSerialBootLoader::handleLine(const QString& line) {
    static const QRegularExpression entry(QStringLiteral("^RE (\\d{1,3})$"));
    const QRegularExpressionMatch match = entry.match(line);
    if (entered_ || !match.hasMatch() || match.captured(1).toInt() != guard_)
        return std::nullopt;
    entered_ = true;
    // The unit restarts into its boot loader without a word.
    installation_.replyRaw(QByteArray());
    installation_.takeBytesInstead([this](const QByteArray& bytes) { receive(bytes); });
    // The poll byte that completes the entry command comes while the boot loader is still starting.
    --polls_;
    return QString();
}

void SimSerialBootLoader::receive(const QByteArray& bytes) {
    for (const char byte : bytes)
        takeByte(static_cast<quint8>(byte));
}

void SimSerialBootLoader::takeByte(quint8 byte) {
    // Inside a packet each byte is data, even one equal to the poll or a start byte.
    if (packetLength_ > 0) {
        packet_.append(static_cast<char>(byte));
        if (packet_.size() == packetLength_)
            completePacket();
        return;
    }
    switch (byte) {
        case kPoll:
            // The count starts at -1 after entry, so the entry's own poll brings it to 0 and stays
            // unanswered. With the default of 0 the next poll is greeted; with 2, the third one
            // after the entry's own is.
            ++polls_;
            if (pollsBeforeGreeting_ >= 0 && polls_ > pollsBeforeGreeting_)
                installation_.emitAnswer("AK");
            return;
        case kBlockStart:
            packetLength_ = kBlockPacketBytes;
            break;
        case kEepromStart:
            packetLength_ = kEepromPacketBytes;
            break;
        default:
            // Anything else between packets (the entry's carriage return) is not a packet.
            return;
    }
    packet_ = QByteArray(1, static_cast<char>(byte));
}

void SimSerialBootLoader::completePacket() {
    // Buffer and length are reset before the callback and the answer, so the next byte starts
    // afresh.
    const QByteArray packet = std::exchange(packet_, QByteArray());
    packetLength_ = 0;
    bool valid = false;
    if (packet.size() == kBlockPacketBytes) {
        // The block sum starts behind the start byte, whereas the EEPROM sum below includes it.
        valid = byteAt(packet, 3) == kBlockLength && sumsToZero(packet, 1);
        if (valid)
            program_.replace(byteAt(packet, 1) << 8 | byteAt(packet, 2), kBlockDataBytes,
                             packet.mid(4, kBlockDataBytes));
    } else {
        valid = byteAt(packet, 3) == 0x00 && sumsToZero(packet, 0);
        if (valid)
            eeprom_[byteAt(packet, 1)] = byteAt(packet, 2);
    }
    // Packets with a wrong checksum are logged and numbered as well, so indexes count whatever
    // arrived whole.
    const int index = static_cast<int>(packets_.size());
    packets_.append(packet);
    // Running before the answer is chosen lets the callback change it through answerWith().
    if (afterPacket)
        afterPacket(index);
    const QByteArray answer = answerFor(index, valid);
    if (!answer.isEmpty())
        installation_.emitAnswer(answer);
}

// First 2 and count 3 replace the answers to packets 2, 3 and 4. The replacement ignores validity,
// and a valid packet has already been stored by then.
QByteArray SimSerialBootLoader::answerFor(int packet, bool valid) const {
    const bool faulty =
        faultFirst_ >= 0 && packet >= faultFirst_ && (faultCount_ < 0 || packet < faultFirst_ + faultCount_);
    if (faulty)
        return faultAnswer_;
    return valid ? QByteArrayLiteral("K") : QByteArrayLiteral("E");
}

}  // namespace kestal::sim
