#pragma once
// What the bridge windows offer for each type of bridge (the type word of its version reply, kept in
// gBridgeType), and how a bridge firmware version reads.
#include <QString>
#include <QtGlobal>

namespace kestal {

inline const QString kNovBridge = QStringLiteral("NOV-BRIDGE");
inline const QString kPltBridge = QStringLiteral("PLT-BRIDGE");
inline const QString kQscBridge = QStringLiteral("QSC-BRIDGE");
inline const QString kGmbBridge = QStringLiteral("GMB-BRIDGE");
inline const QString kKvBridge = QStringLiteral("KV-BRIDGE");
inline const QString kZeBridge = QStringLiteral("ZE-BRIDGE");
inline const QString kSerBridge = QStringLiteral("SER-BRIDGE");
inline const QString kUnknownBridge = QStringLiteral("Unknown");

// The firmware the maker publishes for a type, and so the latest version the setup window names.
enum class BridgeFirmwareFamily { None, Nov, Plt };

// Events and macros: offered as on a clock-capable bridge, offered but never read back or verified,
// or offered under a warning that the bridge does not support them.
enum class BridgeEventSupport { Offered, OfferedNoReadBack, Warning };
// The map editor's warning, if any.
enum class BridgeMapWarning { None, AudioMapsOnly, CustomStringsOnly };

struct BridgeTypeInfo {
    bool clockCapable = false;
    BridgeEventSupport events = BridgeEventSupport::Warning;
    BridgeMapWarning maps = BridgeMapWarning::AudioMapsOnly;
    bool customStrings = false;
    BridgeFirmwareFamily firmware = BridgeFirmwareFamily::None;
    // The web-site image the bridge serves.
    QString webImage;
};

// By type word, compared exactly; "Unknown", an empty word and any other word are served as no bridge.
// (A bridge of the older reply form is recorded as "NOV-BRIDGE" but is not clock-capable: that is
// gBridgeClockCapable's to say, not the type's.)
BridgeTypeInfo bridgeTypeInfo(const QString& type);

inline const QString kEventsWarning =
    QStringLiteral("Warning: The connected bridge does not support Events!");
inline const QString kMacrosWarning =
    QStringLiteral("Warning: The connected bridge does not support Macros!");
inline const QString kCustomStringMapsWarning =
    QStringLiteral("Warning: The connected bridge only supports maps to custom strings!");
inline const QString kAudioMapsWarning =
    QStringLiteral("Warning: The connected bridge only supports Audio Maps (requires AQM module)!");
inline const QString kCustomStringsNotSupported = QStringLiteral("Not supported on connected bridge");

// The latest published version of a family (0 until the version list was read; 0 for no family).
qint32 latestFirmwareVersion(BridgeFirmwareFamily family);

// A version number major × 10000 + minor × 100 + revision as "1.02.03"; 0 gives "0.00.00".
QString bridgeFirmwareVersionText(qint32 version);

// A latest version of 10000 or less means nothing is known.
inline constexpr qint32 kLowestKnownFirmwareVersion = 10001;

// The setup window's status frame.
struct BridgeStatusTexts {
    QString status;   // "Detected" or "Not Found"
    QString version;  // "Version " and the version text, or "-"
    QString type;     // "Type: " and the type word, or empty
    QString latest;   // "Latest version = " and the family's latest version, or empty
    // The firmware button: a family with a known latest version (none for "SER-BRIDGE").
    bool firmwareOffered = false;
};

// From the bridge's presence, version and type and the latest versions the version list gave.
BridgeStatusTexts bridgeStatusTexts(bool present, qint32 version, const QString& type);

}  // namespace kestal
