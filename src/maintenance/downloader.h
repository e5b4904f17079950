#pragma once
// The asynchronous download control windows place like any other control: reads of URLs run side by
// side in the background, each known by a property name, and report progress and completion as
// signals. A read's data lands in a temporary file in the control's folder (the program folder unless
// set), so the receiver's move of it is a rename. The file is the receiver's to move during
// DownloadComplete; one left in place is removed at the next read of that name or with the control.
#include "web_request.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace kestal {

class FileDownload;

// Read option: always fetch from the server, never from a cache.
inline constexpr int kReadAlwaysFromNetwork = 16;

class Downloader : public QObject {
    Q_OBJECT
  public:
    explicit Downloader(QObject* parent = nullptr, QByteArray userAgent = kUpgradeUserAgent);
    ~Downloader() override;

    // The folder of the temporary files; empty means the program folder.
    void setFolder(const QString& folder) { folder_ = folder; }
    QString folder() const;

    // Starts a read of `url` under `propertyName` (the URL when it is empty); a running read of that name
    // is cancelled first. False when the read could not start (its temporary file cannot be made). A
    // body past `maxBytes` (0: the bound of the program download) fails the read as its bytes arrive.
    bool Start(const QString& url, int readOptions, const QString& propertyName, qint64 maxBytes = 0);
    // Cancels the read of that name, without a completion; a name with no running read is ignored.
    void Cancel(const QString& propertyName);
    // Whether a read of that name is running.
    bool isRunning(const QString& propertyName) const;
    // Why the last read of that name brought no file (or could not start), as the end of a sentence
    // that tells the user; empty when it brought one.
    QString failureOf(const QString& propertyName) const { return failures_.value(propertyName); }

  signals:
    // bytesExpected is 0 while the server has given no length; status is the HTTP status (0 before the
    // answer's header).
    void DownloadProgress(const QString& target, const QString& propertyName, qint64 bytesRead,
                          qint64 bytesExpected, int status);
    // fileName is the temporary file with the data, empty when the read failed or brought no byte.
    void DownloadComplete(const QString& target, const QString& fileName, const QString& propertyName);

  private:
    void readFinished(FileDownload* read, const QString& target, const QString& name,
                      const QString& propertyName);
    void removeLeftover(const QString& name);

    QString folder_;
    QByteArray userAgent_;
    QHash<QString, QPointer<FileDownload>> running_;
    QHash<QString, QString> leftovers_;
    QHash<QString, QString> failures_;
};

}  // namespace kestal
