#include "clock_transfer.h"

#include "clock_memory_map.h"
#include "common/message_box.h"
#include "device_identity.h"
#include "link/block_transfer.h"
#include "link/link_state.h"

#include <algorithm>

namespace kestal {

ClockTransferRun::ClockTransferRun(TransferProgress& progress, const QString& caption, int maximum)
    : progress_(progress) {
    progress_.begin(caption, maximum);
    gTransferOk = true;
}

ClockTransferRun::~ClockTransferRun() {
    finish();
}

bool ClockTransferRun::step(int value) {
    progress_.setValue(value);
    return proceed();
}

bool ClockTransferRun::proceed() {
    if (!gTransferOk)
        cancelled_ = true;
    return !cancelled_;
}

void ClockTransferRun::finish() {
    if (!running_)
        return;
    running_ = false;
    progress_.end();
}

bool timeClockDetectedOrWarn() {
    if (gTimeClockPresent)
        return true;
    showMessage(kNoClockText, MessageButtons::Ok, MessageIcon::Exclamation, kNoClockTitle);
    return false;
}

void showUploadProblem(const QStringList& notWritten) {
    QString text = kUploadProblemText;
    if (!notWritten.isEmpty())
        text += QStringLiteral("\n\n") + notWritten.join(QLatin1Char('\n'));
    showMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, kTransferProblemTitle);
}

void showDownloadProblem() {
    showMessage(kDownloadProblemText, MessageButtons::Ok, MessageIcon::Exclamation, kTransferProblemTitle);
}

bool writeClockBlock(int block, const uint8_t* bytes) {
    std::copy(bytes, bytes + clock_memory::kBlockBytes, gBlockBuffer);
    return putBlock(block, 0, clock_memory::kBlockBytes);
}

bool readClockPage(int page, uint8_t* bytes) {
    if (!getWholePage(static_cast<qint16>(page)))
        return false;
    std::copy(gBlockBuffer, gBlockBuffer + clock_memory::kPageBytes, bytes);
    return true;
}

}  // namespace kestal
