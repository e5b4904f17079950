#pragma once
// What differs between the wired device types: one constant record per type. The device windows,
// commissioning and the setup announcements are the same code configured by these records.
#include <QList>
#include <QString>
#include <QStringList>

namespace kestal {

// A field a new record of the type gets besides the common ones. When `followedByUid` is set the UID
// box's text is appended to the value as it stands.
struct WiredExtraField {
    QString column;
    QString value;
    bool followedByUid = false;
};

struct WiredDeviceProfile {
    int typeCode = 0;        // in announcements, version replies, poll messages and commissioning
    int upgradeVariant = 0;  // what the firmware upgrade addresses besides the type
    QString windowName;      // the setup window's objectName
    QString table;           // the project table, one row per device
    QString nameField;       // the column of the device's name
    QString mapField;        // the column of the map as hex text; empty for a type without one
    bool hasOptions = true;  // whether the table has the Options column
    int mapAddress = 256;    // where the map starts in the device's memory
    int mapEntryCount = 0;
    int mapEntryBytes = 20;
    qint32 identFloor = 0x000107;  // Ident warns below this version code
    QString identFloorText;        // the warning
    QString onlineVersionText;     // the status text before a known version
    QString laterFirmwareText;     // checkFirmwareVersion's warning
    int pollType = 0;              // the type a poll for setup asks for; 0 when the window has no poll
    QString pollPrompt;            // asked before the poll is sent
    QString setupQuestion;         // asked when a device of the type announces setup mode
    QString cloneLabel;            // the clone dialog's type text
    QString cloneDetectedText;     // the clone dialog's label when a device of the type announces itself
    QString templateKind;          // MapType of the type's templates
    QString templateHeader;        // the first line of the type's template files
    int defaultRoom = 4;           // commissioning's proposal for an empty room box
    int defaultDevice = 1;         // and for an empty device box
    QList<WiredExtraField> newRowFields;
    QStringList extraColumns;  // further columns the type's window shows and edits
    // Behaviour of the type's window that the wall plate has and other types leave out.
    bool programmingBox = true;  // "Enable programming from plate" shown
    bool uidSubstitute = true;   // a UID above 2047 typed into the box becomes 1999
    bool recordBoxRules = true;  // an empty room box refilled, the device box's click rule
    bool targetsOnFocus = true;  // the window targets the device again when it takes the focus
    bool strictUidMark = true;   // only UIDs up to 2047 are marked in use, else any whole part up to 2048
    // The upload's progress bar: its maximum, and its value after map entry e is start + perEntry * (e + 1).
    int uploadProgressMaximum = 457;
    int uploadProgressStart = 1;
    int uploadProgressPerEntry = 19;
    // What a clone of the type copies from its source besides the identity: columns as the window shows them.
    QStringList cloneColumns;

    int mapBytes() const { return mapEntryCount * mapEntryBytes; }
    int mapHexLength() const { return 2 * mapBytes(); }
    // Every column the type's windows and commissioning read or write, each once.
    QStringList columns() const;
};

// The wall plate: type 2, table canPlate.
const WiredDeviceProfile& wallPlateProfile();
// The profile of a type code, nullptr for a type without a setup window.
const WiredDeviceProfile* findWiredDeviceProfile(int typeCode);
// Every type in the order of their codes.
QList<const WiredDeviceProfile*> wiredDeviceProfiles();

// The six tables share their common columns.
inline const QString kUidField = QStringLiteral("UniqudId");
inline const QString kRoomField = QStringLiteral("RoomNumber");
inline const QString kDeviceField = QStringLiteral("DeviceNumber");
inline const QString kOptionsField = QStringLiteral("Options");
// Names are stored up to this many characters (the tables' declared size).
inline constexpr int kMaxStoredNameLength = 32;

}  // namespace kestal
