/*
 * Runs the developer download buttons along two routes. The plain one hands the program's address
 * to a shared Downloader, whose signals only feed a progress text and a message. The upgrade route
 * uses the shared DownloadClient: it refuses a busy client or an unusable key, downloads program
 * and signature, waits for the end, looks for an error page, sets the permissions and leaves
 * verification and start to launchVerifiedUpgrade(). Both shared objects are created on first use
 * and belong to the application object.
 */
#include "tools_downloads.h"

#include "common/message_box.h"
#include "common/settings.h"
#include "common/wait.h"
#include "download_client.h"
#include "downloader.h"
#include "file_download.h"
#include "program_files.h"
#include "signature_check.h"
#include "upgrade_launch.h"
#include "version_check.h"
#include "web_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

namespace kestal {

namespace {

std::function<void(const QString&)> gProgressDisplay;

Downloader& toolsDownloader() {
    // The application object deletes its children when it goes; the QPointer then turns null
    // instead of dangling.
    static QPointer<Downloader> downloader;
    if (!downloader) {
        downloader = new Downloader(QCoreApplication::instance());
        downloader->setObjectName(QStringLiteral("Downloader1"));
        QObject::connect(downloader, &Downloader::DownloadProgress,
                         [](const QString&, const QString& name, qint64 read, qint64 expected, int) {
                             // A read named DERUZIRA at 512 of 2048 bytes shows as "DERUZIRA512 :
                             // 2048". Without a display the progress is dropped.
                             if (gProgressDisplay)
                                 gProgressDisplay(name + QString::number(read) + QStringLiteral(" : ") +
                                                  QString::number(expected));
                         });
        QObject::connect(downloader, &Downloader::DownloadComplete,
                         [](const QString&, const QString& fileName, const QString&) {
                             showMessage(QStringLiteral("Download Complete") + fileName);
                         });
    }
    return *downloader;
}

void developerUpgradeFailed(const QString& reason = QString()) {
    showMessage(upgradeFailedText(reason), MessageButtons::Ok, MessageIcon::Information,
                QStringLiteral("Trouble"));
}

// An error page the server sent in place of the program.
bool startsWithErrorPage(const QString& path) {
    QFile file(path);
    // The match is exact in case and only at the very start of the file. A page written otherwise,
    // or a file that cannot be opened, passes here and is left to the permission and signature
    // steps that follow.
    return file.open(QIODevice::ReadOnly) && file.readLine().startsWith("<!DOCTYPE HTML");
}

}  // namespace

DownloadClient& toolsDownloadClient() {
    static QPointer<DownloadClient> client;
    if (!client)
        client = new DownloadClient(kUpgradeUserAgent, QCoreApplication::instance());
    return *client;
}

void getUpdateClicked() {
    toolsDownloader().Start(upgradeProgramUrl(), kReadAlwaysFromNetwork, kUpgradePropertyName,
                            webMaxProgramBytes());
}

void getLatestVersionClicked() {
    checkLatest(true, true);
}

void developerUpgradeClicked() {
    DownloadClient& client = toolsDownloadClient();
    // The client is shared, so the running download may have been started from another window.
    if (client.downloadBusy() == kDownloadRunning) {
        showMessage(QStringLiteral("Process busy"), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Information"));
        return;
    }
    // Started only once verified: without a key that could verify it, it is not downloaded at all.
    if (const QString reason = unusableKeyReason(); !reason.isEmpty()) {
        developerUpgradeFailed(reason);
        return;
    }
    WgetOptions options;
    options.localName = kUpgradeFileName;
    options.withSignature = true;
    options.maxBytes = webMaxProgramBytes();
    const DownloadClient::StartResult started = client.wGet(
        webServerUrl() + kUpgradeFolderPath, kUpgradeServerFileName, programFolder(), kRequestGet, options);
    if (started != DownloadClient::StartResult::Started) {
        developerUpgradeFailed(client.lastFailure());
        return;
    }
    // The client's stall deadline ends every download, so this wait ends too.
    while (client.downloadBusy() == kDownloadRunning)
        waitFor([&client] { return client.downloadBusy() != kDownloadRunning; }, kDownloadStallMs);
    const QString path = programPath(kUpgradeFileName);
    // The wait ends on any state but running, so whatever is not stored here is a failure, and the
    // client has the reason.
    if (client.downloadBusy() != kDownloadStored) {
        developerUpgradeFailed(client.lastFailure());
        return;
    }
    // Looked for before the launch so that the user reads the real cause; the signature check
    // would only report a signature that does not match. The launch is not reached then, so its
    // clean-up of a refused program has to be done here.
    if (startsWithErrorPage(path)) {
        removeDownloadedProgram(kUpgradeFileName);
        developerUpgradeFailed(QStringLiteral("the server sent an error page in place of the program"));
        return;
    }
    QString whyNot;
    // The permissions come first because the launch starts the file straight after verifying it.
    // If they cannot be set, the launch is not tried, and whyNot holds the reason of the step that
    // failed.
    if (!makeExecutable(path, &whyNot) || !launchVerifiedUpgrade(path, &whyNot))
        developerUpgradeFailed(whyNot);
}

void setToolsProgressDisplay(std::function<void(const QString&)> display) {
    gProgressDisplay = std::move(display);
}

}  // namespace kestal
