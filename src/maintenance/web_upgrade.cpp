#include "web_upgrade.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "download_client.h"
#include "downloader.h"
#include "program_files.h"
#include "signature_check.h"
#include "tools_downloads.h"
#include "upgrade_launch.h"
#include "upgrade_swap.h"
#include "web_settings.h"

#include <QFile>
#include <cerrno>
#include <cstdio>

namespace kestal {

namespace {

// The signature's read runs beside the program's under a name of its own.
const QString kSignaturePropertyName = kUpgradePropertyName + QStringLiteral(".sig");

bool renameReplacing(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

std::optional<int> progressPercent(qint64 done, qint64 total) {
    if (total <= 0)
        return std::nullopt;
    const qint64 percent = roundHalfEven(static_cast<double>(done) * 100.0 / static_cast<double>(total));
    if (percent < 0 || percent > 100)
        return std::nullopt;
    return static_cast<int>(percent);
}

WebUpgrade::WebUpgrade(QObject* parent)
    : QObject(parent), accessCheck(canReplaceProgram), downloader_(new Downloader(this)) {
    downloader_->setObjectName(QStringLiteral("Downloader1"));
    connect(downloader_, &Downloader::DownloadProgress, this,
            [this](const QString&, const QString& name, qint64 read, qint64 expected, int) {
                readProgress(name, read, expected);
            });
    connect(downloader_, &Downloader::DownloadComplete, this,
            [this](const QString&, const QString& fileName, const QString& name) {
                readComplete(fileName, name);
            });
}

void WebUpgrade::upgrade() {
    if (!accessCheck(programFolder(), programPath(kProgramFileName))) {
        showMessage(
            QStringLiteral("Must be run as Administrator to upgrade version.  Right hand click on the "
                           "icon and choose 'Run as administrator'"),
            MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Require Admin"));
        return;
    }
    if (toolsDownloadClient().downloadBusy() == kDownloadRunning) {
        showMessage(QStringLiteral("Process busy"), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Information"));
        return;
    }
    emit statusChanged(QStringLiteral("Starting Update"));
    removeDownloadedProgram(kUpgradeFileName);
    removeDownloadedProgram(kUpdateFileName);
    programFile_.reset();
    signatureFile_.reset();
    const QString url = upgradeProgramUrl();
    if (!downloader_->Start(url, kReadAlwaysFromNetwork, kUpgradePropertyName) ||
        !downloader_->Start(url + QStringLiteral(".sig"), kReadAlwaysFromNetwork, kSignaturePropertyName)) {
        cancel();
        upgradeFailed();
        return;
    }
    emit statusChanged(QStringLiteral("Requesting data"));
}

void WebUpgrade::cancel() {
    downloader_->Cancel(kUpgradePropertyName);
    downloader_->Cancel(kSignaturePropertyName);
    // A read that completed already leaves nothing behind either.
    discardDownload();
}

void WebUpgrade::readProgress(const QString& propertyName, qint64 bytesRead, qint64 bytesExpected) {
    if (propertyName != kUpgradePropertyName)
        return;
    emit statusChanged(QStringLiteral("%1 of %2 bytes.").arg(bytesRead).arg(bytesExpected));
    if (const std::optional<int> percent = progressPercent(bytesRead, bytesExpected))
        emit percentChanged(*percent);
}

void WebUpgrade::readComplete(const QString& fileName, const QString& propertyName) {
    if (propertyName == kUpgradePropertyName)
        programFile_ = fileName;
    else if (propertyName == kSignaturePropertyName)
        signatureFile_ = fileName;
    else
        return;
    if (fileName.isEmpty()) {
        // Without either file there is nothing to verify: the other read is not waited for.
        cancel();
        upgradeFailed();
        return;
    }
    if (programFile_ && signatureFile_)
        downloadComplete();
}

void WebUpgrade::downloadComplete() {
    if (!placeVerifiedDownload()) {
        upgradeFailed();
        return;
    }
    if (showMessage(QStringLiteral("Download Complete. Press OK to upgrade."), MessageButtons::OkCancel,
                    MessageIcon::Question) != MessageAnswer::Ok)
        return;
    if (!launchVerifiedUpgrade(programPath(kUpdateFileName)))
        upgradeFailed();
}

// Only a program whose signature verifies is placed under the name the start-up swaps in; one that
// fails is deleted with its signature.
bool WebUpgrade::placeVerifiedDownload() {
    const QString program = programFile_.value_or(QString());
    const QString signature = signatureFile_.value_or(QString());
    if (verifySignedFile(program, signature, webPublicKeyHex()) != SignatureStatus::Verified) {
        discardDownload();
        return false;
    }
    programFile_.reset();
    signatureFile_.reset();
    const QString target = programPath(kUpdateFileName);
    return renameReplacing(signature, signaturePathOf(target)) && renameReplacing(program, target) &&
           makeExecutable(target);
}

void WebUpgrade::discardDownload() {
    for (const std::optional<QString>& file : {programFile_, signatureFile_}) {
        if (file && !file->isEmpty())
            QFile::remove(*file);
    }
    programFile_.reset();
    signatureFile_.reset();
}

void WebUpgrade::upgradeFailed() const {
    showMessage(QStringLiteral("Upgrade failed"), MessageButtons::Ok, MessageIcon::Critical);
}

}  // namespace kestal
