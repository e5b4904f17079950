#pragma once
// What the link unit's and the DMX gateway's uploads write, each in its own memory layout, worked out
// from the record before anything is sent.
#include "upload_plan.h"

#include <QString>

namespace kestal {

// The link unit: UID (2 bytes at 1), room (2 bytes at 3), the 16-byte name at 1008 and the 256 map
// bytes at 256, the bar going from 1 to 5. Refused for a UID outside 0 to 2047 or a room outside 1 to
// 1023.
UploadPlan linkUploadPlan(const WiredRecord& record);

// The DMX gateway's boxes as its upload reads them.
struct DmxSettings {
    QString uid;
    QString room;
    QString device;
    QString name;
    QString channelOffset;
    QString dmxStart;
    QString options;
    QString sceneLimit;
};

// The settings brought into range: channel offset 1 to 32, DMX start 1 to 255, scene limit 0 to 15. Boxes
// already in range keep their text, and so do boxes that are not one whole number, which the upload
// refuses.
DmxSettings dmxSettingsInRange(const DmxSettings& settings);

// The gateway's one-byte settings and identity, in this order: scene limit × 4 OR (options AND 0x43)
// at 255, offset − 1 at 18, start − 1 at 61, UID (2 bytes at 256), room (2 bytes at 258), device at
// 260, then the 16-byte name at 1008. Refused for a UID outside 0 to 2047, a room outside 1 to 1023, a
// device outside 1 to 255 or a setting box that is not one whole number. It shows no progress dialog.
UploadPlan dmxUploadPlan(const DmxSettings& settings);

inline const QString kDeviceOutOfRangeText = QStringLiteral("Device out of range.  Must be 1 to 255");

}  // namespace kestal
