/*
 * Builds the room editor's column list in a fixed order: nine single fields, a name and a levels
 * field for each of 16 scenes, 15 channel descriptions and 16 fade-rate fields, 72 names in all.
 */
#include "rooms_fields.h"

#include "rooms_row_codec.h"

namespace kestal::rooms {

QStringList roomEditorFields() {
    QStringList fields{kRoomNumberField, kRoomNameField,     kPowerUpField,
                       kRoomFlagsField,  kRoomCommentField,  kChannelEnableField,
                       kRoomTypeField,   kSceneOptionsField, kChannelTypesField};
    for (int scene = 1; scene <= kRoomScenes; ++scene)
        fields << sceneNameField(scene) << sceneLevelsField(scene);
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        fields << channelDescriptionField(channel);
    // Counts from 0, unlike the loops above, because the room's own rates are entry 0.
    for (int entry = 0; entry < kRoomEntries; ++entry)
        fields << fadeRatesField(entry);
    return fields;
}

}  // namespace kestal::rooms
