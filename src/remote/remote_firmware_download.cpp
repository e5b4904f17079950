/*
 * Specialises the general firmware download for the remote: the constructor only fills in the base
 * class's settings, and one prefix constant feeds both those settings and the file name function,
 * so the two cannot drift apart.
 */
#include "remote_firmware_download.h"

#include "maintenance/latest_versions.h"

namespace kestal {

namespace {

const QString kRemoteFirmwarePrefix = QStringLiteral("KVHS_V");

}  // namespace

QString remoteFirmwareFileName(qint32 version) {
    return firmwareFileName(kRemoteFirmwarePrefix, version);
}

RemoteFirmwareDownload::RemoteFirmwareDownload(QObject* parent)
    : FirmwareDownload({.serverFolder = kRemoteFirmwareServerFolder,
                        .filePrefix = kRemoteFirmwarePrefix,
                        .latestVersion = &gLatestRemoteVersion,
                        .maxBytes = kMaxRemoteFirmwareBytes,
                        .checkShowsErrors = true,
                        .failureTitle = QStringLiteral("Trouble"),
                        .failureIcon = MessageIcon::Exclamation},
                       parent) {}

}  // namespace kestal
