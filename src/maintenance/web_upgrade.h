#pragma once
// The web upgrade: downloads the newest program and its signature, places the verified program as
// "kivoUpdate" in the program folder, asks, verifies once more, closes the link, starts the program
// with "/UPGRADE" and ends this one. The web upgrade window drives it and shows its texts.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace kestal {

class Downloader;
class SignedRead;

// done * 100 / total rounded halves to even, when total is positive and the result lies in 0..100.
std::optional<int> progressPercent(qint64 done, qint64 total);

class WebUpgrade : public QObject {
    Q_OBJECT
  public:
    explicit WebUpgrade(QObject* parent = nullptr);

    // The rights test; replaceable, because tests run with every right.
    std::function<bool(const QString& folder, const QString& programFile)> accessCheck;

    // "Upgrade": the rights, busy and key tests, the old downloads removed, the download started.
    void upgrade();
    // "cancel": stops the download; texts stay as they are.
    void cancel();

    Downloader& downloader() { return *downloader_; }

  signals:
    void statusChanged(const QString& text);
    void percentChanged(int percent);

  private:
    void readProgress(qint64 bytesRead, qint64 bytesExpected);
    void downloadComplete();
    bool placeVerifiedDownload(QString* whyNot);
    void upgradeFailed(const QString& reason = QString()) const;

    Downloader* downloader_;
    SignedRead* read_;
};

}  // namespace kestal
