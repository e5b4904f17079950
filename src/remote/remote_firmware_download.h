#pragma once
// "upgrade" of the remote configuration window: the newest remote firmware that the maker's web server
// offers is fetched with its signature into the program's "firmware" folder. Only a file that came
// whole with status 200, within the size limit, and whose signature verifies ever takes the firmware's
// name; the window then hands it to the firmware window for the serial boot-loader upgrade.
#include <QObject>
#include <QString>
#include <optional>

namespace kestal {

class DownloadClient;

// The server's folder of the remote's firmware files.
inline const QString kRemoteFirmwareServerFolder = QStringLiteral("/software/KVHS");
// The program's folder of downloaded firmware, under the program folder.
inline const QString kFirmwareFolderName = QStringLiteral("firmware");
// A remote firmware file is a few hundred kilobytes of hex text.
inline constexpr qint64 kMaxRemoteFirmwareBytes = 4 * 1024 * 1024;
// A latest version of this or less offers no file.
inline constexpr qint32 kNoRemoteFirmwareVersion = 10000;

// "KVHS_V", major, minor and revision without leading zeros, "e.hex": 10203 gives KVHS_V123e.hex.
QString remoteFirmwareFileName(qint32 version);

// Makes the firmware folder; one that exists already is fine. Otherwise the failure's description.
std::optional<QString> makeFirmwareFolder();

class RemoteFirmwareDownload : public QObject {
    Q_OBJECT
  public:
    explicit RemoteFirmwareDownload(QObject* parent = nullptr);
    ~RemoteFirmwareDownload() override;

    // Makes the folder, refreshes the latest version from the web server and starts the download of its
    // file, abandoning one still running. False when nothing was started (the folder failed and said
    // so, or no version above 10000 is offered).
    bool start();
    bool isRunning() const;
    // The firmware file of the last download started.
    QString localPath() const { return localPath_; }

  signals:
    // The verified file is in place.
    void downloaded(const QString& path);
    // The download failed; the message has been shown and nothing was kept.
    void failed();

  private:
    void downloadFinished(bool stored);

    DownloadClient* client_;
    QString fileName_;
    QString localPath_;
};

}  // namespace kestal
