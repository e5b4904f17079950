/*
 * Moves blocks and pages between the caller's memory and the clock, and runs uploads under a
 * progress display that Cancel can stop. A ClockTransferRun brackets the upload: construction
 * shows the progress and sets gTransferOk, step or proceed is asked before each block, and finish
 * comes before any closing message. Writes and reads share gBlockBuffer, so its content holds only
 * until the next transfer.
 */
#include "clock_transfer.h"

#include "clock_memory_map.h"
#include "common/message_box.h"
#include "device_identity.h"
#include "link/block_transfer.h"
#include "link/link_state.h"

#include <algorithm>
#include <utility>

namespace kestal {

ClockTransferRun::ClockTransferRun(TransferProgress& progress, const QString& caption, int maximum)
    : progress_(progress) {
    progress_.begin(caption, maximum);
    // Clears a Cancel left from an earlier transfer, which would otherwise stop this one at its
    // first step.
    gTransferOk = true;
}

ClockTransferRun::~ClockTransferRun() {
    if (std::exchange(running_, false))
        progress_.abandon();
}

bool ClockTransferRun::step(int value) {
    progress_.setValue(value);
    return proceed();
}

bool ClockTransferRun::proceed() {
    // Remembered in the run, so setting the flag to true again later does not revive a cancelled
    // transfer.
    if (!gTransferOk)
        cancelled_ = true;
    return !cancelled_;
}

void ClockTransferRun::finish() {
    if (!running_)
        return;
    // Cleared before end(), so the destructor does not also call abandon() should end() throw.
    running_ = false;
    progress_.end();
}

bool timeClockDetectedOrWarn(const QString& text, const QString& title) {
    if (gTimeClockPresent)
        return true;
    showMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, title);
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
                                  int blockCount, const uint8_t* image, const ClockUploadPlan& plan) {
    const int perStep = std::max(plan.blocksPerStep, 1);
    // Rounded up: 17 blocks at 4 a step give 20 / 4 = 5 steps, and the last block, index 16,
    // belongs to step 5.
    ClockTransferRun run(progress, caption, (blockCount + perStep - 1) / perStep);
    bool written = true;
    for (int index = 0; index < blockCount && written; ++index) {
        const bool stepStarts = index % perStep == 0;
        if (!(stepStarts ? run.step(index / perStep + 1) : run.proceed()))
            break;
        // The indexes count from the start of image, not of the clock's memory, and a block left
        // out still keeps its place in the image.
        if (!plan.leftOut.contains(index))
            written = writeClockBlock(firstBlock + index, image + clock_memory::blockAddress(index));
    }
    // Cancel pressed at any time stops the run without a message, whatever its last block did.
    const bool wanted = run.proceed();
    run.finish();
    if (!wanted)
        return TransferOutcome::Cancelled;
    if (!written || !plan.notWritten.isEmpty()) {
        showUploadProblem(plan.notWritten);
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
