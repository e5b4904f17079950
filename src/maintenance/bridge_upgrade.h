#pragma once
// "Upgrade Bridge": the checked image goes into the bridge's device memory block by block, is read back
// and compared, and only then gets the header that lets the bridge flash it, and the restart command.
// With "Verify" ticked the run only compares what the bridge holds.
#include <QtGlobal>
#include <array>

namespace kestal {

class FirmwareUpgradeView;

// A bridge image is at least this large ("Program Bytes").
inline constexpr qint64 kBridgeMinimumProgramBytes = 70000;
// Device-memory blocks of the upgrade area.
inline constexpr qint32 kBridgeSpareBlock = 256;
inline constexpr qint32 kBridgeHeaderBlock = 257;
inline constexpr qint32 kBridgeFirstImageBlock = 258;
// Reads of one block before the verification gives up on it.
inline constexpr int kBridgeVerifyAttempts = 5;
// The upload and the verification each run the bar up to this.
inline constexpr int kBridgeProgressScale = 99;

// The header block: image length (24 bits) and check word (16 bits), little-endian, in 0xFF.
using BridgeHeaderBlock = std::array<quint8, 64>;
BridgeHeaderBlock bridgeHeaderBlock(qint32 imageLength, quint16 checkWord);
// The word that makes the image bytes' sum 0 modulo 65536.
quint16 firmwareCheckWord(quint32 byteSum);

void upgradeBridge(FirmwareUpgradeView& view);

}  // namespace kestal
