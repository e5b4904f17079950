#include "bridge_web_site_upload.h"

#include "bridge_web_site_request.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/url_parts.h"
#include "common/wait.h"
#include "common/windows1252.h"
#include "link/bridge_state.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>

namespace kestal {

namespace {

const QString kErrorTitle = QStringLiteral("ERROR");
// An answer that is not HTTP may have no line end: only its start is shown.
constexpr qsizetype kShownStatusBytes = 200;

void showError(const QString& text, MessageIcon icon = MessageIcon::Critical) {
    showMessage(text, MessageButtons::Ok, icon, kErrorTitle);
}

}  // namespace

WebSiteUpload::WebSiteUpload(QObject* parent) : QObject(parent) {}

WebSiteUpload::~WebSiteUpload() {
    // Quietly: the window that listens is going too.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

void WebSiteUpload::upload(const WebSiteUploadForm& form) {
    if (isRunning())
        return;
    if (form.filePath.isEmpty()) {
        showError(QStringLiteral("No File Chosen"));
        return;
    }
    UrlParts url = parseUrl(form.url);
    if (url.Host.isEmpty()) {
        showError(QStringLiteral("Invalid Host"));
        return;
    }
    emit answerCleared();
    // A file that cannot be read is not sent: an empty part would blank the bridge's pages. A pipe or a
    // device would be read for ever.
    if (!QFileInfo(form.filePath).isFile()) {
        showError(QStringLiteral("'%1' is not a regular file.").arg(form.filePath));
        return;
    }
    QFile file(form.filePath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        showError(file.errorString());
        return;
    }
    if (isBridgeHostAddress(gBridgeAddress))
        url.Host = gBridgeAddress;
    const QByteArray request = buildMultipartRequest(bytes, url, form.fieldName, kWebSiteUploadFileName,
                                                     form.mimeType, makeBoundary(kWebSiteBoundaryLength));

    answer_.clear();
    answerTold_ = false;
    connected_ = false;
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, [this] { connected_ = true; });
    connect(socket_, &QTcpSocket::bytesWritten, this, &WebSiteUpload::bytesWritten);
    connect(socket_, &QTcpSocket::readyRead, this, &WebSiteUpload::answerArrived);
    connect(socket_, &QTcpSocket::errorOccurred, this, &WebSiteUpload::socketError);
    connect(socket_, &QTcpSocket::disconnected, this, &WebSiteUpload::connectionClosed);
    socket_->connectToHost(url.Host, url.Port != 0 ? url.Port : kWebSiteDefaultPort);

    const QPointer<WebSiteUpload> self(this);
    // A failed connection has ended the attempt and said why: the wait ends with it.
    waitFor([this] { return !socket_ || connected_; }, kWebSiteConnectWaitMs);
    if (!self || !socket_)
        return;
    if (connected_) {
        send(request);
        return;
    }
    // Abandoned, so that a late connection cannot leave the window connected with nothing sent.
    finish();
    showMessage(QStringLiteral("Request timed out."), MessageButtons::Ok, MessageIcon::Critical,
                QStringLiteral("Timeout"));
}

void WebSiteUpload::send(const QByteArray& request) {
    emit requestSent(request);
    written_ = 0;
    total_ = request.size();
    emit sendProgress(written_, total_);
    socket_->write(request);
    armAnswerDeadline();
}

void WebSiteUpload::bytesWritten(qint64 count) {
    written_ += count;
    emit sendProgress(written_, total_);
    armAnswerDeadline();
}

void WebSiteUpload::answerArrived() {
    if (!socket_ || !socket_->isReadable())
        return;
    const qsizetype room = kMaxWebSiteAnswerBytes - answer_.size();
    // One byte more than there is room for tells an answer that goes past the bound.
    QByteArray bytes = socket_->read(room + 1);
    const bool tooLong = bytes.size() > room;
    bytes.truncate(room);
    if (!bytes.isEmpty()) {
        answer_ += bytes;
        emit answerReceived(bytes);
    }
    if (tooLong) {
        if (!answerTold_)
            tellAnswer();
        finish();
        return;
    }
    if (bytes.isEmpty())
        return;
    armAnswerDeadline();
    if (!answerTold_ && answer_.contains('\n'))
        tellAnswer();
}

void WebSiteUpload::socketError() {
    if (!socket_)
        return;
    // The bridge closing the connection is the end of its answer, not a failure.
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString text = socket_->errorString();
    finish();
    showError(text, MessageIcon::Exclamation);
}

void WebSiteUpload::connectionClosed() {
    answerArrived();
    if (!socket_)
        return;
    if (!answerTold_)
        tellAnswer();
    finish();
}

void WebSiteUpload::armAnswerDeadline() {
    const quint64 activity = ++activity_;
    clock().callAt(clock().nowMs() + kWebSiteAnswerWaitMs, this, [this, activity] {
        if (activity != activity_ || !socket_)
            return;
        if (!answerTold_)
            tellAnswer();
        finish();
    });
}

// Told once per attempt: when the answer's first line is complete, or when the answer ends before.
void WebSiteUpload::tellAnswer() {
    answerTold_ = true;
    const QByteArray statusLine = answerStatusLine(answer_);
    if (isAcceptingStatusLine(statusLine)) {
        showMessage(QStringLiteral("Web site update complete."), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Status"));
    } else if (answer_.isEmpty()) {
        showError(QStringLiteral("The bridge did not answer."), MessageIcon::Exclamation);
    } else {
        showError(
            QStringLiteral("The bridge did not take the web site: ") +
                fromWindows1252(QByteArrayView(statusLine).first(qMin(statusLine.size(), kShownStatusBytes))),
            MessageIcon::Exclamation);
    }
}

void WebSiteUpload::finish() {
    ++activity_;
    connected_ = false;
    QTcpSocket* socket = socket_;
    if (!socket)
        return;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit finished();
}

}  // namespace kestal
