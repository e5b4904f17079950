#pragma once
// Device memory (time clock, bridge, remote, bridge firmware store) read and written through the
// interface in 64-byte blocks. All data passes through gBlockBuffer; callers run their own loops over
// blocks, show their own progress and test gTransferOk between blocks. A Cancel ends the block in hand
// at once: its waits end, it gives false, and nothing more is sent but the data line of a write command
// already sent (the device takes the next line as the data); no block is started after it.
#include <QtGlobal>
#include <cstdint>

namespace kestal {

inline constexpr int kBlockBufferSize = 257;
// The bytes of the last read, or the bytes the caller puts there before a write. Never cleared here.
inline uint8_t gBlockBuffer[kBlockBufferSize] = {};

inline constexpr int kBlockBytes = 64;
inline constexpr int kPageBytes = 256;
// Page-select, offset-select and write-command replies, and the command channel taking a line.
inline constexpr qint64 kBlockStepTimeoutMs = 2000;
// A read reply of one block, and the echo of a data line with its "OK" (64 bytes at the slowest line
// speed take about a second each way).
inline constexpr qint64 kBlockReadTimeoutMs = 4000;
inline constexpr qint64 kBlockEchoTimeoutMs = 4000;
// A page read ("bre") is answered within this time.
inline constexpr qint64 kPageReadTimeoutMs = 2000;
inline constexpr int kBlockAttempts = 5;

// The write guard: a two-digit number the devices require before they accept a block write.
inline constexpr int kDefaultWriteGuard = 47;
// The setting "Devices/WriteGuard", or the default when it is not a two-digit number.
int blockWriteGuard();

// Writes gBlockBuffer elements 0 to length - 1 (1 to 64) at the start of `block` in memory area
// `memoryBank` (0 is the default area). True when the device echoed the data exactly and acknowledged
// it with "OK"; a wrong echo is retried, up to 5 attempts. A length outside 1 to 64 shows "Wrong Length"
// and sends nothing. False at once, sending nothing, while another exchange runs or for a negative block.
[[nodiscard]] bool putBlock(qint32 block, qint16 memoryBank, qint16 length);

// Reads `length` bytes (1 to 64) from the start of `block` into gBlockBuffer elements 0 to length - 1.
// Only memoryBank 1 selects area 1; any other value reads the default area. True when a whole reply was
// taken into the buffer; otherwise the buffer is unchanged.
[[nodiscard]] bool getBlock64(qint32 block, qint16 memoryBank, qint16 length);

// Reads one 256-byte page of the default area into gBlockBuffer elements 0 to 255 (or 0 to 63 from a
// device that answers with one block). True when a whole reply was taken into the buffer.
[[nodiscard]] bool getBlock(qint16 page);
// The same, but only a whole page counts: a reply of one block is a failed attempt and leaves the buffer
// as it was, so bytes of an earlier transfer are never taken for the page.
[[nodiscard]] bool getWholePage(qint16 page);

}  // namespace kestal
