#pragma once
// "Download" of the web-site window: the page image for the connected bridge's type is read with its
// signature from the web server's "/software/bridge/" folder and, once verified, replaces the image of
// that name in the firmware folder; until then an older image stays as it was.
#include <QObject>
#include <QString>

namespace kestal {

class Downloader;
class SignedRead;

class WebSiteImageDownload : public QObject {
    Q_OBJECT
  public:
    explicit WebSiteImageDownload(QObject* parent = nullptr);
    ~WebSiteImageDownload() override;

    // Starts the download of the image of this bridge type, restarting one still running.
    void start(const QString& bridgeType);
    // The image file the last start fetches, and where it goes.
    QString imageFileName() const { return imageFileName_; }
    QString imagePath() const;

  signals:
    void statusChanged(const QString& text);
    void percentChanged(int percent);
    // The verified image is in place ("Download Complete." has been shown).
    void downloaded(const QString& path);

  private:
    void progress(qint64 bytesRead, qint64 bytesTotal);
    void arrived();

    Downloader* downloader_;
    SignedRead* read_;
    QString imageFileName_;
};

}  // namespace kestal
