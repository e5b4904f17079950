/*
 * Fetches the newest firmware of one device and reports the result by signal. start() makes the
 * folder, refreshes the offered version with checkLatest, derives the file name from it and hands
 * the transfer to the DownloadClient. The client's finished signal then leads to downloaded() or
 * failed(), unless the deadline passes first and ends the transfer itself. A successful start()
 * and every abort() raise attempt_, by which a deadline knows whether its download is still the
 * current one.
 */
#include "firmware_download.h"

#include "common/clock.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "download_client.h"
#include "version_check.h"
#include "web_settings.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <filesystem>
#include <system_error>

namespace kestal {

// The parts are joined without padding: 21005 splits into 2, 10 and 5, so the name ends in
// 2105e.hex.
QString firmwareFileName(const QString& prefix, qint32 version) {
    const qint64 major = version / 10000;
    const qint64 minor = version % 10000 / 100;
    const qint64 revision = version % 100;
    return prefix + plainNumber(major) + plainNumber(minor) + plainNumber(revision) + QStringLiteral("e.hex");
}

std::optional<QString> makeFirmwareFolder() {
    const QString path = programPath(kFirmwareFolderName);
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    // An entry that already has this name may be a plain file, so is_directory decides in both
    // cases; when it cannot tell, the result is "not a directory".
    if (error == std::errc::file_exists || !error) {
        std::error_code ignored;
        error = std::filesystem::is_directory(folder, ignored)
                    ? std::error_code()
                    : std::make_error_code(std::errc::not_a_directory);
    }
    if (!error)
        return std::nullopt;
    return QString::fromLocal8Bit(error.message()) + QStringLiteral(": ") + QDir::toNativeSeparators(path);
}

FirmwareDownload::FirmwareDownload(FirmwareSource source, QObject* parent)
    : QObject(parent), source_(std::move(source)), client_(new DownloadClient(kFirmwareUserAgent, this)) {
    connect(client_, &DownloadClient::finished, this, &FirmwareDownload::downloadFinished);
}

FirmwareDownload::~FirmwareDownload() = default;

bool FirmwareDownload::start() {
    noReleaseOffered_ = false;
    if (const std::optional<QString> failure = makeFirmwareFolder()) {
        if (source_.folderFailureText.isEmpty())
            showMessage(*failure);
        else
            showMessage(
                source_.folderFailureText.arg(QDir::toNativeSeparators(programPath(kFirmwareFolderName))),
                MessageButtons::Ok, MessageIcon::None, source_.folderFailureTitle);
        return false;
    }
    // Should this object be destroyed during checkLatest, the guarded pointer turns null and
    // start() leaves without touching a member.
    QPointer<FirmwareDownload> self(this);
    checkLatest(source_.checkShowsErrors, true);
    if (!self)
        return false;
    // Tested only after checkLatest, which refreshes the version that the pointer leads to.
    if (!source_.latestVersion || *source_.latestVersion <= kNoFirmwareRelease) {
        noReleaseOffered_ = true;
        return false;
    }
    // A new start replaces a download still running, as a new connection would.
    client_->wGetAbort();
    fileName_ = firmwareFileName(source_.filePrefix, *source_.latestVersion);
    const QString folder = programPath(kFirmwareFolderName);
    localPath_ = QDir(folder).filePath(fileName_);
    WgetOptions options;
    options.verified = true;
    options.onlyStatus200 = true;
    options.maxBytes = source_.maxBytes;
    const DownloadClient::StartResult started =
        client_->wGet(webServerUrl() + source_.serverFolder, fileName_, folder, kRequestGet, options);
    if (started == DownloadClient::StartResult::KeyMissing) {
        // Told at once: it would have been refused after the download.
        tellFailure(client_->lastFailure());
        emit failed();
        return false;
    }
    if (started != DownloadClient::StartResult::Started)
        return false;
    const quint64 attempt = ++attempt_;
    // The number is captured by value: once download 2 has replaced download 1, the deadline of 1
    // finds attempt_ at 2 and does nothing.
    if (source_.deadlineMs > 0)
        clock().callAt(clock().nowMs() + source_.deadlineMs, this,
                       [this, attempt] { deadlinePassed(attempt); });
    return true;
}

bool FirmwareDownload::isRunning() const {
    return client_->downloadBusy() == kDownloadRunning;
}

void FirmwareDownload::abort() {
    // Outdates a pending deadline, so it tells no failure after a deliberate stop.
    ++attempt_;
    client_->wGetAbort();
}

void FirmwareDownload::deadlinePassed(quint64 attempt) {
    if (attempt != attempt_ || !isRunning())
        return;
    // Stopped before the message, so the transfer does not go on while the message is shown.
    client_->wGetAbort();
    tellFailure(QStringLiteral("the server did not send it in time"));
    emit failed();
}

void FirmwareDownload::tellFailure(const QString& reason) {
    // QString::arg would not do here: it fills the lowest marker present, so a text with only %2
    // would receive the file name instead of the reason.
    QString text = source_.failureText.isEmpty()
                       ? QStringLiteral("The firmware file %1 was not downloaded: %2.")
                       : source_.failureText;
    // Replaced one by one: a text may use the reason alone.
    text.replace(QStringLiteral("%1"), fileName_).replace(QStringLiteral("%2"), reason);
    showMessage(text, MessageButtons::Ok, source_.failureIcon, source_.failureTitle);
}

void FirmwareDownload::downloadFinished(bool stored) {
    if (stored) {
        emit downloaded(localPath_);
        return;
    }
    // A failure the client has already shown is not told twice, but failed() is emitted either
    // way.
    if (!client_->failureReported())
        tellFailure(client_->lastFailure());
    emit failed();
}

}  // namespace kestal
