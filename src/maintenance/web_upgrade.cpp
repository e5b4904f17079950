/*
 * Takes the program upgrade from the user's click to the start of the new program. upgrade() makes
 * its checks, clears old files and starts the signed read, then returns. From there the signals of
 * read_ drive the rest: progress goes out as text and percent, arrival leads to placing, the
 * question and the launch, and failure ends in a message box.
 */
#include "web_upgrade.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "download_client.h"
#include "downloader.h"
#include "program_files.h"
#include "signature_check.h"
#include "signed_read.h"
#include "tools_downloads.h"
#include "upgrade_launch.h"
#include "upgrade_swap.h"
#include "web_settings.h"

namespace kestal {

std::optional<int> progressPercent(qint64 done, qint64 total) {
    if (total <= 0)
        return std::nullopt;
    // 1 of 8 bytes is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38. 150 bytes of an
    // announced 100 give no value, so the caller leaves its bar alone.
    const qint64 percent = roundHalfEven(static_cast<double>(done) * 100.0 / static_cast<double>(total));
    if (percent < 0 || percent > 100)
        return std::nullopt;
    return static_cast<int>(percent);
}

// read_ is built from *downloader_, so downloader_ has to be declared before it in the class:
// members are initialized in the order of their declaration, not of this list.
WebUpgrade::WebUpgrade(QObject* parent)
    : QObject(parent),
      accessCheck(canReplaceProgram),
      downloader_(new Downloader(this)),
      read_(new SignedRead(*downloader_, kUpgradePropertyName, this)) {
    downloader_->setObjectName(QStringLiteral("Downloader1"));
    connect(read_, &SignedRead::progress, this, &WebUpgrade::readProgress);
    connect(read_, &SignedRead::arrived, this, &WebUpgrade::downloadComplete);
    connect(read_, &SignedRead::failed, this, [this] { upgradeFailed(read_->failureReason()); });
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
    // A program that no key can verify would be refused once downloaded: it is not downloaded at all.
    if (const QString reason = unusableKeyReason(); !reason.isEmpty()) {
        upgradeFailed(reason);
        return;
    }
    emit statusChanged(QStringLiteral("Starting Update"));
    // Both names are cleared before the new read starts, so that a program from an earlier run is
    // not taken for the result of this one.
    removeDownloadedProgram(kUpgradeFileName);
    removeDownloadedProgram(kUpdateFileName);
    if (!read_->start(upgradeProgramUrl(), webMaxProgramBytes())) {
        upgradeFailed(read_->failureReason());
        return;
    }
    emit statusChanged(QStringLiteral("Requesting data"));
}

void WebUpgrade::cancel() {
    // A read that completed already leaves nothing behind either.
    read_->cancel();
}

void WebUpgrade::readProgress(qint64 bytesRead, qint64 bytesExpected) {
    emit statusChanged(QStringLiteral("%1 of %2 bytes.").arg(bytesRead).arg(bytesExpected));
    if (const std::optional<int> percent = progressPercent(bytesRead, bytesExpected))
        emit percentChanged(*percent);
}

void WebUpgrade::downloadComplete() {
    QString whyNot;
    if (!placeVerifiedDownload(&whyNot)) {
        upgradeFailed(whyNot);
        return;
    }
    // The program is in place, whole: only its lasting through a power loss is not assured.
    const QStringList warnings = read_->placingWarnings();
    for (const QString& warning : warnings)
        showMessage(warning, MessageButtons::Ok, MessageIcon::Exclamation);
    // Any answer but OK starts nothing and leaves the placed program where it is.
    if (showMessage(QStringLiteral("Download Complete. Press OK to upgrade."), MessageButtons::OkCancel,
                    MessageIcon::Question) != MessageAnswer::Ok)
        return;
    if (!launchVerifiedUpgrade(programPath(kUpdateFileName), &whyNot))
        upgradeFailed(whyNot);
}

// Only a program whose signature verifies is placed under the name the start-up swaps in; one that
// fails is deleted with its signature.
bool WebUpgrade::placeVerifiedDownload(QString* whyNot) {
    const QString target = programPath(kUpdateFileName);
    if (!read_->placeVerified(target)) {
        *whyNot = read_->failureReason();
        return false;
    }
    // The execute permission is set only after the signature has verified. If it cannot be set,
    // the upgrade ends here and the user is not asked.
    return makeExecutable(target, whyNot);
}

void WebUpgrade::upgradeFailed(const QString& reason) const {
    showMessage(upgradeFailedText(reason), MessageButtons::Ok, MessageIcon::Critical);
}

}  // namespace kestal
