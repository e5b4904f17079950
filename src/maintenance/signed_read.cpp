/*
 * Fetches a file and its signature as two reads that share one Downloader and are told apart by
 * property name. start() begins both, readComplete() notes each temporary file and emits arrived()
 * once both are there, and placeVerified() then checks the pair and moves it to the target. Until
 * that placing the object owns the temporary files, and cancel(), a new start() or the destructor
 * deletes them.
 */
#include "signed_read.h"

#include "common/staged_file.h"
#include "downloader.h"
#include "signature_check.h"
#include "web_settings.h"

#include <QFile>

namespace kestal {

SignedRead::SignedRead(Downloader& downloader, QString propertyName, QObject* parent)
    : QObject(parent),
      downloader_(downloader),
      fileProperty_(std::move(propertyName)),
      signatureProperty_(fileProperty_ + QStringLiteral(".sig")) {
    connect(&downloader_, &Downloader::DownloadProgress, this,
            [this](const QString&, const QString& name, qint64 read, qint64 expected, int) {
                if (name == fileProperty_)
                    emit progress(read, expected);
            });
    connect(&downloader_, &Downloader::DownloadComplete, this,
            [this](const QString&, const QString& fileName, const QString& name) {
                readComplete(fileName, name);
            });
}

SignedRead::~SignedRead() {
    discard();
}

bool SignedRead::start(const QString& url, qint64 maxBytes) {
    cancel();
    // The key is tested after the old pair was cancelled, so a refused start leaves no earlier
    // pair that could still be placed.
    failure_ = unusableKeyReason();
    if (!failure_.isEmpty())
        return false;
    if (downloader_.Start(url, kReadAlwaysFromNetwork, fileProperty_, maxBytes) &&
        downloader_.Start(url + QStringLiteral(".sig"), kReadAlwaysFromNetwork, signatureProperty_,
                          kSignatureBytes))
        return true;
    // The file's read is asked first; an empty reason there is taken to mean that the signature's
    // read could not start.
    failure_ = downloader_.failureOf(fileProperty_);
    if (failure_.isEmpty())
        failure_ = downloader_.failureOf(signatureProperty_);
    cancel();
    return false;
}

void SignedRead::cancel() {
    downloader_.Cancel(fileProperty_);
    downloader_.Cancel(signatureProperty_);
    discard();
}

// An unset member means that its read has not completed, an empty name that the read ended without
// a file. Reads under other names on the same downloader are ignored.
void SignedRead::readComplete(const QString& fileName, const QString& propertyName) {
    if (propertyName == fileProperty_)
        file_ = fileName;
    else if (propertyName == signatureProperty_)
        signature_ = fileName;
    else
        return;
    if (fileName.isEmpty()) {
        failure_ = downloader_.failureOf(propertyName);
        if (propertyName == signatureProperty_)
            failure_ = signatureFileFailure(failure_);
        // Without either file there is nothing to verify: the other read is not waited for.
        cancel();
        emit failed();
        return;
    }
    if (file_ && signature_)
        emit arrived();
}

bool SignedRead::placeVerified(const QString& target) {
    const QString file = file_.value_or(QString());
    const QString signature = signature_.value_or(QString());
    // Without a whole pair nothing is verified, and the call fails as Unreadable.
    const SignatureStatus status = file.isEmpty() || signature.isEmpty()
                                       ? SignatureStatus::Unreadable
                                       : verifySignedFile(file, signature, webPublicKeyHex());
    if (status != SignatureStatus::Verified) {
        failure_ = signatureStatusText(status);
        discard();
        return false;
    }
    // From here only the local copies hold the paths, so a later cancel() or the destructor does
    // not touch files that are being placed.
    file_.reset();
    signature_.reset();
    // Each is on the disk before it takes its name.
    warnings_.clear();
    bool placed = true;
    // The signature goes first, so the new file does not take its name before its signature has.
    // If the signature cannot be placed, the loop ends before the target is touched.
    for (const auto& [staging, path] :
         {std::pair(signature, signaturePathOf(target)), std::pair(file, target)}) {
        const FilePlacement placing = placeStaged(staging, path);
        placed = placing.isInPlace();
        if (!placed)
            break;
        if (placing.isUnassured())
            warnings_.append(placing.warning());
    }
    if (placed)
        return true;
    warnings_.clear();
    failure_ = QStringLiteral("the file could not be placed as ") + target;
    // discard() no longer knows these paths, so what is left under the temporary names is removed
    // through the local copies.
    QFile::remove(file);
    QFile::remove(signature);
    return false;
}

void SignedRead::discard() {
    for (const std::optional<QString>& path : {file_, signature_}) {
        if (path && !path->isEmpty())
            QFile::remove(*path);
    }
    file_.reset();
    signature_.reset();
}

}  // namespace kestal
