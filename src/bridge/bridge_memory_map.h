#pragma once
// Where the bridge keeps its configuration. Its memory is moved in 64-byte blocks named by a memory bank
// and a block number; every bank and block number of the bridge is formed here and nowhere else. Areas
// that moved with firmware 1.02.03 take the bridge's version at each transfer.
#include <QtGlobal>

namespace kestal::bridge_memory {

inline constexpr int kBlockBytes = 64;

// The default bank holds the name tables, the firmware staging area and the holiday data; bank 1 the
// header, events, maps, macros or custom strings, and the levels.
inline constexpr qint16 kNameBank = 0;
inline constexpr qint16 kConfigBank = 1;

// A run of whole blocks of one bank.
struct Area {
    qint16 bank = 0;
    qint32 firstBlock = 0;
    int blockCount = 0;

    constexpr int bytes() const { return blockCount * kBlockBytes; }
    constexpr qint32 lastBlock() const { return firstBlock + blockCount - 1; }
    // The block that holds byte `offset` of the area, and the byte's place in it: records may straddle
    // blocks.
    constexpr qint32 blockOf(int offset) const { return firstBlock + offset / kBlockBytes; }
    static constexpr int offsetInBlock(int offset) { return offset % kBlockBytes; }
};

// The firmware from which maps and macros lie where they do now and the level table exists (1.02.03);
// below it the maps and macros lie further up bank 1, over the blocks of the level table.
inline constexpr qint32 kLevelTableVersion = 10203;

constexpr bool hasLevelTable(qint32 bridgeVersion) {
    return bridgeVersion >= kLevelTableVersion;
}

// ---- Bank 0 ----

// Name tables: 256 records of 16 bytes each.
inline constexpr int kNameRecordBytes = 16;
inline constexpr int kNameRecords = 256;
inline constexpr Area kRoomNames{kNameBank, 64, 64};
inline constexpr Area kChannelNames{kNameBank, 128, 64};
inline constexpr Area kSceneNames{kNameBank, 192, 64};
// A bridge firmware image is staged from here: blocks 256 and 257, then the image from block 258.
inline constexpr qint32 kFirmwareStagingBlock = 256;
inline constexpr qint32 kFirmwareImageBlock = 258;
// Holiday room exclusions: one bit per room 0 to 1023.
inline constexpr Area kHolidayMask{kNameBank, 2368, 2};
// Holiday log: 7168 records of 16 bytes.
inline constexpr int kHolidayLogRecordBytes = 16;
inline constexpr Area kHolidayLog{kNameBank, 2560, 1792};
// The one byte the console's "ERASEBACKUP" writes.
inline constexpr qint32 kEraseBackupBlock = 30720;

// ---- Bank 1 ----

// Configuration header: bytes 0 and 1 are used, byte 1 counts the changes of names and levels.
inline constexpr Area kHeader{kConfigBank, 0, 1};
inline constexpr int kHeaderBytes = 2;
inline constexpr int kChangeCounterByte = 1;

// The counter after one more change: 8 bits, 255 is followed by 0.
constexpr quint8 advancedChangeCounter(quint8 counter) {
    return static_cast<quint8>((counter + 1) & 0xFF);
}

// Timed events: 64 records of 16 bytes.
inline constexpr int kEventRecordBytes = 16;
inline constexpr int kEventRecords = 64;
inline constexpr Area kEvents{kConfigBank, 4, 16};

// Trigger maps: 64 records of 20 bytes.
inline constexpr int kMapRecordBytes = 20;
inline constexpr int kMapRecords = 64;
constexpr Area mapsArea(qint32 bridgeVersion) {
    return {kConfigBank, hasLevelTable(bridgeVersion) ? 20 : 72, 20};
}

// Macros 1 to 60: 32 steps of 12 bytes, six blocks each.
inline constexpr int kMacroCount = 60;
inline constexpr int kMacroSteps = 32;
inline constexpr int kMacroStepBytes = 12;
inline constexpr int kMacroBlocks = 6;
constexpr Area macroArea(int macro, qint32 bridgeVersion) {
    return {kConfigBank, (hasLevelTable(bridgeVersion) ? 40 : 136) + kMacroBlocks * (macro - 1),
            kMacroBlocks};
}

// Custom strings 1 to 128 of the RS-232 bridge, one block each, over the blocks macros use elsewhere.
inline constexpr int kCustomStringCount = 128;
constexpr Area customStringArea(int string) {
    return {kConfigBank, 39 + string, 1};
}

// Scene levels: 256 records of 20 bytes, only from firmware 1.02.03.
inline constexpr int kLevelRecordBytes = 20;
inline constexpr int kLevelRecords = 256;
inline constexpr Area kLevels{kConfigBank, 400, 80};

static_assert(kRoomNames.bytes() == kNameRecords * kNameRecordBytes);
static_assert(kHolidayLog.bytes() == 7168 * kHolidayLogRecordBytes);
static_assert(kEvents.bytes() == kEventRecords * kEventRecordBytes);
static_assert(mapsArea(kLevelTableVersion).bytes() == kMapRecords * kMapRecordBytes);
static_assert(macroArea(1, kLevelTableVersion).bytes() == kMacroSteps * kMacroStepBytes);
static_assert(macroArea(kMacroCount, kLevelTableVersion).lastBlock() == 399);
static_assert(customStringArea(kCustomStringCount).lastBlock() == 167);
static_assert(kLevels.bytes() >= kLevelRecords * kLevelRecordBytes);
// The older macro area covers the level table: levels are neither written nor read below 1.02.03.
static_assert(macroArea(kMacroCount, kLevelTableVersion - 1).lastBlock() >= kLevels.lastBlock());

}  // namespace kestal::bridge_memory
