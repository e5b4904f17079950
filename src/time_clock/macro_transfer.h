#pragma once
// The macro editor's transfers between the project's table Macro and the clock's macros.
//   Upload All / Upload: each row's two texts of 128 hex digits become blocks 32 + 2p and 33 + 2p, in
//   rising order. A text that is not 128 hex digits is not written and is named in the closing message;
//   the first block the clock does not take ends the run with that message.
//   Download All / Download: pages 8 to 39 (or the one page of the row); each page gives two rows their
//   texts. A page that cannot be read leaves its rows as they were and the run goes on; what was read
//   is written in one transaction at the end, also after Cancel.
// Only the rows' step texts change. Every transfer needs the time clock at the end of the link: another
// device (a bridge) has other things at these addresses.
#include "clock_memory_map.h"
#include "clock_transfer.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace kestal {

inline const QString kMacroUploadingCaption = QStringLiteral("Uploading..");
inline const QString kMacroDownloadingCaption = QStringLiteral("Downloading..");
inline const QString kMacroNoClockText =
    QStringLiteral("TZ4 not detected! Please connect the TZ4 your computer and try again.");

TransferOutcome uploadAllMacros(const QString& databasePath, TransferProgress& progress);
// The macro of the row at `position`; no progress and no Cancel button (a Cancel comes only through the
// window's close answered Yes, and is no problem to report).
TransferOutcome uploadMacro(const QString& databasePath, int position);
TransferOutcome downloadAllMacros(const QString& databasePath, TransferProgress& progress);
TransferOutcome downloadMacro(const QString& databasePath, int position);

// The 64 bytes of a row's text: nothing unless it is exactly 128 hex digits.
std::optional<std::array<uint8_t, clock_memory::kBlockBytes>> macroHalfBytes(const QString& text);

}  // namespace kestal
