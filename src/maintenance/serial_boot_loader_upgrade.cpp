/*
 * Sends an approved firmware file to a unit's boot loader as raw bytes over the cable or the COM
 * port. A run checks the file, pauses the link's polling, prompts the user, polls until the boot
 * loader greets, streams the records and reports the outcome. Cancel reaches it through the shared
 * bootloader::cancelRequested flag, which is looked at between entry polls and between records.
 */
#include "serial_boot_loader_upgrade.h"

#include "boot_loader_stream.h"
#include "bootloader_senders.h"
#include "bootloader_state.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "firmware_guards.h"
#include "firmware_upgrade_paths.h"
#include "firmware_upgrade_run.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/receive_decoder.h"

#include <QTimer>
#include <optional>

namespace kestal {

namespace {

const QByteArray kGreeting = QByteArrayLiteral("AK");
const QByteArray kAcknowledgement = QByteArrayLiteral("K");

// Neither the cable nor the port tells of arriving bytes while the polling is off: a timer wakes the
// waits so they look again.
class AnswerPoll {
  public:
    AnswerPoll() { timer_.start(kAnswerPollMs); }

  private:
    QTimer timer_;
};

// Gives the record stream its byte output and its packet answers, so that the stream itself needs
// no knowledge of cable or port.
class RawBootLoaderPort final : public BootLoaderPort {
  public:
    void sendByte(quint8 byte) override { bootloader::sendRaw(QByteArray(1, static_cast<char>(byte))); }

    PacketAnswer awaitAnswer() override {
        AnswerPoll poll;
        QByteArray answer;
        // The first bytes to arrive end the wait, whatever they are.
        if (!waitFor(
                [&answer] {
                    answer += bootloader::readRaw();
                    return !answer.isEmpty();
                },
                kPacketAnswerTimeoutMs))
            return PacketAnswer::Timeout;
        // The comparison is exact: "K" acknowledges, while "KK" or a stray byte before the "K"
        // counts as an error.
        return answer == kAcknowledgement ? PacketAnswer::Acknowledged : PacketAnswer::Error;
    }
};

class SerialBootLoaderRun {
  public:
    explicit SerialBootLoaderRun(FirmwareUpgradeView& view) : view_(view) {}

    void run() {
        const QList<FirmwareRecord>& records = approvedFirmwareRecords();
        // The checks stop at the first failure and come before the polling is paused or the port
        // closed, so a refused file leaves the link as it was.
        if (!enoughFirmwareData(view_, kValidLinesCounter, kMinimumValidLines) ||
            !firmwareFileApproved(view_) || refuseProgramAbove64K(records))
            return;
        if (!BootLoaderStream::programInAddressOrder(records)) {
            showFirmwareTrouble(
                QStringLiteral("The firmware file's program records are not in rising address "
                               "order, which the boot loader cannot take.  Nothing was sent."));
            return;
        }
        // Clears a Cancel left from an earlier run, which would otherwise end this one at once.
        bootloader::cancelRequested = false;
        view_.setPacketsSent(0);
        view_.setErrors(0);
        polling_.emplace();
        // Decided once, so the whole run keeps to the same choice when it closes and opens the
        // port.
        const bool cable = bootloader::rawUsesCable();
        int port = 0;
        if (!cable) {
            // The port is released here and opened again after the prompt at the boot loader's own
            // speed.
            closeCommPort();
            port = WindowRegistry::instance<OptionsWindow>()->commPortNumber();
            gCommPortNumber = port;
        }
        showMessage(
            QStringLiteral("You are about to start the firmware upload.  If the upload does not start, "
                           "disconnect and reconnect the power to the Unit."),
            MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Firmware Upgrade."));
        if (!cable && !openCommPortDirect(port, kBootLoaderBaud)) {
            // Polling resumes before the message is shown, so the link does not stand still until
            // the user answers it.
            polling_.reset();
            showFirmwareTrouble(QStringLiteral("COM%1 could not be opened for the upgrade.").arg(port));
            return;
        }
        // A Cancel during the entry also ends up here, unless the greeting came with that same
        // poll.
        if (!enterBootLoader()) {
            polling_.reset();
            view_.setStatus(QStringLiteral("Upload failed."));
            showMessage(QStringLiteral("Upload failed."), MessageButtons::Ok, MessageIcon::Information,
                        QString::fromLatin1(kTroubleTitle));
            return;
        }
        RawBootLoaderPort rawPort;
        BootLoaderStream stream(rawPort);
        sendRecords(records, stream);
        // Taken once more because finish() runs after the last update inside sendRecords().
        view_.setPacketsSent(stream.acknowledged());
        view_.setErrors(stream.errors());
        view_.hideProgress();
        polling_.reset();
        report(stream);
    }

  private:
    // Asks the running unit to enter its boot loader, then polls for the greeting. Power cycling
    // the unit during the polls can also bring the greeting, as the prompt tells the user.
    bool enterBootLoader() {
        view_.setStatus(QStringLiteral("Waiting for target..."));
        bootloader::writeRaw("\rRE " + QByteArray::number(bootLoaderGuard()));
        pauseFor(kEntryPauseMs);
        // Drops whatever the unit answered to the command, so it cannot mix with the greeting.
        bootloader::clearRawInput();
        bootloader::writeRaw(QByteArray("\r") + kBootLoaderPoll);
        QByteArray greeting;
        // At most 100 polls of 500 ms each, about 50 seconds in all.
        for (int poll = 0; poll < kEntryPolls && greeting != kGreeting && !bootloader::cancelRequested;
             ++poll) {
            // Each poll starts with empty input, so the greeting must arrive whole within one
            // interval; an "A" in one and a "K" in the next do not match, and polling goes on.
            bootloader::clearRawInput();
            bootloader::writeRaw(QByteArray(1, kBootLoaderPoll));
            pauseFor(kEntryPollIntervalMs);
            greeting = bootloader::readRaw();
        }
        return greeting == kGreeting;
    }

    // Sends the records in file order until the end record, a Cancel or a refusal by the stream to
    // go on. Only the first of these, or running out of records, leads to finish().
    void sendRecords(const QList<FirmwareRecord>& records, BootLoaderStream& stream) {
        view_.showProgress(kFirmwareProgressMaximum);
        view_.setStatus(QStringLiteral("Sending Data..."));
        for (const FirmwareRecord& record : records) {
            // At the end record nothing is left to send: a Cancel pressed while the last packet went out
            // came too late to cut anything.
            if (bootloader::cancelRequested && record.type() != kEndOfFileType) {
                // Kept apart from the request flag: a Cancel that comes too late sets the flag but
                // not this, and the run is still reported by its real result.
                cancelled_ = true;
                return;
            }
            // Progress follows the record's line within the file, not the number of packets.
            view_.setProgress(firmwareProgress(record.line, bootloader::fileLineCount));
            if (record.type() == kEndOfFileType)
                break;
            if (record.type() == kDataRecordType)
                view_.firmwareSent();
            const bool going = stream.sendRecord(record);
            view_.setPacketsSent(stream.acknowledged());
            view_.setErrors(stream.errors());
            // The stream cannot go on, so finish() is skipped; the counts shown above are already
            // up to date.
            if (!going)
                return;
        }
        stream.finish();
    }

    // The order decides which message wins: a timeout comes before a Cancel, and a Cancel before
    // refused packets. Only a run with none of the three is reported as complete.
    void report(const BootLoaderStream& stream) {
        if (stream.timedOut()) {
            view_.setStatus(QStringLiteral("Timeout!"));
            showFirmwareTrouble(
                QStringLiteral("Timeout!  The unit stopped answering.  Upgrade failed after %1 "
                               "acknowledged packets.")
                    .arg(stream.acknowledged()));
        } else if (cancelled_) {
            view_.setStatus(QStringLiteral("Upgrade cancelled."));
        } else if (stream.errors() > 0) {
            view_.setStatus(QStringLiteral("Upgrade failed."));
            showFirmwareTrouble(
                QStringLiteral("Upgrade failed: the unit refused %1 packets.  Run the upgrade again.")
                    .arg(stream.errors()));
        } else {
            view_.firmwareWhole();
            view_.setStatus(QStringLiteral("Upgrade complete."));
            showMessage(QString::fromLatin1(kUpdateCompleteText), MessageButtons::Ok,
                        MessageIcon::Information, QStringLiteral("Update complete."));
        }
    }

    FirmwareUpgradeView& view_;
    // The link's polling is off from before the warning until the run ends, on every way out.
    std::optional<LinkPollingPause> polling_;
    bool cancelled_ = false;
};

}  // namespace

// Does nothing when the run scope cannot be acquired. The run object is a temporary that is
// destroyed before the scope, so polling is restored before another upgrade may start.
void upgradeSerialBootLoader(FirmwareUpgradeView& view) {
    FirmwareUpgradeRunScope running;
    if (running.acquired())
        SerialBootLoaderRun(view).run();
}

}  // namespace kestal
