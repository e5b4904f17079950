#pragma once
// The map editor's Upload and Download: the project's input maps to the time clock's map memory and
// back. Map n is the n-th row of table TZ4Map.
//   Upload: the rows' maps in slots 0 to 127 (blocks 288 to 303, eight maps a block, 0xFF in slots
//   without a row), stopping before the next block on Cancel and at the first block the clock did not
//   take, which is reported.
//   Download: pages 72 to 75, 32 maps each, into rows 32p + 1 to 32p + 32 of page 72 + p; a page that
//   cannot be read is reported and its rows keep their maps, Cancel stops after the page being read.
//   What was read is stored in one transaction at the end; maps beyond the last row are dropped.
#include "clock_transfer.h"

#include <QString>

namespace kestal {

inline const QString kMapUploadingCaption = QStringLiteral("Uploading..");
inline const QString kMapDownloadingCaption = QStringLiteral("Downloading...");

TransferOutcome uploadInputMaps(const QString& databasePath, TransferProgress& progress);
TransferOutcome downloadInputMaps(const QString& databasePath, TransferProgress& progress);

}  // namespace kestal
