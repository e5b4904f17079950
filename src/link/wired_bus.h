#pragma once
// Messages to wired-bus devices through the interface: "tcan", the interface's "Data?", then the
// message bytes as one line of hex digits, acknowledged with "OK" and a prompt. A read or write names
// the device it is for (a WiredDevice): the interface is given that device's address first whenever it was
// last given another (interface_address.h), inside the exchange, so no other window's line goes between the
// address and the message, and only that device's answers are taken. The raw messages of a bus search or
// firmware upgrade address the bus themselves. Device answers come back as packet lines that the receive
// decoder turns into the data-reply state and hands to the exchange's reply match (wired_reply_match.h),
// which tells the answers to this exchange's messages from the rest. Every operation is refused (false at
// once, nothing sent) while another block transfer or wired exchange runs, or once the running transfer was
// cancelled. A Cancel during an operation ends its waits at once, without a message; a message already
// announced with "tcan" still gets its line.
#include "wired_reply_match.h"

#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace kestal {

// Staging area of wired-device memory: element 0 stands for the first address of the current read or
// upload.
inline constexpr int kWiredImageSize = 1025;
inline uint8_t gWiredMemoryImage[kWiredImageSize] = {};

// Wired memory addresses: a write message carries 16 bits, a read request 24.
inline constexpr qint64 kMaxWiredWriteAddress = 0xFFFF;
inline constexpr qint64 kMaxWiredReadAddress = 0xFFFFFF;
inline constexpr int kWiredUploadChunk = 5;
inline constexpr int kWiredReadChunk = 7;
inline constexpr int kWiredUploadAttempts = 5;

inline constexpr qint64 kSendCanLineTimeoutMs = 2000;
inline constexpr qint64 kRawDataPromptMinimumMs = 50;
inline constexpr qint64 kRawTimeoutMs = 4000;
inline constexpr qint64 kWriteDataPromptTimeoutMs = 2000;
inline constexpr qint64 kAcknowledgeTimeoutMs = 5000;
inline constexpr qint64 kUploadDataPromptTimeoutMs = 5000;
inline constexpr qint64 kReadDataPromptTimeoutMs = 4000;
inline constexpr qint64 kReadChannelTimeoutMs = 4000;
inline constexpr qint64 kWiredDataReplyTimeoutMs = 8000;
inline constexpr qint64 kAreYouThereWaitMs = 1000;

// Sends gWiredTxBytes elements 1 to gWiredTxCount (at most 8) after "tcan", waiting only until the
// command channel has taken each line. False when refused or a line was not taken within 2 s. Nothing
// tells whether the message reached the bus: a device that answers it is heard through the decoder
// afterwards, also when the call comes from a handler inside a decoder run.
bool sendCan();

// The same message for a device that answers nothing, where what is stored next depends on the message
// having gone out (an address given): true only when the interface acknowledged it, its "Data?" within
// 2 s of "tcan" and its "OK" to the message line (and the prompt) within 2 s of that line. False when
// refused, or when the interface did not answer so (a pulled cable, a silent interface, a refusal or
// any other line in place of its "OK").
[[nodiscard]] bool sendCanAcknowledged();

// Sends gRawTxBytes elements 0 to n - 1 (n limited to 0 to 8) after "tcan" and the interface's "Data?".
// Shows "Error communicating with the device (1)." when the channel does not take the line in 4 s.
// The data line goes out after 4 s also when "Data?" never came; `dataPrompted` (when given) tells
// whether it came, so a caller can tell an interface that is gone. `match` (when given) looks for the
// answers to the message line.
[[nodiscard]] bool canSendRaw(int n, bool* dataPrompted = nullptr, WiredReplyMatch* match = nullptr);

// Writes a 1- or 2-byte value (size 2 sends two bytes, any other size one) at a 16-bit address of
// `device`. True when the interface's "OK" to the message and the prompt came within 5 s.
[[nodiscard]] bool canWriteMemory(const WiredDevice& device, int address, qint32 value, int size);

// Writes gWiredMemoryImage elements 0 to count - 1 to addresses start to start + count - 1 of `device`,
// five bytes per message and up to 5 attempts per message; "Error uploading." after a fifth failure, or
// at once after an attempt that heard nothing at all from the interface (a bus that no longer answers is
// reported after one attempt, not five). The range must fit the image and 16-bit addresses, or nothing
// is sent.
[[nodiscard]] bool canUploadBlock(const WiredDevice& device, int start, int count);

// Reads count bytes from address start of `device`'s memory `source` (0 EEPROM, 1 external EEPROM, 2 live
// status) into gWiredMemoryImage, seven bytes per request, with the progress dialog and the hex dump window
// on request. A request's reply is the first data reply from `device` after the interface's "OK" to the
// request: one from another address, one before that "OK" (left over from an earlier request) and a second
// one to the same request are not taken. A read that gave up may still be answered as long as it would
// have waited: until then no request of a read of the device goes out, and a reply from it is taken for
// the given-up one's, so no request takes that late answer for its own. A read that cannot be trusted
// fails with message (2), as one without a reply does: a reply of another count, or a further reply from
// the device, with the same bytes or others (the one taken may be another device's at the address). Each
// reply's bytes go to their own place. Replies are counted across the operation the read is part of
// (wired_reply_match.h): a damaged reply is none, and any further reply to a request already answered
// fails the read. A read outside an operation waits out the quiet time after its last reply before it
// counts. True when every byte was read. The range must fit the image and 24-bit addresses, or nothing
// is sent.
[[nodiscard]] bool canReadMemory(const WiredDevice& device, int source, qint32 start, qint32 count,
                                 bool showDump, bool showProgress);

// Asks `device` for its version and waits about a second for the version reply, which is left in
// gDataReplyBytes. True when one with at least one byte came from `device` after the interface's "OK" to
// the message: a late reply to an earlier message, or another device's, is no answer. The caller has given
// the interface the device's address. With a device it waits out the quiet time after the reply: a second
// answer from that address says that two devices answer it ("Two devices answer at room <r> device <d>.
// ..."), and the check fails; `twoAnswered` (when given) tells that this was why. Without a device it asks
// whichever device the interface addresses and takes the first version reply after the "OK". The answer
// to a check given up is owed for as long as a check waits: one that comes meanwhile is no answer.
[[nodiscard]] bool canAreYouThere(std::optional<WiredDevice> device = std::nullopt,
                                  bool* twoAnswered = nullptr);

}  // namespace kestal
