#pragma once
// Where LAN audio players are searched for and reached, and how long the program waits for them. Each
// value is a setting of kestal.ini whose default is what the players themselves use; tests point every
// address at loopback.
#include <QString>
#include <QtGlobal>

namespace kestal::audio_settings {

// The search datagrams go to this address and port ("239.255.255.250", 1900)...
QString searchAddress();
quint16 searchPort();
// ...from the finder's local port (58735) or the console's (58734).
quint16 finderLocalPort();
quint16 consoleLocalPort();
// The players' own ports: Sonos players (1400) and Linn DS devices (55178).
quint16 sonosPort();
quint16 linnPort();
// The console: the player its "Send" talks to at first, the player its zone-name test asks, and the
// address its test listener binds (all "127.0.0.1"), and the listener's port (1400).
QString consolePlayerAddress();
QString consoleQueryAddress();
QString listenerAddress();
quint16 listenerPort();

// How long a search listens (5 s), a description fetch may take (5 s) and the console waits for its
// connection (5 s).
qint64 searchMs();
qint64 fetchMs();
qint64 connectMs();
// A description document larger than this is no player's (1 MiB).
qint64 maxDocumentBytes();

}  // namespace kestal::audio_settings
