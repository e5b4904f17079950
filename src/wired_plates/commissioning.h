#pragma once
// Giving a device that announced setup mode its address: the proposals of the "New Device" dialog
// (identifier, room list, next free device), the assign-address message and the new record of the
// device's type. The dialog's boxes are passed in and written back; questions and refusals go through
// the message-box service.
#include "wired_device_profile.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal {

// The assign-address message: 0x21, device, room bits 0-7, room bits 8-9 with UID bits 0-5, UID bits
// 6-10, and a check byte that makes bytes 2 to 6 a multiple of 256.
QByteArray assignAddressMessage(int uid, int room, int device);

// The boxes of the "New Device" dialog.
struct CommissioningBoxes {
    QString uid;
    QString room;
    QString device;
    QString name;
    bool advanced = false;
};

// The rooms of the project (gRoomPresent) as "<room>:<name>" entries, and the room of each entry.
QStringList roomEntries(QList<int>* roomNumbers);

// Opening for a type code: the usage of every wired table marked, an identifier proposed (the first
// free from 100 to 2047), the name emptied and the type's default room and device put into empty boxes.
// False (nothing done) for a code that is not above 0.
bool openCommissioning(int typeCode, CommissioningBoxes& boxes);
// Whether a room or device box takes the type's default: it is empty (blanks only) or its whole text is
// the number 0. Any other text stays ("abc", "0abc", "0.4", a number too large to hold), for Add to
// refuse.
bool takesDefault(const QString& boxText);

enum class FreeSearch { Skipped, Found, NoneFree };
// The first device number of the room free from 100 to 254, then from 1; "No free device numbers." when
// none is. Skipped (nothing changed) unless the room box is one whole number from 1 to 1023 and the
// device box one from 1 to 254.
FreeSearch proposeFreeDevice(CommissioningBoxes& boxes);
// The first free identifier from 100 to 1000; the box keeps its text when none is.
void proposeFreeUid(CommissioningBoxes& boxes);

// Add: asks, checks, sends the assign-address message, marks the usage and adds the record of the
// type. True when the record was added.
bool commissionDevice(int typeCode, CommissioningBoxes& boxes);

// Quit: releases the device from setup mode.
void sendLeaveSetup();

// Marks in the usage tables what the rows of all six wired tables use.
void markEveryWiredTable();

struct AssignedAddress {
    int uid = 0;
    int room = 0;
    int device = 0;
};
enum class UidInUse { Ask, Accept };
// The identifier, room and device of the boxes, each box's whole text one whole number of its range, or
// refused with that box's "Trouble" message ("12abc" and "12.7" too); an identifier in use is asked
// about unless accepted. None when refused.
std::optional<AssignedAddress> checkedAddress(const CommissioningBoxes& boxes, UidInUse inUse);
// Whether a name fits the tables' name column; "Name too long..." when it does not.
bool nameFitsTable(const QString& name);
// What an address not acknowledged left undone, for its message.
inline const QString kNothingAddedText = QStringLiteral("Nothing was added to the project.");
inline const QString kNothingChangedText = QStringLiteral("Nothing was changed in the project.");
// Sends the assign-address message and, once the interface acknowledged it, marks the identifier and
// the address in use. Not acknowledged: says so ("Trouble", followed by `nothingDone`), marks nothing and
// gives false; the caller then stores nothing.
[[nodiscard]] bool assignAddress(const AssignedAddress& address, const QString& nothingDone);
// The fields every new row has: the UID text, room and device as blank-led numbers, and the name.
QList<QPair<QString, QString>> commonRowFields(const WiredDeviceProfile& profile, const QString& uidText,
                                               int room, int device, const QString& name);

}  // namespace kestal
