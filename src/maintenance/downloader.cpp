/*
 * Runs several FileDownloads side by side, keyed by name, and hands each finished temporary file
 * to whoever receives DownloadComplete. Three maps under the same key hold the state: running_ the
 * active reads, leftovers_ the files not known to be taken, failures_ the reasons for reads that
 * brought none. Start clears the name's old entries, and readFinished moves it from running_ to
 * one of the other two.
 */
#include "downloader.h"

#include "common/settings.h"
#include "file_download.h"

#include <QFile>

namespace kestal {

Downloader::Downloader(QObject* parent, QByteArray userAgent)
    : QObject(parent), userAgent_(std::move(userAgent)) {}

Downloader::~Downloader() {
    // Reads still running end here without a DownloadComplete.
    for (const QPointer<FileDownload>& read : std::as_const(running_))
        delete read;
    for (const QString& path : std::as_const(leftovers_))
        QFile::remove(path);
}

QString Downloader::folder() const {
    return folder_.isEmpty() ? programFolder() : folder_;
}

bool Downloader::Start(const QString& url, int readOptions, const QString& propertyName, qint64 maxBytes) {
    // An empty property name makes the URL the key, while the signals still carry the empty name.
    const QString name = propertyName.isEmpty() ? url : propertyName;
    Cancel(name);
    removeLeftover(name);
    // Nothing is cached, so every read comes from the server whatever the options say.
    Q_UNUSED(readOptions);
    auto* read = new FileDownload(QUrl(url), folder(), FileDownload::Method::Get, userAgent_, maxBytes, this);
    connect(read, &FileDownload::progress, this,
            [this, url, propertyName](qint64 received, qint64 length, int status) {
                // A length of -1, meaning none was given, is passed on as 0.
                emit DownloadProgress(url, propertyName, received, qMax<qint64>(length, 0), status);
            });
    connect(read, &FileDownload::finished, this,
            [this, read, url, name, propertyName] { readFinished(read, url, name, propertyName); });
    failures_.remove(name);
    if (!read->start()) {
        failures_.insert(name, read->failureReason());
        delete read;
        return false;
    }
    running_.insert(name, read);
    return true;
}

void Downloader::Cancel(const QString& propertyName) {
    const QPointer<FileDownload> read = running_.take(propertyName);
    delete read;
}

bool Downloader::isRunning(const QString& propertyName) const {
    return !running_.value(propertyName).isNull();
}

void Downloader::readFinished(FileDownload* read, const QString& target, const QString& name,
                              const QString& propertyName) {
    running_.remove(name);
    // takeTemporaryFile gives an empty path unless the read completed, so a partly received body
    // counts as a failure.
    const QString fileName = read->received() > 0 ? read->takeTemporaryFile() : QString();
    read->deleteLater();
    if (!fileName.isEmpty())
        leftovers_.insert(name, fileName);
    else if (read->outcome() == FileDownload::Outcome::Complete)
        failures_.insert(name, QStringLiteral("the server sent an empty file"));
    else
        failures_.insert(name, read->failureReason());
    // A receiver may destroy this control during the signal; members are touched afterwards only
    // if it still exists.
    const QPointer<Downloader> self(this);
    emit DownloadComplete(target, fileName, propertyName);
    if (!self)
        return;
    // A receiver that moved the file has taken it; one it left stays until the name's next read.
    if (!fileName.isEmpty() && !QFile::exists(fileName))
        leftovers_.remove(name);
}

void Downloader::removeLeftover(const QString& name) {
    const QString path = leftovers_.take(name);
    if (!path.isEmpty())
        QFile::remove(path);
}

}  // namespace kestal
