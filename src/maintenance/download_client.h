#pragma once
// The program's file download client: one download at a time from the maker's web server into a
// folder, with public state that windows poll (busy state, expected and received bytes) and a progress
// signal. Every later download of a file (program, firmware) uses its own instance of this class.
//
// The body goes to a temporary file beside the target and replaces the target only when the server
// answered 2xx with the whole body, so a failed download leaves an older file as it was. Optionally the
// file's signature "<name>.sig" is fetched too, and then the two are stored together or not at all; a
// download meant to be flashed or run can also be stored only once its signature verifies, and is not
// even started while no key could verify it. Every body has a bound, checked as its bytes arrive: a
// signature's is its 64 bytes.
#include "web_request.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace kestal {

class FileDownload;

// downloadBusy() values.
inline constexpr int kDownloadIdle = 0;     // no download since the client was made
inline constexpr int kDownloadRunning = 1;  // a download is running
inline constexpr int kDownloadStored = 2;   // the last download is stored
inline constexpr int kDownloadFailed = -1;  // the last download failed or was aborted

// requestKind of wGet: a GET; any other value asks only for the header (HEAD).
inline constexpr int kRequestGet = 1;

struct WgetOptions {
    // The local file's name when it differs from the name on the server.
    QString localName;
    // Also fetch "<name>.sig" from the same folder on the server, stored as "<local name>.sig".
    bool withSignature = false;
    // Fetch the signature and store the two only when the file verifies against it with the configured
    // key; otherwise nothing is stored and lastFailure() says why. Without a usable key nothing starts.
    bool verified = false;
    // Only answers with status 200 count (another 2xx answer fails the download).
    bool onlyStatus200 = false;
    // A larger file fails the download as soon as its length or its bytes show it (0: the bound of the
    // program download, the largest file on the server).
    qint64 maxBytes = 0;
};

// A name that may be joined to a folder: not empty, no path separator, no "..", no leading dot.
bool isSafeFileName(const QString& name);

class DownloadClient : public QObject {
    Q_OBJECT
  public:
    // KeyMissing: a verified download without a key that could verify it; lastFailure() says why.
    enum class StartResult { Started, Busy, UnsafeName, FolderFailed, FileFailed, KeyMissing };

    explicit DownloadClient(QByteArray userAgent = kUpgradeUserAgent, QObject* parent = nullptr);
    ~DownloadClient() override;

    // Starts a download of `url` + "/" + `fileName` (blanks sent as "%20") into `folderPath`, which is
    // created when missing, and returns at once. A HEAD request (requestKind other than kRequestGet)
    // only reads the length and stores nothing. Ignored while a download runs.
    StartResult wGet(const QString& url, const QString& fileName, const QString& folderPath, int requestKind,
                     const WgetOptions& options = {});
    // Stops the running download; nothing is stored.
    void wGetAbort();

    int downloadBusy() const { return busy_; }
    // The last Content-Length the server gave (kept when an answer gives none), 0 before any.
    qint64 downloadLength() const { return length_; }
    // Body bytes of the file received so far in the current or last download.
    qint64 downloadReceived() const { return received_; }
    // The local file of the current or last download.
    QString localPath() const { return localPath_; }
    // Why the last download failed, empty when it did not.
    QString lastFailure() const { return failure_; }
    // The client has shown a message about the last failure (a connection or file error); the other
    // failures are the caller's to tell.
    bool failureReported() const { return failureReported_; }

  signals:
    void progress(qint64 received, qint64 length);
    // The download ended: stored (downloadBusy() is kDownloadStored) or not (kDownloadFailed).
    void finished(bool stored);

  private:
    void startPart(const QUrl& url);
    void partFinished();
    void partProgress(FileDownload* part, qint64 received, qint64 length);
    void store();
    QString refusalOfParts() const;
    void endWithFailure(const QString& text);
    void reportConnectionError(const QString& text);
    void reportFileError(const QString& text);

    QByteArray userAgent_;
    int busy_ = kDownloadIdle;
    qint64 length_ = 0;
    qint64 received_ = 0;
    bool head_ = false;
    bool withSignature_ = false;
    bool verified_ = false;
    bool onlyStatus200_ = false;
    qint64 maxBytes_ = 0;
    bool failureReported_ = false;
    QUrl fileUrl_;
    QString localPath_;
    QString failure_;
    QPointer<FileDownload> file_;
    QPointer<FileDownload> signature_;
};

}  // namespace kestal
