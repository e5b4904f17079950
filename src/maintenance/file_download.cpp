#include "file_download.h"

#include "common/clock.h"
#include "common/staged_file.h"
#include "common/write_whole.h"
#include "web_request.h"
#include "web_settings.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

namespace kestal {

namespace {

// Temporary names start with a dot: no downloaded file may, so they never meet.
constexpr char kTemporaryPattern[] = ".download-XXXXXX";
// The network layer holds at most this much of a body that was not read yet; beyond it, it stops
// reading from the server until the file has taken what it holds.
constexpr qint64 kReadBufferBytes = 256 * 1024;
// An error page is a short text; past this much the download ends without the rest of it.
constexpr qint64 kMaxErrorPageBytes = 1024 * 1024;

}  // namespace

FileDownload::FileDownload(QUrl url, QString folder, Method method, QByteArray userAgent, qint64 maxBytes,
                           QObject* parent)
    : QObject(parent),
      url_(std::move(url)),
      folder_(std::move(folder)),
      method_(method),
      userAgent_(std::move(userAgent)),
      maxBytes_(maxBytes > 0 ? maxBytes : webMaxProgramBytes()) {}

FileDownload::~FileDownload() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

bool FileDownload::start() {
    file_ = std::make_unique<QTemporaryFile>(QDir(folder_).filePath(QString::fromLatin1(kTemporaryPattern)));
    // Unbuffered, a write the disk refuses is seen with the system's reason where it happens (a buffered
    // one fails later as "Unknown error"). QTemporaryFile offers its open with a mode only as a QFile.
    if (!static_cast<QFile&>(*file_).open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        outcome_ = Outcome::FileError;
        failureText_ = file_->errorString();
        file_.reset();
        return false;
    }
    const QNetworkRequest request = webRequest(url_, userAgent_);
    QNetworkAccessManager& manager = networkAccess();
    reply_ = method_ == Method::Head ? manager.head(request) : manager.get(request);
    reply_->setReadBufferSize(kReadBufferBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &FileDownload::headerArrived);
    connect(reply_, &QNetworkReply::readyRead, this, &FileDownload::readBody);
    connect(reply_, &QNetworkReply::finished, this, &FileDownload::replyFinished);
    armStallDeadline();
    return true;
}

void FileDownload::abort() {
    if (outcome_ != Outcome::Running)
        return;
    outcome_ = Outcome::Aborted;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    discardFile();
}

QString FileDownload::temporaryPath() const {
    return outcome_ == Outcome::Complete && file_ ? file_->fileName() : QString();
}

FilePlacement FileDownload::moveTo(const QString& path) {
    if (outcome_ != Outcome::Complete || !file_)
        return FilePlacement::notWritten(path, QStringLiteral("the download is not complete"));
    // The rename replaces the target in one step, once the file is on the disk, so readers see the old
    // file or the new one, never a part.
    const FilePlacement placed = placeStaged(file_->fileName(), path);
    if (!placed) {
        failureText_ = placed.reason();
        return placed;
    }
    file_->setAutoRemove(false);
    file_.reset();
    return placed;
}

QString FileDownload::takeTemporaryFile() {
    const QString path = temporaryPath();
    if (!path.isEmpty()) {
        file_->setAutoRemove(false);
        file_.reset();
    }
    return path;
}

QString FileDownload::failureReason() const {
    const auto detailed = [this](const QString& text) {
        return failureText_.isEmpty() ? text : text + QStringLiteral(" (") + failureText_ + u')';
    };
    switch (outcome_) {
        case Outcome::Running:
        case Outcome::Complete:
            return QString();
        case Outcome::HttpError:
            return QStringLiteral("the server answered ") + failureText_;
        case Outcome::ShortBody:
            return detailed(QStringLiteral("the connection to the server was lost"));
        case Outcome::NetworkError:
            // Before any answer the server was never reached; after one, the connection went.
            return detailed(status_ == 0 ? QStringLiteral("the server could not be reached")
                                         : QStringLiteral("the connection to the server was lost"));
        case Outcome::FileError:
            return detailed(QStringLiteral("the file could not be written"));
        case Outcome::TooLarge:
            return QStringLiteral("the file is too large (more than %1 bytes)").arg(maxBytes_);
        case Outcome::Aborted:
            return QStringLiteral("the download was stopped");
    }
    return QString();
}

void FileDownload::headerArrived() {
    status_ = httpStatus(*reply_);
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    contentLength_ = length.isValid() ? length.toLongLong() : -1;
    armStallDeadline();
    if (method_ == Method::Get && isSuccessStatus(status_) && contentLength_ > maxBytes_) {
        failTooLarge();
        return;
    }
    emit progress(received_, contentLength_, status_);
}

void FileDownload::readBody() {
    const QByteArray data = reply_->readAll();
    armStallDeadline();
    // An error page is not kept: only a successful answer's body goes to the file. Nor is one that
    // never ends waited for.
    if (!isSuccessStatus(status_)) {
        discardedBytes_ += data.size();
        if (discardedBytes_ > kMaxErrorPageBytes)
            fail(Outcome::HttpError, httpStatusText(*reply_));
        return;
    }
    if (received_ + data.size() > maxBytes_) {
        failTooLarge();
        return;
    }
    if (data.isEmpty())
        return;
    if (!writeWhole(*file_, data)) {
        fail(Outcome::FileError, file_->errorString());
        return;
    }
    received_ += data.size();
    emit progress(received_, contentLength_, status_);
}

void FileDownload::replyFinished() {
    if (reply_->bytesAvailable() > 0)
        readBody();
    if (outcome_ != Outcome::Running)
        return;
    status_ = httpStatus(*reply_);
    if (status_ != 0 && !isSuccessStatus(status_)) {
        fail(Outcome::HttpError, httpStatusText(*reply_));
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        fail(Outcome::NetworkError, reply_->errorString());
        return;
    }
    if (method_ == Method::Get && contentLength_ >= 0 && received_ != contentLength_) {
        fail(Outcome::ShortBody,
             QStringLiteral("Received %1 of %2 bytes").arg(received_).arg(contentLength_));
        return;
    }
    if (!file_->flush()) {
        fail(Outcome::FileError, file_->errorString());
        return;
    }
    file_->close();
    outcome_ = Outcome::Complete;
    reply_->deleteLater();
    emit finished();
}

void FileDownload::fail(Outcome outcome, const QString& text) {
    outcome_ = outcome;
    failureText_ = text;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    discardFile();
    emit finished();
}

void FileDownload::failTooLarge() {
    fail(Outcome::TooLarge, QStringLiteral("the file is larger than %1 bytes").arg(maxBytes_));
}

void FileDownload::armStallDeadline() {
    lastActivityMs_ = clock().nowMs();
    if (!stallCheckPending_)
        scheduleStallCheck(lastActivityMs_ + kDownloadStallMs);
}

// One check at a time: it looks at the last activity when it falls due and comes back if there was some.
void FileDownload::scheduleStallCheck(qint64 atMs) {
    stallCheckPending_ = true;
    clock().callAt(atMs, this, [this] {
        stallCheckPending_ = false;
        if (outcome_ != Outcome::Running)
            return;
        const qint64 due = lastActivityMs_ + kDownloadStallMs;
        if (clock().nowMs() < due)
            scheduleStallCheck(due);
        else
            fail(Outcome::NetworkError, QStringLiteral("Operation timed out"));
    });
}

void FileDownload::discardFile() {
    if (file_) {
        file_->close();
        file_->remove();
        file_.reset();
    }
}

}  // namespace kestal
