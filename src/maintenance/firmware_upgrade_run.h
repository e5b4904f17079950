#pragma once
// What the three firmware upgrades share: the checks that come before any traffic, one run at a time,
// and the progress and messages they show.
#include "firmware_record.h"

#include <QList>
#include <QString>

namespace kestal {

class FirmwareUpgradeView;

// The progress bar's range.
inline constexpr int kFirmwareProgressMaximum = 100;

// The file check's counter boxes the upgrades read (Text2 elements).
inline constexpr int kValidLinesCounter = 1;
inline constexpr int kProgramBytesCounter = 3;
// The serial boot loader and wired devices refuse a file of fewer valid lines than this.
inline constexpr qint64 kMinimumValidLines = 10;

inline constexpr char kTroubleTitle[] = "Trouble";
inline constexpr char kNoDataText[] =
    "There is not enough data to upload. You must be connected to the internet to download new firmware.";
inline constexpr char kUpdateCompleteText[] =
    "Firmware update complete.  It may be necessary to disconnect power to the Unit to complete the process.";

// Refuses a run whose counter box shows less than `minimum` with the "No Data" message.
bool enoughFirmwareData(const FirmwareUpgradeView& view, int counter, qint64 minimum);

// Only a verified image is ever programmed: the last check must have passed the file in the file box,
// unchanged since. Otherwise a "Trouble" message says why and the run is refused.
bool firmwareFileApproved(const FirmwareUpgradeView& view);

// The records of the approved file, as its check read them.
const QList<FirmwareRecord>& approvedFirmwareRecords();

// The serial boot loader and the wired devices address program memory with 16 bits: a file with program
// data under upper address 1 is refused with a message rather than sent in part.
bool refuseProgramAbove64K(const QList<FirmwareRecord>& records);

// done / total × scale, the integer part, kept within the bar's range.
int firmwareProgress(qint64 done, qint64 total, int scale = kFirmwareProgressMaximum);

void showFirmwareTrouble(const QString& text);

// One upgrade at a time: a run started while another waits (from a click handled during its waits)
// is refused before it does anything.
class FirmwareUpgradeRunScope {
  public:
    FirmwareUpgradeRunScope();
    ~FirmwareUpgradeRunScope();
    FirmwareUpgradeRunScope(const FirmwareUpgradeRunScope&) = delete;
    FirmwareUpgradeRunScope& operator=(const FirmwareUpgradeRunScope&) = delete;

    bool acquired() const { return acquired_; }

  private:
    bool acquired_;
};

bool isFirmwareUpgradeRunning();

}  // namespace kestal
