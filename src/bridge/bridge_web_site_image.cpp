#include "bridge_web_site_image.h"

#include "bridge_firmware_download.h"
#include "bridge_types.h"
#include "bridge_web_site_request.h"
#include "common/message_box.h"
#include "common/settings.h"
#include "maintenance/downloader.h"
#include "maintenance/firmware_download.h"
#include "maintenance/signature_check.h"
#include "maintenance/signed_read.h"
#include "maintenance/upgrade_launch.h"
#include "maintenance/web_settings.h"
#include "maintenance/web_upgrade.h"

#include <QDir>

namespace kestal {

namespace {

const QString kImagePropertyName = QStringLiteral("WEBIMAGE");
// The bridge keeps its pages in a small flash memory; a larger file is not a page image.
constexpr qint64 kMaxWebSiteImageBytes = 4 * 1024 * 1024;

void downloadFailed(const QString& reason = QString()) {
    showMessage(upgradeFailedText(reason), MessageButtons::Ok, MessageIcon::Critical);
}

}  // namespace

WebSiteImageDownload::WebSiteImageDownload(QObject* parent)
    : QObject(parent),
      downloader_(new Downloader(this, kFirmwareUserAgent)),
      read_(new SignedRead(*downloader_, kImagePropertyName, this)),
      imageFileName_(bridgeTypeInfo(kNovBridge).webImage) {
    downloader_->setObjectName(QStringLiteral("Downloader1"));
    connect(read_, &SignedRead::progress, this, &WebSiteImageDownload::progress);
    connect(read_, &SignedRead::arrived, this, &WebSiteImageDownload::arrived);
    connect(read_, &SignedRead::failed, this, [this] { downloadFailed(read_->failureReason()); });
}

WebSiteImageDownload::~WebSiteImageDownload() = default;

QString WebSiteImageDownload::imagePath() const {
    return QDir(programPath(kFirmwareFolderName)).filePath(imageFileName_);
}

void WebSiteImageDownload::start(const QString& bridgeType) {
    // An image that no key can verify would be refused once downloaded: it is not downloaded at all.
    if (const QString reason = unusableKeyReason(); !reason.isEmpty()) {
        downloadFailed(reason);
        return;
    }
    imageFileName_ = bridgeTypeInfo(bridgeType).webImage;
    emit statusChanged(QStringLiteral("Starting Update"));
    // The download goes on without the folder; placing the image then fails and says so.
    if (makeFirmwareFolder())
        showMessage(QStringLiteral("Error creating folder ") +
                        QDir::toNativeSeparators(programPath(kFirmwareFolderName)) +
                        QStringLiteral(". Try running as administrator."),
                    MessageButtons::Ok, MessageIcon::Critical);
    emit percentChanged(0);
    emit statusChanged(QStringLiteral("Requesting data"));
    if (!read_->start(webServerUrl() + kBridgeFirmwareServerFolder + QLatin1Char('/') + imageFileName_,
                      kMaxWebSiteImageBytes))
        downloadFailed(read_->failureReason());
}

void WebSiteImageDownload::progress(qint64 bytesRead, qint64 bytesTotal) {
    emit statusChanged(webSiteProgressText(bytesRead, bytesTotal));
    if (const std::optional<int> percent = progressPercent(bytesRead, bytesTotal))
        emit percentChanged(*percent);
}

void WebSiteImageDownload::arrived() {
    const QString path = imagePath();
    if (!read_->placeVerified(path)) {
        downloadFailed(read_->failureReason());
        return;
    }
    // The image is in place, whole: only its lasting through a power loss is not assured.
    const QStringList warnings = read_->placingWarnings();
    for (const QString& warning : warnings)
        showMessage(warning, MessageButtons::Ok, MessageIcon::Exclamation);
    showMessage(QStringLiteral("Download Complete."));
    emit downloaded(path);
}

}  // namespace kestal
