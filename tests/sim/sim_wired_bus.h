#pragma once
// Wired-bus devices behind the simulated interface. "tcan" is answered "Data?"; the next line is one
// message (hex digits) that goes on the bus and is answered "OK". The device selected with "ro:" and
// "ch:" keeps memory in three sources (0 EEPROM, 1 external EEPROM, 2 live status): write messages
// (0x22) store into its EEPROM, read requests (0x24) and are-you-there (0xFB) are answered with data
// (0xFA) and version (0xFD) packet lines after the "OK".
// Firmware: with room "240, 3" selected, channel 4 × type addresses the devices of that type (address
// frames ..., 0x0D, 0x02, ... and the final frame ..., 0x0D, 0x03, check word) and channel 4 × type + 1
// carries the data frames; the devices assemble the image and accept it only when the check word makes
// the data's sum 0 modulo 65536. An upgrade-all broadcast (0xF9, type, variant, guard) is recorded.
// Devices: once devices are added, only their addresses answer (an empty address is silent), each with
// its own version reply and memories. A device announces setup mode on request or when a poll (0x25,
// 0, type) asks for its type; while in setup mode a correct assign-address message (0x21) gives it a new
// identifier, room and device number, and leave-setup (0x20) ends setup mode. "com 8" is recorded with
// the address it went to.
// Faults: a silent device, and data replies one byte short or long. What a link does to the answers it
// carries: a data reply delivered twice, or held back and delivered with a later request's answer; a
// reply from another device; the interface answering messages with something other than "OK"; a line
// right behind the interface's "Data?" or "OK"; a reply cut short or with a pair of digits that is no
// hex; a second device at the same address answering late; a search reply carried again with the next
// search's; answers doubled or late at random; devices slow to answer reads. Devices given one address all
// answer are-you-there. Searches (0xF7): a first search (byte 1 = 1) makes every device unreported again;
// each search is answered by the next unreported device, in the order they were added, with 0xF8, its type
// and its address as the assign-address message has it (device, room bits 0-7, room bits 8-9 with UID bits
// 0-5, UID bits 6-10). Once every device has answered, searches get no reply.
#include "sim_lines_behind_answers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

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

    // The room the firmware frames go to: "240, 3".
    static constexpr int kFirmwareRoom = 240 + 3 * 256;
    struct Firmware {
        QByteArray program = QByteArray(0x10000, '\xFF');  // data frames at their addresses
        QList<int> addresses;                              // address frames: upper << 16 | address
        quint32 sum = 0;                                   // of every data byte
        int dataFrames = 0;
        int finalFrames = 0;
        bool accepted = false;  // a final frame's check word matched the data
    };
    // What the devices of `type` received; empty (nothing received) when no frame came.
    Firmware firmware(int type) const { return firmware_.value(type); }
    struct Broadcast {
        int type;
        int variant;
        QByteArray guard;
    };
    const QList<Broadcast>& upgradeAllBroadcasts() const { return broadcasts_; }

    struct Device {
        int uid = 0;
        int room = 0;
        int device = 0;
        int type = 0;
        QByteArray version;  // the bytes after 0xFD in its version reply
        bool inSetup = false;
        bool reported = false;  // answered a search since the last first search
    };
    // Adds a device; `version` defaults to its type, 0 and version 0.1.8 (a reply of 6 bytes).
    void addDevice(int uid, int room, int device, int type, QByteArray version = {});
    // The device with that identifier, nullptr when there is none.
    const Device* device(int uid) const;
    void setDeviceVersion(int uid, const QByteArray& version);
    // What the device reports of its live state (memory source 2 from address 0), e.g. a PIR sensor's
    // movement, countdowns and light.
    void setLiveStatus(int uid, const QByteArray& bytes);
    // The device announces setup mode (0x20, its type, 1).
    void announceSetup(int uid);
    // Which device answers the next poll of its type (by default the first of the type).
    void setPollAnswer(int uid) { pollAnswer_ = uid; }
    // The (room << 8 | device) each "com 8" went to.
    const QList<quint32>& identified() const { return identified_; }

    // The next `count` requests get no answer from the device (the interface still says "OK").
    void silenceDevice(int count) { silentReplies_ = count; }
    // After `after` good ones, the next `count` data replies carry one byte less, or one byte more, than
    // asked for.
    void shortenReplies(int count, int after = 0) { shortReplies_ = count, goodRepliesFirst_ = after; }
    void lengthenReplies(int count, int after = 0) { longReplies_ = count, goodRepliesFirst_ = after; }

    // Where a reply that the link carries late lands among the answers to a later read request: before
    // the interface's "OK" to that request, or after it and before the device's own reply.
    enum class LatePlace { BeforeOk, AfterOk };
    // The data reply to the `nth` read request from now (1: the next) goes out again with the answer to
    // the read request after it.
    void repeatReply(int nth, LatePlace place) { lateReply_ = {nth, true, place}; }
    // The data reply to the `nth` read request from now goes out only with the answer to the next read
    // request after it, however much later that comes.
    void holdBackReply(int nth, LatePlace place) { lateReply_ = {nth, false, place}; }
    // After `after` good ones, the next `count` answers to read requests and are-you-there come from the
    // device with identifier `uid` (its address, its memory or version): `instead` of the addressed
    // device's answer, or else just before it.
    void answerFromDevice(int uid, int count, int after, bool instead) {
        foreign_ = {uid, count, after, instead};
    }
    // The interface answers every message with `line` instead of "OK" and puts none of them on the bus
    // ("Error", or a device's status line while the interface says nothing).
    void answerMessagesWith(const QString& line) { messageAnswer_ = line; }
    // Every "OK" to a message is followed at once by this packet line from `address` (a busy bus: a device
    // reports while others are addressed).
    void followEveryOkWith(quint32 address, const QByteArray& data) { packetAfterOk_ = {address, data}; }
    // Lines that arrive right behind the interface's "Data?" and "OK" (ended by clearLinkFaults too).
    SimLinesBehindAnswers& linesBehindAnswers() { return linesBehind_; }
    // The data reply to the `nth` read request from now is damaged on its way: its data field keeps only
    // its first `keptDigits` hex digits (the count field still tells the whole), or, with `badPair` >= 0,
    // that pair of digits (0: the code) is no hex ("ZZ").
    void cutReply(int nth, int keptDigits) { damage_ = {nth, keptDigits, -1}; }
    void spoilReplyPair(int nth, int badPair) { damage_ = {nth, -1, badPair}; }
    // After `after` good ones, the next answer to a read request or are-you-there is given once more,
    // `delayMs` later on the clock, by the device with identifier `uid` as if it had the addressed
    // device's address (its own memory or version): a second device at one address, answering late.
    void answerAgainFromDevice(int uid, int after, int delayMs) { second_ = {uid, after, delayMs, true}; }
    // From now on every device answers each read request `delayMs` after the interface's "OK" to it, on
    // the clock (a slow sensor: its bytes are those it held when asked). Are-you-there is answered at
    // once.
    void answerReadsLate(int delayMs) { readsLateMs_ = delayMs; }
    // The search reply to the next search goes out once more, after the "OK" to the search after it and
    // ahead of that search's own reply.
    void repeatNextSearchReply() { repeatSearch_ = true; }
    // From now on each answer to a read request or are-you-there is, with `duplicatePercent` chance,
    // given again with the answer to the next read request (ahead of its "OK" or behind it), or else,
    // with `latePercent` chance, only 600 ms later: a busy link, with random choices fixed by `seed`.
    void setUnsteadyAnswers(quint32 seed, int duplicatePercent, int latePercent);
    // Ends the faults of the link and the interface above.
    void clearLinkFaults();

    // Every search reply is followed at once by the reply of the next unreported device, which stays
    // unreported (two devices answering one search).
    void setSecondSearchReply(bool on) { secondSearchReply_ = on; }
    // Every search reply is followed by these packets (from address 0), one every `intervalMs` on the
    // program clock: traffic that keeps the bus busy after a search.
    void setPacketsAfterSearch(const QList<QByteArray>& packets, int intervalMs) {
        packetsAfterSearch_ = packets, packetIntervalMs_ = intervalMs;
    }

  private:
    static constexpr int kSources = 3;
    static constexpr int kLiveStatusSource = 2;
    static constexpr int kMemoryLimit = 1 << 24;

    std::optional<QString> handle(const QString& line);
    QByteArray deviceAnswer(const QByteArray& message);
    void takeFirmwareFrame(const QByteArray& message);
    quint32 selectedDevice() const;
    Device* deviceAt(int room, int deviceNumber);
    Device* deviceInSetup();
    void emitAnnouncement(const Device& device);
    void assignAddress(const QByteArray& message);
    QByteArray searchAnswer(bool firstSearch);
    QByteArray readAnswer(int room, int device, const QByteArray& request);
    QByteArray withForeignAnswer(const QByteArray& own,
                                 const std::function<QByteArray(const Device&)>& answerOf);
    QByteArray withLateReplies(QByteArray answer);
    void releaseHeldAnswer();

    SimInstallation& installation_;
    bool awaitingMessage_ = false;
    QList<QByteArray> messages_;
    QHash<quint32, QByteArray> memory_;  // key: room << 10 | device << 2 | source
    QByteArray version_ = QByteArray::fromHex("0105");
    QHash<int, Firmware> firmware_;
    QHash<int, int> firmwareAddress_;  // the next data byte's place, by type
    QList<Broadcast> broadcasts_;
    QList<Device> devices_;
    int pollAnswer_ = -1;
    QList<quint32> identified_;
    int silentReplies_ = 0;
    int shortReplies_ = 0;
    int longReplies_ = 0;
    int goodRepliesFirst_ = 0;
    bool secondSearchReply_ = false;
    QList<QByteArray> packetsAfterSearch_;
    int packetIntervalMs_ = 0;
    struct LateReply {
        int countdown = 0;
        bool alsoAtOnce = false;
        LatePlace place = LatePlace::BeforeOk;
    };
    std::optional<LateReply> lateReply_;
    QByteArray carried_;  // a reply the link still holds
    LatePlace carriedPlace_ = LatePlace::BeforeOk;
    // What goes out ahead of the "OK" of the message being answered, or after it and ahead of the
    // device's answer.
    QByteArray aheadOfOk_;
    QByteArray aheadOfAnswer_;
    // The rest of an answer, behind what went ahead of it.
    QByteArray heldAnswer_;
    quint64 heldAnswers_ = 0;
    struct ForeignAnswers {
        int uid = 0;
        int count = 0;
        int after = 0;
        bool instead = false;
    };
    ForeignAnswers foreign_;
    struct Damage {
        int countdown = 0;
        int keptDigits = -1;
        int badPair = -1;
    };
    Damage damage_;
    struct SecondAnswer {
        int uid = 0;
        int after = 0;
        int delayMs = 0;
        bool armed = false;
    };
    SecondAnswer second_;
    int readsLateMs_ = 0;
    bool repeatSearch_ = false;
    QByteArray repeatedSearchReply_;
    struct Unsteady {
        quint32 state = 0;
        int duplicatePercent = 0;
        int latePercent = 0;
    };
    std::optional<Unsteady> unsteady_;
    QByteArray damaged(QByteArray line);
    QByteArray withSecondAnswer(QByteArray answer, const std::function<QByteArray(const Device&)>& answerOf);
    QByteArray unsteadily(QByteArray answer);
    QByteArray slowly(QByteArray answer);
    int randomBelow(int bound);
    std::optional<QString> messageAnswer_;
    std::optional<std::pair<quint32, QByteArray>> packetAfterOk_;
    SimLinesBehindAnswers linesBehind_;
};

}  // namespace kestal::sim
