/*
 * Holds the gates an upgrade passes before it sends anything, and the progress figure and messages
 * it shows. The gates return a bool and show their own message when they refuse, so a caller just
 * stops. Approval and records both come from bootloader::lastCheck, while a single flag, held
 * through FirmwareUpgradeRunScope, marks a run in progress.
 */
#include "firmware_upgrade_run.h"

#include "bootloader_state.h"
#include "common/message_box.h"
#include "firmware_upgrade_paths.h"

#include <algorithm>

namespace kestal {

namespace {

constexpr int kProgramHighUpper = 0x0001;

bool gUpgradeRunning = false;

QString approvalProblem(FirmwareApproval approval) {
    switch (approval) {
        case FirmwareApproval::Approved:
            return {};
        case FirmwareApproval::NotChecked:
            return QStringLiteral(
                "The firmware file has not been checked.  Choose the file again so that it is "
                "checked before the upgrade.  Nothing was sent.");
        case FirmwareApproval::Failed:
            return QStringLiteral(
                "The firmware file did not pass its check, so it cannot be programmed.  "
                "Nothing was sent.");
        case FirmwareApproval::Changed:
            return QStringLiteral(
                "The firmware file has changed since it was checked.  Choose the file again "
                "so that it is checked before the upgrade.  Nothing was sent.");
    }
    return {};
}

}  // namespace

bool enoughFirmwareData(const FirmwareUpgradeView& view, int counter, qint64 minimum) {
    if (view.counterShown(counter) >= minimum)
        return true;
    showMessage(QString::fromLatin1(kNoDataText), MessageButtons::Ok, MessageIcon::Information,
                QStringLiteral("No Data"));
    return false;
}

bool firmwareFileApproved(const FirmwareUpgradeView& view) {
    const QString problem = approvalProblem(bootloader::lastCheck.approval(view.filePath()));
    if (problem.isEmpty())
        return true;
    showFirmwareTrouble(problem);
    return false;
}

// A reference into the last check, not a copy, and approval is not tested here: call
// firmwareFileApproved() first, and do not hold the reference across a new check.
const QList<FirmwareRecord>& approvedFirmwareRecords() {
    return bootloader::lastCheck.records;
}

// Data records do not carry their upper address, so the latest type 04 record applies to those
// after it, and 0 applies before the first. An upper address of 1 with no data bytes under it is
// not refused.
bool refuseProgramAbove64K(const QList<FirmwareRecord>& records) {
    int upper = 0;
    for (const FirmwareRecord& record : records) {
        if (record.type() == kExtendedLinearAddressType)
            upper = record.upperAddress();
        else if (record.type() == kDataRecordType && upper == kProgramHighUpper && record.length() > 0) {
            showFirmwareTrouble(
                QStringLiteral("The firmware file holds program data above 64 KB, which this "
                               "upgrade cannot send.  Nothing was sent."));
            return true;
        }
    }
    return false;
}

// 3 of 8 gives 300 / 8 = 37. The product is formed in 64 bits, and a total of 0 or less gives 0
// instead of a division by zero.
int firmwareProgress(qint64 done, qint64 total, int scale) {
    if (total <= 0)
        return 0;
    return static_cast<int>(std::clamp<qint64>(done * scale / total, 0, kFirmwareProgressMaximum));
}

void showFirmwareTrouble(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, QString::fromLatin1(kTroubleTitle));
}

// acquired_ is set from the flag before the body raises it. A second scope thus gets false, and
// its destructor leaves the flag to the scope that holds it.
FirmwareUpgradeRunScope::FirmwareUpgradeRunScope() : acquired_(!gUpgradeRunning) {
    gUpgradeRunning = true;
}

FirmwareUpgradeRunScope::~FirmwareUpgradeRunScope() {
    if (acquired_)
        gUpgradeRunning = false;
}

bool isFirmwareUpgradeRunning() {
    return gUpgradeRunning;
}

}  // namespace kestal
