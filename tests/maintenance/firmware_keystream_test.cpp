#include "firmware_keystream.h"

#include <gtest/gtest.h>
#include <array>

using namespace kestal;

// Scrambled files in the field were written with this stream: it must never change.
TEST(FirmwareKeystream, GoldenFirst32Bytes) {
    constexpr std::array<quint8, 32> kGolden = {
        0xE1, 0x8B, 0x64, 0x00, 0xF2, 0xFE, 0x8A, 0x12, 0x96, 0x46, 0x13, 0x9D, 0x8E, 0x9E, 0x26, 0xE7,
        0xEE, 0x4A, 0x12, 0xA9, 0xFC, 0x3C, 0x88, 0x78, 0x8D, 0x63, 0x06, 0xEA, 0x00, 0x59, 0x57, 0x16};
    FirmwareKeystream stream;
    for (int pass = 0; pass < 2; ++pass) {
        stream.restart();
        for (size_t i = 0; i < kGolden.size(); ++i)
            ASSERT_EQ(stream.next(), kGolden[i]) << "byte " << i << ", pass " << pass;
    }
}
