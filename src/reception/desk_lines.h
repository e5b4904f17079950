#pragma once
// What the reception desk sends and shows, worked out from parsed numbers: its command lines, the room
// a room-number text addresses, the slider levels of a scene and the scene its highlight shows.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestal {

inline constexpr int kDeskChannelSliders = 15;
// channelMap: the channel number of each position of the channel list; position 0 is all channels.
using DeskChannelMap = std::array<int, kDeskChannelSliders + 2>;
using DeskSliderLevels = std::array<int, kDeskChannelSliders>;  // [k - 1] = slider k

inline constexpr char16_t kDeskFadeUpLine[] = u"com 1";
inline constexpr char16_t kDeskFadeDownLine[] = u"com 2";
inline constexpr char16_t kDeskFadeStopLine[] = u"com 15";
// The interface answers the stop within this time.
inline constexpr qint64 kDeskFadeStopTimeoutMs = 5000;

// The room a room-number text addresses: the number at its start as a whole number, when it lies
// within 0 .. 255; none otherwise, and none for a room without a number (an empty text).
std::optional<int> deskRoomOf(QStringView roomNumberText);

// "ro 12": the parsed number, never the text it came from.
QString deskRoomLine(int room);
// "ch:4"; channel 0 addresses every channel of the room.
QString deskChannelLine(int channel);
// "off" for 0, "sc:3" for scene 3.
QString deskSceneLine(int scene);
// "lev:" and the whole part of value × 2.55 (so 100 gives 254).
QString deskLevelLine(int sliderValue);

// The channel sliders for a scene's level string: slider k shows the level of channel channelMap[k]
// for k up to channelCount, 0 beyond; all 0 unless the string holds exactly 15 levels.
DeskSliderLevels deskSceneSliderLevels(QStringView sceneLevels, const DeskChannelMap& channelMap,
                                       int channelCount);

// The scene whose button the highlight paints: the room's stored scene; none for a room outside the
// table (0 .. 255).
std::optional<int> deskStoredScene(int room);
// Stores a scene pressed on the desk for the room; nothing for a room outside the table.
void storeDeskScene(int room, int scene);

}  // namespace kestal
