/*
 * Sends a checked firmware file to wired devices as raw bus frames. A WiredUpgradeRun walks the
 * file's records: an extended address record sets the upper address, and data records go out in
 * frames, behind an address sequence wherever they do not continue the record before. The sends
 * share one error counter, and a counted error or a cancel ends the walk. Only a walk that ends
 * without either is followed by the closing frame, and finish() then reports the outcome and
 * resumes link polling.
 */
#include "wired_upgrade.h"

#include "bootloader_senders.h"
#include "bootloader_state.h"
#include "bridge_upgrade.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "firmware_guards.h"
#include "firmware_upgrade_paths.h"
#include "firmware_upgrade_run.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/wired_bus.h"

#include <algorithm>
#include <optional>

namespace kestal {

namespace {

constexpr int kProgramUpper = 0x0000;
constexpr int kEepromUpper = 0x00F0;
constexpr quint8 kUpgradeAllCommand = 0xF9;
constexpr quint8 kFrameMarker = 0x0D;
constexpr quint8 kAddressFrameKind = 0x02;
constexpr quint8 kFinalFrameKind = 0x03;
constexpr int kWiredFirmwareTypes[] = {2, 3, 5, 7, 9, 10};

const QString kFirmwareRoomLine = QStringLiteral("RO:240,3");

class WiredUpgradeRun {
  public:
    // Each device type has a pair of channels, the address channel and the data channel one above
    // it: type 5 uses 20 and 21.
    explicit WiredUpgradeRun(FirmwareUpgradeView& view)
        : view_(view), addressChannel_(4 * bootloader::upgradeDeviceType) {}

    void run() {
        const QList<FirmwareRecord>& records = approvedFirmwareRecords();
        if (!enoughFirmwareData(view_, kValidLinesCounter, kMinimumValidLines) ||
            !firmwareFileApproved(view_) || refuseProgramAbove64K(records))
            return;
        if (!isWiredFirmwareType(bootloader::upgradeDeviceType)) {
            showFirmwareTrouble(
                QStringLiteral("Open the firmware upgrade from the setup window of the wired "
                               "device to upgrade, so that it knows the device type.  Nothing "
                               "was sent."));
            return;
        }
        // A cancel left over from an earlier run would stop this one at its first record. From
        // here on each path ends in finish(), while the refusals above return without it because
        // nothing was sent.
        bootloader::cancelRequested = false;
        view_.setPacketsSent(0);
        view_.setErrors(0);
        if (view_.upgradeAllTicked()) {
            if (!sendFrame(upgradeAllFrame(bootloader::upgradeDeviceType, bootloader::upgradeVariant))) {
                finish();
                return;
            }
            // Events run during this wait, so a cancel can arrive here; sendRecords then stops
            // before its first record.
            pauseFor(kUpgradeAllWaitMs);
        }
        sendRecords(records);
        if (!cancelled() && errors_ == 0)
            sendClosingFrame();
        finish();
    }

  private:
    bool cancelled() const { return bootloader::cancelRequested; }

    void sendRecords(const QList<FirmwareRecord>& records) {
        view_.showProgress(kFirmwareProgressMaximum);
        view_.setStatus(QStringLiteral("Sending Data..."));
        // Records ahead of the first extended address record belong to upper address 0, the
        // program area.
        int upper = 0;
        for (const FirmwareRecord& record : records) {
            if (cancelled() || errors_ > 0)
                return;
            view_.setProgress(firmwareProgress(record.line, bootloader::fileLineCount));
            if (record.type() == kEndOfFileType)
                return;
            if (record.type() == kExtendedLinearAddressType) {
                upper = record.upperAddress();
                // The low address alone does not tell the areas apart. Data ending just before
                // 0x0010 in one area and starting at 0x0010 in the next would look contiguous and
                // go out without an address sequence.
                expected_.reset();
            } else if (record.type() == kDataRecordType &&
                       (upper == kProgramUpper || upper == kEepromUpper)) {
                view_.firmwareSent();
                sendDataRecord(record, upper);
            }
            view_.setPacketsSent(record.line);
            view_.setErrors(errors_);
        }
    }

    void sendDataRecord(const FirmwareRecord& record, int upper) {
        // Addresses are compared as signed 16-bit values. A 16-byte record at 0x7FF0 leaves
        // expected_ at 32768, but the next address, 0x8000, becomes -32768, so a new address
        // sequence goes out at that point.
        const int address = static_cast<qint16>(record.address());
        // An empty expected_ differs from every address, so the first record of an area gets its
        // sequence.
        if (expected_ != address && !sendAddressSequence(record.address(), upper))
            return;
        expected_ = address;
        // Outside the program area the address sequence is all that goes out: the data bytes are
        // neither sent nor added to the sum.
        if (upper != kProgramUpper)
            return;
        int waiting = 0;
        // A frame goes out when it is full or the record ends, so a 20-byte record makes frames of
        // 8, 8 and 4 bytes and no frame spans two records.
        for (int i = 0; i < record.length(); ++i) {
            const quint8 byte = record.dataByte(i);
            sum_ += byte;
            gRawTxBytes[waiting++] = byte;
            *expected_ += 1;
            if (waiting == kWiredFrameBytes || i == record.length() - 1) {
                if (!sendWaiting(waiting))
                    return;
                waiting = 0;
                blockFor(kWiredDataFramePauseMs);
            }
        }
    }

    // The chain stops at the first step that fails, so a broken sequence counts one error, and the
    // data channel is selected only after the address frame went out.
    bool sendAddressSequence(int address, int upper) {
        return sendLine(kFirmwareRoomLine) &&
               sendLine(QStringLiteral("CH:") + spacedNumber(qint64(addressChannel_))) &&
               sendFrame(wiredAddressFrame(address, upper)) &&
               sendLine(QStringLiteral("CH:") + spacedNumber(qint64(addressChannel_ + 1)));
    }

    // The final frame belongs on the address channel, while the data before it left the data
    // channel selected, so the channel is switched back first.
    void sendClosingFrame() {
        if (!sendLine(QStringLiteral("CH:") + spacedNumber(qint64(addressChannel_))))
            return;
        blockFor(kWiredFinalFramePauseMs);
        closed_ = sendFrame(wiredFinalFrame(firmwareCheckWord(sum_)));
    }

    bool sendLine(const QString& line) { return counted(bootloader::sendCommandLine(line)); }

    bool sendFrame(const QByteArray& frame) {
        // sendWaiting is given only a count, so the bytes have to be in gRawTxBytes before it is
        // called.
        std::copy(frame.begin(), frame.end(), gRawTxBytes);
        return sendWaiting(static_cast<int>(frame.size()));
    }

    // A frame the link did not take, or that the interface never asked for, is lost: the devices
    // would refuse the image, so the run stops there.
    bool sendWaiting(int count) {
        bool prompted = false;
        return counted(canSendRaw(count, &prompted) && prompted);
    }

    bool counted(bool sent) {
        if (!sent)
            ++errors_;
        return sent;
    }

    void finish() {
        view_.setErrors(errors_);
        view_.hideProgress();
        // Polling resumes before the message boxes below, which stay open until the user answers.
        resumeLinkPolling();
        // A Cancel pressed while the closing frame went out came too late: the devices have it all.
        if (cancelled() && !closed_) {
            // A cancel outranks an error: a run with both ends here, without the trouble message.
            view_.setStatus(QStringLiteral("Upgrade cancelled."));
        } else if (errors_ > 0) {
            view_.setStatus(QStringLiteral("Upgrade failed."));
            showFirmwareTrouble(
                QStringLiteral("Upgrade failed: the interface did not take the firmware.  The "
                               "devices keep their firmware; check the link and run the upgrade "
                               "again."));
        } else {
            // Reached only when the closing frame went out, since a failure on the way to it would
            // have counted an error.
            view_.firmwareWhole();
            view_.setStatus(QStringLiteral("Upgrade complete."));
            showMessage(QString::fromLatin1(kUpdateCompleteText), MessageButtons::Ok,
                        MessageIcon::Information, QStringLiteral("Update complete."));
        }
    }

    FirmwareUpgradeView& view_;
    const int addressChannel_;
    // The final frame with the check word went out: the devices hold the whole image.
    bool closed_ = false;
    // The address the next data byte would have; none at the start and after an upper address.
    std::optional<int> expected_;
    quint32 sum_ = 0;
    int errors_ = 0;
};

}  // namespace

bool isWiredFirmwareType(int deviceType) {
    return std::find(std::begin(kWiredFirmwareTypes), std::end(kWiredFirmwareTypes), deviceType) !=
           std::end(kWiredFirmwareTypes);
}

// Type and variant are cut to their low bytes: type 5 with variant 1 gives F9 05 01, followed by
// the guard bytes.
QByteArray upgradeAllFrame(int deviceType, int variant) {
    QByteArray frame;
    frame.append(static_cast<char>(kUpgradeAllCommand));
    frame.append(static_cast<char>(deviceType & 0xFF));
    frame.append(static_cast<char>(variant & 0xFF));
    for (const quint8 byte : upgradeAllGuard())
        frame.append(static_cast<char>(byte));
    return frame;
}

// The low byte of the address goes first: address 0x1234 under upper address 0x00F0 gives 34 12 F0
// 00 0D 02 00 00.
QByteArray wiredAddressFrame(int address, int upperAddress) {
    const char bytes[kWiredFrameBytes] = {static_cast<char>(address & 0xFF),
                                          static_cast<char>((address >> 8) & 0xFF),
                                          static_cast<char>(upperAddress & 0xFF),
                                          0x00,
                                          kFrameMarker,
                                          kAddressFrameKind,
                                          0x00,
                                          0x00};
    return QByteArray(bytes, kWiredFrameBytes);
}

// The check word sits in the last two bytes, low byte first: 0xABCD gives 00 00 00 00 0D 03 CD AB.
QByteArray wiredFinalFrame(quint16 checkWord) {
    const char bytes[kWiredFrameBytes] = {0x00,
                                          0x00,
                                          0x00,
                                          0x00,
                                          kFrameMarker,
                                          kFinalFrameKind,
                                          static_cast<char>(checkWord & 0xFF),
                                          static_cast<char>(checkWord >> 8)};
    return QByteArray(bytes, kWiredFrameBytes);
}

void upgradeWiredDevices(FirmwareUpgradeView& view) {
    // Held until this function returns. Events run in parts of a run, so a second start can arrive
    // meanwhile; a call that does not acquire the scope does nothing.
    FirmwareUpgradeRunScope running;
    if (running.acquired())
        WiredUpgradeRun(view).run();
}

}  // namespace kestal
