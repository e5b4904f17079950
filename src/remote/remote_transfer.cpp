/*
 * Runs a transfer's progress and moves single blocks through the link's shared buffer. A run shows
 * the display and sets the global flag on construction; the caller then advances it, asks whether
 * it was cancelled, and finishes it. Block reads and writes stand apart from the run and report
 * failure only by their result, leaving the message to the caller.
 */
#include "remote_transfer.h"

#include "common/message_box.h"
#include "link/block_transfer.h"
#include "link/link_state.h"

#include <algorithm>
#include <utility>

namespace kestal {

RemoteTransferRun::RemoteTransferRun(RemoteTransferProgress& progress, const QString& caption, int maximum)
    : progress_(progress), maximum_(maximum) {
    progress_.begin(caption, maximum);
    gTransferOk = true;
}

RemoteTransferRun::~RemoteTransferRun() {
    // Still running here means that finish was not reached; after a finished run the display is
    // left alone.
    if (std::exchange(running_, false))
        progress_.abandon();
}

void RemoteTransferRun::setCaption(const QString& caption) {
    progress_.setCaption(caption);
}

void RemoteTransferRun::setMaximum(int maximum) {
    maximum_ = maximum;
    progress_.setMaximum(maximum);
}

void RemoteTransferRun::setCutNotice(const QString& text) {
    progress_.setCutNotice(text);
}

void RemoteTransferRun::advance() {
    if (value_ >= maximum_)
        return;
    ++value_;
    progress_.setValue(value_);
}

bool RemoteTransferRun::cancelled() const {
    return !gTransferOk;
}

void RemoteTransferRun::finish() {
    if (!running_)
        return;
    // Cleared before end is called, so that the destructor does not also abandon the display if
    // end throws.
    running_ = false;
    progress_.end();
}

bool readRemoteBlock(int block, remote_memory::Block& bytes) {
    if (!getBlock64(block, remote_memory::kBank, remote_memory::kBlockBytes))
        return false;
    std::copy_n(gBlockBuffer, remote_memory::kBlockBytes, bytes.begin());
    return true;
}

bool writeRemoteBlock(int block, const remote_memory::Block& bytes) {
    // The call below is given no data, only the block and its size, so the shared buffer has to be
    // filled first.
    std::copy(bytes.cbegin(), bytes.cend(), gBlockBuffer);
    return putBlock(block, remote_memory::kBank, remote_memory::kBlockBytes);
}

namespace {

void showRemoteProblem(const QString& problem, const QString& more) {
    QString text = problem;
    if (!more.isEmpty())
        text += QStringLiteral("\r\n\r\n") + more;
    showMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, kRemoteProblemTitle);
}

}  // namespace

void showRemoteReadProblem(const QString& more) {
    showRemoteProblem(kRemoteReadProblemText, more);
}

void showRemoteWriteProblem(const QString& more) {
    showRemoteProblem(kRemoteWriteProblemText, more);
}

}  // namespace kestal
