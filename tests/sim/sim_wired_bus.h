#pragma once
// Wired-bus devices behind the simulated interface. "tcan" is answered "Data?"; the next line is one
// message (hex digits) that goes on the bus and is answered "OK". The device selected with "ro:" and
// "ch:" keeps memory in three sources (0 EEPROM, 1 external EEPROM, 2 live status): write messages
// (0x22) store into its EEPROM, read requests (0x24) and are-you-there (0xFB) are answered with data
// (0xFA) and version (0xFD) packet lines after the "OK".
// Faults: a silent device, and data replies one byte short or long.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kestal::sim {

class SimInstallation;

class SimWiredBus {
  public:
    explicit SimWiredBus(SimInstallation& installation);

    // Every message put on the bus, in order.
    const QList<QByteArray>& messages() const { return messages_; }
    void clearMessages() { messages_.clear(); }

    QByteArray memory(int room, int device, int source, int address, int count) const;
    void setMemory(int room, int device, int source, int address, const QByteArray& bytes);
    // The bytes after 0xFD in a version reply.
    void setVersion(const QByteArray& version) { version_ = version; }

    // The next `count` requests get no answer from the device (the interface still says "OK").
    void silenceDevice(int count) { silentReplies_ = count; }
    // After `after` good ones, the next `count` data replies carry one byte less, or one byte more, than
    // asked for.
    void shortenReplies(int count, int after = 0) { shortReplies_ = count, goodRepliesFirst_ = after; }
    void lengthenReplies(int count, int after = 0) { longReplies_ = count, goodRepliesFirst_ = after; }

  private:
    static constexpr int kSources = 3;
    static constexpr int kMemoryLimit = 1 << 24;

    std::optional<QString> handle(const QString& line);
    QByteArray deviceAnswer(const QByteArray& message);
    quint32 selectedDevice() const;

    SimInstallation& installation_;
    bool awaitingMessage_ = false;
    QList<QByteArray> messages_;
    QHash<quint32, QByteArray> memory_;  // key: room << 10 | device << 2 | source
    QByteArray version_ = QByteArray::fromHex("0105");
    int silentReplies_ = 0;
    int shortReplies_ = 0;
    int longReplies_ = 0;
    int goodRepliesFirst_ = 0;
};

}  // namespace kestal::sim
