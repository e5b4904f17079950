#include "sim_wired_bus.h"

#include "sim_installation.h"

namespace kestal::sim {

namespace {

constexpr uint8_t kWriteMemory = 0x22;
constexpr uint8_t kReadMemory = 0x24;
constexpr uint8_t kAreYouThere = 0xFB;
constexpr uint8_t kDataReply = 0xFA;
constexpr uint8_t kVersionReply = 0xFD;
constexpr uint8_t kUpgradeAll = 0xF9;
constexpr uint8_t kFrameMarker = 0x0D;
constexpr uint8_t kAddressFrame = 0x02;
constexpr uint8_t kFinalFrame = 0x03;
constexpr int kMaxPacketBytes = 8;

quint32 memoryKey(int room, int device, int source) {
    return quint32(room & 0x3FF) << 10 | quint32(device & 0xFF) << 2 | quint32(source & 3);
}

QByteArray packetLine(quint32 address, const QByteArray& data) {
    return framedReply(QStringLiteral("*%1,%2,%3")
                           .arg(address, 0, 16)
                           .arg(data.size())
                           .arg(QString::fromLatin1(data.toHex().toUpper())));
}

}  // namespace

SimWiredBus::SimWiredBus(SimInstallation& installation) : installation_(installation) {
    installation_.addCommandHandler([this](const QString& line) { return handle(line); });
}

quint32 SimWiredBus::selectedDevice() const {
    return quint32(installation_.currentRoom() & 0x3FF) << 8 | quint32(installation_.currentChannel() & 0xFF);
}

QByteArray SimWiredBus::memory(int room, int device, int source, int address, int count) const {
    const QByteArray bytes = memory_.value(memoryKey(room, device, source));
    QByteArray result(count, '\0');
    for (int i = 0; i < count; ++i) {
        if (address + i >= 0 && address + i < bytes.size())
            result[i] = bytes[address + i];
    }
    return result;
}

void SimWiredBus::setMemory(int room, int device, int source, int address, const QByteArray& bytes) {
    if (address < 0 || address + bytes.size() > kMemoryLimit)
        return;
    QByteArray& memory = memory_[memoryKey(room, device, source)];
    if (memory.size() < address + bytes.size())
        memory.resize(address + bytes.size(), '\0');
    memory.replace(address, bytes.size(), bytes);
}

std::optional<QString> SimWiredBus::handle(const QString& line) {
    if (!awaitingMessage_) {
        if (line.compare(QLatin1String("tcan"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        awaitingMessage_ = true;
        return QStringLiteral("Data?");
    }
    awaitingMessage_ = false;
    const QByteArray message = QByteArray::fromHex(line.toLatin1());
    if (line.size() % 2 != 0 || message.size() > kMaxPacketBytes ||
        message.toHex().toUpper() != line.toUpper().toLatin1())
        return QStringLiteral("Error");
    messages_.append(message);
    installation_.replyRaw(framedReply(QStringLiteral("OK")) + deviceAnswer(message));
    return QString();
}

void SimWiredBus::takeFirmwareFrame(const QByteArray& message) {
    const auto byte = [&message](int i) { return i < message.size() ? uint8_t(message[i]) : uint8_t(0); };
    const int channel = installation_.currentChannel();
    const int type = channel / 4;
    Firmware& firmware = firmware_[type];
    if (channel % 4 == 1) {
        int& address = firmwareAddress_[type];
        for (const char data : message) {
            if (address >= 0 && address < firmware.program.size())
                firmware.program[address] = data;
            firmware.sum += uint8_t(data);
            ++address;
        }
        ++firmware.dataFrames;
        return;
    }
    if (channel % 4 != 0 || message.size() != 8 || byte(4) != kFrameMarker)
        return;
    if (byte(5) == kAddressFrame) {
        const int address = byte(0) | byte(1) << 8;
        firmware.addresses.append(byte(2) << 16 | address);
        // Data goes to program memory only; EEPROM addresses take none.
        firmwareAddress_[type] = byte(2) == 0 ? address : -1;
    } else if (byte(5) == kFinalFrame) {
        ++firmware.finalFrames;
        const quint32 checkWord = byte(6) | byte(7) << 8;
        firmware.accepted = ((firmware.sum + checkWord) & 0xFFFF) == 0;
    }
}

QByteArray SimWiredBus::deviceAnswer(const QByteArray& message) {
    if (message.isEmpty())
        return {};
    const auto byte = [&message](int i) { return i < message.size() ? uint8_t(message[i]) : uint8_t(0); };
    const bool firmwareRoom = installation_.currentRoom() == kFirmwareRoom;
    // Data frames carry any bytes; elsewhere a broadcast is told by its command and length.
    if (!(firmwareRoom && installation_.currentChannel() % 4 == 1) && byte(0) == kUpgradeAll &&
        message.size() == 7) {
        broadcasts_.append({byte(1), byte(2), message.mid(3)});
        return {};
    }
    if (firmwareRoom) {
        takeFirmwareFrame(message);
        return {};
    }
    const int room = installation_.currentRoom();
    const int device = installation_.currentChannel();
    switch (byte(0)) {
        case kWriteMemory:
            if (message.size() > 3)
                setMemory(room, device, 0, byte(1) | byte(2) << 8, message.mid(3));
            return {};
        case kReadMemory: {
            if (silentReplies_ > 0) {
                --silentReplies_;
                return {};
            }
            const int address = byte(1) | byte(2) << 8 | byte(3) << 16;
            int count = byte(5);
            if (goodRepliesFirst_ > 0) {
                --goodRepliesFirst_;
            } else if (shortReplies_ > 0) {
                --shortReplies_;
                --count;
            } else if (longReplies_ > 0) {
                --longReplies_;
                ++count;
            }
            const QByteArray data = char(kDataReply) + memory(room, device, byte(4), address, qMax(count, 0));
            return packetLine(selectedDevice(), data.left(kMaxPacketBytes));
        }
        case kAreYouThere:
            if (silentReplies_ > 0) {
                --silentReplies_;
                return {};
            }
            return packetLine(selectedDevice(), char(kVersionReply) + version_);
        default:
            return {};
    }
}

}  // namespace kestal::sim
