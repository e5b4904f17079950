#pragma once
// One HTTP request whose body goes to a temporary file in the target folder. The file is complete only
// after a 2xx answer whose length matches its Content-Length (when it gives one); the caller then
// renames it into place, so a failed download never touches the file it was meant to replace. Counts
// are 64-bit. A download that receives nothing for kDownloadStallMs on the program clock fails, and so
// does one whose body passes its bound, as soon as its length or its bytes show it. The body goes to
// the file as it arrives, so memory stays the same whatever its size.
#include "common/staged_file.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkReply;
class QTemporaryFile;

namespace kestal {

inline constexpr qint64 kDownloadStallMs = 30000;

class FileDownload : public QObject {
    Q_OBJECT
  public:
    enum class Method { Get, Head };
    enum class Outcome {
        Running,
        Complete,
        HttpError,     // the server answered with a status other than 2xx
        ShortBody,     // the connection ended before Content-Length bytes arrived
        NetworkError,  // the connection failed, dropped or stalled
        FileError,     // the temporary file could not be created or written
        TooLarge,      // the body is longer than the bound
        Aborted,
    };

    // `maxBytes` bounds the body; 0 bounds it by webMaxProgramBytes(), the largest file the server has.
    FileDownload(QUrl url, QString folder, Method method, QByteArray userAgent, qint64 maxBytes,
                 QObject* parent = nullptr);
    ~FileDownload() override;

    // Creates the temporary file and sends the request. False (outcome FileError) when the file cannot
    // be created; nothing is sent then and finished() is not emitted.
    bool start();
    // Stops the request without finished(); the temporary file is removed.
    void abort();

    Outcome outcome() const { return outcome_; }
    // What went wrong, in the words of the network layer or the file system.
    QString failureText() const { return failureText_; }
    // Why the download failed, as the end of a sentence that tells the user ("the server could not be
    // reached (Connection refused)", "the file is too large (more than 4096 bytes)"); empty unless it failed.
    QString failureReason() const;
    qint64 received() const { return received_; }
    // The answer's Content-Length, -1 when it gave none.
    qint64 contentLength() const { return contentLength_; }
    int status() const { return status_; }
    const QUrl& url() const { return url_; }

    // The completed data's temporary file (empty unless Complete).
    QString temporaryPath() const;
    // Moves the completed data to `path`, replacing a file there in one step. Not in place when not
    // Complete or the rename failed.
    FilePlacement moveTo(const QString& path);
    // Hands the temporary file to the caller: it is no longer removed with this object.
    QString takeTemporaryFile();

  signals:
    // After each piece of the body, and once when the header has arrived.
    void progress(qint64 received, qint64 contentLength, int status);
    // Once, when the request has ended other than by abort().
    void finished();

  private:
    void readBody();
    void headerArrived();
    void replyFinished();
    void fail(Outcome outcome, const QString& text);
    void failTooLarge();
    void armStallDeadline();
    void scheduleStallCheck(qint64 atMs);
    void discardFile();

    QUrl url_;
    QString folder_;
    Method method_;
    QByteArray userAgent_;
    qint64 maxBytes_;
    std::unique_ptr<QTemporaryFile> file_;
    QPointer<QNetworkReply> reply_;
    Outcome outcome_ = Outcome::Running;
    QString failureText_;
    qint64 received_ = 0;
    // Body bytes of an error page, which are read and dropped.
    qint64 discardedBytes_ = 0;
    qint64 contentLength_ = -1;
    int status_ = 0;
    qint64 lastActivityMs_ = 0;
    bool stallCheckPending_ = false;
};

}  // namespace kestal
