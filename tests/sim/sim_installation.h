#pragma once
// The simulated installation: an emulator of the interface and the devices behind it. It takes the
// bytes the program sends, answers each command line as the interface does ("\r\n", the reply line,
// "\r\n>"), keeps module memory, sends status and radio packet lines on request, records every byte
// it receives, and can be told to misbehave.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kestal::sim {

enum class Fault {
    None,
    Silence,         // no answer at all
    LatePrompt,      // the answer comes after a delay
    Garbage,         // junk and flow-control characters before the answer
    DropConnection,  // the link goes away instead of answering
    StatusBehind,    // a device's status report (room 51, channel 5, value 80) right behind the answer
    PacketBehind,    // a wired device's packet (UID 300, room 7, device 3) right behind the answer
    StatusAhead,     // the status report of StatusBehind right ahead of the answer
    StatusInstead,   // the answer lost, the status report of StatusBehind in its place
};

class SimInstallation : public QObject {
    Q_OBJECT
  public:
    // A command handler answers a line with its reply text (possibly empty), or nullopt to pass it on.
    using CommandHandler = std::function<std::optional<QString>(const QString& line)>;

    explicit SimInstallation(QObject* parent = nullptr);

    // Bytes from the program.
    void receive(const QByteArray& bytes);

    // Everything received so far, and the same split into command lines (without carriage returns).
    const QByteArray& received() const { return received_; }
    // Every byte received so far, also those a clearReceived() forgot.
    qint64 receivedTotal() const { return receivedBeforeClear_ + received_.size(); }
    QStringList receivedLines() const;
    // Each command line with the program clock's time when its carriage return arrived, to check pauses.
    struct TimedLine {
        QString line;
        qint64 atMs = 0;
    };
    const QList<TimedLine>& timedLines() const { return timedLines_; }
    void clearReceived() {
        receivedBeforeClear_ += received_.size();
        received_.clear();
        timedLines_.clear();
    }

    // Unsolicited output: a line as the interface frames it, a status line, a radio packet line, or raw
    // bytes exactly as given.
    void emitLine(const QString& line);
    void emitStatus(int room, int channel, int value);
    void emitPacket(quint32 address, const QByteArray& data);
    void emitRaw(const QByteArray& bytes);
    // Sends `bytes` `delayMs` from now on the clock. They count as handed over at once (promised), so
    // that a test watching the traffic waits for them.
    void emitRawLater(const QByteArray& bytes, qint64 delayMs);
    // Bytes held back that will be sent (emitRaw) later: promised now, and kept with -bytes after they
    // were sent.
    void promise(qint64 bytes) { Q_EMIT promised(bytes); }
    // Bytes that answer the program outside the command protocol (a unit in its boot loader): the faults
    // set for every line (not those for lines of one start) apply to them as to a reply, each answer
    // counting as a line.
    void emitAnswer(const QByteArray& bytes);

    // Applies a fault to the next `count` command lines (all of them when count is negative), or only to
    // lines that start with `onlyFor` when that is given. `delayMs` is the delay of LatePrompt.
    void setFault(Fault fault, int delayMs = 0, int count = -1, const QString& onlyFor = QString());
    void clearFaults() { faults_.clear(); }

    // Handlers consulted before the built-in commands, newest first.
    void addCommandHandler(CommandHandler handler) { handlers_.prepend(std::move(handler)); }
    // Called by a handler: the line it handles is answered with exactly these bytes instead of the
    // framed reply (a device that leaves its reply line open, or adds lines of its own).
    void replyRaw(const QByteArray& bytes) { rawReply_ = bytes; }
    // From now on received bytes (still recorded) go to `receiver` instead of being read as command
    // lines: a device that left the command protocol (a unit in its boot loader). Set from a handler,
    // it takes the bytes after the line being handled.
    using ByteReceiver = std::function<void(const QByteArray& bytes)>;
    void takeBytesInstead(ByteReceiver receiver) { byteReceiver_ = std::move(receiver); }

    // Module memory of the module at room and channel. The room is addressed with "ro" (rooms from 256
    // as "<low>, <high>"), the channel with "ch" or "cha" and a number or "all" (channel 0, every module
    // of the room); "add" picks the address and "da" or "dat" writes the byte. Words in any case, with a
    // colon or blanks.
    int moduleMemory(int room, int channel, int address) const;
    // The last "lev:" value sent to the module at room and channel (a relay module's relay state, a
    // dimmer's level); -1 when none was sent. Channel 0 ("all") reaches every module of the room.
    int moduleLevel(int room, int channel) const;
    // The last scene recalled at the module at room and channel ("sc:3", "sc 3"; "off" is scene 0); -1
    // when none was.
    int moduleScene(int room, int channel) const;
    int currentHouse() const { return house_; }
    int currentRoom() const { return room_; }
    int currentChannel() const { return channel_; }
    // The interface starts afresh (powered off and on with its cable, reset): it has lost the room,
    // channel and module memory address it was given and the line it was reading. The modules keep
    // their memory, the interface its house.
    void startAfresh();

  Q_SIGNALS:
    // Bytes to the program.
    void transmit(const QByteArray& bytes);
    // Bytes promised for later (emitRawLater), and the same count negative once they were sent.
    void promised(qint64 bytes);
    // The link to the program must go away (a cable pulled, a connection dropped).
    void dropRequested();
    // A module-memory data line was written (before its prompt goes out).
    void moduleMemoryWritten(int address, int value);

  private:
    struct FaultRule {
        Fault fault;
        int delayMs;
        int remaining;
        QString onlyFor;
    };
    void handleLine(const QString& line);
    std::optional<QString> builtInReply(const QString& line);
    FaultRule* faultFor(const QString& line);
    void writeModuleMemory(int value);
    void setModuleLevel(int value);
    void setModuleScene(int scene);
    // The modules the current room and channel reach, by their key (room << 8 | channel).
    QList<quint32> addressedModules() const;
    void answer(const QByteArray& bytes, const FaultRule* fault);

    static constexpr int kModuleMemoryBytes = 256;
    static constexpr int kRoomChannels = 15;

    QByteArray received_;
    qint64 receivedBeforeClear_ = 0;
    QList<TimedLine> timedLines_;
    QByteArray lineBuffer_;
    QList<CommandHandler> handlers_;
    QList<FaultRule> faults_;
    std::optional<QByteArray> rawReply_;
    ByteReceiver byteReceiver_;
    QHash<quint32, QByteArray> modules_;
    QHash<quint32, int> levels_;
    QHash<quint32, int> scenes_;
    int room_ = 0;
    int channel_ = 0;
    int address_ = 0;
    int house_ = 1;
};

// The interface's framing of one answer: "\r\n" + reply + "\r\n>".
QByteArray framedReply(const QString& reply);

}  // namespace kestal::sim
