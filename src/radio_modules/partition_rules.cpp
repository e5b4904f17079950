/*
 * Turns the master address and the switch settings into the values a partition unit is given, and
 * keeps the positions of the two drawn walls. The number functions hold no state. PartitionWalls
 * is driven by calling step while moving returns true, and links can be read at any point of the
 * travel.
 */
#include "partition_rules.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>

namespace kestal::radio {

namespace {

constexpr int kLowestMaster = 4;
constexpr int kHighestMaster = 252;
constexpr int kHighestRoom = 255;
constexpr int kAllJoined = 950;
constexpr int kOneJoined = 850;

}  // namespace

QString partitionRoomText(const QString& masterText, int room) {
    return spacedNumber(numericValue(masterText) + room + 1);
}

MasterCheck checkMaster(const QString& masterText) {
    MasterCheck check;
    check.value = numericValue(masterText);
    // Ties go up: 6 gives 4 * floor(1.5 + 0.5) = 8, while 254 gives 256, which the clamp brings to
    // 252. 0 and 256 are multiples of 4 already, so they stay uncorrected and are refused below.
    if (roundHalfEven(check.value) % 4 != 0) {
        check.value =
            std::clamp(4 * std::floor(check.value / 4 + 0.5), double(kLowestMaster), double(kHighestMaster));
        check.corrected = true;
    }
    check.refused = check.value < kLowestMaster || check.value > kHighestRoom;
    return check;
}

int partitionEnableByte(const PartitionSwitch& first, const PartitionSwitch& second) {
    return (first.enabled ? 1 : 0) + (second.enabled ? 2 : 0);
}

int partitionContactByte(const PartitionSwitch& first, const PartitionSwitch& second) {
    return (first.enabled && first.normallyClosed ? 1 : 0) +
           (second.enabled && second.normallyClosed ? 2 : 0);
}

void PartitionWalls::step() {
    for (int wall = 0; wall < kPartitionWalls; ++wall) {
        int& end = lowerEnd_[wall];
        if (closing_[wall] && end < kClosed)
            end += kStep;
        else if (!closing_[wall] && end > kOpen)
            end -= kStep;
        end = std::min(end, int(kClosed));
    }
}

bool PartitionWalls::moving() const {
    for (int wall = 0; wall < kPartitionWalls; ++wall) {
        if (closing_[wall] ? lowerEnd_[wall] < kClosed : lowerEnd_[wall] > kOpen)
            return true;
    }
    return false;
}

std::array<bool, kPartitionLinks> PartitionWalls::links() const {
    const int u0 = lowerEnd_[0];
    const int u1 = lowerEnd_[1];
    // Tested first, so two walls at 900 or less show the joint link and no single one. Ends move
    // in steps of 50, so below 850 means fully open at 800.
    if (u0 < kAllJoined && u1 < kAllJoined)
        return {false, false, true};
    if (u1 < kOneJoined && u0 > kOneJoined)
        return {false, true, false};
    return {u0 < kOneJoined && u1 > kOneJoined, false, false};
}

}  // namespace kestal::radio
