/*
 * Simulates the devices on the wired bus by answering the lines that one command handler receives
 * from the installation. After "tcan", handle() decodes one hex message, records it and passes it
 * to deviceAnswer(), which uses the installation's current room and channel to pick a device or a
 * firmware image. Read and version answers then run through a chain of functions that can each add
 * link faults. Some of these leave bytes in aheadOfOk_ and aheadOfAnswer_, which handle() empties
 * once deviceAnswer() has returned.
 */
#include "sim_wired_bus.h"

#include "sim_installation.h"

#include "common/clock.h"

namespace kestal::sim {

namespace {

constexpr uint8_t kSetupMode = 0x20;
constexpr uint8_t kAssignAddress = 0x21;
constexpr uint8_t kPollSetup = 0x25;
constexpr uint8_t kWriteMemory = 0x22;
constexpr uint8_t kReadMemory = 0x24;
constexpr uint8_t kAreYouThere = 0xFB;
constexpr uint8_t kDataReply = 0xFA;
constexpr uint8_t kVersionReply = 0xFD;
constexpr uint8_t kUpgradeAll = 0xF9;
constexpr uint8_t kSearch = 0xF7;
constexpr uint8_t kSearchReply = 0xF8;
constexpr uint8_t kFrameMarker = 0x0D;
constexpr uint8_t kAddressFrame = 0x02;
constexpr uint8_t kFinalFrame = 0x03;
// Limits both directions: a longer message is answered "Error", and a data reply is cut to this
// length, so it carries at most 7 memory bytes behind its code.
constexpr int kMaxPacketBytes = 8;
// How long after what the link carried ahead of an answer the answer itself comes: within the program's
// quiet time (60 ms), as a link that carries a reply late delivers the next right behind it.
constexpr qint64 kAheadOfAnswerMs = 40;
// How late an unsteady link's late answer comes.
constexpr qint64 kLateAnswerMs = 600;

// The room takes bits 10 to 19, the device bits 2 to 9 and the source bits 0 and 1: room 1, device
// 5, source 2 gives 1024 + 20 + 2 = 1046.
quint32 memoryKey(int room, int device, int source) {
    return quint32(room & 0x3FF) << 10 | quint32(device & 0xFF) << 2 | quint32(source & 3);
}

// The address is lower-case hex without padding, the length decimal and the data upper-case hex:
// address 0x105 with the bytes FA 01 becomes "*105,2,FA01" before framing.
QByteArray packetLine(quint32 address, const QByteArray& data) {
    return framedReply(QStringLiteral("*%1,%2,%3")
                           .arg(address, 0, 16)
                           .arg(data.size())
                           .arg(QString::fromLatin1(data.toHex().toUpper())));
}

quint32 wiredAddress(const SimWiredBus::Device& device) {
    return quint32(device.uid) << 18 | quint32(device.room & 0x3FF) << 8 | quint32(device.device & 0xFF);
}

// Setup mode, the device's type and the value 1.
QByteArray announcement(const SimWiredBus::Device& device) {
    return QByteArray(1, char(kSetupMode)) + char(device.type) + char(1);
}

// The search reply: its type, then the address in the assign-address message's order.
QByteArray searchReply(const SimWiredBus::Device& device) {
    QByteArray reply(6, '\0');
    reply[0] = char(kSearchReply);
    reply[1] = char(device.type);
    reply[2] = char(device.device & 0xFF);
    reply[3] = char(device.room & 0xFF);
    // This byte joins the room's top two bits to the identifier's low six, and the next holds the
    // identifier's upper bits: identifier 300 in room 258 gives 0xB1 and 0x04.
    reply[4] = char((device.room >> 8 & 0x03) | (device.uid & 0x3F) << 2);
    reply[5] = char(device.uid >> 6 & 0x1F);
    return reply;
}

}  // namespace

SimWiredBus::SimWiredBus(SimInstallation& installation) : installation_(installation) {
    installation_.addCommandHandler([this](const QString& line) { return handle(line); });
}

quint32 SimWiredBus::selectedDevice() const {
    return quint32(installation_.currentRoom() & 0x3FF) << 8 | quint32(installation_.currentChannel() & 0xFF);
}

// Bytes that were never stored read as zero, also for a device without any memory yet.
QByteArray SimWiredBus::memory(int room, int device, int source, int address, int count) const {
    const QByteArray bytes = memory_.value(memoryKey(room, device, source));
    QByteArray result(count, '\0');
    for (int i = 0; i < count; ++i) {
        if (address + i >= 0 && address + i < bytes.size())
            result[i] = bytes[address + i];
    }
    return result;
}

// A write that starts below zero or passes the limit is dropped whole. Otherwise gaps are filled
// with zeros: 2 bytes at address 10 of an empty memory make it 12 long.
void SimWiredBus::setMemory(int room, int device, int source, int address, const QByteArray& bytes) {
    if (address < 0 || address + bytes.size() > kMemoryLimit)
        return;
    QByteArray& memory = memory_[memoryKey(room, device, source)];
    if (memory.size() < address + bytes.size())
        memory.resize(address + bytes.size(), '\0');
    memory.replace(address, bytes.size(), bytes);
}

void SimWiredBus::addDevice(int uid, int room, int device, int type, QByteArray version) {
    if (version.isEmpty()) {
        version = QByteArray::fromHex("0000000108");
        version[0] = char(type);
    }
    devices_.append({uid, room, device, type, version, false});
}

// The pointer leads into devices_, so it must not be kept across a call that adds a device.
const SimWiredBus::Device* SimWiredBus::device(int uid) const {
    for (const Device& device : devices_) {
        if (device.uid == uid)
            return &device;
    }
    return nullptr;
}

void SimWiredBus::setDeviceVersion(int uid, const QByteArray& version) {
    for (Device& device : devices_) {
        if (device.uid == uid)
            device.version = version;
    }
}

void SimWiredBus::setLiveStatus(int uid, const QByteArray& bytes) {
    if (const Device* found = device(uid))
        setMemory(found->room, found->device, kLiveStatusSource, 0, bytes);
}

SimWiredBus::Device* SimWiredBus::deviceAt(int room, int deviceNumber) {
    for (Device& device : devices_) {
        if (device.room == room && device.device == deviceNumber)
            return &device;
    }
    return nullptr;
}

// The extra packet of a second search reply does not mark its device as reported: devices A, B and
// C then answer three searches with A B, B C and C.
QByteArray SimWiredBus::searchAnswer(bool firstSearch) {
    if (firstSearch) {
        for (Device& each : devices_)
            each.reported = false;
    }
    QByteArray answer;
    for (Device& each : devices_) {
        if (each.reported)
            continue;
        if (!answer.isEmpty()) {
            answer += packetLine(wiredAddress(each), searchReply(each));
            break;
        }
        each.reported = true;
        answer = packetLine(wiredAddress(each), searchReply(each));
        if (!secondSearchReply_)
            break;
    }
    // The stored reply is taken out before a new one is stored, so a repeat waits for the next
    // search. It goes out even when no unreported device is left.
    const QByteArray repeated = std::exchange(repeatedSearchReply_, QByteArray());
    if (repeatSearch_ && !answer.isEmpty()) {
        repeatSearch_ = false;
        repeatedSearchReply_ = answer;
    }
    answer.prepend(repeated);
    if (answer.isEmpty())
        return {};
    const qint64 now = clock().nowMs();
    // With an interval of 50 ms the packets come 50, 100, 150 ms from now. A search without an
    // answer has returned above and starts none.
    for (int i = 0; i < packetsAfterSearch_.size(); ++i) {
        const QByteArray packet = packetsAfterSearch_[i];
        clock().callAt(now + qint64(i + 1) * packetIntervalMs_, &installation_,
                       [this, packet] { installation_.emitPacket(0, packet); });
    }
    return answer;
}

SimWiredBus::Device* SimWiredBus::deviceInSetup() {
    for (Device& device : devices_) {
        if (device.inSetup)
            return &device;
    }
    return nullptr;
}

void SimWiredBus::emitAnnouncement(const Device& device) {
    installation_.emitPacket(wiredAddress(device), announcement(device));
}

void SimWiredBus::announceSetup(int uid) {
    for (Device& device : devices_) {
        if (device.uid == uid) {
            device.inSetup = true;
            emitAnnouncement(device);
        }
    }
}

void SimWiredBus::assignAddress(const QByteArray& message) {
    Device* device = deviceInSetup();
    int sum = 0;
    for (int i = 1; i < 6; ++i)
        sum += uint8_t(message[i]);
    if (!device || message.size() != 6 || sum % 256 != 0)
        return;
    // The bytes behind the command are device, room bits 0-7, the mixed byte, the identifier's
    // upper bits and a check byte. 07 05 B0 04 40 adds up to 256 and gives device 7, room 5,
    // identifier 300.
    const auto byte = [&message](int i) { return int(uint8_t(message[i])); };
    const int room = byte(2) | (byte(3) & 0x03) << 8;
    const int deviceNumber = byte(1);
    // The memories move with the device.
    for (int source = 0; source < kSources; ++source) {
        // Taking the bytes out before inserting them lets a device that is assigned its present
        // address keep its memories.
        const QByteArray bytes = memory_.take(memoryKey(device->room, device->device, source));
        if (!bytes.isEmpty())
            memory_.insert(memoryKey(room, deviceNumber, source), bytes);
    }
    device->uid = byte(3) >> 2 | byte(4) << 6;
    device->room = room;
    device->device = deviceNumber;
    device->inSetup = false;
}

std::optional<QString> SimWiredBus::handle(const QString& line) {
    // What is still held from the previous message must leave before this line is answered, or the
    // replies would change order.
    releaseHeldAnswer();
    if (!awaitingMessage_ && line.compare(QLatin1String("com 8"), Qt::CaseInsensitive) == 0) {
        identified_.append(selectedDevice());
        return QString();
    }
    if (!awaitingMessage_) {
        if (line.compare(QLatin1String("tcan"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        awaitingMessage_ = true;
        installation_.replyRaw(framedReply(QStringLiteral("Data?")) +
                               linesBehind_.after(SimLinesBehindAnswers::Answer::DataPrompt));
        return QString();
    }
    // Cleared before the line is examined, so a bad message ends the wait too and needs a new
    // "tcan".
    awaitingMessage_ = false;
    const QByteArray message = QByteArray::fromHex(line.toLatin1());
    // fromHex() skips characters that are no hex, so the bytes are turned back into digits and
    // compared: "2G" would yield 02, which differs from the line.
    if (line.size() % 2 != 0 || message.size() > kMaxPacketBytes ||
        message.toHex().toUpper() != line.toUpper().toLatin1())
        return QStringLiteral("Error");
    if (messageAnswer_) {
        installation_.replyRaw(framedReply(*messageAnswer_));
        return QString();
    }
    messages_.append(message);
    // Must run before the two buffers below are taken, because it fills them.
    const QByteArray answer = deviceAnswer(message);
    const QByteArray ok =
        framedReply(QStringLiteral("OK")) +
        (packetAfterOk_ ? packetLine(packetAfterOk_->first, packetAfterOk_->second) : QByteArray()) +
        linesBehind_.after(SimLinesBehindAnswers::Answer::Ok);
    const QByteArray aheadOfOk = std::exchange(aheadOfOk_, QByteArray());
    const QByteArray aheadOfAnswer = std::exchange(aheadOfAnswer_, QByteArray());
    if (aheadOfOk.isEmpty() && aheadOfAnswer.isEmpty()) {
        installation_.replyRaw(ok + answer);
        return QString();
    }
    // What comes ahead of the answer arrives in a read of its own. The rest follows a moment later: with
    // the answer to the program's next line, or on its own when none comes.
    installation_.replyRaw(aheadOfOk.isEmpty() ? ok + aheadOfAnswer : aheadOfOk);
    // promise() gets the held size here and the same size negated when the answer is released or
    // dropped, so the two cancel out.
    heldAnswer_ = aheadOfOk.isEmpty() ? answer : ok + aheadOfAnswer + answer;
    installation_.promise(heldAnswer_.size());
    const quint64 held = ++heldAnswers_;
    // The number ties the timer to its own answer: if the next line released that one and a newer
    // one is held, the old timer leaves the newer one its full delay.
    clock().callAt(clock().nowMs() + kAheadOfAnswerMs, &installation_, [this, held] {
        if (held == heldAnswers_)
            releaseHeldAnswer();
    });
    return QString();
}

void SimWiredBus::releaseHeldAnswer() {
    if (heldAnswer_.isEmpty())
        return;
    const QByteArray held = std::exchange(heldAnswer_, QByteArray());
    installation_.emitRaw(held);
    installation_.promise(-held.size());
}

void SimWiredBus::setUnsteadyAnswers(quint32 seed, int duplicatePercent, int latePercent) {
    // A state of zero would stay zero through every shift and xor in randomBelow(), so seed 0
    // becomes 1.
    unsteady_ = Unsteady{seed == 0 ? 1u : seed, duplicatePercent, latePercent};
}

// Needs unsteady_ to be set. Seed 1 moves the state to 270369, so its first roll below 100 is 69.
int SimWiredBus::randomBelow(int bound) {
    // A small generator of its own: the same seed gives the same faults on every machine.
    quint32& x = unsteady_->state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return bound > 0 ? int(x % quint32(bound)) : 0;
}

QByteArray SimWiredBus::unsteadily(QByteArray answer) {
    if (!unsteady_ || answer.isEmpty())
        return answer;
    // One roll decides: with 10 and 20 percent, 0 to 9 repeats the answer, 10 to 29 sends it late
    // and 30 to 99 leaves it alone. Empty answers draw no number.
    const int roll = randomBelow(100);
    if (roll < unsteady_->duplicatePercent) {
        // Carried again with the answer to the next read request, ahead of its "OK" or behind it.
        carried_ += answer;
        carriedPlace_ = randomBelow(2) == 0 ? LatePlace::BeforeOk : LatePlace::AfterOk;
    } else if (roll < unsteady_->duplicatePercent + unsteady_->latePercent) {
        installation_.emitRawLater(answer, kLateAnswerMs);
        answer.clear();
    }
    return answer;
}

// A countdown of 1 damages this line, 2 the one after it. In "*105,4,FA010203", 3 kept digits
// leave "FA0" as data and bad pair 1 gives "FAZZ0203". A position beyond the data changes nothing
// but still uses the damage up.
QByteArray SimWiredBus::damaged(QByteArray line) {
    if (damage_.countdown <= 0 || --damage_.countdown > 0)
        return line;
    // "*address,count,data\r\n>" or the like: the data field runs from the second comma to the line end.
    const qsizetype start = line.indexOf(',', line.indexOf(',') + 1) + 1;
    qsizetype end = start;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n')
        ++end;
    if (start <= 0)
        return line;
    if (damage_.keptDigits >= 0 && start + damage_.keptDigits < end)
        line.remove(start + damage_.keptDigits, end - start - damage_.keptDigits);
    else if (damage_.badPair >= 0 && start + 2 * damage_.badPair + 1 < end)
        line.replace(start + 2 * damage_.badPair, 2, "ZZ");
    damage_ = {};
    return line;
}

// Disarms itself even when no device has that identifier. The other device's line is built now and
// only its sending waits, so it carries the bytes of this moment.
QByteArray SimWiredBus::withSecondAnswer(QByteArray answer,
                                         const std::function<QByteArray(const Device&)>& answerOf) {
    if (!second_.armed)
        return answer;
    if (second_.after > 0) {
        --second_.after;
        return answer;
    }
    second_.armed = false;
    if (const Device* other = device(second_.uid)) {
        installation_.emitRawLater(answerOf(*other), second_.delayMs);
    }
    return answer;
}

QByteArray SimWiredBus::slowly(QByteArray answer) {
    if (readsLateMs_ <= 0 || answer.isEmpty())
        return answer;
    installation_.emitRawLater(answer, readsLateMs_);
    return {};
}

// A held answer is dropped, not sent, and its promise withdrawn. Silent, short and long replies,
// the poll choice and the settings for second search replies and packets after a search stay in
// force.
void SimWiredBus::clearLinkFaults() {
    readsLateMs_ = 0;
    damage_ = {};
    second_ = {};
    repeatSearch_ = false;
    repeatedSearchReply_.clear();
    unsteady_.reset();
    lateReply_.reset();
    carried_.clear();
    if (!heldAnswer_.isEmpty())
        installation_.promise(-std::exchange(heldAnswer_, QByteArray()).size());
    foreign_ = {};
    messageAnswer_.reset();
    packetAfterOk_.reset();
    linesBehind_.clear();
}

// With after 1 and count 2, the first answer passes, the next two bring in the other device and
// the fourth passes. An unknown identifier still uses up its turn.
QByteArray SimWiredBus::withForeignAnswer(const QByteArray& own,
                                          const std::function<QByteArray(const Device&)>& answerOf) {
    if (foreign_.count <= 0)
        return own;
    if (foreign_.after > 0) {
        --foreign_.after;
        return own;
    }
    --foreign_.count;
    const Device* other = device(foreign_.uid);
    if (!other)
        return own;
    if (foreign_.instead)
        return answerOf(*other);
    aheadOfAnswer_ += answerOf(*other);
    return own;
}

// What an earlier request left behind is taken out first, so a reply stored now waits for the next
// read. Holding back the next reply with BeforeOk gives this read a bare "OK"; the following read
// gets the old reply, then "OK" and its own.
QByteArray SimWiredBus::withLateReplies(QByteArray answer) {
    const QByteArray carried = std::exchange(carried_, QByteArray());
    (carriedPlace_ == LatePlace::BeforeOk ? aheadOfOk_ : aheadOfAnswer_) += carried;
    if (lateReply_ && --lateReply_->countdown == 0) {
        carried_ = answer;
        carriedPlace_ = lateReply_->place;
        if (!lateReply_->alsoAtOnce)
            answer.clear();
        lateReply_.reset();
    }
    return answer;
}

// The request holds a 24-bit address, low byte first, then source and count; missing bytes count
// as zero. 24 10 02 00 01 04 is answered with FA and the 4 bytes at 0x210 of source 1.
QByteArray SimWiredBus::readAnswer(int room, int device, const QByteArray& message) {
    const auto byte = [&message](int i) { return i < message.size() ? uint8_t(message[i]) : uint8_t(0); };
    const int address = byte(1) | byte(2) << 8 | byte(3) << 16;
    const int source = byte(4);
    int count = byte(5);
    // Good replies are used up first, then short ones, then long ones. Both kinds share the one
    // count of good replies.
    if (goodRepliesFirst_ > 0) {
        --goodRepliesFirst_;
    } else if (shortReplies_ > 0) {
        --shortReplies_;
        --count;
    } else if (longReplies_ > 0) {
        --longReplies_;
        ++count;
    }
    const auto reply = [&](quint32 from, int fromRoom, int fromDevice) {
        const QByteArray data =
            char(kDataReply) + memory(fromRoom, fromDevice, source, address, qMax(count, 0));
        return packetLine(from, data.left(kMaxPacketBytes));
    };
    const QByteArray own = deviceAt(room, device) || devices_.isEmpty()
                               ? damaged(reply(selectedDevice(), room, device))
                               : QByteArray();
    const QByteArray answer = withLateReplies(withForeignAnswer(
        own, [&](const Device& other) { return reply(wiredAddress(other), other.room, other.device); }));
    return unsteadily(withSecondAnswer(
        answer, [&](const Device& other) { return reply(selectedDevice(), other.room, other.device); }));
}

// The channel divided by 4 is the type and the remainder the kind of frame: 13 carries data for
// type 3, 12 its address and final frames. Remainders 2 and 3 are ignored.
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
        // The check word comes low byte first: a data sum of 0x1234 needs 0xEDCC, sent as CC ED,
        // to reach 0x10000. A later final frame replaces the verdict.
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
        case kSetupMode:
            for (Device& each : devices_)
                each.inSetup = false;
            return {};
        case kAssignAddress:
            assignAddress(message);
            return {};
        case kSearch:
            return searchAnswer(byte(1) == 1);
        case kPollSetup:
            for (Device& each : devices_) {
                // A device chosen with setPollAnswer() must also have the type asked for,
                // otherwise the poll gets no reply.
                if (each.type == byte(2) && (pollAnswer_ < 0 || each.uid == pollAnswer_)) {
                    each.inSetup = true;
                    return packetLine(wiredAddress(each), announcement(each));
                }
            }
            return {};
        default:
            break;
    }
    // With devices on the bus, only their addresses answer (another device may answer for them).
    const Device* addressed = devices_.isEmpty() ? nullptr : deviceAt(room, device);
    const bool answers = devices_.isEmpty() || addressed;
    if (!answers && foreign_.count <= 0)
        return {};
    switch (byte(0)) {
        case kWriteMemory:
            if (answers && message.size() > 3)
                setMemory(room, device, 0, byte(1) | byte(2) << 8, message.mid(3));
            return {};
        case kReadMemory:
            // Returns before the fault counters in readAnswer() move, so a silent request does not
            // count towards their nth or after.
            if (silentReplies_ > 0) {
                --silentReplies_;
                return {};
            }
            return slowly(readAnswer(room, device, message));
        case kAreYouThere: {
            if (silentReplies_ > 0) {
                --silentReplies_;
                return {};
            }
            QByteArray own =
                answers ? packetLine(selectedDevice(),
                                     char(kVersionReply) + (addressed ? addressed->version : version_))
                        : QByteArray();
            // Every other device given the same address answers too.
            for (const Device& each : devices_) {
                if (addressed && &each != addressed && each.room == room && each.device == device)
                    own += packetLine(wiredAddress(each), char(kVersionReply) + each.version);
            }
            const QByteArray answer = withForeignAnswer(own, [](const Device& other) {
                return packetLine(wiredAddress(other), char(kVersionReply) + other.version);
            });
            // Damage, held-back replies and slow reads are not applied on this path. An answer
            // doubled here waits in carried_ until the next read request that is answered.
            return unsteadily(withSecondAnswer(answer, [this](const Device& other) {
                return packetLine(selectedDevice(), char(kVersionReply) + other.version);
            }));
        }
        default:
            return {};
    }
}

}  // namespace kestal::sim
