#pragma once
// An HTTP server on a loopback address for tests of the web downloads: each path answers with a status,
// headers and a body, at once, in slow chunks, cut short, dropped, endlessly long, or not at all; every
// request is recorded.
// A request with a Content-Length is answered once its body is in. It runs in the test's own event
// loop and closes each connection after its answer.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace kestal::test {

struct HttpResponse {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    // Extra header lines, as (name, value).
    QList<QPair<QByteArray, QByteArray>> headers;
    // "Content-Length" with the body's length, unless another value is given in `headers` or none at all.
    bool sendContentLength = true;
    // The body in pieces of this many bytes, one per event-loop round; 0 sends it in one piece.
    int chunkBytes = 0;
    // The connection is closed after this many body bytes (a drop or a short body); -1 sends it whole.
    qint64 closeAfterBodyBytes = -1;
    // That cut is a reset of the connection (a drop) rather than an orderly close.
    bool resetAtCut = false;
    // No answer at all: the connection stays open and silent.
    bool silent = false;
    // After `body`, this many made-up bytes, written only as fast as the client takes them, so the server
    // holds little of them whatever their number: far more than a client's bound stands for a body
    // that never ends. Content-Length, when sent, counts them.
    qint64 generatedBytes = 0;

    // A redirect to another address.
    static HttpResponse redirectTo(const QString& location);
    // A body without Content-Length that goes on far past any bound a client has (512 MiB): as far as
    // the client can tell, it never ends.
    static HttpResponse endless();
};

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as written on the request line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray raw;       // the request line and headers as received
    QByteArray body;      // the Content-Length bytes after the header
    QByteArray received;  // every byte of the request, header and body

    // The value of the first header of that name (any case), or a null array when there is none.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

class LoopbackHttpServer : public QObject {
    Q_OBJECT
  public:
    // Listens on a free port of `address` (127.0.0.1, or ::1 for a second origin on another host).
    explicit LoopbackHttpServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" ("http://[::1]:<port>"), the base address the program's web setting is
    // pointed at.
    QString baseUrl() const;

    // What a path answers; a path served nothing answers 404.
    void serve(const QString& path, const HttpResponse& response);
    void serve(const QString& path, const QByteArray& body);

    const QList<HttpRequest>& requests() const { return requests_; }
    // Called with each request once it is in, before it is answered.
    std::function<void(const HttpRequest&)> onRequest;
    // The made-up body bytes handed to connections so far (see HttpResponse::generatedBytes).
    qint64 generatedBytesSent() const { return generatedSent_; }
    // The requests for one path (the target's path part).
    QList<HttpRequest> requestsFor(const QString& path) const;

  Q_SIGNALS:
    // A request for a silent path is in and will never be answered: only the client's deadline is left.
    void leftUnanswered();

  private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequest& request);
    void sendBody(QTcpSocket* socket, QByteArray body, int chunkBytes, bool reset);
    void sendGenerated(QTcpSocket* socket, qint64 remaining);
    static void finish(QTcpSocket* socket, bool reset);

    QTcpServer* server_;
    QHash<QString, HttpResponse> responses_;
    QList<HttpRequest> requests_;
    qint64 generatedSent_ = 0;
};

}  // namespace kestal::test
