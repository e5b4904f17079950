/*
 * Gives simulated wired units their starting memory and reads it back as structs. Seeding and
 * reading share the address constants below, so a layout change there moves both sides together.
 * Multi-byte numbers pass through word and wordAt, which must keep the same byte order.
 */
#include "sim_wired_units.h"

#include "sim_wired_bus.h"

namespace kestal::sim {

namespace {

constexpr int kLinkUidAddress = 1;
constexpr int kLinkRoomAddress = 3;
constexpr int kLinkMapAddress = 256;
constexpr int kLinkMapBytes = 256;
constexpr int kNameAddress = 1008;
constexpr int kNameBytes = 16;
constexpr int kDmxOffsetAddress = 18;
constexpr int kDmxStartAddress = 61;
constexpr int kDmxCyclingAddress = 255;
constexpr int kDmxUidAddress = 256;
constexpr int kDmxRoomAddress = 258;
constexpr int kDmxDeviceAddress = 260;

// Low byte first: 300 (0x012C) becomes 2C 01. Bits above the lowest 16 are dropped.
QByteArray word(int value) {
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}

int wordAt(const SimWiredBus& bus, int room, int device, int address) {
    const QByteArray bytes = bus.memory(room, device, 0, address, 2);
    // The casts keep a byte such as 0xFF at 255 where char is signed; otherwise its sign bits
    // would flood the result. 2C 01 gives 44 | 256 = 300.
    return uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8;
}

int byteAt(const SimWiredBus& bus, int room, int device, int address) {
    return uint8_t(bus.memory(room, device, 0, address, 1)[0]);
}

}  // namespace

void addWiredUnit(SimWiredBus& bus, int uid, int room, int device, int type) {
    bus.addDevice(uid, room, device, type);
    seedWiredUnitMemory(bus, uid, room, device, type);
}

void seedWiredUnitMemory(SimWiredBus& bus, int uid, int room, int device, int type) {
    const QByteArray blankName(kNameBytes, ' ');
    if (type == kSimLinkUnitType) {
        // The two words lie back to back, so one write from address 1 fills the UID at 1 and 2 and
        // the room at 3 and 4.
        bus.setMemory(room, device, 0, kLinkUidAddress, word(uid) + word(room));
        bus.setMemory(room, device, 0, kLinkMapAddress, QByteArray(kLinkMapBytes, '\xFF'));
        bus.setMemory(room, device, 0, kNameAddress, blankName);
    } else if (type == kSimDmxGatewayType) {
        bus.setMemory(room, device, 0, kDmxOffsetAddress, QByteArray(1, '\0'));
        bus.setMemory(room, device, 0, kDmxStartAddress, QByteArray(1, '\0'));
        // Six bytes in one run: cycling at 255, UID at 256, room at 258 and device at 260.
        // Changing a part's length shifts those after it away from the addresses dmxGatewayMemory
        // reads.
        bus.setMemory(room, device, 0, kDmxCyclingAddress,
                      QByteArray(1, '\0') + word(uid) + word(room) + char(device & 0xFF));
        bus.setMemory(room, device, 0, kNameAddress, blankName);
    }
}

SimLinkUnitMemory linkUnitMemory(const SimWiredBus& bus, int room, int device) {
    return {wordAt(bus, room, device, kLinkUidAddress), wordAt(bus, room, device, kLinkRoomAddress),
            bus.memory(room, device, 0, kLinkMapAddress, kLinkMapBytes),
            bus.memory(room, device, 0, kNameAddress, kNameBytes)};
}

SimDmxGatewayMemory dmxGatewayMemory(const SimWiredBus& bus, int room, int device) {
    return {
        byteAt(bus, room, device, kDmxOffsetAddress),         byteAt(bus, room, device, kDmxStartAddress),
        byteAt(bus, room, device, kDmxCyclingAddress),        wordAt(bus, room, device, kDmxUidAddress),
        wordAt(bus, room, device, kDmxRoomAddress),           byteAt(bus, room, device, kDmxDeviceAddress),
        bus.memory(room, device, 0, kNameAddress, kNameBytes)};
}

}  // namespace kestal::sim
