/*
 * Runs one bridge upgrade at a time from the firmware image already held in the shared bootloader
 * state. Checks come first, then the clearing of two blocks, the upload, the read-back, the header
 * and the restart command, and a failed step ends the run with a message. Block data passes
 * through the global gBlockBuffer, which reads and writes both overwrite, so it has to be refilled
 * before each write. The upload sums the image bytes as it sends them, and the header's check word
 * comes from that sum. The shared cancelRequested flag stops either block loop.
 */
#include "bridge_upgrade.h"

#include "bootloader_senders.h"
#include "bootloader_state.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "firmware_guards.h"
#include "firmware_upgrade_paths.h"
#include "firmware_upgrade_run.h"
#include "link/block_transfer.h"
#include "link/bridge_link.h"
#include "link/bridge_socket_state.h"
#include "link/link.h"

#include <algorithm>

namespace kestal {

namespace {

constexpr qint16 kDefaultBank = 0;

const QString kUploadFailed = QStringLiteral("Problem uploading data to bridge.  Upgrade failed.");
const QString kVerifyFailed = QStringLiteral("Problem verifying data.  Upgrade failed.");
const QString kUploadComplete = QStringLiteral(
    "Upload complete.  Press OK to reboot the Bridge and start the upgrade. DO NOT power down the bridge "
    "until "
    "the LED starts flashing.  (This should take no more than 30 seconds).");

void troubleWithoutIcon(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::None, QString::fromLatin1(kTroubleTitle));
}

// Image byte `index`; past the image array the erased value.
quint8 imageByte(qint64 index) {
    return index < kFirmwareImageSize ? bootloader::firmwareImage[static_cast<size_t>(index)] : 0xFF;
}

// A link lost meanwhile drops a line without keeping the send busy: such a line was not taken either.
bool linkStillUp() {
    Link* link = activeLink();
    if (link == &bridgeLink())
        return bridgeLink().socketState() == kSocketConnected;
    return link != nullptr;
}

// Sends what gBlockBuffer holds at that moment, so the caller fills the buffer first.
bool writeBlock(qint32 block) {
    return putBlock(block, kDefaultBank, kBlockBytes);
}

bool clearBlock(qint32 block) {
    std::fill_n(gBlockBuffer, kBlockBytes, 0xFF);
    return writeBlock(block);
}

// State of a single run: sum_ starts at 0 and is only added to, so each upgrade needs a new
// object. The view is held by reference and must outlive it.
class BridgeUpgradeRun {
  public:
    explicit BridgeUpgradeRun(FirmwareUpgradeView& view)
        : view_(view), length_(std::max<qint32>(bootloader::imageLength, 0)) {}

    void run() {
        if (!enoughFirmwareData(view_, kProgramBytesCounter, kBridgeMinimumProgramBytes) ||
            !firmwareFileApproved(view_))
            return;
        // Without a cleared header the bridge could flash a half-written image after a restart.
        if (!clearBlock(kBridgeSpareBlock) || !clearBlock(kBridgeHeaderBlock)) {
            abortUpload();
            return;
        }
        view_.showProgress(kFirmwareProgressMaximum);
        // Cleared here so that a cancel left over from an earlier run does not end this upload
        // after its first block.
        bootloader::cancelRequested = false;
        const bool verifyOnly = view_.verifyTicked();
        if (!verifyOnly && !upload())
            return;
        if (!verify()) {
            troubleWithoutIcon(kVerifyFailed);
            return;
        }
        // A verify-only run has to stop here: it skipped upload(), so sum_ is still 0 and a header
        // built from it would carry the wrong check word.
        if (verifyOnly)
            return;
        view_.setStatus(QStringLiteral("Preparing to Flash Target"));
        const BridgeHeaderBlock header = bridgeHeaderBlock(length_, firmwareCheckWord(sum_));
        std::copy(header.begin(), header.end(), gBlockBuffer);
        if (!writeBlock(kBridgeHeaderBlock)) {
            abortUpload();
            return;
        }
        // Image and header are in place: what is left only starts the bridge's own upgrade.
        view_.firmwareWhole();
        showMessage(kUploadComplete, MessageButtons::Ok, MessageIcon::None, QStringLiteral("Success!"));
        // The link is checked after the send, because a line dropped with the link would otherwise
        // count as delivered.
        const bool restarted =
            bootloader::sendCommandLine(QStringLiteral("RESET ") + plainNumber(qint64(resetGuard()))) &&
            linkStillUp();
        view_.hideProgress();
        if (restarted) {
            view_.setStatus(QStringLiteral("Upgrade Complete"));
            return;
        }
        view_.setStatus(QStringLiteral("Bridge Not Restarted"));
        showFirmwareTrouble(
            QStringLiteral("The bridge did not get the restart command, so its upgrade has not "
                           "started.  Check the link and run the upgrade again."));
    }

  private:
    // Copies the image into blocks 258 on, summing its bytes. A block the bridge did not take ends the
    // upload at once: every later block would wait out the same failing link.
    bool upload() {
        view_.setStatus(QStringLiteral("Uploading Image"));
        qint64 position = 0;
        qint32 block = kBridgeFirstImageBlock;
        bool written = true;
        view_.firmwareSent();
        do {
            for (int i = 0; i < kBlockBytes; ++i, ++position) {
                gBlockBuffer[i] = imageByte(position);
                // The last block is sent whole, but only bytes below length_ count in the sum.
                // With 64-byte blocks, 70000 bytes take 1094 blocks, 258 to 1351, and the last one
                // adds just 48 bytes.
                if (position < length_)
                    sum_ += gBlockBuffer[i];
            }
            written = writeBlock(block++);
            view_.setProgress(firmwareProgress(position, length_, kBridgeProgressScale));
        } while (written && position < length_ && !bootloader::cancelRequested);
        // A cancel during the last block still aborts, although the whole image has been sent.
        if (written && !bootloader::cancelRequested && position >= length_)
            return true;
        abortUpload();
        return false;
    }

    bool verify() {
        view_.setStatus(QStringLiteral("Verifying Image"));
        bootloader::cancelRequested = false;
        qint64 position = 0;
        qint32 block = kBridgeFirstImageBlock;
        do {
            // A mismatch is recorded in the cancel flag, so a user's cancel and a bad block both
            // end the loop and make verify() return false.
            if (!blockMatches(block, position))
                bootloader::cancelRequested = true;
            position += kBlockBytes;
            ++block;
            view_.setProgress(firmwareProgress(position, length_, kBridgeProgressScale));
        } while (position < length_ && !bootloader::cancelRequested);
        return !bootloader::cancelRequested;
    }

    static bool blockMatches(qint32 block, qint64 position) {
        for (int attempt = 0; attempt < kBridgeVerifyAttempts; ++attempt) {
            if (attempt > 0 && bootloader::cancelRequested)
                return false;
            // A failed read leaves matches false, and the comparison then skips the buffer's
            // contents.
            bool matches = getBlock64(block, kDefaultBank, kBlockBytes);
            for (int i = 0; i < kBlockBytes; ++i)
                matches = matches && gBlockBuffer[i] == imageByte(position + i);
            if (matches)
                return true;
        }
        return false;
    }

    void abortUpload() {
        troubleWithoutIcon(kUploadFailed);
        view_.setStatus(QStringLiteral("Upgrade aborted"));
    }

    FirmwareUpgradeView& view_;
    const qint32 length_;
    quint32 sum_ = 0;
};

}  // namespace

quint16 firmwareCheckWord(quint32 byteSum) {
    // Only the low 16 bits of the sum matter: 0x12345 gives 0x10000 - 0x2345 = 0xDCBB. The outer
    // mask turns the 0x10000 of a zero remainder into 0.
    return static_cast<quint16>((0x10000 - (byteSum & 0xFFFF)) & 0xFFFF);
}

BridgeHeaderBlock bridgeHeaderBlock(qint32 imageLength, quint16 checkWord) {
    BridgeHeaderBlock header;
    header.fill(0xFF);
    header[1] = 0x00;
    // Lowest byte first: a length of 70000 (0x011170) is stored as 70 11 01.
    header[4] = static_cast<quint8>(imageLength & 0xFF);
    header[5] = static_cast<quint8>((imageLength >> 8) & 0xFF);
    header[6] = static_cast<quint8>((imageLength >> 16) & 0xFF);
    header[7] = static_cast<quint8>(checkWord & 0xFF);
    header[8] = static_cast<quint8>(checkWord >> 8);
    return header;
}

void upgradeBridge(FirmwareUpgradeView& view) {
    // The scope object lives until run() returns; when it is not acquired, the call does nothing.
    FirmwareUpgradeRunScope running;
    if (running.acquired())
        BridgeUpgradeRun(view).run();
}

}  // namespace kestal
