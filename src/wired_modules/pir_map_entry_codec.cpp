/*
 * Translates the PIR sensor's own part of a map entry between its bytes and state.pir, and leaves
 * the remaining fields except the room code to MapEntryCodec. refusal has to be asked before
 * encoding, because the encoding steps replace an invalid offset or room with 0 without reporting
 * it.
 */
#include "pir_map_entry_codec.h"

#include "common/number_text.h"

#include <algorithm>

namespace kestal {

namespace {

// An erased offset (all bits set) reads as none; the editor shows at most this many seconds.
constexpr int kErasedOffset = 0xFFFF;
constexpr int kShownOffsetCeiling = 65000;

// The offset box's number: its whole text is one whole number of the offset's range. An emptied box, a
// fraction or text after the number is none, which Save refuses: it would store another offset than shown.
std::optional<qint64> boxOffset(const QString& text) {
    return wholeNumberTextIn(text, 0, kPirMaxOffset);
}

int offsetOf(const WiredMapEntry& entry) {
    // The low byte comes first, as encodeHead writes it: 0x2C in byte 1 and 0x01 in byte 2 make
    // 300.
    return entry.byte(1) | entry.byte(2) << 8;
}

}  // namespace

std::optional<MessageRequest> PirMapEntryCodec::refusal(const EntryEditState& state) const {
    if (!boxOffset(state.pir.offsetText))
        return MessageRequest{QStringLiteral("Number must be between 0 and 65535."),
                              QStringLiteral("Input Error"), MessageIcon::Critical};
    // The typed room counts only when neither check box replaces it, the same order of choice as
    // in encodeRoom.
    if (!state.useLocalRoom && !state.usePrevRoom && !typedRoomCode(state.roomText))
        return MessageRequest{QStringLiteral("Room number out of range"), QStringLiteral("Trouble"),
                              MessageIcon::Exclamation};
    return std::nullopt;
}

void PirMapEntryCodec::encodeHead(const EntryEditState& state, EncodedEntry& out) const {
    const PirEntryState& pir = state.pir;
    // Movement has no bit of its own; it is the absence of kAtAutoOff. Movement with auto-off
    // enabled and an exit delay gives 0x80 + 0x08 + 0x20 = 0xA8, while Auto Off gives 0x90
    // whatever the options hold.
    quint8 trigger = PirTrigger::kAlways;
    if (pir.atAutoOff) {
        trigger |= PirTrigger::kAtAutoOff;
    } else {
        if (pir.enableAutoOff)
            trigger |= PirTrigger::kEnableAutoOff;
        if (pir.onlyIfOff)
            trigger |= PirTrigger::kOnlyIfOff;
        if (pir.exitDelay)
            trigger |= PirTrigger::kExitDelay;
    }
    WiredMapEntry& entry = out.entry;
    entry.setByte(0, trigger);
    const qint64 offset = boxOffset(pir.offsetText).value_or(0);
    entry.setByte(1, int(offset & 0xFF));
    entry.setByte(2, int(offset >> 8));
    // The entry stores the light level, which runs against the slider: slider 723 becomes 300, so
    // byte 7 is 1 and byte 8 is 0x2C. The high byte comes first here, unlike in the offset.
    const int level = kPirLightMaximum - std::clamp(pir.lightSlider, 0, kPirLightMaximum);
    entry.setByte(7, level >> 8);
    entry.setByte(8, level & 0xFF);
}

void PirMapEntryCodec::decodeHead(const WiredMapEntry& entry, EntryEditState& state) const {
    PirEntryState& pir = state.pir;
    const quint8 trigger = entry.byte(0);
    pir.atAutoOff = trigger & PirTrigger::kAtAutoOff;
    // The options are read only for Movement, matching encodeHead, so option bits found in an Auto
    // Off entry are ignored and not written back.
    pir.enableAutoOff = !pir.atAutoOff && (trigger & PirTrigger::kEnableAutoOff);
    pir.onlyIfOff = !pir.atAutoOff && (trigger & PirTrigger::kOnlyIfOff);
    pir.exitDelay = !pir.atAutoOff && (trigger & PirTrigger::kExitDelay);
    int offset = offsetOf(entry);
    if (offset == kErasedOffset)
        offset = 0;
    // An entry holding 65200 is shown as 65000, and saving it from the editor then stores 65000.
    pir.offsetText = spacedNumber(qint64(std::min(offset, kShownOffsetCeiling)));
    // Only the two low bits of byte 7 belong to the level. Without the mask, an entry with all
    // bits set would give a negative slider value instead of 0.
    pir.lightSlider = kPirLightMaximum - ((entry.byte(7) & 3) << 8 | entry.byte(8));
}

void PirMapEntryCodec::encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const {
    // The base class runs first so that the room code set below is the one that stays in the
    // entry.
    MapEntryCodec::encodeRoom(state, entry);
    if (state.useLocalRoom)
        entry.setRoomCode(MapRoom::kLocal);
    else if (state.usePrevRoom)
        entry.setRoomCode(MapRoom::kPrevious);
    else
        entry.setRoomCode(typedRoomCode(state.roomText).value_or(0));
}

QString PirMapEntryCodec::listText(const WiredMapEntry& entry) const {
    QString text = QStringLiteral(" ") + roomAndChannelText(entry) + QLatin1Char(' ') + actionListText(entry);
    if (!(entry.byte(0) & PirTrigger::kAtAutoOff))
        return text + QStringLiteral(" @ Movement");
    text += QStringLiteral(" @ Auto Off");
    // An offset of 300 ends the line with " @ Auto Off -300s"; an offset of 0 adds nothing.
    if (const int offset = offsetOf(entry))
        text += QStringLiteral(" -") + plainNumber(qint64(offset)) + QLatin1Char('s');
    return text;
}

}  // namespace kestal
