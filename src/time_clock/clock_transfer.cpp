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

TransferOutcome uploadClockBlocks(TransferProgress& progress, const QString& caption, int firstBlock,
                                  int blockCount, const uint8_t* image) {
    ClockTransferRun run(progress, caption, blockCount);
    bool written = true;
    for (int index = 0; index < blockCount && written; ++index) {
        if (!run.step(index + 1))
            break;
        written = writeClockBlock(firstBlock + index, image + clock_memory::blockAddress(index));
    }
    // Cancel pressed at any time stops the run without a message, whatever its last block did.
    const bool wanted = run.proceed();
    run.finish();
    if (!wanted)
        return TransferOutcome::Cancelled;
    if (!written) {
        showUploadProblem();
        return TransferOutcome::Failed;
    }
    return TransferOutcome::Done;
}

bool readClockPage(int page, uint8_t* bytes) {
    if (!getWholePage(static_cast<qint16>(page)))
        return false;
    std::copy(gBlockBuffer, gBlockBuffer + clock_memory::kPageBytes, bytes);
    return true;
}

}  // namespace kestal
