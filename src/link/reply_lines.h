#pragma once
// The two kinds of received line that the decoder acts on by themselves: status lines
// ("<room:channel:value") and radio packet lines ("*address,count,data").
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace kestal {

struct StatusLine {
    int room = 0;
    int channel = 0;
    qint16 value = 0;
};

// Parses the text after "<". Empty unless there are exactly three fields, room 0 to 255, channel 0 to
// 15 and a value that fits the 16-bit status table.
std::optional<StatusLine> parseStatusLine(QStringView fields);

// The scene a status value stands for: 0 (off) for value 0, 1 to 4 for values 3 to 6, none otherwise.
std::optional<int> sceneOfStatus(int value);

struct RadioPacket {
    int count = 0;  // n, the number of data bytes the line announces (0 to 8)
    int room = 0;   // 0 to 1023
    int channel = 0;
    // d0 to dn: one byte past the announced data, which reads as 0 on a well-formed line. Missing or
    // invalid digits read as 0 too, which is fine for showing the line.
    std::array<uint8_t, 9> data = {};
    // The data field holds exactly `count` pairs of hex digits and nothing else: only such a packet
    // carries the bytes it announces, and only such a packet may be stored as a device's answer.
    bool exact = false;
};

enum class PacketFields { Malformed, CountOutOfRange, Valid };

// Parses the text after "*". `fields` tells whether the line had three fields at all (a packet was seen)
// and whether its count was a whole number from 0 to 8.
std::optional<RadioPacket> parseRadioPacket(QStringView text, PacketFields* fields);

// "(Room:5 Channel:3 Scene:2 )": the words the diagnostic console shows for a packet.
QString describeRadioPacket(const RadioPacket& packet);

// The address layout shared by radio and wired devices.
constexpr int roomOfAddress(qint64 address) {
    return static_cast<int>((address & 0x3FF00) / 256);
}
constexpr int channelOfAddress(qint64 address) {
    return static_cast<int>(address & 255);
}

}  // namespace kestal
