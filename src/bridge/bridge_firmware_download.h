#pragma once
// The setup window's "Firmware": the newest firmware of the connected bridge's family is fetched with
// its signature from the web server's "/software/bridge/" folder and handed to the firmware window for
// the bridge upgrade. A PLT-family bridge with no released version opens that window for a file picked
// by hand.
#include "bridge_types.h"

#include <QObject>
#include <QString>

namespace kestal {

class FirmwareDownload;

inline const QString kBridgeFirmwareServerFolder = QStringLiteral("/software/bridge");

// The family whose file a bridge of this type takes: NOV and GMB in any letter case, the PLT family's
// words exactly, none for any other word.
BridgeFirmwareFamily bridgeDownloadFamily(const QString& bridgeType);

class BridgeFirmwareDownload : public QObject {
    Q_OBJECT
  public:
    explicit BridgeFirmwareDownload(QObject* parent = nullptr);
    ~BridgeFirmwareDownload() override;

    // One click of "Firmware" for a bridge of this type; a download still running is abandoned.
    void start(const QString& bridgeType);
    bool isRunning() const;

  private:
    FirmwareDownload* download_ = nullptr;
};

// Fills the setup window's "Firmware" seam.
void registerBridgeFirmwareDownload();

}  // namespace kestal
