/*
 * Adapts the shared map entry codec to volt-free modules by overriding single steps. Most
 * overrides let MapEntryCodec do its work and then adjust the result, while the fading toggle and
 * the custom action are caught before the base sees them. The fading toggle has to be recognised
 * alike in encoding, decoding and the list text, or an entry would change its meaning when
 * reopened.
 */
#include "volt_free_codec.h"

#include "common/number_text.h"

namespace kestal {

namespace {

constexpr quint8 kActionToggle = 0x33;
constexpr quint8 kActionCustom = 0x2D;
constexpr quint8 kToggleLevelForm = 0x80;
constexpr quint8 kToggleFadeForm = 0x40;
constexpr quint8 kToggleFadeByte = 0x41;

// The level bit wins over the fade bit: a first data byte of 0x41 is a fade, 0xC1 is not.
bool isToggleFade(const WiredMapEntry& entry) {
    return entry.action() == kActionToggle && !(entry.data(1) & kToggleLevelForm) &&
           (entry.data(1) & kToggleFadeForm);
}

}  // namespace

VoltFreeCodec::VoltFreeCodec() {
    // The module's audio action names no player kind, so it is always a Sonos player.
    linnEnabled = false;
}

QList<MapAction> VoltFreeCodec::actions() const {
    QList<MapAction> all{MapAction::Macro, MapAction::SetScene, MapAction::SetLevel, MapAction::Fade,
                         MapAction::Toggle};
    if (audioEnabled)
        all << MapAction::Audio;
    return all << MapAction::NoAction;
}

void VoltFreeCodec::setUpAction(MapAction action, EntryEditState& state) const {
    MapEntryCodec::setUpAction(action, state);
    // The base call comes first because "Fade" is appended to the sub-actions it has set up; its
    // place in that list has to equal kToggleFade.
    if (action == MapAction::Macro)
        state.subSelectCount = kMacroCount;
    else if (action == MapAction::Toggle)
        state.subActions << QStringLiteral("Fade");
}

void VoltFreeCodec::encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const {
    MapEntryCodec::encodeRoom(state, entry);
    // The editor refuses a typed room that is no room code before it encodes.
    if (!state.useLocalRoom && !state.usePrevRoom)
        entry.setRoomCode(typedRoomCode(state.roomText).value_or(0));
}

int VoltFreeCodec::encodeAction(const EntryEditState& state, WiredMapEntry& entry) const {
    if (state.action == MapAction::Toggle && state.subAction == kToggleFade) {
        entry.setByte(12, kActionToggle);
        entry.setData(1, kToggleFadeByte);
        entry.setData(2, 0);
        return 3;
    }
    return MapEntryCodec::encodeAction(state, entry);
}

void VoltFreeCodec::decodeAction(const WiredMapEntry& entry, EntryEditState& state) const {
    // This module offers no custom string, so such an entry opens as NoAction and gets an empty
    // list text.
    if (entry.action() == kActionCustom) {
        setUpAction(MapAction::NoAction, state);
        return;
    }
    MapEntryCodec::decodeAction(entry, state);
    // Runs after the base decoding, whose choice of sub-action it replaces.
    if (isToggleFade(entry))
        state.subAction = kToggleFade;
}

QString VoltFreeCodec::actionListText(const WiredMapEntry& entry) const {
    if (entry.action() == kActionCustom)
        return {};
    if (isToggleFade(entry))
        return QStringLiteral(" Toggle Fade ");
    return MapEntryCodec::actionListText(entry);
}

}  // namespace kestal
