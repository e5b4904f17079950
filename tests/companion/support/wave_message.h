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

inline std::vector<unsigned char> waveData(uint32_t length) {
    std::vector<unsigned char> data(length);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i * 13 + length);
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
        data[i] = static_cast<unsigned char>(i * 13 + 1 + (number % 2) * 128);
    }
    return data;
}

}  // namespace sonaux::test
