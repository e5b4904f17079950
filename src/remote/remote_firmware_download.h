#pragma once
// "upgrade" of the remote configuration window: the newest remote firmware that the maker's web server
// offers is fetched with its signature into the program's "firmware" folder, and the window then hands
// it to the firmware window for the serial boot-loader upgrade.
#include "maintenance/firmware_download.h"

namespace kestal {

// The server's folder of the remote's firmware files.
inline const QString kRemoteFirmwareServerFolder = QStringLiteral("/software/KVHS");
// A remote firmware file is a few hundred kilobytes of hex text.
inline constexpr qint64 kMaxRemoteFirmwareBytes = 4 * 1024 * 1024;

// "KVHS_V", major, minor and revision without leading zeros, "e.hex": 10203 gives KVHS_V123e.hex.
QString remoteFirmwareFileName(qint32 version);

class RemoteFirmwareDownload : public FirmwareDownload {
  public:
    explicit RemoteFirmwareDownload(QObject* parent = nullptr);
};

}  // namespace kestal
