/*
 * Copies all input maps between the project's table and the clock's memory. Both directions first
 * make sure a clock is there and then read the project's rows, showing a message if that fails. An
 * upload builds the whole memory image before sending it in blocks; a download gathers texts page
 * by page and stores them together after the last page. Row position decides which memory slot
 * belongs to a row.
 */
#include "input_map_transfer.h"

#include "clock_memory_map.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "input_map_record.h"
#include "input_map_table.h"

#include <array>
#include <utility>

namespace kestal {

namespace {

using namespace clock_memory;

constexpr int kUploadBlocks = kMapLastBlock - kMapFirstBlock + 1;
constexpr int kDownloadPages = kMapLastPage - kMapFirstPage + 1;
constexpr int kMapsPerPage = kPageBytes / kMapBytes;
// The upload is given a block count but no array size, so the image must hold exactly that many
// bytes.
static_assert(kUploadBlocks * kBlockBytes == kMapCount * kMapBytes);

std::optional<QList<InputMapRow>> readRowsOrWarn(const QString& databasePath) {
    QString error;
    std::optional<QList<InputMapRow>> rows = readInputMapRows(databasePath, &error);
    if (!rows)
        showMessage(error);
    return rows;
}

// The bytes of blocks 288 to 303: each row's map in its slot, empty slots where there is no row.
std::array<uint8_t, kMapCount * kMapBytes> uploadImage(const QList<InputMapRow>& rows) {
    std::array<uint8_t, kMapCount * kMapBytes> image;
    image.fill(kEmptyByte);
    // Rows beyond the clock's map count are left out; they would not fit the image.
    for (int map = 0; map < qMin(static_cast<int>(rows.size()), kMapCount); ++map) {
        const InputMapRecord record = inputMapBytes(rows[map].mapData);
        std::copy(record.begin(), record.end(), image.begin() + kMapBytes * map);
    }
    return image;
}

// The text the project keeps for a map read from the clock.
QString storedMapText(const uint8_t* bytes) {
    const QString text = hexText(bytes, kMapBytes);
    // Compared as text, so hexText must use the same upper-case digits as the constant. A single
    // byte other than FF keeps the text as read.
    return text == kErasedMapText ? kDisabledMapText : text;
}

}  // namespace

TransferOutcome uploadInputMaps(const QString& databasePath, TransferProgress& progress) {
    if (!timeClockDetectedOrWarn())
        return TransferOutcome::NoClock;
    const std::optional<QList<InputMapRow>> rows = readRowsOrWarn(databasePath);
    if (!rows)
        return TransferOutcome::Failed;
    const auto image = uploadImage(*rows);

    return uploadClockBlocks(progress, kMapUploadingCaption, kMapFirstBlock, kUploadBlocks, image.data());
}

TransferOutcome downloadInputMaps(const QString& databasePath, TransferProgress& progress) {
    if (!timeClockDetectedOrWarn())
        return TransferOutcome::NoClock;
    // Read before the transfer starts, because the row ids are needed to assign each map read to
    // its row.
    const std::optional<QList<InputMapRow>> rows = readRowsOrWarn(databasePath);
    if (!rows)
        return TransferOutcome::Failed;

    QList<std::pair<qint64, QString>> texts;
    bool allRead = true;
    ClockTransferRun run(progress, kMapDownloadingCaption, kDownloadPages);
    for (int page = kMapFirstPage; page <= kMapLastPage; ++page) {
        const int pageIndex = page - kMapFirstPage;
        if (!run.step(pageIndex + 1))
            break;
        std::array<uint8_t, kPageBytes> bytes;
        if (!readClockPage(page, bytes.data())) {
            // A page lost to Cancel is no problem to report.
            if (!run.proceed())
                break;
            // The loop goes on with the next page. The maps of the lost page are not added to
            // `texts`, so their rows keep what they had, and the outcome becomes Failed.
            allRead = false;
            showMessage(kDownloadProblemText, MessageButtons::OkCancel, MessageIcon::Exclamation,
                        kTransferProblemTitle);
            continue;
        }
        for (int slot = 0; slot < kMapsPerPage; ++slot) {
            const int position = kMapsPerPage * pageIndex + slot;
            // A slot with no matching row is dropped, as the download only updates existing rows.
            if (position < rows->size())
                texts.append({(*rows)[position].rowId, storedMapText(bytes.data() + kMapBytes * slot)});
        }
    }
    // Asked before finish() and kept, because the outcome is decided only after storing.
    const bool wanted = run.proceed();
    run.finish();

    QString error;
    // Runs after a cancel as well, so the pages read until then reach the project. A failure to
    // store takes precedence over Cancelled.
    if (!storeInputMapTexts(databasePath, texts, &error)) {
        showMessage(error);
        return TransferOutcome::Failed;
    }
    if (!wanted)
        return TransferOutcome::Cancelled;
    return allRead ? TransferOutcome::Done : TransferOutcome::Failed;
}

}  // namespace kestal
