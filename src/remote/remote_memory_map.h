#pragma once
// Where the hand-held remote keeps what the program writes into its memory (bank 0), by 64-byte block:
// the configuration header, the rooms, channels, scenes and groups, the logo area and the virtual
// buttons. Byte address = block × 64.
#include <array>
#include <cstdint>

namespace kestal::remote_memory {

inline constexpr int kBlockBytes = 64;
inline constexpr int kBank = 0;

inline constexpr int kHeaderBlock = 0;
// Records of 16 bytes, four per block.
inline constexpr int kRecordBytes = 16;
inline constexpr int kRecordsPerBlock = 4;
inline constexpr int kFirstRoomBlock = 1;
inline constexpr int kRoomRecords = 64;
inline constexpr int kFirstChannelBlock = 17;
inline constexpr int kChannelRecords = 256;
inline constexpr int kFirstSceneBlock = 81;
inline constexpr int kSceneRecords = 256;
inline constexpr int kFirstButtonBlock = 442;
inline constexpr int kButtonRecords = 256;
// Group records of 32 bytes, two per block.
inline constexpr int kGroupRecordBytes = 32;
inline constexpr int kGroupsPerBlock = 2;
inline constexpr int kFirstGroupBlock = 145;
inline constexpr int kGroupRecords = 16;
inline constexpr int kLastGroupBlock = kFirstGroupBlock + kGroupRecords / kGroupsPerBlock - 1;

// The logo area, which the configuration upload never writes: the logo-to-room table and eleven image
// slots (the splash image and logos 1 to 10) of nine blocks each.
inline constexpr int kLogoRoomTableBlock = 153;
inline constexpr int kFirstLogoSlotBlock = 154;
inline constexpr int kLogoSlotBlocks = 9;
inline constexpr int kLogoSlots = 11;
inline constexpr int kLastLogoBlock = kFirstLogoSlotBlock + kLogoSlots * kLogoSlotBlocks - 1;

// The first block of a logo slot (0 the splash image, 1 to 10 the logos).
constexpr int logoSlotBlock(int slot) {
    return kFirstLogoSlotBlock + kLogoSlotBlocks * slot;
}

// The value of a byte that holds nothing.
inline constexpr uint8_t kUnsetByte = 255;

using Block = std::array<uint8_t, kBlockBytes>;

// A block of unset bytes.
constexpr Block unsetBlock() {
    Block block{};
    block.fill(kUnsetByte);
    return block;
}

}  // namespace kestal::remote_memory
