#include "bus_discovery.h"

#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/wired_bus.h"
#include "wired_device_access.h"
#include "wired_device_table.h"

namespace kestal {

namespace {

constexpr int kSearchBytes = 3;
constexpr int kTypePosition = 1;
constexpr int kInputEnableBytes = 2;

const QString kInputEnableField = QStringLiteral("InputEnable");

const QList<DiscoveredType>& discoveredTypes() {
    static const QList<DiscoveredType> types{
        {3, QStringLiteral("Found Kivlink....."), false, {}},
        {5,
         QStringLiteral("Found DMX Unit....."),
         false,
         {{QStringLiteral("Options"), QStringLiteral("0")},
          {QStringLiteral("Comment"), QStringLiteral("Default Device")},
          {QStringLiteral("DMXStart"), QStringLiteral("1")},
          {QStringLiteral("channelOffset"), QStringLiteral("0")}}},
        {2, QStringLiteral("Found Wallplate....."), false, {}},
        {9,
         QStringLiteral("Found ZIVFR/ZIMI....."),
         true,
         {{QStringLiteral("InputInvert"), QStringLiteral("0")}}},
    };
    return types;
}

// The value a newly commissioned device of the type gets in `column`.
QString newRowValue(const WiredDeviceProfile& profile, const QString& column) {
    for (const WiredExtraField& field : profile.newRowFields) {
        if (field.column == column)
            return field.value;
    }
    return {};
}

}  // namespace

std::optional<FoundAddress> decodeSearchReply(const uint8_t* bytes, int count) {
    if (count < kSearchReplyBytes || bytes[0] != kSearchReply)
        return std::nullopt;
    FoundAddress address;
    address.device = bytes[2];
    address.room = (bytes[4] & 0x03) << 8 | bytes[3];
    // Bits above the 11-bit identifier are no part of the address.
    address.uid = ((bytes[5] & 0x1F) << 8 | bytes[4]) >> 2;
    return address;
}

int answeredDeviceType(const uint8_t* bytes, int count) {
    return count >= 2 ? bytes[kTypePosition] : kUnnamedDeviceType;
}

const DiscoveredType* findDiscoveredType(int typeCode) {
    for (const DiscoveredType& type : discoveredTypes()) {
        if (type.typeCode == typeCode)
            return &type;
    }
    return nullptr;
}

QList<QPair<QString, QString>> discoveredRow(const WiredDeviceProfile& profile, const DiscoveredType& type,
                                             const FoundAddress& address, const DeviceReadings& readings) {
    QList<QPair<QString, QString>> row{
        {kUidField, plainNumber(qint64(address.uid))},
        {kRoomField, plainNumber(qint64(address.room))},
        {kDeviceField, plainNumber(qint64(address.device))},
        {profile.nameField, readings.name.leftJustified(kDiscoveredNameLength, QLatin1Char(' '), true)}};
    if (!profile.mapField.isEmpty())
        row.append({profile.mapField, readings.map});
    if (type.readsInputEnable)
        row.append({kInputEnableField, readings.inputEnable ? plainNumber(qint64(*readings.inputEnable))
                                                            : newRowValue(profile, kInputEnableField)});
    row.append(type.fixedFields);
    return row;
}

bool rowHoldsAddress(const QString& uid, const QString& room, const QString& device,
                     const FoundAddress& address) {
    // A box without a number holds no address, not identifier, room or device 0.
    const auto holds = [](const QString& text, int value) {
        const NumberReading reading = readNumber(text);
        return reading.isNumber() && reading.value == value;
    };
    return holds(uid, address.uid) && holds(room, address.room) && holds(device, address.device);
}

namespace {

// "<what ended the run> Found  <found> devices ( <added> new)."
QString countsText(const QString& ending, int found, int added) {
    return ending + QStringLiteral(" Found ") + spacedNumber(qint64(found)) + QStringLiteral(" devices (") +
           spacedNumber(qint64(added)) + QStringLiteral(" new).");
}

}  // namespace

QString sharedUidText(int uid, const FoundAddress& first, const FoundAddress& second) {
    return QStringLiteral(
               "Two devices have the unique ID %1: room %2 device %3 and room %4 device %5. Give "
               "one of them another unique ID.")
        .arg(uid)
        .arg(first.room)
        .arg(first.device)
        .arg(second.room)
        .arg(second.device);
}

QString finishedText(int found, int added) {
    return countsText(QStringLiteral("Finished searching."), found, added);
}

QString searchNotTakenText(int found, int added) {
    return countsText(QStringLiteral("No answer from the interface."), found, added);
}

BusDiscovery::BusDiscovery(QObject* parent) : QObject(parent) {}

BusDiscovery::~BusDiscovery() = default;

bool BusDiscovery::run() {
    if (running_)
        return false;
    // The whole run is one exchange: a periodic read falling due while a search or a device's reply is
    // awaited would send its own address and request in between and could take the answer. Stop and
    // closing the window still end the run, between its steps.
    const DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    running_ = true;
    stopRequested_ = false;
    firstSearch_ = true;
    lastPass_ = false;
    found_ = added_ = 0;
    tables_.clear();
    foundInRun_.clear();
    sharedInRun_.clear();
    searchesWithoutNewDevice_ = 0;
    WiredReadOperation operation;
    operation_ = &operation;
    emit runningChanged(true);
    Step step = Step::Search;
    while (step != Step::Finished) {
        switch (step) {
            case Step::Search:
                step = search();
                break;
            case Step::AwaitReply:
                step = awaitReply();
                break;
            case Step::AwaitQuiet:
                step = awaitQuiet();
                break;
            case Step::Query:
                step = query();
                break;
            case Step::EndOfPass:
                step = lastPass_ || stopRequested_ ? Step::Finished : Step::Search;
                break;
            case Step::Finished:
                break;
        }
    }
    if (stopRequested_)
        setStatus(kStoppedText);
    searchMatch_.reset();
    operation_ = nullptr;
    tables_.clear();
    running_ = false;
    emit runningChanged(false);
    return true;
}

BusDiscovery::Step BusDiscovery::search() {
    // Each device's replies are judged on their own: what went wrong with the one before (two devices
    // at its address, a refused read) is no doubt about the next.
    static_cast<void>(operation_->settleQuietly());
    sendCommandLine(u"ro:0");
    gRawTxBytes[0] = kSearchMessage;
    gRawTxBytes[1] = firstSearch_ ? 1 : 0;
    gRawTxBytes[2] = 0;
    firstSearch_ = false;
    setStatus(kSearchingText);
    // A search the interface never asked for did not reach the bus: no reply could come, and "Finished
    // searching" would tell of a bus that was not searched.
    bool prompted = false;
    searchMatch_.reset();
    searchMatch_.emplace(kSearchReply, std::nullopt, true);
    if (!canSendRaw(kSearchBytes, &prompted, &*searchMatch_) || !prompted) {
        setStatus(searchNotTakenText(found_, added_));
        lastPass_ = true;
        return Step::EndOfPass;
    }
    replyDeadline_ = clock().nowMs() + kSearchReplyWaitMs;
    return Step::AwaitReply;
}

BusDiscovery::Step BusDiscovery::awaitReply() {
    // The first answer after the search's "OK" that names no device found already: a search reply the
    // link carried again (or late) ahead of it would hide the device that answers this search.
    std::optional<QByteArray> answer;
    const auto newAnswer = [this, &answer] {
        for (const QByteArray& reply : searchMatch_->replies()) {
            const auto bytes = reinterpret_cast<const uint8_t*>(reply.constData());
            const std::optional<FoundAddress> address = decodeSearchReply(bytes, int(reply.size()));
            if (!address || !foundInRun_.contains(*address)) {
                answer = reply;
                return true;
            }
        }
        return false;
    };
    // A link that lost its device can bring no answer: the run ends at once, and a search with no answer
    // then tells nothing of the bus ("Finished searching" would tell of a bus that was not searched).
    waitUntil([&] { return newAnswer() || activeLinkLostItsDevice(); }, replyDeadline_);
    if (!answer && !newAnswer()) {
        if (activeLinkLostItsDevice()) {
            setStatus(searchNotTakenText(found_, added_));
            lastPass_ = true;
            return Step::EndOfPass;
        }
        return answeredByFoundDevices();
    }
    searchesWithoutNewDevice_ = 0;
    address_ = decodeSearchReply(reinterpret_cast<const uint8_t*>(answer->constData()), int(answer->size()));
    if (address_) {
        tellSharedUid(*address_);
        foundInRun_.append(*address_);
    }
    setStatus(kDeviceFoundText);
    return Step::AwaitQuiet;
}

BusDiscovery::Step BusDiscovery::answeredByFoundDevices() {
    const QList<QByteArray> replies = searchMatch_->replies();
    if (replies.isEmpty() || ++searchesWithoutNewDevice_ > kMaxSearchesWithoutNewDevice) {
        setStatus(finishedText(found_, added_));
        lastPass_ = true;
        return Step::EndOfPass;
    }
    // A device found already answered again: the twin of a device that shares its identity, or a reply
    // the link carried again. Either way the bus was searched, and more devices may follow.
    for (const QByteArray& reply : replies) {
        const std::optional<FoundAddress> address =
            decodeSearchReply(reinterpret_cast<const uint8_t*>(reply.constData()), int(reply.size()));
        if (address && sharedInRun_.contains(*address)) {
            // The other device at an address where two answered the check: told then, usable by neither.
            ++found_;
            emit deviceFound(address->uid, address->room, address->device);
            setStatus(kDeviceFoundText);
            break;
        }
    }
    static_cast<void>(awaitQuiet());
    return Step::EndOfPass;
}

void BusDiscovery::tellSharedUid(const FoundAddress& address) {
    for (const FoundAddress& found : foundInRun_) {
        if (found.uid == address.uid && (found.room != address.room || found.device != address.device)) {
            showMessage(sharedUidText(address.uid, found, address), MessageButtons::Ok,
                        MessageIcon::Exclamation, QStringLiteral("Warning"));
            return;
        }
    }
}

BusDiscovery::Step BusDiscovery::awaitQuiet() {
    // Other devices may answer the same search; the bus is used again once they are done.
    for (int window = 0; window < kMaxQuietWindows; ++window) {
        gPacketSeen = false;
        pauseFor(kQuietWindowMs);
        if (!gPacketSeen)
            break;
    }
    return Step::Query;
}

BusDiscovery::Step BusDiscovery::query() {
    ++found_;
    if (address_)
        emit deviceFound(address_->uid, address_->room, address_->device);
    // A reply without a usable address names no device that could be asked.
    const std::optional<WiredDevice> device =
        address_ ? targetOf(spacedNumber(qint64(address_->room)), spacedNumber(qint64(address_->device)))
                 : std::nullopt;
    if (!device) {
        setStatus(kNoAnswerText);
        return Step::EndOfPass;
    }
    const InterfaceTarget address = device->interfaceTarget();
    for (const QString& line : address.lines())
        sendCommandLine(line);
    setStatus(kQueryingText);
    bool twoAnswered = false;
    if (!canAreYouThere(device, &twoAnswered)) {
        if (twoAnswered)
            sharedInRun_.append(*address_);
        setStatus(kNoAnswerText);
        return Step::EndOfPass;
    }
    return handleAnswer(answeredDeviceType(gDataReplyBytes, gDataReplyCount));
}

BusDiscovery::Step BusDiscovery::handleAnswer(int typeCode) {
    const DiscoveredType* type = findDiscoveredType(typeCode);
    if (!type) {
        showMessage(QStringLiteral("Warning: Device type '%1' not supported in Auto Descovery").arg(typeCode),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Unknown Type"));
        return Step::EndOfPass;
    }
    if (identify_)
        sendCommandLine(u"com 8");
    setStatus(type->foundText);
    return addWhenMissing(*type) ? Step::EndOfPass : Step::Finished;
}

bool BusDiscovery::addWhenMissing(const DiscoveredType& type) {
    const WiredDeviceProfile& profile = *findWiredDeviceProfile(type.typeCode);
    WiredDeviceTable* table = tableOf(profile);
    if (!table->load())
        return databaseError(table->lastError());
    for (int row = 0; row < table->size(); ++row) {
        if (rowHoldsAddress(table->text(row, kUidField), table->text(row, kRoomField),
                            table->text(row, kDeviceField), *address_))
            return true;
    }
    const std::optional<DeviceReadings> readings = readNewDevice(profile, type);
    // Nothing of a device is stored unless all of it was read, and no reply of it could be another's.
    if (!readings || !operation_->settle()) {
        setStatus(kNoAnswerText);
        return true;
    }
    if (!table->insert(discoveredRow(profile, type, *address_, *readings)))
        return databaseError(table->lastError());
    ++added_;
    // The type's windows refill their lists on the table's change; the marks must not wait for them.
    table->markUsage();
    processPendingEvents();
    return true;
}

std::optional<DeviceReadings> BusDiscovery::readNewDevice(const WiredDeviceProfile& profile,
                                                          const DiscoveredType& type) const {
    // query() addressed the device found.
    const WiredDeviceAccess access(profile, WiredDevice{address_->room, address_->device});
    DeviceReadings readings;
    if (!profile.mapField.isEmpty()) {
        const std::optional<QString> map = access.readMapHex();
        if (!map)
            return std::nullopt;
        readings.map = *map;
    }
    const std::optional<QByteArray> name = access.readNameBytes();
    if (!name)
        return std::nullopt;
    readings.name = printableName(*name);
    if (type.readsInputEnable) {
        // High byte first. A refused read stores nothing: the default mask would stand for the device's.
        const std::optional<QByteArray> mask = access.read(kInputEnableAddress, kInputEnableBytes, false);
        if (!mask)
            return std::nullopt;
        readings.inputEnable = uint8_t(mask->at(0)) << 8 | uint8_t(mask->at(1));
    }
    return readings;
}

WiredDeviceTable* BusDiscovery::tableOf(const WiredDeviceProfile& profile) {
    std::unique_ptr<WiredDeviceTable>& table = tables_[profile.typeCode];
    if (!table)
        table = std::make_unique<WiredDeviceTable>(profile, gDatabasePath);
    return table.get();
}

bool BusDiscovery::databaseError(const QString& error) {
    showMessage(error, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
    return false;
}

void BusDiscovery::setStatus(const QString& text) {
    emit statusChanged(text);
}

}  // namespace kestal
