#pragma once
// Where the time clock keeps its records. The clock's memory is written in 64-byte blocks (block b at
// byte 64 × b) and read in 256-byte pages (page p at byte 256 × p, blocks 4p to 4p + 3). Every block and
// page number of the clock is formed here; no other file spells them.
#include <cstdint>

namespace kestal::clock_memory {

inline constexpr int kBlockBytes = 64;
inline constexpr int kPageBytes = 256;
inline constexpr int kBlocksPerPage = kPageBytes / kBlockBytes;
// Event slots and holiday entries are 8 bytes; an empty one holds this byte in all eight.
inline constexpr int kSlotBytes = 8;
inline constexpr uint8_t kEmptyByte = 0xFF;

constexpr int blockAddress(int block) {
    return kBlockBytes * block;
}
constexpr int pageAddress(int page) {
    return kPageBytes * page;
}

// Timed events: 136 slots are written (blocks 0 to 16) and 128 read back (pages 0 to 3), so slots 128
// to 135 never come back.
inline constexpr int kEventSlotsWritten = 136;
inline constexpr int kEventSlotsRead = 128;
inline constexpr int kEventFirstBlock = 0;
inline constexpr int kEventLastBlock = 16;
inline constexpr int kEventFirstPage = 0;
inline constexpr int kEventLastPage = 3;
inline constexpr int kSlotsPerBlock = kBlockBytes / kSlotBytes;
inline constexpr int kSlotsPerPage = kPageBytes / kSlotBytes;

constexpr int eventSlotAddress(int slot) {
    return kSlotBytes * slot;
}
constexpr int eventSlotBlock(int slot) {
    return slot / kSlotsPerBlock;
}
constexpr int eventSlotOffsetInBlock(int slot) {
    return kSlotBytes * (slot % kSlotsPerBlock);
}
constexpr int eventSlotPage(int slot) {
    return slot / kSlotsPerPage;
}
constexpr int eventSlotOffsetInPage(int slot) {
    return kSlotBytes * (slot % kSlotsPerPage);
}

// Macros: 64 of 128 bytes (32 steps of 4 bytes) from 0x0800; macro m is written as two blocks and read
// with the page that holds it and its neighbour.
inline constexpr int kMacroCount = 64;
inline constexpr int kMacroBytes = 128;
inline constexpr int kMacroStart = 0x0800;
inline constexpr int kMacroFirstPage = 8;
inline constexpr int kMacroLastPage = 39;

constexpr int macroAddress(int macro) {
    return kMacroStart + kMacroBytes * macro;
}
constexpr int macroFirstBlock(int macro) {
    return 32 + 2 * macro;
}
constexpr int macroSecondBlock(int macro) {
    return 33 + 2 * macro;
}
constexpr int macroPage(int macro) {
    return kMacroFirstPage + macro / 2;
}
constexpr int macroOffsetInPage(int macro) {
    return kMacroBytes * (macro % 2);
}

// Input maps: 128 of 8 bytes from 0x4800.
inline constexpr int kMapCount = 128;
inline constexpr int kMapBytes = 8;
inline constexpr int kMapStart = 0x4800;
inline constexpr int kMapFirstBlock = 288;
inline constexpr int kMapLastBlock = 303;
inline constexpr int kMapFirstPage = 72;
inline constexpr int kMapLastPage = 75;

constexpr int mapAddress(int map) {
    return kMapStart + kMapBytes * map;
}
constexpr int mapBlock(int map) {
    return mapAddress(map) / kBlockBytes;
}
constexpr int mapPage(int map) {
    return mapAddress(map) / kPageBytes;
}

// Holiday recording: 4096 entries of 8 bytes from 0x8000, read one page at a time and never written.
// The viewer numbers its pages 0 to 127.
inline constexpr int kHolidayStart = 0x8000;
inline constexpr int kHolidayPages = 128;
inline constexpr int kHolidayEntries = 4096;
inline constexpr int kHolidayFirstPage = 128;
inline constexpr int kHolidayEntriesPerPage = kPageBytes / kSlotBytes;

constexpr int holidayPage(int viewerPage) {
    return kHolidayFirstPage + viewerPage;
}
constexpr int holidayEntryAddress(int entry) {
    return kHolidayStart + kSlotBytes * entry;
}
constexpr int holidayEntryPage(int entry) {
    return kHolidayFirstPage + entry / kHolidayEntriesPerPage;
}
constexpr int holidayEntryOffsetInPage(int entry) {
    return kSlotBytes * (entry % kHolidayEntriesPerPage);
}

// The clock version from which dawn and dusk offsets work ("1.5.0").
inline constexpr int kOffsetClockVersion = 10500;

// Each region ends where its last record lies; every page number stays in the short page form (below 256).
static_assert(eventSlotBlock(kEventSlotsWritten - 1) == kEventLastBlock);
static_assert(eventSlotPage(kEventSlotsRead - 1) == kEventLastPage);
static_assert(macroSecondBlock(kMacroCount - 1) == 159 && macroPage(kMacroCount - 1) == kMacroLastPage);
static_assert(mapBlock(kMapCount - 1) == kMapLastBlock && mapPage(kMapCount - 1) == kMapLastPage);
static_assert(holidayPage(kHolidayPages - 1) == 255 && holidayEntryPage(kHolidayEntries - 1) == 255);

}  // namespace kestal::clock_memory
