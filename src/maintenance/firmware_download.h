#pragma once
// The firmware downloads of the device windows (time clock, hand-held remote): the newest firmware of
// one device that the maker's web server offers is fetched with its signature into the program's
// "firmware" folder. Only a file that came whole with status 200, within the size limit, and whose
// signature verifies ever takes the firmware's name; an earlier file stays until then.
#include "common/message_box.h"

#include <QObject>
#include <QString>
#include <optional>

namespace kestal {

class DownloadClient;

// The program's folder of downloaded firmware, under the program folder.
inline const QString kFirmwareFolderName = QStringLiteral("firmware");
// A latest version of this or less offers no file.
inline constexpr qint32 kNoFirmwareRelease = 10000;

// One device's firmware on the server.
struct FirmwareSource {
    // The server's folder of the device's files ("/software/KVHS").
    QString serverFolder;
    // The file name before the version ("KVHS_V").
    QString filePrefix;
    // The version check's latest version of the device; none: the folder is made and the versions
    // refreshed, and nothing is downloaded.
    const qint32* latestVersion = nullptr;
    qint64 maxBytes = 0;
    // The version check before the download shows its own failures.
    bool checkShowsErrors = true;
    // How a refused download is told.
    QString failureTitle;
    MessageIcon failureIcon = MessageIcon::Exclamation;
    // A download not finished this long after its start is abandoned (0: no deadline).
    qint64 deadlineMs = 0;
    // The refusal's text, %1 the file name and %2 the reason; empty: the common text.
    QString failureText;
    // When set, a folder that cannot be made is told by this text (%1 the folder) with this title and
    // OK only; otherwise by the system's description.
    QString folderFailureText;
    QString folderFailureTitle;
};

// prefix, major, minor and revision without leading zeros, "e.hex": ("KVHS_V", 10203) gives
// KVHS_V123e.hex.
QString firmwareFileName(const QString& prefix, qint32 version);

// Makes the firmware folder; one that exists already is fine. Otherwise the failure's description and
// the folder's path.
std::optional<QString> makeFirmwareFolder();

class FirmwareDownload : public QObject {
    Q_OBJECT
  public:
    explicit FirmwareDownload(FirmwareSource source, QObject* parent = nullptr);
    ~FirmwareDownload() override;

    // Makes the folder, refreshes the latest version from the web server and starts the download of its
    // file, abandoning one still running. False when nothing was started (the folder failed and said
    // so, no version above 10000 is offered, or no key could verify the file: that is told and failed()
    // emitted).
    bool start();
    bool isRunning() const;
    // Stops a running download; nothing of it is kept and nothing is told.
    void abort();
    // Whether the last start() stopped because no version above 10000 is offered (or none is asked).
    bool noReleaseOffered() const { return noReleaseOffered_; }
    // The firmware file of the last download started.
    QString localPath() const { return localPath_; }

  signals:
    // The verified file is in place.
    void downloaded(const QString& path);
    // The download failed; the message has been shown and nothing was kept.
    void failed();

  private:
    void downloadFinished(bool stored);
    void deadlinePassed(quint64 attempt);
    void tellFailure(const QString& reason);

    FirmwareSource source_;
    DownloadClient* client_;
    QString fileName_;
    QString localPath_;
    bool noReleaseOffered_ = false;
    // Counts starts, so that the deadline of an earlier download leaves a later one alone.
    quint64 attempt_ = 0;
};

}  // namespace kestal
