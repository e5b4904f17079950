/*
 * Holds the fixed table of wired device types and finds a type's profile by its code. Each make
 * function starts from deviceProfile, which fills in the values and wording the types have in
 * common, and then overrides what differs. The table is built once, on first use, and is not
 * changed afterwards, so the references and pointers handed out stay valid while the program runs.
 * columns() derives a type's list of record columns from its profile.
 */
#include "wired_device_profile.h"

#include "template_file.h"

namespace kestal {

namespace {

// 256 bytes of 0xFF as hex text: the map of a freshly commissioned device.
const QString kBlankMap = QString(512, QLatin1Char('F'));

const QString kPlateFirmwareText = QStringLiteral("Warning: This feature requires a later plate firmware");
const QString kIdentFloorText = QStringLiteral("Firmware version 0.1.7 or later required.");
const QString kOnlineDotVersion = QStringLiteral("On-Line. Version ");
// The leading space separates this sentence from the prompt it is appended to.
const QString kPollFirmwareText = QStringLiteral(" This feature requires firmware version 0.1.8 or higher");

// Fields not set here keep the defaults of WiredDeviceProfile. A type that differs from the shared
// values, such as the map column or the on-line text, must override them after this call; changing
// a value here changes it for the types that do not override it.
WiredDeviceProfile deviceProfile(int type, int variant, QString window, QString table, QString question,
                                 int defaultRoom, int defaultDevice, QList<WiredExtraField> fields) {
    WiredDeviceProfile profile;
    profile.typeCode = type;
    profile.upgradeVariant = variant;
    profile.windowName = std::move(window);
    profile.table = std::move(table);
    profile.nameField = QStringLiteral("RoomName");
    profile.mapField = QStringLiteral("MapData");
    profile.identFloorText = kIdentFloorText;
    profile.onlineVersionText = kOnlineDotVersion;
    profile.laterFirmwareText = kPlateFirmwareText;
    profile.pollPrompt =
        QStringLiteral(
            "All plates will start to flash. Press any button other than OFF on the plate you wish to "
            "setup.") +
        kPollFirmwareText;
    profile.setupQuestion = std::move(question);
    profile.defaultRoom = defaultRoom;
    profile.defaultDevice = defaultDevice;
    profile.newRowFields = std::move(fields);
    return profile;
}

WiredDeviceProfile makeWallPlate() {
    WiredDeviceProfile plate =
        deviceProfile(2, 0, QStringLiteral("CanPlateSetup"), QStringLiteral("canPlate"),
                      QStringLiteral("A Wallplate is in setup mode.  Would you like to configure it?"), 4, 1,
                      {{QStringLiteral("MapData"), kBlankMap}});
    // 24 entries of 20 bytes make 480 bytes, more than the 256 bytes of kBlankMap that a new row
    // starts with. plateUploadPlan fills the missing 448 digits with F, so a new plate's map is
    // still blank throughout.
    plate.mapEntryCount = 24;
    plate.pollType = 2;
    plate.cloneLabel = QStringLiteral("PLATE");
    plate.cloneDetectedText = QStringLiteral("Plate Detected..");
    plate.cloneColumns = {plate.mapField};
    plate.templateKind = QStringLiteral("WALLPLATE");
    plate.templateHeader = QString::fromLatin1(TemplateFile::kHeaderText);
    return plate;
}

// The other types as far as commissioning and the announcements need them; their windows complete them.
WiredDeviceProfile makeLinkUnit() {
    WiredDeviceProfile link = deviceProfile(
        3, 32, QStringLiteral("frmCanLink"), QStringLiteral("canLink"),
        QStringLiteral("A CAN Link device is in setup mode.  Would you like to configure it?"), 900, 1,
        {{QStringLiteral("Mapping"), kBlankMap},
         {QStringLiteral("Description"), QStringLiteral("KIVLink "), true}});
    // This must be the same name as the map column in the new-row fields above. If the two
    // differed, columns() would list both as separate columns.
    link.mapField = QStringLiteral("Mapping");
    // 32 entries of 8 bytes are 256 bytes, exactly the 512 digits of kBlankMap.
    link.mapEntryCount = 32;
    link.mapEntryBytes = 8;
    // Keeps the options column out of columns(), in line with linkUploadPlan, which neither reads
    // nor writes options.
    link.hasOptions = false;
    link.onlineVersionText = QStringLiteral("On-Line Version ");
    return link;
}

WiredDeviceProfile makeDmxGateway() {
    WiredDeviceProfile dmx = deviceProfile(
        5, 0, QStringLiteral("frmCanDMXSetup"), QStringLiteral("canDmx"),
        QStringLiteral("A DMX Controller is in setup mode.  Would you like to configure it?"), 4, 100,
        {{QStringLiteral("Options"), QStringLiteral("0")},
         {QStringLiteral("Comment"), QStringLiteral(" ")},
         {QStringLiteral("DMXStart"), QStringLiteral("1")},
         {QStringLiteral("channelOffset"), QStringLiteral("1")}});
    dmx.nameField = QStringLiteral("Name");
    // An empty map field means that the type has no map: columns() then adds no map column. It has
    // to be cleared because deviceProfile sets "MapData" for all types.
    dmx.mapField.clear();
    dmx.onlineVersionText = QStringLiteral("On-Line Version ");
    // Listed as a column but given no starting value among the new-row fields.
    dmx.extraColumns = {QStringLiteral("SceneLimit")};
    return dmx;
}

WiredDeviceProfile makeCurtainUnit() {
    WiredDeviceProfile curtain =
        deviceProfile(7, 2, QStringLiteral("frmZiCub"), QStringLiteral("ziCub"),
                      QStringLiteral("A ZiCub is in setup mode.  Would you like to configure it?"), 4, 1,
                      {{QStringLiteral("MapData"), kBlankMap}});
    curtain.mapEntryCount = 24;
    // The floor is compared with versionCode, which gives each part of the version eight bits:
    // 0.1.0 is 0x000100, or 256, not the 100 of the decimal scale. The text below names the same
    // version, so the two must change together.
    curtain.identFloor = 0x000100;
    curtain.identFloorText = QStringLiteral("Firmware version 0.1.0 or later required.");
    curtain.cloneDetectedText = QStringLiteral("ZiCub Detected..");
    curtain.templateKind = QStringLiteral("ZICUB");
    curtain.templateHeader = QStringLiteral("# KIVO Wallplate Template file created");
    curtain.programmingBox = false;
    curtain.uidSubstitute = false;
    curtain.recordBoxRules = false;
    curtain.targetsOnFocus = false;
    curtain.strictUidMark = false;
    return curtain;
}

WiredDeviceProfile makeVoltFreeModule() {
    // The starting InputEnable, 15934, is 0x3E3E: as a 16-bit mask it enables bits 1 to 5 in both
    // the high and the low byte.
    WiredDeviceProfile voltFree = deviceProfile(
        9, 10, QStringLiteral("frmZiVFR"), QStringLiteral("canVFR"),
        QStringLiteral("A Volt Free Module is in setup mode.  Would you like to configure it?"), 4, 100,
        {{QStringLiteral("MapData"), kBlankMap},
         {QStringLiteral("InputEnable"), QStringLiteral("15934")},
         {QStringLiteral("InputInvert"), QStringLiteral("0")}});
    voltFree.mapEntryCount = 24;
    voltFree.identFloor = 0;  // Ident warns of no version
    voltFree.pollType = 9;
    // Replaces the shared prompt whole, so this type's prompt does not mention a required firmware
    // version.
    voltFree.pollPrompt =
        QStringLiteral("All devices will start to flash. Press the button on the plate you wish to setup.");
    voltFree.cloneLabel = QStringLiteral("ZIVFR");
    voltFree.cloneDetectedText = QStringLiteral("Volt Free Module Detected..");
    // The column names repeat those of the new-row fields above, so a renamed column must be
    // changed in both places.
    voltFree.cloneColumns = {voltFree.mapField, QStringLiteral("InputEnable"), QStringLiteral("InputInvert")};
    voltFree.templateKind = QStringLiteral("ZIVFR");
    voltFree.templateHeader = QString::fromLatin1(TemplateFile::kHeaderText);
    voltFree.programmingBox = false;
    voltFree.uidSubstitute = false;
    voltFree.strictUidMark = false;
    return voltFree;
}

WiredDeviceProfile makePirSensor() {
    WiredDeviceProfile pir = deviceProfile(
        10, 1, QStringLiteral("frmWiredPIR"), QStringLiteral("canPIR"),
        QStringLiteral("A PIR device is in setup mode.  Would you like to configure it?"), 4, 100,
        {{QStringLiteral("MapData"), kBlankMap},
         {QStringLiteral("InputEnable"), QStringLiteral("1")},
         {QStringLiteral("InputInvert"), QStringLiteral("0")}});
    pir.pollType = 10;
    pir.pollPrompt = QStringLiteral(
                         "All PIR will start to flash. Press any button other than OFF on the plate you "
                         "wish to setup.") +
                     kPollFirmwareText;
    // Must be set before mapBytes() is called further down, since the size of the map depends on
    // the number of entries.
    pir.mapEntryCount = 6;
    pir.extraColumns = {QStringLiteral("autoOffTime")};
    // As with the volt-free module, a floor of 0 turns the Ident warning off, because versionCode
    // is not below 0. The shared floor text from deviceProfile therefore stays unused for this
    // type.
    pir.identFloor = 0;
    pir.cloneLabel = QStringLiteral("PIR");
    pir.cloneDetectedText = QStringLiteral("PIR Detected..");
    pir.cloneColumns = {pir.mapField, kOptionsField, QStringLiteral("autoOffTime")};
    pir.templateKind = QStringLiteral("PIR");
    pir.templateHeader = QString::fromLatin1(TemplateFile::kHeaderText);
    pir.programmingBox = false;
    pir.uidSubstitute = false;
    pir.recordBoxRules = false;
    pir.targetsOnFocus = false;
    pir.strictUidMark = false;
    // Makes the bar count map bytes. plateUploadPlan sets it to start + step × (entry + 1), so
    // with 20-byte entries it goes 20, 40 and so on, and the sixth entry reaches the maximum of
    // 120. The three values belong together: a changed start or step would make the bar stop short
    // of the end or overrun it.
    pir.uploadProgressMaximum = pir.mapBytes();
    pir.uploadProgressStart = 0;
    pir.uploadProgressPerEntry = pir.mapEntryBytes;
    return pir;
}

const QList<WiredDeviceProfile>& profiles() {
    // The first call copies the text constants at the top, so it must not happen before they are
    // constructed, for instance from another file's static initialiser. The wall plate has to stay
    // first, because wallPlateProfile() takes the front entry.
    static const QList<WiredDeviceProfile> all{makeWallPlate(),   makeLinkUnit(),       makeDmxGateway(),
                                               makeCurtainUnit(), makeVoltFreeModule(), makePirSensor()};
    return all;
}

}  // namespace

// The identity columns come first, then the map and options where the type has them, then the
// remaining fields. A column named in several places is listed once, at its first position: the
// link unit's "Mapping" is both its map field and a new-row field, and its list ends with
// "Mapping", "Description". The comparison is case-sensitive, so names must be spelled alike.
QStringList WiredDeviceProfile::columns() const {
    QStringList all{kUidField, kRoomField, kDeviceField, nameField};
    if (!mapField.isEmpty())
        all.append(mapField);
    if (hasOptions)
        all.append(kOptionsField);
    for (const WiredExtraField& field : newRowFields) {
        if (!all.contains(field.column))
            all.append(field.column);
    }
    for (const QString& column : extraColumns) {
        if (!all.contains(column))
            all.append(column);
    }
    return all;
}

const WiredDeviceProfile& wallPlateProfile() {
    return profiles().front();
}

// Returns null for a type code that is not in the table, so callers must test the result. The
// pointer refers to the shared table and must not be deleted.
const WiredDeviceProfile* findWiredDeviceProfile(int typeCode) {
    for (const WiredDeviceProfile& profile : profiles()) {
        if (profile.typeCode == typeCode)
            return &profile;
    }
    return nullptr;
}

// The list is a new one for each call, but its pointers lead to the shared profiles in table
// order, wall plate first; the caller owns the list and not the profiles.
QList<const WiredDeviceProfile*> wiredDeviceProfiles() {
    QList<const WiredDeviceProfile*> all;
    for (const WiredDeviceProfile& profile : profiles())
        all.append(&profile);
    return all;
}

}  // namespace kestal
