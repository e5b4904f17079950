/*
 * Addresses a device as a clone of one whose window is open, either in its place or beside it.
 * Windows register a reader per clone type, and the source is read through it each time it is
 * needed instead of being kept. takeCloneSource() fills the boxes; cloneDevice() works from the
 * boxes it is given, checks them, assigns the address and, for Add, stores a row.
 */
#include "clone_plan.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "wired_device_access.h"
#include "wired_device_table.h"

#include <QHash>

namespace kestal {

namespace {

// Device number 255 is never proposed.
constexpr int kLastProposedDevice = 254;

QHash<QString, CloneSourceReader>& cloneSources() {
    static QHash<QString, CloneSourceReader> sources;
    return sources;
}

void warn(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
}

// The source of a clone type, or why there is none.
std::optional<CloneSource> sourceOf(const QString& cloneType) {
    if (!cloneTypeProfile(cloneType)) {
        showMessage(QStringLiteral("Error: Invalid Clone Type specified."), MessageButtons::Ok,
                    MessageIcon::Critical);
        return std::nullopt;
    }
    std::optional<CloneSource> source = readCloneSource(cloneType);
    if (!source)
        warn(QStringLiteral("The window of the device to clone is not open."));
    return source;
}

}  // namespace

// A second reader for a type replaces the first, and an empty one takes the type out again.
void registerCloneSource(const QString& cloneType, CloneSourceReader reader) {
    if (reader)
        cloneSources().insert(cloneType, std::move(reader));
    else
        cloneSources().remove(cloneType);
}

std::optional<CloneSource> readCloneSource(const QString& cloneType) {
    const CloneSourceReader reader = cloneSources().value(cloneType);
    return reader ? reader() : std::nullopt;
}

const WiredDeviceProfile* cloneTypeProfile(const QString& cloneType) {
    // A profile without a clone label would otherwise match an empty type.
    if (cloneType.isEmpty())
        return nullptr;
    for (const WiredDeviceProfile* profile : wiredDeviceProfiles()) {
        if (profile->cloneLabel == cloneType)
            return profile;
    }
    return nullptr;
}

// Asks readCloneSource() directly, so a missing source brings no message here and simply gives
// Replace.
CloneMode initialCloneMode(const QString& cloneType) {
    const std::optional<CloneSource> source = readCloneSource(cloneType);
    return source && source->deviceOnline ? CloneMode::Add : CloneMode::Replace;
}

bool takeCloneSource(const QString& cloneType, CloneMode mode, CommissioningBoxes& boxes) {
    const std::optional<CloneSource> source = sourceOf(cloneType);
    if (!source)
        return false;
    boxes.uid = source->uid;
    boxes.room = source->room;
    boxes.device = source->device;
    boxes.name = source->name;
    if (mode == CloneMode::Add) {
        // An added device stands beside the original and needs its own UID and device number. The
        // proposals start from the original's values, already in the boxes; Replace keeps those
        // values as they are.
        proposeFreeUid(boxes);
        proposeCloneDevice(boxes);
    }
    return true;
}

FreeSearch proposeCloneDevice(CommissioningBoxes& boxes) {
    // Each box is one whole number: "4abc" or "4.5" would search another room than the box shows.
    if (!wholeNumberTextIn(boxes.room, kMinWiredRoom, kMaxWiredRoom)) {
        warn(QStringLiteral("Room number out of range"));
        return FreeSearch::Skipped;
    }
    if (!wholeNumberTextIn(boxes.device, 1, kLastProposedDevice)) {
        warn(QStringLiteral("Device number out of range"));
        return FreeSearch::Skipped;
    }
    return proposeFreeDevice(boxes);
}

CloneOutcome cloneDevice(const QString& cloneType, CloneMode mode, const CommissioningBoxes& boxes) {
    const WiredDeviceProfile* profile = cloneTypeProfile(cloneType);
    if (!profile) {
        // Called only for its message: without a profile it reports the invalid type and reads no
        // source.
        sourceOf(cloneType);
        return CloneOutcome::Refused;
    }
    // Replace takes over an identity the project already holds, so a UID in use is expected there;
    // for Add the user is asked.
    const std::optional<AssignedAddress> address =
        checkedAddress(boxes, mode == CloneMode::Add ? UidInUse::Ask : UidInUse::Accept);
    if (!address)
        return CloneOutcome::Refused;
    // Replace ends in this branch without reading the source or writing a row.
    if (mode == CloneMode::Replace) {
        if (!assignAddress(*address, kNothingChangedText))
            return CloneOutcome::NotAcknowledged;
        showMessage(QStringLiteral("Device addressed"), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Readdress"));
        return CloneOutcome::Readdressed;
    }

    // The row is complete and checked before the device is given its address, so a refused row never
    // leaves an addressed device the project does not know.
    const std::optional<CloneSource> source = sourceOf(cloneType);
    // The copied fields are what the source gives now, not when the boxes were filled; address and
    // name come from the boxes.
    if (!source || !nameFitsTable(boxes.name))
        return CloneOutcome::Refused;
    WiredDeviceTable table(*profile, gDatabasePath);
    if (!table.load()) {
        showMessage(table.lastError());
        return CloneOutcome::Refused;
    }
    QList<QPair<QString, QString>> row = commonRowFields(*profile, spacedNumber(qint64(address->uid)),
                                                         address->room, address->device, boxes.name);
    row.append(source->copiedFields);

    if (!assignAddress(*address, kNothingAddedText))
        return CloneOutcome::NotAcknowledged;
    // The device has acknowledged its new address by now, so a failed insert is RowFailed and not
    // Refused, which means that nothing was sent.
    if (!table.insert(row)) {
        showMessage(table.lastError());
        return CloneOutcome::RowFailed;
    }
    // Only the address went to the device; the copied fields are so far in the row alone.
    showMessage(QStringLiteral("The new plate has been addresses. You now need to upload data to it."),
                MessageButtons::Ok, MessageIcon::Information, QStringLiteral("New Plate"));
    return CloneOutcome::Added;
}

}  // namespace kestal
