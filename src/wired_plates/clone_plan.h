#pragma once
// Giving a new device the identity of a device in the project: in add mode a fresh identifier and
// device number in the source's room and a copy of its row, in replace mode exactly the source's
// address and no row. Each window that offers Clone registers here what it shows, under its clone type,
// so the clone dialog reads its source without knowing the window.
#include "commissioning.h"
#include "wired_device_profile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace kestal {

// What a window offering Clone shows of its selected device.
struct CloneSource {
    QString uid;
    QString room;
    QString device;
    QString name;
    bool deviceOnline = false;                    // the window's last check found the device
    QList<QPair<QString, QString>> copiedFields;  // the type's clone columns, as the window shows them
};
using CloneSourceReader = std::function<std::optional<CloneSource>()>;

// Registers how the window of a clone type ("PLATE", "ZIVFR", "PIR") is read; an empty reader removes it.
void registerCloneSource(const QString& cloneType, CloneSourceReader reader);
// What the window of the clone type shows; none when no such window is registered or loaded.
std::optional<CloneSource> readCloneSource(const QString& cloneType);

// The profile whose clone type the text is; nullptr for any other text.
const WiredDeviceProfile* cloneTypeProfile(const QString& cloneType);

enum class CloneMode { Replace, Add };

// The mode a clone starts in: a source whose last check found it online can only be cloned.
CloneMode initialCloneMode(const QString& cloneType);

// Next: the source's identifier, room, device and name into the boxes; in add mode a free identifier and
// a free device number of the room are proposed. False, boxes unchanged, for a text of no clone type
// ("Error: Invalid Clone Type specified.") or a source that cannot be read.
bool takeCloneSource(const QString& cloneType, CloneMode mode, CommissioningBoxes& boxes);

// Next Free Device of the clone dialog: unlike commissioning it says why it does not search
// ("Room number out of range", "Device number out of range").
FreeSearch proposeCloneDevice(CommissioningBoxes& boxes);

enum class CloneOutcome {
    Refused,          // a check or a question stopped it; nothing was sent
    NotAcknowledged,  // the interface did not acknowledge the address: said so, nothing stored
    Readdressed,      // replace mode: the address was sent
    Added,            // add mode: the address was sent and the copied row added
    RowFailed,        // add mode: the address was sent but the row could not be stored
};
// Add: checks the address (add mode: asks about an identifier in use, then builds and checks the new row
// from the source as shown now), sends the assign-address message, marks the usage, stores the row and
// says what happened.
CloneOutcome cloneDevice(const QString& cloneType, CloneMode mode, const CommissioningBoxes& boxes);

}  // namespace kestal
