/*
 * Turns an entry of the command list into the bytes of an HTTP POST with a SOAP body, and a socket
 * state into the text shown for it. commandRequest looks the entry up in kCommands by position and
 * fills a PlayerRequest; its form then decides the service domain, the first argument of the body
 * and the control path. requestBytes calls requestBody first, because the header has to state the
 * body's length. No socket is touched here, and a request depends on nothing but the arguments
 * passed in.
 */
#include "audio_player_console.h"

namespace kestal::player_console {

namespace {

// One row of the command list. A row without linnService is sent to a Linn device in its UPnP
// form, and a row with an empty service is a list entry that makes no request.
struct Command {
    const char* entry;
    const char* service;
    const char* action;
    // "%1" stands for the value of the "Action" box.
    const char* arguments;
    // The openhome service and action a Linn DS device takes instead, if any.
    const char* linnService = nullptr;
    const char* linnAction = nullptr;
};

constexpr char kMaster[] = "<Channel>Master</Channel>";

// The metadata is an XML document carried as text inside an element, hence its brackets are
// written as &lt; and &gt;. It is already escaped and holds no "%1", so commandRequest passes it
// on unchanged.
const QString& radioStreamArguments() {
    static const QString arguments = QStringLiteral(
        "<CurrentURI>x-sonosapi-stream:s50459?sid=254&amp;flags=32</CurrentURI>"
        "<CurrentURIMetaData>"
        "&lt;DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\""
        " xmlns:r=\"urn:schemas-rinconnetworks-com:metadata-1-0/\""
        " xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"&gt;"
        "&lt;item id=\"-1\" parentID=\"-1\" restricted=\"true\"&gt;"
        "&lt;dc:title&gt;&lt;/dc:title&gt;&lt;upnp:class&gt;object.item.audioItem.audioBroadcast&lt;/"
        "upnp:class&gt;"
        "&lt;desc id=\"cdudn\" nameSpace=\"urn:schemas-rinconnetworks-com:metadata-1-0/\"&gt;"
        "SA_RINCON65031_&lt;/desc&gt;"
        "&lt;/item&gt;&lt;/DIDL-Lite&gt;"
        "</CurrentURIMetaData>");
    return arguments;
}

// Positions in kCommands, counted from 0: "Set Mute" is 0 and "seek" is 8. Inserting, removing or
// moving a row means adjusting these five numbers.
constexpr int kSeek = 8;
constexpr int kNormal = 9;
constexpr int kSetTransport = 15;
constexpr int kFavouriteRadio = 17;
constexpr int kDsRadio = 18;

// The row order is also the order of the console's combo box, whose index comes back as the entry
// of commandRequest.
const Command kCommands[] = {
    {"Set Mute", "RenderingControl", "SetMute", "<Channel>Master</Channel><DesiredMute>%1</DesiredMute>"},
    {"Get Mute", "RenderingControl", "GetMute", kMaster},
    {"Pause", "AVTransport", "Pause", "", "Playlist", "Pause"},
    {"Play", "AVTransport", "Play", "<Speed>1</Speed>", "Playlist", "Play"},
    {"Previous", "AVTransport", "Previous", "", "Playlist", "Previous"},
    {"Next", "AVTransport", "Next", "", "Playlist", "Next"},
    {"Get Volume", "RenderingControl", "GetVolume", kMaster},
    {"Set Volume", "RenderingControl", "SetVolume",
     "<Channel>Master</Channel><DesiredVolume>20</DesiredVolume>"},
    {"seek", "", "", ""},
    {"Normal", "", "", ""},
    {"Set Loudness", "RenderingControl", "SetLoudness",
     "<Channel>Master</Channel><DesiredLoudness>%1</DesiredLoudness>"},
    {"Get Loudness", "RenderingControl", "GetLoudness", kMaster},
    {"Get Transport Settings", "AVTransport", "GetTransportSettings", ""},
    {"GetPositionInfo", "AVTransport", "GetPositionInfo", ""},
    {"GetTransportInfo", "AVTransport", "GetTransportInfo", "", "Playlist", "TransportState"},
    {"SetTransport", "AVTransport", "SetAVTransportURI", ""},
    {"Adj Vol", "RenderingControl", "SetRelativeVolume",
     "<Channel>Master</Channel><Adjustment>2</Adjustment>"},
    {"Get Fav Radio", "ContentDirectory", "Browse",
     "<BrowseFlag>BrowseDirectChildren</BrowseFlag><Filter /><StartingIndex>0</StartingIndex>"
     "<RequestedCount>0</RequestedCount><SortCriteria />"},
    {"DS Radio", "Radio", "Play", "", "Radio", "Play"},
};

constexpr char kEnvelopeStart[] =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>";
constexpr char kEnvelopeEnd[] = "</s:Body></s:Envelope>";

// For AVTransport in the Upnp form this gives "urn:schemas-upnp-org:service:AVTransport:1". The
// body's namespace and the SOAPACTION header both take it from here, so they agree.
QString serviceType(const PlayerRequest& request) {
    const QString domain = request.form == BodyForm::Openhome
                               ? QStringLiteral("urn:av-openhome-org:service:")
                               : QStringLiteral("urn:schemas-upnp-org:service:");
    return domain + request.service + QStringLiteral(":1");
}

}  // namespace

// "seek" and "Normal" are listed as well: leaving them out would shift the index of the entries
// after them.
QStringList commandEntries() {
    QStringList entries;
    for (const Command& command : kCommands)
        entries << QString::fromLatin1(command.entry);
    return entries;
}

std::optional<PlayerRequest> commandRequest(int entry, bool linn, bool actionTicked) {
    // A combo box without a selection reports -1, which ends here before it can index the table.
    if (entry < 0 || entry >= int(std::size(kCommands)) || entry == kSeek || entry == kNormal)
        return std::nullopt;
    const Command& command = kCommands[entry];
    PlayerRequest request;
    // "DS Radio" takes this way even when the device type is Sonos. With linn set, "Pause" becomes
    // Playlist/Pause, while "Set Mute" has no Linn service and falls through to
    // RenderingControl/SetMute. The arguments stay empty.
    if (entry == kDsRadio || (linn && command.linnService)) {
        request.service = QString::fromLatin1(command.linnService);
        request.action = QString::fromLatin1(command.linnAction);
        request.form = BodyForm::Openhome;
        return request;
    }
    request.service = QString::fromLatin1(command.service);
    request.action = QString::fromLatin1(command.action);
    request.arguments =
        entry == kSetTransport ? radioStreamArguments() : QString::fromLatin1(command.arguments);
    // Concerns "Set Mute" and "Set Loudness": a ticked box gives <DesiredMute>1</DesiredMute>, an
    // unticked one 0. The test comes first because QString::arg warns about a text without a place
    // marker.
    if (request.arguments.contains(QStringLiteral("%1")))
        request.arguments = request.arguments.arg(actionTicked ? QStringLiteral("1") : QStringLiteral("0"));
    request.form = entry == kFavouriteRadio ? BodyForm::ContentDirectory : BodyForm::Upnp;
    return request;
}

// The parts of the request go into the XML as they are, so the arguments must already be escaped.
QByteArray requestBody(const PlayerRequest& request) {
    QString body = QString::fromLatin1(kEnvelopeStart) + QStringLiteral("<u:") + request.action +
                   QStringLiteral(" xmlns:u=\"") + serviceType(request) + u'"';
    if (request.form == BodyForm::Openhome) {
        // Openhome actions are sent without arguments.
        body += QStringLiteral("/>");
    } else {
        body += u'>';
        // Browse addresses an object where the other actions address an instance; either element
        // goes before the action's own arguments.
        body += request.form == BodyForm::ContentDirectory ? QStringLiteral("<ObjectID>R:0/0</ObjectID>")
                                                           : QStringLiteral("<InstanceID>0</InstanceID>");
        body += request.arguments + QStringLiteral("</u:") + request.action + u'>';
    }
    body += QString::fromLatin1(kEnvelopeEnd);
    // Latin-1 makes one byte of each character, and requestBytes counts these encoded bytes for
    // the length header.
    return body.toLatin1();
}

// The host goes into the header unchecked: the caller has to pass a plain address without line
// breaks, as the console window does after isPlayerAddress.
QByteArray requestBytes(const PlayerRequest& request, const QString& host, quint16 port) {
    const QByteArray body = requestBody(request);
    // The form selects the device part of the path, the service the rest: "Pause" goes to
    // /MediaRenderer/AVTransport/Control, or to /Ds/Playlist/Control on a Linn device.
    const char* root = request.form == BodyForm::Openhome           ? "/Ds/"
                       : request.form == BodyForm::ContentDirectory ? "/MediaServer/"
                                                                    : "/MediaRenderer/";
    QByteArray head = "POST " + QByteArray(root) + request.service.toLatin1() + "/Control HTTP/1.1\r\n";
    head += "HOST:" + host.toLatin1() + ':' + QByteArray::number(port) + "\r\n";
    head += "CONTENT-LENGTH: " + QByteArray::number(body.size()) + "\r\n";
    head += "CONTENT-TYPE: text/xml\r\n";
    // The quoted value is the service type, "#" and the action, matching the namespace and the
    // element name in the body.
    head += "SOAPACTION: \"" + serviceType(request).toLatin1() + '#' + request.action.toLatin1() + "\"\r\n";
    head += "\r\n";
    return head + body;
}

// `failed` counts just for an unconnected socket, where it tells an error (9) from a plain close
// (0). Numbers 3 and 5 have texts but are not returned, and a state outside the switch gives -1.
int stateNumber(QAbstractSocket::SocketState state, bool failed) {
    switch (state) {
        case QAbstractSocket::UnconnectedState:
            return failed ? 9 : 0;
        case QAbstractSocket::HostLookupState:
            return 4;
        case QAbstractSocket::ConnectingState:
            return 6;
        case QAbstractSocket::ConnectedState:
            return 7;
        case QAbstractSocket::BoundState:
            return 1;
        case QAbstractSocket::ListeningState:
            return 2;
        case QAbstractSocket::ClosingState:
            return 8;
    }
    return -1;
}

// The state number is the index into the table, so its order has to match stateNumber. A number
// outside it, such as -1, gives "Unknown state: -1".
QString stateText(int state) {
    static const char* const kTexts[] = {
        "Closed",        "Open",       "Listening", "connection pending",          "resolving host",
        "host resolved", "Connecting", "Connected", "Peer closing the connection", "Error"};
    if (state >= 0 && state < int(std::size(kTexts)))
        return QString::fromLatin1(kTexts[state]);
    return QStringLiteral("Unknown state: ") + QString::number(state);
}

}  // namespace kestal::player_console
