/*
 * Turns a bridge's type word into what the program offers for it, and a packed version number into
 * text. The status texts join the two: the type word picks a firmware family, the family picks a
 * global latest version, and that number decides whether a latest version is named.
 */
#include "bridge_types.h"

#include "maintenance/latest_versions.h"

#include <cstdlib>

namespace kestal {

namespace {

const QString kNovImage = QStringLiteral("NOVIMG.bin");
const QString kGmbImage = QStringLiteral("GMBIMG.bin");

}  // namespace

BridgeTypeInfo bridgeTypeInfo(const QString& type) {
    using Events = BridgeEventSupport;
    using Maps = BridgeMapWarning;
    using Family = BridgeFirmwareFamily;
    // The values follow the member order of BridgeTypeInfo; swapping its two bools would still
    // compile, with their meanings exchanged.
    if (type == kNovBridge)
        return {true, Events::Offered, Maps::None, false, Family::Nov, kNovImage};
    if (type == kPltBridge || type == kQscBridge)
        return {true, Events::Offered, Maps::None, false, Family::Plt, kNovImage};
    // Firmware family and page image are chosen separately: this type takes Nov firmware but the
    // other image.
    if (type == kGmbBridge)
        return {false, Events::OfferedNoReadBack, Maps::None, false, Family::Nov, kGmbImage};
    if (type == kKvBridge || type == kZeBridge)
        return {false, Events::Warning, Maps::AudioMapsOnly, false, Family::Plt, kGmbImage};
    if (type == kSerBridge)
        return {false, Events::Warning, Maps::CustomStringsOnly, true, Family::None, kGmbImage};
    return {false, Events::Warning, Maps::AudioMapsOnly, false, Family::None, kGmbImage};
}

qint32 latestFirmwareVersion(BridgeFirmwareFamily family) {
    switch (family) {
        case BridgeFirmwareFamily::Nov:
            return gLatestNovBridgeVersion;
        case BridgeFirmwareFamily::Plt:
            return gLatestPltBridgeVersion;
        case BridgeFirmwareFamily::None:
            break;
    }
    return 0;
}

QString bridgeFirmwareVersionText(qint32 version) {
    // Widened first, since the lowest qint32 has no positive counterpart in 32 bits. The sign goes
    // in apart because a major part of 0 would lose it: 10203 gives "1.02.03", -5 gives
    // "-0.00.05".
    const qint64 magnitude = std::llabs(qint64(version));
    return QStringLiteral("%1%2.%3.%4")
        .arg(version < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

BridgeStatusTexts bridgeStatusTexts(bool present, qint32 version, const QString& type) {
    if (!present)
        return {QStringLiteral("Not Found"), QStringLiteral("-"), QString(), QString(), false};
    BridgeStatusTexts texts{QStringLiteral("Detected"),
                            QStringLiteral("Version ") + bridgeFirmwareVersionText(version),
                            QStringLiteral("Type: ") + type, QString(), false};
    const qint32 latest = latestFirmwareVersion(bridgeTypeInfo(type).firmware);
    // Family None yields 0 and fails here too. The installed version plays no part in the test.
    if (latest >= kLowestKnownFirmwareVersion) {
        texts.latest = QStringLiteral("Latest version = ") + bridgeFirmwareVersionText(latest);
        texts.firmwareOffered = true;
    }
    return texts;
}

}  // namespace kestal
