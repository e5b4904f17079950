/*
 * Carries events between the project's table and the clock's memory. An upload checks for a clock,
 * reads the rows, refuses values that do not fit, builds the whole image in memory and then sends
 * it, so nothing goes out before the rows have passed. A download collects the pages in memory and
 * replaces the table's rows after the last one, so a cancelled or failed read leaves the table as
 * it was.
 */
#include "clock_event_transfer.h"

#include "clock_event_table.h"
#include "clock_memory_map.h"
#include "common/message_box.h"
#include "device_identity.h"

#include <array>

namespace kestal {

namespace {

using namespace clock_memory;

constexpr int kUploadBlocks = kEventLastBlock - kEventFirstBlock + 1;
constexpr int kDownloadPages = kEventLastPage - kEventFirstPage + 1;

QString fieldCaption(EventField field) {
    switch (field) {
        case EventField::Enable:
            return QStringLiteral("Enabled");
        case EventField::DOW:
            return QStringLiteral("Days");
        case EventField::DDOffset:
            return QStringLiteral("Offset Minutes");
        default:
            return eventColumn(field);
    }
}

// These limits repeat those of isEventValueInRange and have to change with them: a level of 101 is
// refused there and explained here as "0 to 100".
QString rangeText(EventField field) {
    switch (field) {
        case EventField::Enable:
            return QStringLiteral("0 or 1");
        case EventField::Room:
            return QStringLiteral("0 to 255");
        case EventField::Channel:
            return QStringLiteral("0 to 15");
        case EventField::Type:
        case EventField::Trigger:
            return QStringLiteral("0 to 2");
        case EventField::Scene:
            return QStringLiteral("0 to 4");
        case EventField::Level:
            return QStringLiteral("0 to 100");
        case EventField::Macro:
            return QStringLiteral("1 to 64, or 129 to 192 to stop a macro");
        case EventField::Hour:
            return QStringLiteral("0 to 23");
        case EventField::Minute:
            return QStringLiteral("0 to 59");
        case EventField::DOW:
            return QStringLiteral("0 to 127");
        case EventField::DDOffset:
            return QStringLiteral("-59 to 59");
    }
    return QString();
}

// Whether the first `count` rows all fit their slots; otherwise the refusal is shown for the first that
// does not.
bool allRowsFit(const QList<EventRow>& rows, int count) {
    // Stops at the first row that does not fit, so a single message is shown. Rows past the count
    // are not checked, since they are not sent.
    for (int position = 0; position < count; ++position) {
        if (const std::optional<EventField> field = firstEventFieldOutOfRange(rows[position])) {
            showMessage(eventRefusalText(position, *field, rows[position].value(*field)), MessageButtons::Ok,
                        MessageIcon::Exclamation, kTransferProblemTitle);
            return false;
        }
    }
    return true;
}

// The bytes of blocks 0 to 16: the rows' slots, then empty slots.
std::array<uint8_t, kUploadBlocks * kBlockBytes> uploadImage(const QList<EventRow>& rows, int count) {
    std::array<uint8_t, kUploadBlocks * kBlockBytes> image;
    // Slots without a row are sent as empty, so events from an earlier upload do not survive
    // there.
    image.fill(kEmptyByte);
    const bool offsetsSupported = gTimeClockVersion >= kOffsetClockVersion;
    for (int slot = 0; slot < count; ++slot) {
        // The upload goes on after the warning, and the event is sent with byte 1 as 0. The flag
        // outlives this call, so the warning is not repeated while it is set.
        if (!offsetsSupported && !gOffsetWarningShown && eventNeedsOffsetSupport(rows[slot])) {
            showMessage(kVersionProblemText, MessageButtons::Ok, MessageIcon::None, kVersionProblemTitle);
            gOffsetWarningShown = true;
        }
        const ClockEventRecord record = encodeEvent(rows[slot], offsetsSupported);
        // The slot address serves as an index here, so it has to count from the image's first
        // byte; downloadEvents relies on the same.
        std::copy(record.begin(), record.end(), image.begin() + eventSlotAddress(slot));
    }
    return image;
}

}  // namespace

QString eventRefusalText(int position, EventField field, qint64 value) {
    return QStringLiteral(
               "Event %1 cannot be uploaded: its %2 is %3, and the TZ4 takes %4.  Nothing was sent.")
        .arg(position + 1)
        .arg(fieldCaption(field))
        .arg(value)
        .arg(rangeText(field));
}

TransferOutcome uploadEvents(const QString& databasePath, TransferProgress& progress) {
    if (!timeClockDetectedOrWarn())
        return TransferOutcome::NoClock;
    QString error;
    const std::optional<QList<EventRow>> rows = readEventRows(databasePath, &error);
    if (!rows) {
        showMessage(error);
        return TransferOutcome::Failed;
    }
    // Limits the rows to the slots written, which keeps the copy in uploadImage inside the image.
    const int count = qMin(static_cast<int>(rows->size()), kEventSlotsWritten);
    if (!allRowsFit(*rows, count))
        return TransferOutcome::Refused;
    const auto image = uploadImage(*rows, count);

    const TransferOutcome outcome =
        uploadClockBlocks(progress, kUploadingCaption, kEventFirstBlock, kUploadBlocks, image.data());
    if (outcome != TransferOutcome::Done)
        return outcome;
    // The surplus is reported after a complete transfer; any other outcome has returned above.
    if (rows->size() > kEventSlotsWritten) {
        showMessage(QStringLiteral("Only the first %1 events fit in the TZ4; %2 events were not uploaded.")
                        .arg(kEventSlotsWritten)
                        .arg(rows->size() - kEventSlotsWritten),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Information"));
    }
    return TransferOutcome::Done;
}

TransferOutcome downloadEvents(const QString& databasePath, TransferProgress& progress) {
    if (!timeClockDetectedOrWarn())
        return TransferOutcome::NoClock;
    std::array<uint8_t, kDownloadPages * kPageBytes> image;
    ClockTransferRun run(progress, kDownloadingCaption, kDownloadPages);
    bool read = true;
    // A failed read ends the loop through its condition, a refused step through the break. After a
    // break read is still true, so the answer of proceed() has to keep a partly filled image from
    // being decoded.
    for (int page = kEventFirstPage; page <= kEventLastPage && read; ++page) {
        if (!run.step(page - kEventFirstPage + 1))
            break;
        read = readClockPage(page, image.data() + pageAddress(page - kEventFirstPage));
    }
    // Cancel pressed at any time, even during the last page, keeps the table as it was.
    const bool wanted = run.proceed();
    run.finish();
    // Cancel is tested before the read result, so a run that was both cancelled and failed ends as
    // Cancelled, without a message.
    if (!wanted)
        return TransferOutcome::Cancelled;
    if (!read) {
        showDownloadProblem();
        return TransferOutcome::Failed;
    }

    QList<DecodedEvent> events;
    // Empty slots are skipped and the others close up: events in slots 0 and 2 become the first
    // and second rows.
    for (int slot = 0; slot < kEventSlotsRead; ++slot) {
        const uint8_t* bytes = image.data() + eventSlotAddress(slot);
        if (!isEmptyEventSlot(bytes))
            events.append(decodeEvent(bytes));
    }
    QString error;
    if (!replaceEventRows(databasePath, events, &error)) {
        showMessage(error);
        return TransferOutcome::Failed;
    }
    return TransferOutcome::Done;
}

}  // namespace kestal
