/*
 * Looks up each address, port and text at the time of the call and keeps no copy here; the ports
 * share one range check.
 */
#include "bridge_settings.h"

#include "common/settings.h"

namespace kestal {

namespace {

quint16 portSetting(const char* key, quint16 fallback) {
    bool ok = false;
    const uint value = setting(QString::fromLatin1(key), fallback).toUInt(&ok);
    // The range is checked before the cast, which keeps only the low 16 bits: 70000 would become
    // port 4464. Text that is no number gives the fallback too, while 0 passes.
    return ok && value <= 65535 ? static_cast<quint16>(value) : fallback;
}

}  // namespace

QString discoveryAddress() {
    return setting(QString::fromLatin1(kDiscoveryAddressKey), QStringLiteral("255.255.255.255")).toString();
}

quint16 discoveryPort() {
    return portSetting(kDiscoveryPortKey, 9761);
}

quint16 discoveryReplyPort() {
    return portSetting(kDiscoveryReplyPortKey, 50668);
}

quint16 bridgeTcpPort() {
    return portSetting(kBridgeTcpPortKey, 9761);
}

quint16 udpTestPort() {
    return portSetting(kUdpTestPortKey, 9761);
}

quint16 udpTestLocalPortR() {
    return portSetting(kUdpTestLocalPortRKey, 9766);
}

quint16 udpTestLocalPortS() {
    return portSetting(kUdpTestLocalPortSKey, 9761);
}

QString udpTestText() {
    return setting(QString::fromLatin1(kUdpTestTextKey), QStringLiteral("KIVOPROBE")).toString();
}

}  // namespace kestal
