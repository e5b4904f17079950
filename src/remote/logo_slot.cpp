/*
 * Converts between the logo image and the bytes of a memory slot, and works out entries of the
 * logo-to-room table. Reading and drawing a byte both go through logoSlotPixel, so the two
 * directions cannot disagree about where a bit lies.
 */
#include "logo_slot.h"

#include "common/number_text.h"

namespace kestal {

namespace {

constexpr int kLitBlueAbove = 127;
constexpr int kRoomDigits = 3;

}  // namespace

bool isLitColour(QRgb colour) {
    // Alpha is forced to opaque first, so it plays no part in the comparison.
    const QRgb rgb = colour | 0xFF000000u;
    return rgb != kLogoTransparent && qBlue(rgb) > kLitBlueAbove;
}

LogoSlotPixel logoSlotPixel(int index, int row) {
    // The bands count from the bottom: index 100 with row 3 gives band 6 - 1 - 1 = 4, thus x 4 and
    // y 4 x 8 + 3 = 35.
    const int band = kLogoBands - 1 - index / kLogoWidth;
    return {index % kLogoWidth, band * kLogoBandRows + row};
}

uint8_t logoSlotByte(const LogoImage& image, int index) {
    uint8_t byte = 0;
    for (int row = 0; row < kLogoBandRows; ++row) {
        const LogoSlotPixel at = logoSlotPixel(index, row);
        if (isLitColour(image.pixel(at.x, at.y)))
            byte |= uint8_t(0x80u >> row);
    }
    return byte;
}

void drawLogoSlotByte(LogoImage& image, int index, uint8_t byte) {
    for (int row = 0; row < kLogoBandRows; ++row) {
        const LogoSlotPixel at = logoSlotPixel(index, row);
        // Unlit bits are drawn too, so the byte fully replaces its eight pixels: 0xC0 lights the
        // top two and blackens six.
        image.setPixel(at.x, at.y, (byte & (0x80u >> row)) ? kLogoLit : kLogoUnlit);
    }
}

LogoSlotBytes encodeLogoSlot(const LogoImage& image) {
    LogoSlotBytes bytes{};
    for (int index = 0; index < kLogoSlotBytes; ++index)
        bytes[index] = logoSlotByte(image, index);
    return bytes;
}

LogoImage decodeLogoSlot(const LogoSlotBytes& bytes) {
    LogoImage image;
    for (int index = 0; index < kLogoSlotBytes; ++index)
        drawLogoSlotByte(image, index, bytes[index]);
    return image;
}

std::optional<uint8_t> logoRoomByte(int roomChoice, const QString& roomText) {
    if (roomChoice == 0)
        return kNoLogoRoom;
    // Only the first three characters count, so "1234" is read as 123, while "300" is refused
    // below.
    const qint64 room = roundHalfEven(numericValue(QStringView(roomText).left(kRoomDigits)));
    if (room < 0 || room > 255)
        return std::nullopt;
    return uint8_t(room);
}

void clearLogoMappings(remote_memory::Block& table) {
    // Starts at 1, so byte 0 keeps its value, as do the bytes after the last mapped logo.
    for (int logo = 1; logo <= kLastMappedLogo; ++logo)
        table[logo] = kNoLogoRoom;
}

}  // namespace kestal
