#include "macro_transfer.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "device_identity.h"
#include "link/reply_wait.h"
#include "macro_step.h"
#include "macro_table.h"

#include <QByteArray>
#include <algorithm>

namespace kestal {

namespace {

using namespace clock_memory;

constexpr int kHalves = 2;
constexpr int kDownloadPages = kMacroLastPage - kMacroFirstPage + 1;

QString halfName(int position, int half) {
    return QStringLiteral("Macro %1, steps %2 to %3")
        .arg(position + 1)
        .arg(half * kStepsPerHalf + 1)
        .arg((half + 1) * kStepsPerHalf);
}

// The image of the macros at `first` to `first + count - 1`, both halves of each, with the halves that
// cannot be sent left out: those of missing rows silently, those that are not 128 hex digits named.
struct MacroUpload {
    QByteArray image;
    ClockUploadPlan plan;
};

MacroUpload macroUpload(const QList<MacroRow>& rows, int first, int count) {
    MacroUpload upload;
    upload.image = QByteArray(count * kMacroBytes, '\0');
    upload.plan.blocksPerStep = kHalves;
    for (int position = first; position < first + count; ++position) {
        for (int half = 0; half < kHalves; ++half) {
            const int index = kHalves * (position - first) + half;
            if (position >= rows.size()) {
                upload.plan.leftOut.append(index);
                continue;
            }
            const auto bytes = macroHalfBytes(half == 0 ? rows[position].data1 : rows[position].data2);
            if (!bytes) {
                upload.plan.leftOut.append(index);
                upload.plan.notWritten.append(
                    halfName(position, half) +
                    QStringLiteral(", is not 128 hex digits and was not uploaded."));
                continue;
            }
            std::copy(bytes->begin(), bytes->end(), upload.image.begin() + kBlockBytes * index);
        }
    }
    return upload;
}

TransferOutcome sendMacros(const QList<MacroRow>& rows, int first, int count, TransferProgress& progress) {
    const MacroUpload upload = macroUpload(rows, first, count);
    return uploadClockBlocks(progress, kMacroUploadingCaption, macroFirstBlock(first), kHalves * count,
                             reinterpret_cast<const uint8_t*>(upload.image.constData()), upload.plan);
}

// The table's rows for a transfer, or the outcome that stops it first.
struct TransferRows {
    std::optional<QList<MacroRow>> rows;
    TransferOutcome refusal = TransferOutcome::Done;
};

// Needs the clock, the table read (an error is shown), and `position`, when given, a macro of the table.
TransferRows rowsToTransfer(const QString& databasePath, std::optional<int> position = std::nullopt) {
    if (!timeClockDetectedOrWarn(kMacroNoClockText, programTitle()))
        return {std::nullopt, TransferOutcome::NoClock};
    QString error;
    std::optional<QList<MacroRow>> rows = readMacroRows(databasePath, &error);
    if (!rows) {
        showMessage(error);
        return {std::nullopt, TransferOutcome::Failed};
    }
    if (position && (*position < 0 || *position >= qMin<qsizetype>(rows->size(), kMacroCount)))
        return {std::nullopt, TransferOutcome::Refused};
    return {std::move(rows)};
}

// The two rows' new texts from a page: half h of the page goes to the row at 2k + h, when there is one.
void takePage(const uint8_t* page, int pairIndex, const QList<MacroRow>& rows, QList<MacroHalves>& updates,
              std::optional<int> onlyHalf = std::nullopt) {
    for (int half = 0; half < kHalves; ++half) {
        const int position = 2 * pairIndex + half;
        if ((onlyHalf && *onlyHalf != half) || position >= rows.size())
            continue;
        const uint8_t* macro = page + macroOffsetInPage(position);
        updates.append(
            {rows[position].rowId, hexText(macro, kBlockBytes), hexText(macro + kBlockBytes, kBlockBytes)});
    }
}

bool writeUpdates(const QString& databasePath, const QList<MacroHalves>& updates) {
    QString error;
    if (updates.isEmpty() || writeMacroHalves(databasePath, updates, &error))
        return true;
    showMessage(error);
    return false;
}

}  // namespace

std::optional<std::array<uint8_t, kBlockBytes>> macroHalfBytes(const QString& text) {
    if (text.size() != 2 * kBlockBytes)
        return std::nullopt;
    std::array<uint8_t, kBlockBytes> bytes;
    for (int i = 0; i < kBlockBytes; ++i) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<uint8_t>(16 * high + low);
    }
    return bytes;
}

TransferOutcome uploadAllMacros(const QString& databasePath, TransferProgress& progress) {
    const TransferRows rows = rowsToTransfer(databasePath);
    if (!rows.rows)
        return rows.refusal;
    return sendMacros(*rows.rows, 0, kMacroCount, progress);
}

TransferOutcome uploadMacro(const QString& databasePath, int position) {
    const TransferRows rows = rowsToTransfer(databasePath, position);
    if (!rows.rows)
        return rows.refusal;
    // No progress is shown for one macro, and the windows stay enabled.
    SilentProgress noProgress;
    return sendMacros(*rows.rows, position, 1, noProgress);
}

TransferOutcome downloadAllMacros(const QString& databasePath, TransferProgress& progress) {
    const TransferRows rows = rowsToTransfer(databasePath);
    if (!rows.rows)
        return rows.refusal;
    QList<MacroHalves> updates;
    bool pageFailed = false;
    ClockTransferRun run(progress, kMacroDownloadingCaption, kDownloadPages);
    for (int page = kMacroFirstPage; page <= kMacroLastPage; ++page) {
        if (!run.step(page - kMacroFirstPage + 1))
            break;
        const int pairIndex = page - kMacroFirstPage;
        // A page whose two rows are both missing is not read.
        if (2 * pairIndex >= rows.rows->size())
            continue;
        uint8_t bytes[kPageBytes];
        if (readClockPage(page, bytes))
            takePage(bytes, pairIndex, *rows.rows, updates);
        else
            pageFailed = true;
    }
    const bool wanted = run.proceed();
    run.finish();
    // The pages read before a Cancel or a failed page are kept.
    if (!writeUpdates(databasePath, updates))
        return TransferOutcome::Failed;
    if (!wanted)
        return TransferOutcome::Cancelled;
    if (pageFailed) {
        showDownloadProblem();
        return TransferOutcome::Failed;
    }
    return TransferOutcome::Done;
}

TransferOutcome downloadMacro(const QString& databasePath, int position) {
    const TransferRows rows = rowsToTransfer(databasePath, position);
    if (!rows.rows)
        return rows.refusal;
    uint8_t bytes[kPageBytes];
    if (!readClockPage(macroPage(position), bytes)) {
        // A Cancel (the window's close answered Yes) ended the read: no problem of the clock.
        if (isTransferCancelled())
            return TransferOutcome::Cancelled;
        showDownloadProblem();
        return TransferOutcome::Failed;
    }
    QList<MacroHalves> updates;
    takePage(bytes, position / 2, *rows.rows, updates, position % 2);
    return writeUpdates(databasePath, updates) ? TransferOutcome::Done : TransferOutcome::Failed;
}

}  // namespace kestal
