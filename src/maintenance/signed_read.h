#pragma once
// A file and its detached signature ("<url>.sig") read side by side through one Downloader, under a
// property name and that name + ".sig". Only a pair whose signature verifies with the configured key is
// placed; a pair that fails, or half of one, leaves nothing behind. Without a key that could verify it,
// nothing is read; a signature longer than one fails its read at once.
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal {

class Downloader;

class SignedRead : public QObject {
    Q_OBJECT
  public:
    SignedRead(Downloader& downloader, QString propertyName, QObject* parent = nullptr);
    ~SignedRead() override;

    // Starts both reads, cancelling a pair still running and discarding one that arrived; a file past
    // `maxBytes` fails its read. False when no key could verify the pair (unusableKeyReason() says why)
    // or a read could not start; nothing runs then.
    bool start(const QString& url, qint64 maxBytes);
    // Stops both reads and removes what has arrived.
    void cancel();
    // Verifies the pair that arrived and renames the file to `target` and its signature beside it,
    // each replacing an older one. False when the pair does not verify or cannot be placed; what
    // arrived is removed then.
    bool placeVerified(const QString& target);
    // Why the last start, read or placing failed, as the end of a sentence that tells the user ("the
    // signature does not match the configured key"); empty when nothing failed.
    QString failureReason() const { return failure_; }
    // After a placing: the words for each file placed whose folder the system refused to sync (the pair
    // is in place, whole; only its lasting through a power loss is not assured).
    const QStringList& placingWarnings() const { return warnings_; }

  signals:
    // The file's read moved on (the signature's is not told).
    void progress(qint64 bytesRead, qint64 bytesExpected);
    // Both files have arrived: placeVerified() may be called.
    void arrived();
    // A read ended without its file; the other is cancelled and nothing is kept.
    void failed();

  private:
    void readComplete(const QString& fileName, const QString& propertyName);
    void discard();

    Downloader& downloader_;
    QString fileProperty_;
    QString signatureProperty_;
    // The temporary files of the file and its signature, once each read has completed.
    std::optional<QString> file_;
    std::optional<QString> signature_;
    QString failure_;
    QStringList warnings_;
};

}  // namespace kestal
