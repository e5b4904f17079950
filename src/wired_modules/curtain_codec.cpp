/*
 * Translates between a curtain unit's map entry and the editor's state, and words the entry for
 * the list. It overrides the steps of MapEntryCodec that differ for this unit: room and channel
 * are read and written here, Stop and No Action too, while Set Scene and Fade go on to the base
 * class. Codes the unit has no command for are shown in the editor as No Action.
 */
#include "curtain_codec.h"

#include "common/number_text.h"

#include <algorithm>

namespace kestal {

namespace {

constexpr quint8 kActionStop = 15;
constexpr quint8 kActionMacro = 0x30;
constexpr quint8 kActionScene = 0x31;
constexpr quint8 kActionFade = 0x32;
constexpr quint8 kActionToggle = 0x33;
constexpr quint8 kActionNone = 0xFF;
constexpr int kChannels = 32;
// The LED word's bit 0x0200 is 0x02 once the word is cut to its high byte, and 0x2000 is likewise
// 0x20.
constexpr quint8 kDirectionBit = 0x02;  // of byte 3, the LED word's high byte
constexpr quint8 kPowerBit = 0x20;

}  // namespace

CurtainCodec::CurtainCodec() {
    audioEnabled = false;
    linnEnabled = false;
}

QList<MapAction> CurtainCodec::actions() const {
    return {MapAction::Stop, MapAction::SetScene, MapAction::Fade, MapAction::NoAction};
}

QStringList CurtainCodec::channelNames() const {
    // "All" takes index 0, so an index in this list equals the channel number stored in byte 11:
    // index 5 is channel 5.
    QStringList channels{QStringLiteral("All")};
    for (int channel = 1; channel <= kChannels; ++channel)
        channels << QStringLiteral("Channel ") + spacedNumber(qint64(channel));
    return channels;
}

void CurtainCodec::setUpAction(MapAction action, EntryEditState& state) const {
    // The base class goes first because roomShown, set below, has to override what it chose.
    MapEntryCodec::setUpAction(action, state);
    // The room box stays in view whatever "Use Local Room" holds.
    state.roomShown = true;
}

void CurtainCodec::encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const {
    // "Use Previous Room" is not offered; the editor refuses a typed room that is no room code.
    entry.setRoomCode(state.useLocalRoom ? MapRoom::kLocal : typedRoomCode(state.roomText).value_or(0));
    // Keeps the stored channel within 0 to 32: an index of -1 is stored as 0, "All", and 40 as 32.
    entry.setByte(11, std::clamp(state.channelIndex, 0, kChannels));
}

void CurtainCodec::decodeRoom(const WiredMapEntry& entry, EntryEditState& state) const {
    const int code = entry.roomCode();
    state.useLocalRoom = code == MapRoom::kLocal;
    state.usePrevRoom = false;
    state.roomText = state.useLocalRoom ? QString() : spacedNumber(qint64(code));
    // The room is carried by roomText alone, so no list index is set.
    state.roomIndex = -1;
    state.roomShown = true;
    // A channel outside 1 to 32 is shown as "All", so an entry holding 40 is written back with 0
    // when this state is encoded.
    const int channel = entry.channel();
    state.channelIndex = channel >= 1 && channel <= kChannels ? channel : 0;
}

int CurtainCodec::encodeAction(const EntryEditState& state, WiredMapEntry& entry) const {
    switch (state.action) {
        case MapAction::Stop:
            entry.setByte(12, kActionStop);
            return 1;
        case MapAction::SetScene:
        case MapAction::Fade:
            return MapEntryCodec::encodeAction(state, entry);
        default:
            // An action other than the three above still writes byte 12, so no earlier command
            // code is left standing in the entry.
            entry.setByte(12, kActionNone);
            return 1;
    }
}

void CurtainCodec::decodeAction(const WiredMapEntry& entry, EntryEditState& state) const {
    // Both Stop and the fallback go through setUpAction, so the room box is shown for them as
    // well. An entry with a Macro or Toggle code becomes No Action here, and encoding that state
    // again writes 0xFF.
    switch (entry.action()) {
        case kActionStop:
            setUpAction(MapAction::Stop, state);
            return;
        case kActionScene:
        case kActionFade:
            MapEntryCodec::decodeAction(entry, state);
            return;
        default:
            // Wall-plate commands are no curtain command.
            setUpAction(MapAction::NoAction, state);
            return;
    }
}

QString CurtainCodec::listText(const WiredMapEntry& entry) const {
    QString text = roomAndChannelText(entry) + QLatin1Char(' ') + actionListText(entry);
    // A byte 3 of 0x22 adds " -> A + B", 0x02 alone adds " -> A", and with neither bit set nothing
    // is added.
    const bool direction = entry.byte(3) & kDirectionBit;
    const bool power = entry.byte(3) & kPowerBit;
    if (direction || power) {
        text += QStringLiteral(" ->");
        if (direction)
            text += QStringLiteral(" A");
        if (direction && power)
            text += QStringLiteral(" +");
        if (power)
            text += QStringLiteral(" B");
    }
    return text;
}

QString CurtainCodec::actionListText(const WiredMapEntry& entry) const {
    // Macro and Toggle are handed to the base class although decodeAction turns them into No
    // Action, so the list goes by the code the entry really holds.
    switch (entry.action()) {
        case kActionMacro:
        case kActionScene:
        case kActionFade:
        case kActionToggle:
        case kActionNone:
            return MapEntryCodec::actionListText(entry);
        default:
            return {};
    }
}

}  // namespace kestal
