#pragma once
// The partition control unit's rules: the group master address typed by the user, the three rooms it
// derives, the two switch bytes it is written, and the on-screen walls with the links they show.
#include <QString>
#include <array>
#include <optional>

namespace kestal::radio {

inline constexpr int kPartitionRooms = 3;
inline constexpr int kPartitionWalls = 2;
inline constexpr int kPartitionLinks = 3;  // rooms 1+2, rooms 2+3, all three

// Room box i (0..2) for the master box's text: master + i + 1 with one leading blank.
QString partitionRoomText(const QString& masterText, int room);

// Checking the master box when it is left.
struct MasterCheck {
    bool corrected = false;  // moved to the nearest group master: the box shows `value`
    bool refused = false;    // below 4 or above 255: the focus stays
    double value = 0;
};
MasterCheck checkMaster(const QString& masterText);

struct PartitionSwitch {
    bool enabled = true;
    bool normallyClosed = false;
};
// Module byte 11 (switches enabled) and 12 (enabled switches normally closed).
int partitionEnableByte(const PartitionSwitch& first, const PartitionSwitch& second);
int partitionContactByte(const PartitionSwitch& first, const PartitionSwitch& second);

// The two walls drawn between the rooms: their lower ends move 50 twips a step towards 6000 (closed)
// or 800 (open).
class PartitionWalls {
  public:
    static constexpr int kTop = 720;
    static constexpr int kOpen = 800;
    static constexpr int kClosed = 6000;
    static constexpr int kStep = 50;

    bool closing(int wall) const { return closing_[wall]; }
    int lowerEnd(int wall) const { return lowerEnd_[wall]; }
    void operate(int wall) { closing_[wall] = !closing_[wall]; }
    // One step of both walls.
    void step();
    // Whether another step would move a wall.
    bool moving() const;
    // Which links show: rooms 1 and 2, rooms 2 and 3, all three rooms.
    std::array<bool, kPartitionLinks> links() const;

  private:
    std::array<bool, kPartitionWalls> closing_{true, true};
    std::array<int, kPartitionWalls> lowerEnd_{kClosed, kClosed};
};

}  // namespace kestal::radio
