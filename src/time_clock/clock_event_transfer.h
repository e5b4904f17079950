#pragma once
// The Events window's Upload and Download: the project's events to the time clock's event slots and
// back.
//   Upload: every row in stored order into slots 0 to 135 (blocks 0 to 16, 0xFF in slots without a
//   row), after checking that each value fits its slot; rows beyond the 136th are reported.
//   Download: pages 0 to 3 (slots 0 to 127) are read first; only when all four came are the table's
//   rows replaced, in one transaction, so Cancel or a failed page leaves the table as it was.
#include "clock_event_record.h"
#include "clock_transfer.h"

#include <QString>

namespace kestal {

inline const QString kUploadingCaption = QStringLiteral("Uploading...");
inline const QString kDownloadingCaption = QStringLiteral("Downloading...");
inline const QString kVersionProblemTitle = QStringLiteral("Version Problem");
inline const QString kVersionProblemText = QStringLiteral(
    "TZ4 Version need to be 1.5.0 or higher to use the dawn/dusk offset function\r"
    "Please contact Kivo for upgrade instructions.");

// Set once the clock's version warning has been shown: it is shown at most once in a run of the
// program, however often the window or the project is opened again.
inline bool gOffsetWarningShown = false;

TransferOutcome uploadEvents(const QString& databasePath, TransferProgress& progress);
TransferOutcome downloadEvents(const QString& databasePath, TransferProgress& progress);

// "Event 3 cannot be uploaded: ..." for the first row (of those uploaded) a slot cannot hold.
QString eventRefusalText(int position, EventField field, qint64 value);

}  // namespace kestal
