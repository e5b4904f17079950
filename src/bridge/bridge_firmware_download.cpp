#include "bridge_firmware_download.h"

#include "bridge_seams.h"
#include "maintenance/bootloader_callers.h"
#include "maintenance/firmware_download.h"
#include "maintenance/latest_versions.h"
#include "shell/device_identity.h"

#include <QCoreApplication>
#include <QPointer>

namespace kestal {

namespace {

// Large enough for any bridge image; a server sending more is not sending firmware.
constexpr qint64 kMaxBridgeFirmwareBytes = 4 * 1024 * 1024;
// Ample for such a file over any working connection; a server that stalls must not keep the user waiting.
constexpr qint64 kBridgeFirmwareDeadlineMs = 30000;

FirmwareSource bridgeFirmwareSource(BridgeFirmwareFamily family) {
    FirmwareSource source;
    source.serverFolder = kBridgeFirmwareServerFolder;
    if (family == BridgeFirmwareFamily::Nov) {
        source.filePrefix = QStringLiteral("NOVBridge_V");
        source.latestVersion = &gLatestNovBridgeVersion;
    } else if (family == BridgeFirmwareFamily::Plt) {
        source.filePrefix = QStringLiteral("PLTBridge_V");
        source.latestVersion = &gLatestPltBridgeVersion;
    }
    source.maxBytes = kMaxBridgeFirmwareBytes;
    source.checkShowsErrors = false;
    source.deadlineMs = kBridgeFirmwareDeadlineMs;
    source.failureTitle = QStringLiteral("Connection Aborted!");
    source.failureIcon = MessageIcon::Information;
    source.failureText = QStringLiteral("Error Connecting\r\n\r\n%2");
    source.folderFailureText = QStringLiteral("Unable to creat path '%1'.  Try running as administrator.");
    source.folderFailureTitle = QStringLiteral("Path Access error");
    return source;
}

}  // namespace

BridgeFirmwareFamily bridgeDownloadFamily(const QString& bridgeType) {
    const QString upper = bridgeType.toUpper();
    if (upper == kNovBridge || upper == kGmbBridge)
        return BridgeFirmwareFamily::Nov;
    if (bridgeType == kPltBridge || bridgeType == kQscBridge || bridgeType == kKvBridge ||
        bridgeType == kZeBridge)
        return BridgeFirmwareFamily::Plt;
    return BridgeFirmwareFamily::None;
}

BridgeFirmwareDownload::BridgeFirmwareDownload(QObject* parent) : QObject(parent) {}

BridgeFirmwareDownload::~BridgeFirmwareDownload() = default;

void BridgeFirmwareDownload::start(const QString& bridgeType) {
    // A new click abandons the download still running; nothing of it is kept.
    delete download_;
    const BridgeFirmwareFamily family = bridgeDownloadFamily(bridgeType);
    download_ = new FirmwareDownload(bridgeFirmwareSource(family), this);
    connect(download_, &FirmwareDownload::downloaded, this,
            [](const QString& path) { showFirmwareForBridgeUpgrade(path); });
    if (download_->start())
        return;
    if (family == BridgeFirmwareFamily::Plt && download_->noReleaseOffered())
        showFirmwareForBridgeDownload();
}

bool BridgeFirmwareDownload::isRunning() const {
    return download_ && download_->isRunning();
}

void registerBridgeFirmwareDownload() {
    bridgeSeams().downloadFirmware = [] {
        // One download at a time, as the setup window is one; it lives with the application.
        static QPointer<BridgeFirmwareDownload> download;
        if (!download)
            download = new BridgeFirmwareDownload(QCoreApplication::instance());
        download->start(gBridgeType);
    };
}

}  // namespace kestal
