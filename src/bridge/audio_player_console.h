#pragma once
// The requests of the audio-player console: its command list, the SOAP body and the HTTP request of each
// command, and the socket state texts it shows.
#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal::player_console {

// The entries of the command list, in order.
QStringList commandEntries();

enum class BodyForm { Upnp, ContentDirectory, Openhome };

struct PlayerRequest {
    QString service;
    QString action;
    QString arguments;  // the action's argument elements, serialised
    BodyForm form = BodyForm::Upnp;
};

// The request of list entry `entry` for a Sonos player or, with `linn`, a Linn DS device; `actionTicked`
// is the value of the two set commands that take one. Nothing for "seek", "Normal" and unknown entries.
std::optional<PlayerRequest> commandRequest(int entry, bool linn, bool actionTicked);

QByteArray requestBody(const PlayerRequest& request);
// The header lines, an empty line and the body; nothing follows the body.
QByteArray requestBytes(const PlayerRequest& request, const QString& host, quint16 port);

// The state numbers the console shows: 0 closed, 1 open, 2 listening, 3 connection pending, 4 resolving
// host, 5 host resolved, 6 connecting, 7 connected, 8 peer closing the connection, 9 error.
int stateNumber(QAbstractSocket::SocketState state, bool failed);
QString stateText(int state);

}  // namespace kestal::player_console
