/*
 * Answers HTTP requests from a table of prepared responses keyed by decoded path. accept() wires
 * up each connection, readRequest() gathers bytes until head and body are complete, and answer()
 * writes the head and picks how the body goes out: whole, in timed pieces, or generated as the
 * client drains it. What has arrived so far, and whether the request was already taken, live as
 * dynamic properties on the socket, so connections do not mix. Everything runs on event-loop
 * callbacks, so the owning test must let events run for an answer to progress.
 */
#include "loopback_http_server.h"

#include <sys/socket.h>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace kestal::test {

namespace {

// Pieces of a slow body leave this far apart, so the client sees them in separate reads.
constexpr int kChunkIntervalMs = 2;
// A request head larger than this is not one of ours: the connection is closed.
constexpr qsizetype kMaxRequestHead = 64 * 1024;
// Nor is a body larger than this.
constexpr qsizetype kMaxRequestBody = 64 * 1024 * 1024;
// Made-up body bytes go out in pieces of this size, and only while less than the backlog waits unsent.
constexpr qsizetype kGeneratedPiece = 64 * 1024;
constexpr qint64 kGeneratedBacklog = 256 * 1024;

// The query is dropped and escapes are decoded, so "/a%20b?q=1" becomes "/a b"; paths given to
// serve() and requestsFor() must be in that decoded form.
QString pathOf(const QByteArray& target) {
    // The origin form ("/a/b?q") or the absolute form ("http://host/a/b?q").
    const QUrl url = QUrl::fromEncoded(target.startsWith('/') ? "http://127.0.0.1" + target : target);
    return url.path(QUrl::FullyDecoded);
}

bool parseHead(const QByteArray& head, HttpRequest& request) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    if (words.size() < 3)
        return false;
    request.method = words[0];
    request.target = words[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        // A line with no colon, or with nothing before it, is skipped; that covers the empty last
        // element left by the split after the final line break.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    request.raw = head;
    return true;
}

}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        // A header sent with an empty value must come back empty but not null, because hasHeader()
        // takes null to mean absent.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("") : value;
    }
    return QByteArray();
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
    return !header(name).isNull();
}

HttpResponse HttpResponse::redirectTo(const QString& location) {
    HttpResponse response;
    response.status = 302;
    response.reason = "Found";
    response.headers.append({"Location", location.toUtf8()});
    return response;
}

HttpResponse HttpResponse::endless() {
    HttpResponse response;
    response.sendContentLength = false;
    response.generatedBytes = qint64(512) * 1024 * 1024;
    return response;
}

LoopbackHttpServer::LoopbackHttpServer(const QHostAddress& address) : server_(new QTcpServer(this)) {
    server_->listen(address, 0);
    connect(server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const {
    return server_->serverPort();
}

QString LoopbackHttpServer::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // QUrl puts the brackets around an IPv6 host itself, so "::1" can be passed as it is.
    url.setHost(server_->serverAddress().toString());
    url.setPort(port());
    return url.toString();
}

void LoopbackHttpServer::serve(const QString& path, const HttpResponse& response) {
    // Serving a path again replaces its earlier answer.
    responses_.insert(path, response);
}

void LoopbackHttpServer::serve(const QString& path, const QByteArray& body) {
    HttpResponse response;
    response.body = body;
    serve(path, response);
}

QList<HttpRequest> LoopbackHttpServer::requestsFor(const QString& path) const {
    QList<HttpRequest> result;
    for (const HttpRequest& request : requests_) {
        if (pathOf(request.target) == path)
            result.append(request);
    }
    return result;
}

void LoopbackHttpServer::accept() {
    // Takes every connection that is waiting, since several may have queued up by the time the
    // signal is handled.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::readRequest(QTcpSocket* socket) {
    // A connection gets one answer; whatever the client sends afterwards is read and dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // "head" keeps all bytes received so far, body included, and the search starts over each time,
    // so a blank line split between two reads is still found.
    const QByteArray received = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        if (received.size() > kMaxRequestHead)
            socket->abort();
        else
            socket->setProperty("head", received);
        return;
    }
    HttpRequest request;
    // The cut keeps the last header's line break. For "GET /a HTTP/1.1", "Host: x" and the blank
    // line, end is 24, the head is 26 bytes and the body starts at 28.
    if (!parseHead(received.left(end + 2), request)) {
        socket->abort();
        return;
    }
    // A missing or unreadable length converts to 0, so such a request counts as complete once its
    // head is in.
    const qsizetype bodyLength = request.header("Content-Length").toLongLong();
    if (bodyLength < 0 || bodyLength > kMaxRequestBody) {
        socket->abort();
        return;
    }
    const qsizetype bodyStart = end + 4;
    if (received.size() < bodyStart + bodyLength) {
        socket->setProperty("head", received);
        return;
    }
    // Set before onRequest runs, so a callback that lets events run cannot have the same request
    // answered twice.
    socket->setProperty("answered", true);
    request.body = received.mid(bodyStart, bodyLength);
    request.received = received;
    // Recorded before the callback and the lookup, so silent and 404 paths are listed too, and a
    // callback may still call serve() to decide this very answer.
    requests_.append(request);
    if (onRequest)
        onRequest(request);
    answer(socket, request);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const HttpRequest& request) {
    HttpResponse response;
    const auto found = responses_.constFind(pathOf(request.target));
    if (found != responses_.constEnd()) {
        response = *found;
    } else {
        response.status = 404;
        response.reason = "Not Found";
        response.body =
            "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\r\n<html><body>Not Found</body></html>\r\n";
    }
    if (response.silent) {
        Q_EMIT leftUnanswered();
        return;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    bool lengthGiven = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        lengthGiven = lengthGiven || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // The length is that of the uncut body: with 100 bytes and closeAfterBodyBytes 40, the client
    // is promised 100 and gets 40. A HEAD answer also states the full length.
    if (response.sendContentLength && !lengthGiven)
        head +=
            "Content-Length: " + QByteArray::number(response.body.size() + response.generatedBytes) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    QByteArray body = request.method == "HEAD" ? QByteArray() : response.body;
    // A limit equal to or above the body's size is no cut, so resetAtCut then has no effect; a
    // limit of 0 sends the head alone.
    const bool cutShort = response.closeAfterBodyBytes >= 0 && response.closeAfterBodyBytes < body.size();
    if (cutShort)
        body.truncate(response.closeAfterBodyBytes);
    const bool reset = cutShort && response.resetAtCut;
    // Generated bodies take precedence over chunkBytes and end with an orderly close.
    if (response.generatedBytes > 0 && request.method != "HEAD") {
        socket->write(body);
        sendGenerated(socket, response.generatedBytes);
        return;
    }
    if (response.chunkBytes > 0 && !body.isEmpty()) {
        sendBody(socket, body, response.chunkBytes, reset);
        return;
    }
    socket->write(body);
    finish(socket, reset);
}

void LoopbackHttpServer::sendBody(QTcpSocket* socket, QByteArray body, int chunkBytes, bool reset) {
    socket->write(body.left(chunkBytes));
    // Pushes this piece out now instead of leaving it buffered to join the next. Ten bytes in
    // pieces of 4 go out as 4, 4 and 2, and the connection is finished right after the last.
    socket->flush();
    body.remove(0, qMin<qsizetype>(chunkBytes, body.size()));
    if (body.isEmpty()) {
        finish(socket, reset);
        return;
    }
    // The client may hang up between pieces: the pointer turns null once the socket is deleted,
    // and the state check covers the time before that.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(kChunkIntervalMs, this, [this, alive, body, chunkBytes, reset] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            sendBody(alive, body, chunkBytes, reset);
    });
}

void LoopbackHttpServer::sendGenerated(QTcpSocket* socket, qint64 remaining) {
    // Built once and shared by all calls. The alphabet starts again at 'a' with each piece, as
    // 65536 is not a multiple of 26.
    static const QByteArray piece = [] {
        QByteArray bytes(kGeneratedPiece, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
        return bytes;
    }();
    // Shared, because the lambda is copied into the connection and outlives this call; topUp is
    // filled in only after the lambda exists.
    auto left = std::make_shared<qint64>(remaining);
    auto topUp = std::make_shared<QMetaObject::Connection>();
    // Tops the socket's backlog up whenever some of it has gone; a client that stops reading stops it.
    const auto pump = [this, socket, left, topUp] {
        // The backlog is checked before each piece, so from an empty one four pieces of 64 KiB go
        // out before the loop waits for bytesWritten.
        while (*left > 0 && socket->bytesToWrite() < kGeneratedBacklog) {
            const qint64 size = qMin<qint64>(*left, piece.size());
            socket->write(piece.constData(), size);
            *left -= size;
            generatedSent_ += size;
        }
        // Disconnects before finishing, because sending the remaining backlog emits bytesWritten
        // again and would finish the socket a second time.
        if (*left == 0) {
            QObject::disconnect(*topUp);
            finish(socket, false);
        }
    };
    *topUp = connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    // Comes after topUp is set, so a body that fits in the first round can already disconnect it.
    pump();
}

void LoopbackHttpServer::finish(QTcpSocket* socket, bool reset) {
    if (!reset) {
        // Closes only after pending bytes are written; the disconnected signal then deletes the
        // socket.
        socket->disconnectFromHost();
        return;
    }
    // What was written reaches the client before the reset; a zero linger makes the close a reset.
    socket->waitForBytesWritten(1000);
    const linger resetOnClose{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetOnClose,
                 sizeof resetOnClose);
    socket->abort();
}

}  // namespace kestal::test
