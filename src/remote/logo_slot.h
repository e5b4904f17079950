#pragma once
// A logo in the remote's memory: 576 bytes, one bit a pixel. The image is cut into six bands of eight
// rows; the bytes run from the bottom band up, one byte a column, and in a byte bit 7 is the band's top
// row. Slot 0 (the splash image) and slots 1 to 10 (the logos) lie in nine blocks each; the
// logo-to-room table's byte n holds the room of logo n.
#include "logo_image.h"
#include "remote_memory_map.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kestal {

inline constexpr int kLogoBandRows = 8;
inline constexpr int kLogoBands = kLogoHeight / kLogoBandRows;
inline constexpr int kLogoSlotBytes = kLogoWidth * kLogoBands;
static_assert(kLogoSlotBytes == remote_memory::kLogoSlotBlocks * remote_memory::kBlockBytes);

// The room table entry of a logo that belongs to no room.
inline constexpr uint8_t kNoLogoRoom = 255;
// "Clear All Mappings" sets the entries of logos 1 to this.
inline constexpr int kLastMappedLogo = 32;

using LogoSlotBytes = std::array<uint8_t, kLogoSlotBytes>;

// Whether the remote lights a pixel of this colour: its blue above 127, and not the transparent grey.
bool isLitColour(QRgb colour);

// The pixel that bit (7 - row) of slot byte `index` holds, row 0 to 7.
struct LogoSlotPixel {
    int x;
    int y;
};
LogoSlotPixel logoSlotPixel(int index, int row);

// One slot byte of the image, and the image with one slot byte drawn in (lit pixels blue, others black).
uint8_t logoSlotByte(const LogoImage& image, int index);
void drawLogoSlotByte(LogoImage& image, int index, uint8_t byte);

LogoSlotBytes encodeLogoSlot(const LogoImage& image);
LogoImage decodeLogoSlot(const LogoSlotBytes& bytes);

// The room table entry of an upload: "No Mapping" (the first choice) gives 255, anything else the
// number its first three characters begin with (0 for none). Nothing when that number does not fit a
// byte.
std::optional<uint8_t> logoRoomByte(int roomChoice, const QString& roomText);

// The room table with every logo from 1 to 32 belonging to no room.
void clearLogoMappings(remote_memory::Block& table);

}  // namespace kestal
