/*
 * Turns the texts of the dialog boxes into a checked address, sends it on the wired bus and stores
 * the new row. The proposals search gUidInUse and gAddressInUse, which markEveryWiredTable fills
 * from the project tables, so it has to run before a search means anything. commissionDevice runs
 * the whole path: name, proposals, checkedAddress, assignAddress, then the insert. Outgoing
 * messages share one transmit buffer, so each is prepared directly before it is sent.
 */
#include "commissioning.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "database/room_map.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/wired_bus.h"
#include "link/wired_usage.h"
#include "unit_upload_plans.h"
#include "upload_plan.h"
#include "wired_device_access.h"
#include "wired_device_table.h"

namespace kestal {

namespace {

constexpr uint8_t kAssignAddress = 0x21;
constexpr uint8_t kLeaveSetup = 0x20;
constexpr int kFirstProposedUid = 100;
// Bounds the search of proposeFreeUid; opening the dialog searches on to kMaxWiredUidValue.
constexpr int kLastProposedUid = 1000;
constexpr int kFirstProposedDevice = 100;
constexpr int kLastProposedDevice = 254;

// The box's number when its whole text is one whole number in low..high. Anything else is refused like a
// number out of range: no number, one too large to hold, text after the number ("12abc") or a fraction
// ("12.7"), so a mistyped box never becomes identifier or room 0 or the number in front of it.
std::optional<int> boxNumberIn(const QString& text, int low, int high) {
    const std::optional<qint64> value = wholeNumberTextIn(text, low, high);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

void trouble(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

// Only fills the buffer; sending is the caller's next step. The buffer is filled from index 1, so
// the command byte message[0] lands in gWiredTxBytes[1] and an address message takes 1 to 6.
void prepareWiredMessage(const QByteArray& message) {
    gWiredTxCount = static_cast<int>(message.size());
    for (int i = 0; i < message.size(); ++i)
        gWiredTxBytes[i + 1] = uint8_t(message[i]);
}

bool askedYes(const QString& text, const QString& title) {
    return showMessage(text, MessageButtons::YesNo, MessageIcon::Question, title) == MessageAnswer::Yes;
}

// The first free identifier from `from` to `to` into the box; the box keeps its text when none is.
void proposeUidBetween(int from, int to, QString& box) {
    for (int uid = from; uid <= to; ++uid) {
        if (!gUidInUse[uid]) {
            box = spacedNumber(qint64(uid));
            return;
        }
    }
}

QList<QPair<QString, QString>> newRowFields(const WiredDeviceProfile& profile, const QString& uidText,
                                            int room, int device, const QString& name) {
    QList<QPair<QString, QString>> fields = commonRowFields(profile, uidText, room, device, name);
    // With followedByUid the value is a prefix: "X" and the text " 100" give "X 100".
    for (const WiredExtraField& extra : profile.newRowFields)
        fields.append({extra.column, extra.followedByUid ? extra.value + uidText : extra.value});
    return fields;
}

}  // namespace

bool takesDefault(const QString& boxText) {
    // Text that only starts with 0 ("0abc") or any other text is the user's, for Add to refuse.
    return boxText.trimmed().isEmpty() || wholeNumberTextIn(boxText, 0, 0).has_value();
}

void markEveryWiredTable() {
    for (const WiredDeviceProfile* profile : wiredDeviceProfiles()) {
        WiredDeviceTable table(*profile, gDatabasePath);
        // A table that does not load marks nothing; the loop goes on with the others.
        if (table.load())
            table.markUsage();
    }
}

QList<QPair<QString, QString>> commonRowFields(const WiredDeviceProfile& profile, const QString& uidText,
                                               int room, int device, const QString& name) {
    // The identifier is stored as passed, so the caller formats it; room and device are formatted
    // here.
    return {{kUidField, uidText},
            {kRoomField, spacedNumber(qint64(room))},
            {profile.nameField, name},
            {kDeviceField, spacedNumber(qint64(device))}};
}

// Checks identifier, room and device in this order and stops at the first refusal, so the user
// gets one refusal at a time. Identifier 0 is accepted, device 0 is not.
std::optional<AssignedAddress> checkedAddress(const CommissioningBoxes& boxes, UidInUse inUse) {
    const std::optional<int> uid = boxNumberIn(boxes.uid, 0, kMaxWiredUidValue);
    if (!uid) {
        trouble(kUidOutOfRangeText);
        return std::nullopt;
    }
    // The identifier is the index into gUidInUse, so the range check above has to come first.
    if (inUse == UidInUse::Ask && gUidInUse[*uid] &&
        !askedYes(QStringLiteral("UID already in use.  Are you sure?"), QStringLiteral("Trouble")))
        return std::nullopt;
    const std::optional<int> room = boxNumberIn(boxes.room, kMinWiredRoom, kMaxWiredRoom);
    if (!room) {
        trouble(kRoomOutOfRangeText);
        return std::nullopt;
    }
    const std::optional<int> device = boxNumberIn(boxes.device, 1, kMaxWiredDevice);
    if (!device) {
        trouble(kDeviceOutOfRangeText);
        return std::nullopt;
    }
    return AssignedAddress{*uid, *room, *device};
}

bool nameFitsTable(const QString& name) {
    if (name.size() <= kMaxStoredNameLength)
        return true;
    trouble(QStringLiteral("Name too long.  Must be at most %1 characters").arg(kMaxStoredNameLength));
    return false;
}

bool assignAddress(const AssignedAddress& address, const QString& nothingDone) {
    prepareWiredMessage(assignAddressMessage(address.uid, address.room, address.device));
    if (!sendCanAcknowledged()) {
        trouble(QStringLiteral("The interface did not acknowledge the address message, so the device may "
                               "not have its new address.  %1  Check the link and try again.")
                    .arg(nothingDone));
        return false;
    }
    // Marked only after the acknowledgement, so a failed send reserves nothing. The numbers are
    // used as indexes and must have passed checkedAddress.
    gUidInUse[address.uid] = true;
    gAddressInUse[address.room][address.device] = true;
    return true;
}

// Bits beyond the room's 10 and the identifier's 11 are masked off, so values must be checked
// before. Identifier 100, room 300, device 100 give 0x21, 100, 44, 145 (1 from the room, 36 << 2
// from the identifier) and 1. The sum 100 + 44 + 145 + 1 is 290, 290 % 256 is 34, so the check
// byte is 222, and 290 + 222 = 512.
QByteArray assignAddressMessage(int uid, int room, int device) {
    QByteArray message(6, '\0');
    message[0] = char(kAssignAddress);
    message[1] = char(device & 0xFF);
    message[2] = char(room & 0xFF);
    message[3] = char(((room >> 8) & 0x03) | ((uid & 0x3F) << 2));
    message[4] = char((uid >> 6) & 0x1F);
    int sum = 0;
    for (int i = 1; i <= 4; ++i)
        sum += uint8_t(message[i]);
    // The outer % 256 turns 256 into 0 when the sum is already a multiple of 256. The command byte
    // is not summed.
    message[5] = char((256 - sum % 256) % 256);
    return message;
}

// Both lists grow together, so an entry's index finds its room: with only rooms 2 and 5 present,
// index 1 is room 5. The number list must not be null and loses its old content.
QStringList roomEntries(QList<int>* roomNumbers) {
    QStringList entries;
    roomNumbers->clear();
    for (int room = 1; room <= kRoomMapRooms; ++room) {
        if (!gRoomPresent[room])
            continue;
        entries.append(QStringLiteral("%1:%2").arg(room).arg(gRoomNames[room]));
        roomNumbers->append(room);
    }
    return entries;
}

bool openCommissioning(int typeCode, CommissioningBoxes& boxes) {
    if (typeCode <= 0)
        return false;
    markEveryWiredTable();
    proposeUidBetween(kFirstProposedUid, kMaxWiredUidValue, boxes.uid);
    // A positive code without a profile still gets an identifier proposed; name, room and device
    // stay as they were.
    if (const WiredDeviceProfile* profile = findWiredDeviceProfile(typeCode)) {
        boxes.name.clear();
        if (takesDefault(boxes.room))
            boxes.room = QString::number(profile->defaultRoom);
        if (takesDefault(boxes.device))
            boxes.device = QString::number(profile->defaultDevice);
    }
    return true;
}

FreeSearch proposeFreeDevice(CommissioningBoxes& boxes) {
    // A room box that only starts with a number names no room to search ("4abc" is no room 4).
    const std::optional<int> device = boxNumberIn(boxes.device, 1, kLastProposedDevice);
    const std::optional<int> room = boxNumberIn(boxes.room, kMinWiredRoom, kMaxWiredRoom);
    if (!room || !device)
        return FreeSearch::Skipped;
    // Numbers from 100 are tried first; the second pass starts at 1 and so finds the lowest free
    // one below 100. The number in the device box has to be valid but does not steer the search.
    for (const int first : {kFirstProposedDevice, 1}) {
        for (int candidate = first; candidate <= kLastProposedDevice; ++candidate) {
            if (!gAddressInUse[*room][candidate]) {
                boxes.device = spacedNumber(qint64(candidate));
                return FreeSearch::Found;
            }
        }
    }
    showMessage(QStringLiteral("No free device numbers."), MessageButtons::Ok, MessageIcon::Exclamation,
                QStringLiteral("Out of numbers"));
    return FreeSearch::NoneFree;
}

void proposeFreeUid(CommissioningBoxes& boxes) {
    proposeUidBetween(kFirstProposedUid, kLastProposedUid, boxes.uid);
}

bool commissionDevice(int typeCode, CommissioningBoxes& boxes) {
    if (boxes.name.isEmpty() &&
        !askedYes(QStringLiteral("Continue with blank Name?"), QStringLiteral("No name")))
        return false;
    if (!nameFitsTable(boxes.name))
        return false;
    // Without advanced, free numbers replace what the device and identifier boxes held. A skipped
    // search goes on to checkedAddress, which tests the boxes again and names the one it refuses.
    if (!boxes.advanced) {
        if (proposeFreeDevice(boxes) == FreeSearch::NoneFree)
            return false;
        proposeFreeUid(boxes);
    }
    const std::optional<AssignedAddress> address = checkedAddress(boxes, UidInUse::Ask);
    if (!address)
        return false;
    const auto [uid, room, device] = *address;
    const WiredDeviceProfile* profile = findWiredDeviceProfile(typeCode);
    if (!assignAddress(*address, kNothingAddedText) || !profile)
        return false;
    if (boxes.name.isEmpty())
        boxes.name = QStringLiteral(" ");
    // The record holds the identifier that was sent, whatever else the box held.
    boxes.uid = spacedNumber(qint64(uid));
    WiredDeviceTable table(*profile, gDatabasePath);
    // The address has been sent by now, so a failed load or insert shows the table's error and
    // returns false with the usage marks left in place.
    if (!table.load() || !table.insert(newRowFields(*profile, boxes.uid, room, device, boxes.name))) {
        showMessage(table.lastError());
        return false;
    }
    return true;
}

// The message is the command byte alone and goes out through the plain hook, so there is no result
// to return.
void sendLeaveSetup() {
    // Nothing waits on the device leaving setup mode: one that did not hear it stays there until it is
    // released again or given an address.
    prepareWiredMessage(QByteArray(1, char(kLeaveSetup)));
    callHook(linkHooks().sendCan);
}

}  // namespace kestal
