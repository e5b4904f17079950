/*
 * Builds the desk's command lines from numbers and translates between room texts, scene levels and
 * the shared table of stored scenes. A room text is first turned into a number by deskRoomOf, so
 * the lines carry only formatted numbers. deskStoredScene and storeDeskScene read and write the
 * same table entry, the one at index 0 of a room.
 */
#include "desk_lines.h"

#include "common/number_text.h"
#include "link/link_state.h"
#include "rooms_row_codec.h"

#include <cmath>

namespace kestal {

namespace {

constexpr int kLastRoom = kStatusRooms - 1;

bool isTableRoom(int room) {
    return room >= 0 && room <= kLastRoom;
}

}  // namespace

std::optional<int> deskRoomOf(QStringView roomNumberText) {
    // A room without a number is no room 0.
    if (roomNumberText.trimmed().isEmpty())
        return std::nullopt;
    const double value = numericValue(roomNumberText);
    // Written as a negated range so that NaN is refused too. It precedes the rounding, so -0.4 and
    // 255.4 give none instead of becoming rooms 0 and 255.
    if (!(value >= 0 && value <= kLastRoom))
        return std::nullopt;
    return static_cast<int>(roundHalfEven(value));
}

QString deskRoomLine(int room) {
    return QStringLiteral("ro ") + plainNumber(qint64(room));
}

QString deskChannelLine(int channel) {
    return QStringLiteral("ch:") + plainNumber(qint64(channel));
}

QString deskSceneLine(int scene) {
    return scene == 0 ? QStringLiteral("off") : QStringLiteral("sc:") + plainNumber(qint64(scene));
}

QString deskLevelLine(int sliderValue) {
    // In double precision, as the interface has always been sent it: 100 × 2.55 falls just short of 255.
    return QStringLiteral("lev:") + plainNumber(qint64(std::trunc(sliderValue * 2.55)));
}

DeskSliderLevels deskSceneSliderLevels(QStringView sceneLevels, const DeskChannelMap& channelMap,
                                       int channelCount) {
    DeskSliderLevels sliders{};
    const std::optional<rooms::SceneLevels> levels = rooms::decodeSceneLevels(sceneLevels);
    if (!levels)
        return sliders;
    // Position 0 of the map stands for all channels and has no slider, hence the start at 1. If
    // position 1 holds channel 4, the first slider takes the fourth level.
    for (int k = 1; k <= kDeskChannelSliders && k <= channelCount; ++k) {
        const int channel = channelMap[k];
        // A map entry outside the room's channels leaves its slider at 0 and keeps the index
        // within the levels.
        if (channel >= 1 && channel <= rooms::kRoomChannels)
            sliders[k - 1] = (*levels)[channel - 1];
    }
    return sliders;
}

std::optional<int> deskStoredScene(int room) {
    if (!isTableRoom(room))
        return std::nullopt;
    return gRoomChannelScene[room][0];
}

void storeDeskScene(int room, int scene) {
    if (isTableRoom(room))
        gRoomChannelScene[room][0] = static_cast<qint16>(scene);
}

}  // namespace kestal
