#pragma once
// The memory layouts of the wired link unit (type 3) and DMX gateway (type 5) on the simulated bus:
// what a unit holds when it leaves the factory, and its memory read back field by field.
//   link unit: UID at 1 and room at 3 (2 bytes each, low byte first), the map at 256 (32 entries of
//   8 bytes, all 0xFF when empty), the name at 1008 (16 bytes, blank-padded).
//   DMX gateway: channel offset − 1 at 18, DMX start − 1 at 61, scene limit × 4 with option bits 0, 1
//   and 6 at 255, UID at 256 and room at 258 (2 bytes each), device number at 260, the name at 1008.
#include <QByteArray>

namespace kestal::sim {

class SimWiredBus;

inline constexpr int kSimLinkUnitType = 3;
inline constexpr int kSimDmxGatewayType = 5;

// Adds the device and, for a link unit or a DMX gateway, gives it its factory memory.
void addWiredUnit(SimWiredBus& bus, int uid, int room, int device, int type);
// Gives the device at (room, device) the factory memory of its type (nothing for other types).
void seedWiredUnitMemory(SimWiredBus& bus, int uid, int room, int device, int type);

struct SimLinkUnitMemory {
    int uid = 0;
    int room = 0;
    QByteArray map;  // 256 bytes
    QByteArray name;
};
SimLinkUnitMemory linkUnitMemory(const SimWiredBus& bus, int room, int device);

struct SimDmxGatewayMemory {
    int channelOffset = 0;  // as stored: the offset − 1
    int dmxStart = 0;       // the start − 1
    int cycling = 0;        // the byte at 255
    int uid = 0;
    int room = 0;
    int device = 0;
    QByteArray name;
};
SimDmxGatewayMemory dmxGatewayMemory(const SimWiredBus& bus, int room, int device);

}  // namespace kestal::sim
