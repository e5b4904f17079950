#pragma once
// What an upload writes to a wired device, in order, worked out from a record before anything is sent:
// the identity, the options, the name and the map entries, with the progress dialog's captions and
// values along the way.
#include "lenient_hex.h"
#include "wired_device_profile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kestal {

// The record's boxes as the upload reads them.
struct WiredRecord {
    QString uid;
    QString room;
    QString options;
    QString name;
    QString map;
};

struct WiredWrite {
    int address = 0;
    // A value of `size` bytes (1 or 2) when `block` is empty, else the block's bytes.
    qint32 value = 0;
    int size = 1;
    QByteArray block;
    QString caption;           // the dialog's caption from this write on; empty keeps the last one
    int progress = 0;          // the bar's value after this write; 0 leaves it
    bool captionOnly = false;  // a step that only shows its caption and sends nothing
};

struct UploadPlan {
    std::optional<QString> refusal;  // why nothing may be sent
    QString caption;
    int maximum = 1;
    bool showProgress = true;  // without it the upload runs with no dialog (and so no Cancel)
    QString cutNotice;         // what the device holds when the upload is cut short or fails
    QList<WiredWrite> writes;
    int mapStart = 0;  // the position of the map's first step in `writes`
    // The map text padded to its full length, to be stored back when it differs from the record's.
    QString paddedMap;
};

// The wall plate's upload: UID (2 bytes at 1), room (2 bytes at 3), options modulo 256 (1 byte at 6), the
// type's own settings (`settingWrites`), the 16-byte name at 1008, a step showing that the map is checked
// (padded), then the map entries at 256 + 20k, the bar advancing as the profile says (for the plate 19
// per entry to 457).
UploadPlan plateUploadPlan(const WiredDeviceProfile& profile, const WiredRecord& record,
                           const QList<WiredWrite>& settingWrites = {});

// Puts writes after the name and before the map's steps.
void insertBeforeMap(UploadPlan& plan, const QList<WiredWrite>& writes);

inline const QString kUidOutOfRangeText = QStringLiteral("UID out of range.  Must be 0 to 2047");
inline const QString kRoomOutOfRangeText = QStringLiteral("Room out of range.  Must be 1 to 1023");
inline const QString kOptionsOutOfRangeText = QStringLiteral("Options out of range.");

// The identifier and room an upload writes, or why it may not: a box that is not one whole number ("",
// "abc", "12abc", "12.5"), a number out of range or one too large to hold, never identifier or room 0.
struct UploadIdentity {
    qint64 uid = 0;
    qint64 room = 0;
    std::optional<QString> refusal;
};
UploadIdentity uploadIdentity(const QString& uidText, const QString& roomText);
// An options box's number (halves to even): no number is 0; one too large to hold is refused.
std::optional<qint64> uploadOptions(const QString& optionsText);

}  // namespace kestal
