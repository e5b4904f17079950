/*
 * Supplies the addresses, ports, time limits and size limit of the audio-player code from the
 * settings, with a built-in value for each.
 */
#include "audio_player_settings.h"

#include "common/settings.h"

namespace kestal::audio_settings {

namespace {

// Only trims; whether the text is an address shows at its use, as in
// AudioPlayerSearchSocket::search(), which sends nothing to an unreadable one.
QString text(const char* key, const char* fallback) {
    return setting(QString::fromLatin1(key), QString::fromLatin1(fallback)).toString().trimmed();
}

quint16 port(const char* key, quint16 fallback) {
    bool ok = false;
    const uint value = setting(QString::fromLatin1(key), fallback).toUInt(&ok);
    // The range is checked before the cast, which would turn 65537 into port 1. Such a value, 0 or
    // a non-number gives the fallback.
    return ok && value >= 1 && value <= 65535 ? static_cast<quint16>(value) : fallback;
}

qint64 positive(const char* key, qint64 fallback) {
    bool ok = false;
    const qint64 value = setting(QString::fromLatin1(key), fallback).toLongLong(&ok);
    // Zero and negative numbers count as unusable too, so callers get at least 1.
    return ok && value > 0 ? value : fallback;
}

}  // namespace

QString searchAddress() {
    return text("AudioPlayers/SearchAddress", "239.255.255.250");
}

quint16 searchPort() {
    return port("AudioPlayers/SearchPort", 1900);
}

quint16 finderLocalPort() {
    // Differs from the console's default, 58734, so that the two searches do not compete for one
    // local port.
    return port("AudioPlayers/FinderPort", 58735);
}

quint16 consoleLocalPort() {
    return port("AudioPlayers/ConsolePort", 58734);
}

quint16 sonosPort() {
    return port("AudioPlayers/SonosPort", 1400);
}

quint16 linnPort() {
    return port("AudioPlayers/LinnPort", 55178);
}

QString consolePlayerAddress() {
    return text("AudioPlayers/ConsolePlayerAddress", "127.0.0.1");
}

QString consoleQueryAddress() {
    return text("AudioPlayers/ConsoleQueryAddress", "127.0.0.1");
}

QString listenerAddress() {
    return text("AudioPlayers/ListenerAddress", "127.0.0.1");
}

quint16 listenerPort() {
    return port("AudioPlayers/ListenerPort", 1400);
}

qint64 searchMs() {
    return positive("AudioPlayers/SearchMs", 5000);
}

qint64 fetchMs() {
    return positive("AudioPlayers/FetchMs", 5000);
}

qint64 connectMs() {
    return positive("AudioPlayers/ConnectMs", 5000);
}

qint64 maxDocumentBytes() {
    return positive("AudioPlayers/MaxDocumentBytes", 1024 * 1024);
}

}  // namespace kestal::audio_settings
