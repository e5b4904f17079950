/*
 * Fetches a file, and when asked its signature, as one or two consecutive FileDownload parts that
 * stay in temporary files until both are complete. wGet checks the request and resets the state,
 * startPart creates a part, and partFinished either starts the signature, ends in endWithFailure
 * or goes on to store, which checks the parts and moves them into place. file_ being null is what
 * tells startPart that the part it makes is the file and not the signature. busy_ carries the
 * state between these steps and changes before finished is emitted, so a receiver reads the final
 * state.
 */
#include "download_client.h"

#include "common/message_box.h"
#include "file_download.h"
#include "signature_check.h"
#include "web_settings.h"

#include <QDir>
#include <QFile>

namespace kestal {

// Two dots refuse a name wherever they stand, so "fw..bin" fails as well as "../fw". The
// leading-dot rule also keeps stored names apart from the temporary files, whose names start with
// a dot.
bool isSafeFileName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(QLatin1String("..")) &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

DownloadClient::DownloadClient(QByteArray userAgent, QObject* parent)
    : QObject(parent), userAgent_(std::move(userAgent)) {}

DownloadClient::~DownloadClient() = default;

DownloadClient::StartResult DownloadClient::wGet(const QString& url, const QString& fileName,
                                                 const QString& folderPath, int requestKind,
                                                 const WgetOptions& options) {
    // Returns before anything is touched, so the running download keeps its path, options and
    // failure text.
    if (busy_ == kDownloadRunning)
        return StartResult::Busy;
    const QString localName = options.localName.isEmpty() ? fileName : options.localName;
    // Both names are checked because they go to different places: fileName into the URL, localName
    // onto the disk.
    if (!isSafeFileName(fileName) || !isSafeFileName(localName)) {
        failure_ = QStringLiteral("the file name is not one that may be stored");
        return StartResult::UnsafeName;
    }
    const bool head = requestKind != kRequestGet;
    // A HEAD request needs no key, since it stores nothing that would have to be verified.
    if (options.verified && !head) {
        // It would be refused once here: it is not fetched at all.
        if (const QString refusal = unusableKeyReason(); !refusal.isEmpty()) {
            failure_ = refusal;
            failureReported_ = false;
            return StartResult::KeyMissing;
        }
    }
    if (!QDir().mkpath(folderPath)) {
        failure_ =
            QStringLiteral("the folder %1 could not be made").arg(QDir::toNativeSeparators(folderPath));
        return StartResult::FolderFailed;
    }

    head_ = head;
    verified_ = options.verified && !head_;
    // Verifying implies fetching the signature, so refusalOfParts can rely on signature_ whenever
    // verified_ is set. A HEAD request switches both off.
    withSignature_ = (options.withSignature || verified_) && !head_;
    onlyStatus200_ = options.onlyStatus200;
    maxBytes_ = options.maxBytes;
    failureReported_ = false;
    localPath_ = QDir(folderPath).filePath(localName);
    // Encoding the name keeps characters such as "#" or "?" inside the path: "fw #2.bin" is sent
    // as "fw%20%232.bin".
    fileUrl_ = QUrl(url + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(fileName)), QUrl::TolerantMode);
    failure_.clear();
    received_ = 0;
    // Deleting the old parts also nulls the QPointers. With file_ still set, startPart would take
    // the new file for a signature and bound it to the signature's size.
    delete file_;
    delete signature_;
    // Set before startPart, which tells of a failed start only by changing busy_ to
    // kDownloadFailed. In that case wGet returns FileFailed and finished is not emitted.
    busy_ = kDownloadRunning;
    startPart(fileUrl_);
    if (busy_ != kDownloadRunning)
        return StartResult::FileFailed;
    return StartResult::Started;
}

// Deleting a part aborts its network reply and removes its temporary file. finished is not
// emitted, so the caller must update its own state; an idle or stored client keeps its busy_
// value.
void DownloadClient::wGetAbort() {
    delete file_;
    delete signature_;
    if (busy_ == kDownloadRunning)
        busy_ = kDownloadFailed;
}

void DownloadClient::startPart(const QUrl& url) {
    const bool isSignature = file_ != nullptr;
    auto* part = new FileDownload(url, QFileInfo(localPath_).path(),
                                  head_ ? FileDownload::Method::Head : FileDownload::Method::Get, userAgent_,
                                  isSignature ? kSignatureBytes : maxBytes_, this);
    (isSignature ? signature_ : file_) = part;
    // The lambda hands the part along so that partProgress can tell the file's bytes from the
    // signature's.
    connect(part, &FileDownload::progress, this,
            [this, part](qint64 received, qint64 length, int) { partProgress(part, received, length); });
    connect(part, &FileDownload::finished, this, &DownloadClient::partFinished);
    // A part that cannot open its temporary file emits no finished signal, so the failure has to
    // be recorded here.
    if (!part->start()) {
        reportFileError(part->failureText());
        busy_ = kDownloadFailed;
        failure_ = part->failureReason();
    }
}

// Signature progress is dropped, so the polled byte counts describe the file alone.
void DownloadClient::partProgress(FileDownload* part, qint64 received, qint64 length) {
    if (part != file_)
        return;
    // The length is -1 when the answer names none; the earlier value then stays.
    if (length >= 0)
        length_ = length;
    received_ = received;
    emit progress(received_, length_);
}

void DownloadClient::partFinished() {
    auto* part = qobject_cast<FileDownload*>(sender());
    const auto reason = [this, part] {
        return part == signature_ ? signatureFileFailure(part->failureReason()) : part->failureReason();
    };
    switch (part->outcome()) {
        case FileDownload::Outcome::Complete:
            break;
        case FileDownload::Outcome::NetworkError:
            reportConnectionError(part->failureText());
            endWithFailure(reason());
            return;
        case FileDownload::Outcome::FileError:
            reportFileError(part->failureText());
            endWithFailure(reason());
            return;
        // A body shorter than its Content-Length ends here too, with no message shown and
        // failureReported() still false.
        default:
            // An error status or a body past its bound: the server answered, but not with the file. The
            // caller decides what to tell the user.
            endWithFailure(reason());
            return;
    }
    // The signature is requested only after the file is complete. When the signature itself
    // completes, part differs from file_ and control falls through to store.
    if (part == file_ && withSignature_) {
        startPart(QUrl(fileUrl_.toString() + QStringLiteral(".sig")));
        if (busy_ != kDownloadRunning)
            endWithFailure(failure_);
        return;
    }
    store();
}

// Why the completed parts may not be stored, empty when they may.
QString DownloadClient::refusalOfParts() const {
    // signature_ is null when none was requested. FileDownload completes on any 2xx answer, so a
    // 206, for example, is refused only here.
    for (const FileDownload* part : {file_.data(), signature_.data()}) {
        if (part && onlyStatus200_ && part->status() != 200)
            return QStringLiteral("the server answered with status %1").arg(part->status());
    }
    if (!verified_)
        return QString();
    // Runs on the temporary files, before either one gets its final name.
    const SignatureStatus status =
        verifySignedFile(file_->temporaryPath(), signature_->temporaryPath(), webPublicKeyHex());
    return status == SignatureStatus::Verified ? QString() : signatureStatusText(status);
}

void DownloadClient::store() {
    if (const QString refusal = refusalOfParts(); !refusal.isEmpty()) {
        // Nothing refused stays on disk, not even until the parts go.
        for (FileDownload* part : {file_.data(), signature_.data()}) {
            if (part)
                QFile::remove(part->takeTemporaryFile());
        }
        endWithFailure(refusal);
        return;
    }
    // The signature first: between the two renames a reader sees a new signature with the old file,
    // which fails its check, never an unchecked pairing that passes.
    QStringList warnings;
    // A HEAD request has nothing to place; its empty temporary file goes with the part.
    if (!head_) {
        FileDownload* failed = nullptr;
        const auto place = [&](FileDownload* part, const QString& path) {
            const FilePlacement placed = part->moveTo(path);
            if (!placed)
                failed = part;
            else if (placed.isUnassured())
                warnings.append(placed.warning());
            return placed.isInPlace();
        };
        // If the signature cannot be placed, the file is not tried, and the older file stays as it
        // was.
        if (!signature_ || place(signature_, signaturePathOf(localPath_)))
            place(file_, localPath_);
        if (failed) {
            reportFileError(failed->failureText());
            endWithFailure(QStringLiteral("the file could not be written (") + failed->failureText() + u')');
            return;
        }
    }
    // Stored, whole: only its lasting through a power loss is not assured.
    const QPointer<DownloadClient> self(this);
    // The client may be destroyed while a message is up, hence the check of self after each one.
    // busy_ still says running here, so a wGet call made meanwhile gets Busy.
    for (const QString& warning : std::as_const(warnings)) {
        showMessage(warning, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
        if (!self)
            return;
    }
    // Deferred, because this code runs inside the part's own finished signal.
    file_->deleteLater();
    if (signature_)
        signature_->deleteLater();
    busy_ = kDownloadStored;
    emit finished(true);
}

void DownloadClient::endWithFailure(const QString& text) {
    failure_ = text;
    if (file_)
        file_->deleteLater();
    if (signature_)
        signature_->deleteLater();
    busy_ = kDownloadFailed;
    emit finished(false);
}

void DownloadClient::reportConnectionError(const QString& text) {
    failureReported_ = true;
    showMessage(QStringLiteral("Error Connecting\r\n\r\n") + text, MessageButtons::Ok,
                MessageIcon::Information, QStringLiteral("Connection Aborted!"));
}

void DownloadClient::reportFileError(const QString& text) {
    failureReported_ = true;
    showMessage(QStringLiteral("Error in wGet '%1' writing chunk to %2. length: %3.")
                    .arg(text, QDir::toNativeSeparators(localPath_))
                    .arg(length_),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

}  // namespace kestal
