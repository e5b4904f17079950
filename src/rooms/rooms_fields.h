#pragma once
// The fields of table Rooms by name (the table matches names without regard to case): the fixed list
// every query of the room editor takes its column names from.
#include <QString>
#include <QStringList>

namespace kestal::rooms {

inline constexpr int kRoomScenes = 16;

inline const QString kRoomNumberField = QStringLiteral("RoomNumber");
inline const QString kRoomNameField = QStringLiteral("RoomName");
inline const QString kPowerUpField = QStringLiteral("PowerUp");
inline const QString kRoomFlagsField = QStringLiteral("comment");
inline const QString kRoomCommentField = QStringLiteral("Options");
inline const QString kChannelEnableField = QStringLiteral("ChannelEnable");
inline const QString kRoomTypeField = QStringLiteral("RoomType");
inline const QString kSceneOptionsField = QStringLiteral("SceneOptions");
inline const QString kChannelTypesField = QStringLiteral("ChannelTypes");

// Scene n (1 to 16): its name and its levels.
inline QString sceneNameField(int scene) {
    return QStringLiteral("scene%1Name").arg(scene);
}
inline QString sceneLevelsField(int scene) {
    return QStringLiteral("dimvals%1").arg(scene);
}
// Channel c (1 to 15): its description; entry i (0 the room, 1 to 15 a channel): its fade rates.
inline QString channelDescriptionField(int channel) {
    return QStringLiteral("Channel%1Description").arg(channel);
}
inline QString fadeRatesField(int entry) {
    return QStringLiteral("Channel%1Faderates").arg(entry);
}

// Every field the room editor reads and writes.
QStringList roomEditorFields();

}  // namespace kestal::rooms
