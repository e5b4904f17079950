#include "remote_firmware_download.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "maintenance/download_client.h"
#include "maintenance/latest_versions.h"
#include "maintenance/version_check.h"
#include "maintenance/web_settings.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <filesystem>
#include <system_error>

namespace kestal {

QString remoteFirmwareFileName(qint32 version) {
    const qint64 major = version / 10000;
    const qint64 minor = version % 10000 / 100;
    const qint64 revision = version % 100;
    return QStringLiteral("KVHS_V") + plainNumber(major) + plainNumber(minor) + plainNumber(revision) +
           QStringLiteral("e.hex");
}

std::optional<QString> makeFirmwareFolder() {
    const std::filesystem::path folder(QFile::encodeName(programPath(kFirmwareFolderName)).toStdString());
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error == std::errc::file_exists || !error) {
        std::error_code ignored;
        error = std::filesystem::is_directory(folder, ignored)
                    ? std::error_code()
                    : std::make_error_code(std::errc::not_a_directory);
    }
    if (!error)
        return std::nullopt;
    return QString::fromLocal8Bit(error.message());
}

RemoteFirmwareDownload::RemoteFirmwareDownload(QObject* parent)
    : QObject(parent), client_(new DownloadClient(kFirmwareUserAgent, this)) {
    connect(client_, &DownloadClient::finished, this, &RemoteFirmwareDownload::downloadFinished);
}

RemoteFirmwareDownload::~RemoteFirmwareDownload() = default;

bool RemoteFirmwareDownload::start() {
    if (const std::optional<QString> failure = makeFirmwareFolder()) {
        showMessage(*failure);
        return false;
    }
    QPointer<RemoteFirmwareDownload> self(this);
    checkLatest(true, true);
    if (!self || gLatestRemoteVersion <= kNoRemoteFirmwareVersion)
        return false;
    // A new start replaces a download still running, as a new connection would.
    client_->wGetAbort();
    fileName_ = remoteFirmwareFileName(gLatestRemoteVersion);
    const QString folder = programPath(kFirmwareFolderName);
    localPath_ = QDir(folder).filePath(fileName_);
    WgetOptions options;
    options.verified = true;
    options.onlyStatus200 = true;
    options.maxBytes = kMaxRemoteFirmwareBytes;
    const DownloadClient::StartResult started =
        client_->wGet(webServerUrl() + kRemoteFirmwareServerFolder, fileName_, folder, kRequestGet, options);
    return started == DownloadClient::StartResult::Started;
}

bool RemoteFirmwareDownload::isRunning() const {
    return client_->downloadBusy() == kDownloadRunning;
}

void RemoteFirmwareDownload::downloadFinished(bool stored) {
    if (stored) {
        emit downloaded(localPath_);
        return;
    }
    if (!client_->failureReported())
        showMessage(QStringLiteral("The firmware file %1 was not downloaded: %2.")
                        .arg(fileName_, client_->lastFailure()),
                    MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
    emit failed();
}

}  // namespace kestal
