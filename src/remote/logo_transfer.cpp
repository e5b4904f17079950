#include "logo_transfer.h"

#include "common/message_box.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "logo_slot.h"
#include "remote_transfer.h"

#include <functional>
#include <optional>

namespace kestal {

namespace map = remote_memory;

namespace {

using map::Block;

constexpr int kSplashSlot = 0;

const QString kLogoCutNotice = partialUploadNotice(u"remote", u"the logo");

// A block that a Cancel cut short is no problem of the remote.
LogoTransferOutcome failedRead() {
    if (isTransferCancelled())
        return LogoTransferOutcome::Cancelled;
    showRemoteReadProblem();
    return LogoTransferOutcome::ReadFailed;
}

// Only an upload writes: the slot, or its room in the table, is then left in part.
LogoTransferOutcome failedWrite() {
    if (isTransferCancelled())
        return LogoTransferOutcome::Cancelled;
    showRemoteWriteProblem(kLogoCutNotice);
    return LogoTransferOutcome::WriteFailed;
}

// The chosen slot, or nothing (after saying so) when none is.
std::optional<int> chosenSlot(const LogoTransferHost& host) {
    const int slot = host.slotChoice();
    if (slot < 0 || slot >= kLogoSlots) {
        showMessage(kLogoSlotProblemText, MessageButtons::Ok, MessageIcon::Critical, kRemoteProblemTitle);
        return std::nullopt;
    }
    return slot;
}

// Reads the logo-to-room table, changes it and writes it back; a failed read writes nothing.
LogoTransferOutcome rewriteRoomTable(const std::function<void(Block&)>& change) {
    Block table;
    if (!readRemoteBlock(map::kLogoRoomTableBlock, table))
        return failedRead();
    change(table);
    if (!writeRemoteBlock(map::kLogoRoomTableBlock, table))
        return failedWrite();
    return LogoTransferOutcome::Done;
}

// The image into `slot` and, for a logo, its room into the table, under `run`.
LogoTransferOutcome writeLogo(RemoteTransferRun& run, const LogoImage& image, int slot,
                              std::optional<uint8_t> room) {
    Block block{};
    for (int index = 0; index < kLogoSlotBytes; ++index) {
        block[index % map::kBlockBytes] = logoSlotByte(image, index);
        for (int row = 0; row < kLogoBandRows; ++row)
            run.advance();
        if ((index + 1) % map::kBlockBytes != 0)
            continue;
        if (run.cancelled())
            return LogoTransferOutcome::Cancelled;
        // From the first block on, the slot holds part of the new image until the last one is in.
        run.setCutNotice(kLogoCutNotice);
        if (!writeRemoteBlock(map::logoSlotBlock(slot) + index / map::kBlockBytes, block))
            return failedWrite();
    }
    if (!room)
        return LogoTransferOutcome::Done;
    if (run.cancelled())
        return LogoTransferOutcome::Cancelled;
    return rewriteRoomTable([&](Block& table) { table[slot] = *room; });
}

// Reads `slot` under `run` into the editor.
LogoTransferOutcome readLogo(RemoteTransferRun& run, LogoTransferHost& host, int slot) {
    // Drawn apart from the shown image, which changes only once every block has come.
    LogoImage image;
    Block block{};
    for (int index = 0; index < kLogoSlotBytes; ++index) {
        if (index % map::kBlockBytes == 0) {
            if (run.cancelled())
                return LogoTransferOutcome::Cancelled;
            if (!readRemoteBlock(map::logoSlotBlock(slot) + index / map::kBlockBytes, block))
                return failedRead();
        }
        drawLogoSlotByte(image, index, block[index % map::kBlockBytes]);
        for (int row = 0; row < kLogoBandRows; ++row)
            run.advance();
    }
    host.showDownloaded(image);
    return LogoTransferOutcome::Done;
}

}  // namespace

LogoTransferOutcome uploadLogo(LogoTransferHost& host) {
    const std::optional<int> slot = chosenSlot(host);
    if (!slot)
        return LogoTransferOutcome::SlotRefused;
    std::optional<uint8_t> room;
    if (*slot != kSplashSlot) {
        room = logoRoomByte(host.roomChoice(), host.roomText());
        if (!room) {
            showMessage(kLogoRoomProblemText, MessageButtons::Ok, MessageIcon::Critical, kRemoteProblemTitle);
            return LogoTransferOutcome::RoomRefused;
        }
    }
    const LogoImage image = host.image();
    RemoteTransferRun run(host.progress(), kLogoUploadCaption, kLogoPixels);
    const LogoTransferOutcome outcome = writeLogo(run, image, *slot, room);
    run.finish();
    return outcome;
}

LogoTransferOutcome downloadLogo(LogoTransferHost& host) {
    const std::optional<int> slot = chosenSlot(host);
    if (!slot)
        return LogoTransferOutcome::SlotRefused;
    RemoteTransferRun run(host.progress(), kLogoDownloadCaption, kLogoPixels);
    const LogoTransferOutcome outcome = readLogo(run, host, *slot);
    run.finish();
    return outcome;
}

LogoTransferOutcome clearAllLogoMappings() {
    return rewriteRoomTable(clearLogoMappings);
}

}  // namespace kestal
