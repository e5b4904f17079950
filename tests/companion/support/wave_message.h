#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "exchange_area_layout.h"
#include "platform/byte_view.h"

namespace sonaux::test {

// A wave message with a recognisable pattern in the bytes the library copies, and data to go with it.
inline std::array<unsigned char, layout::waveMessage::kSize> waveMessage(uint32_t kind, bool direction0,
                                                                         uint32_t dataLength,
                                                                         uint32_t rate = 44100,
                                                                         uint16_t align = 4) {
    std::array<unsigned char, layout::waveMessage::kSize> message{};
    for (std::size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    const ByteView view(message.data(), message.size());
    view.setU32(layout::waveMessage::kFlags, kind | (direction0 ? layout::waveMessage::kDirection0 : 0));
    view.setU32(layout::waveMessage::kSamplesPerSecond, rate);
    view.setU16(layout::waveMessage::kBlockAlign, align);
    view.setU32(layout::waveMessage::kDataLength, dataLength);
    return message;
}

// A byte of a sequence that does not repeat within 4 GiB: a part of a block written at the wrong place,
// or twice, never reads the same as the part that belongs there (a pattern whose period divides the
// library's 1 MiB fill parts would hide it).
inline unsigned char patternByte(uint32_t index, uint32_t seed) {
    uint32_t x = index * 0x9E3779B1u + seed * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<unsigned char>(x >> 24);
}

inline std::vector<unsigned char> waveData(uint32_t length) {
    std::vector<unsigned char> data(length);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = patternByte(static_cast<uint32_t>(i), length);
    }
    return data;
}

// Messages of a numbered run carry their number in bytes the library copies but never reads, and data
// that depends on the number's parity, so a block can be told from its neighbours and from a block that
// was left half written.
inline constexpr std::size_t kMessageNumber = 76;

inline std::array<unsigned char, layout::waveMessage::kSize> numberedMessage(uint32_t number,
                                                                             uint32_t dataLength) {
    auto message = waveMessage(0, false, dataLength);
    ByteView(message.data(), message.size()).setU32(kMessageNumber, number);
    return message;
}

inline std::vector<unsigned char> numberedData(uint32_t number, uint32_t length) {
    std::vector<unsigned char> data(length);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = patternByte(static_cast<uint32_t>(i), 1 + number % 2);
    }
    return data;
}

}  // namespace sonaux::test
