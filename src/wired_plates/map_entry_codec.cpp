/*
 * Translates wired map entries between their stored bytes and the state of the entry editor, and
 * words an entry as one line of a map list. encode fills the head, the room and the action in
 * turn, then packs the action's length into byte 9; decode reads the same parts back. Both
 * directions meet in EntryEditState, whose lists and slider ranges setUpAction prepares for the
 * chosen action, so decodeAction calls it before it selects items or sets sliders. The list texts
 * are made straight from the entry without an editor state. The audio and Linn settings held by
 * the codec decide which actions are offered and how audio entries are shown.
 */
#include "map_entry_codec.h"

#include "common/number_text.h"
#include "common/program_state.h"

#include <algorithm>
#include <cmath>

namespace kestal {

namespace {

// Action codes held in byte 12 of an entry. encodeAction writes them, while decodeAction and
// actionListText match on them, so changing a value would make entries already stored read as
// another action or as none.
constexpr quint8 kActionMacro = 0x30;
constexpr quint8 kActionScene = 0x31;
constexpr quint8 kActionFade = 0x32;
constexpr quint8 kActionToggle = 0x33;
constexpr quint8 kActionLevel = 0x34;
constexpr quint8 kActionAudio = 0x40;
constexpr quint8 kActionCustom = 0x2D;
constexpr quint8 kActionNone = 0xFF;

// (d6, d7) of each audio command in the editor's list order; "Set Volume" takes d7 from the slider.
struct AudioCommand {
    int d6;
    int d7;
};
// The order must match audioCommandNames(), because the position chosen there indexes this table.
// Play at position 3 gives d6 = 3, but Next Track at position 8 gives d6 = 5, so position and code
// are not interchangeable.
constexpr std::array<AudioCommand, 11> kAudioCommands = {
    {{0, 1}, {0, 0}, {1, 0}, {3, 0}, {2, 0}, {6, 0}, {7, 0}, {8, 0}, {5, 0}, {4, 0}, {9, 0}}};
// Position of "Set Volume" in both the table and the name list; it has to move along if commands
// are inserted before it.
constexpr int kSetVolume = 5;

// Finds the list position for stored command bytes, the reverse of kAudioCommands. Set Mute and
// Clear Mute share d6 = 0 and differ only in d7, so they are settled first and the search starts
// at 2. An unknown d6 gives -1, which means no command selected.
int audioCommandIndex(int d6, int d7) {
    if (d6 == 0)
        return d7 == 1 ? 0 : 1;
    for (int i = 2; i < int(kAudioCommands.size()); ++i)
        if (kAudioCommands[i].d6 == d6)
            return i;
    return -1;
}

// Packs ten ticks into a word through buttonBits, the same table setBits and listText use, so tick
// i, bit buttonBits[i] and the letter at i stay together.
quint16 bitsOf(const std::array<bool, 10>& ticked) {
    quint16 word = 0;
    for (int i = 0; i < 10; ++i)
        if (ticked[i])
            word |= buttonBits[i];
    return word;
}

// Overwrites each of the ten ticks, so nothing of the entry shown before remains. Bits of the word
// outside buttonBits are ignored here; decodeHead reads those as separate flags.
void setBits(std::array<bool, 10>& ticked, quint16 word) {
    for (int i = 0; i < 10; ++i)
        ticked[i] = word & buttonBits[i];
}

// A list refuses an index beyond its items; a slider clamps to its range.
void selectIndex(int& index, int count, int value) {
    if (value >= 0 && value < count)
        index = value;
}

// A maximum of 0, which setUpAction gives to a slider the action does not use, forces the value to
// 0.
int clampToSlider(int value, int max) {
    return std::clamp(value, 0, max);
}

// Returns the items as one newline-separated text so that a caller can put a first item in front
// before itemList splits it.
QString numberedItems(const QString& prefix, int from, int to) {
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << prefix + spacedNumber(qint64(n));
    return items.join(QLatin1Char('\n'));
}

QStringList itemList(const QString& joined) {
    return joined.split(QLatin1Char('\n'));
}

// Upper-case hex without leading zeros: 0x0040 becomes "40".
QString hexWord(int value) {
    return QString::number(value, 16).toUpper();
}

// The sub-action lists, made once: an entry is decoded for every line of a map, and the string list
// alone holds 256 texts.
const QStringList& sceneItems() {
    static const QStringList items =
        itemList(QStringLiteral("OFF\n") + numberedItems(QStringLiteral("Scene"), 1, 16));
    return items;
}

// Position 0 is the level form of a toggle and position n is scene n; encodeAction and
// decodeAction both treat 0 as the special case.
const QStringList& toggleItems() {
    static const QStringList items =
        itemList(QStringLiteral("Level\n") + numberedItems(QStringLiteral("Scene"), 1, 16));
    return items;
}

// There is no leading item here, so the position is one less than the number shown: "String 1" is
// stored as 0 and "String 256" as 255, which just fits a byte.
const QStringList& customStringItems() {
    static const QStringList items = itemList(numberedItems(QStringLiteral("String"), 1, 256));
    return items;
}

}  // namespace

// Accepts whole numbers from 0 up to MapRoom::kLocal, the special codes at the top included. Text
// such as "12.5", "-1" or "abc" gives nothing.
std::optional<int> typedRoomCode(QStringView text) {
    if (!isNumericText(text))
        return std::nullopt;
    const double value = numericValue(text);
    if (value != std::trunc(value) || value < 0 || value > MapRoom::kLocal)
        return std::nullopt;
    return int(value);
}

// The slider runs in single seconds up to 60 and in steps of 6 seconds beyond, so its end at 150
// stands for 600 seconds. Seconds become steps at 255 per 40 seconds: position 70 is 120 seconds
// and gives 765 steps, too many for one byte, which is why callers split the result into two.
int rateSteps(int sliderPosition) {
    const int seconds = sliderPosition <= 60 ? sliderPosition : (sliderPosition - 60) * 540 / 90 + 60;
    return int(roundHalfEven(seconds * 255.0 / 40.0));
}

// Reverses rateSteps: 765 steps are 120 seconds, which is position 70 again. Above 60 seconds the
// integer division drops what lies between two positions, so 65 seconds shows as position 60.
int rateSliderPosition(int steps) {
    const int seconds = int(roundHalfEven(steps * 40.0 / 255.0));
    return seconds < 60 ? seconds : (seconds - 60) * 90 / 540 + 60;
}

MapEntryCodec::MapEntryCodec() : audioEnabled(gAudioControlEnabled), linnEnabled(gLinnSupportEnabled) {}

const QStringList& MapEntryCodec::audioCommandNames() {
    static const QStringList names = {QStringLiteral("Set Mute"),
                                      QStringLiteral("Clear Mute"),
                                      QStringLiteral("Toggle Mute"),
                                      QStringLiteral("Play"),
                                      QStringLiteral("Pause"),
                                      QStringLiteral("Set Volume"),
                                      QStringLiteral("Volume Step Up"),
                                      QStringLiteral("Volume Step Down"),
                                      QStringLiteral("Next Track"),
                                      QStringLiteral("Previous Track"),
                                      QStringLiteral("Toggle Play/Pause")};
    return names;
}

// The order in which actions are offered. Positions after Toggle depend on the audio setting:
// Custom String is at 6 with audio and at 5 without, so a position has to be translated through
// this list and not used as a fixed number. Stop is not offered, though actionName can name it.
QList<MapAction> MapEntryCodec::actions() const {
    QList<MapAction> all{MapAction::Macro, MapAction::SetScene, MapAction::SetLevel, MapAction::Fade,
                         MapAction::Toggle};
    if (audioEnabled)
        all << MapAction::Audio;
    return all << MapAction::CustomString << MapAction::NoAction;
}

QString MapEntryCodec::actionName(MapAction action) const {
    switch (action) {
        case MapAction::Macro:
            return QStringLiteral("Macro");
        case MapAction::SetScene:
            return QStringLiteral("Set Scene");
        case MapAction::SetLevel:
            return QStringLiteral("Set Level");
        case MapAction::Fade:
            return QStringLiteral("Fade");
        case MapAction::Toggle:
            return QStringLiteral("Toggle");
        case MapAction::Audio:
            return linnEnabled ? QStringLiteral("Audio Control") : QStringLiteral("Sonos® Control");
        case MapAction::CustomString:
            return QStringLiteral("Custom String");
        case MapAction::NoAction:
            return QStringLiteral("No Action");
        case MapAction::Stop:
            return QStringLiteral("Stop");
    }
    return {};
}

// Goes through actions() so that a name and its action share the same position.
QStringList MapEntryCodec::actionNames() const {
    QStringList names;
    for (MapAction action : actions())
        names << actionName(action);
    return names;
}

// Positions are list indexes, not channel numbers: 0 is All, 1 is Last Used, and channel n is at n
// + 1. encodeRoom and decodeRoom rely on this offset.
QStringList MapEntryCodec::channelNames() const {
    QStringList channels{QStringLiteral("All"), QStringLiteral("Last Used")};
    for (int channel = 1; channel <= 32; ++channel)
        channels << QStringLiteral("Channel ") + spacedNumber(qint64(channel));
    return channels;
}

// Resets the lists, selections and slider ranges to the defaults of the action, then fits the
// remaining values to them. The check boxes and, within the new ranges, the slider values carry
// over, so a caller that shows a stored entry has to set them after this call.
void MapEntryCodec::setUpAction(MapAction action, EntryEditState& state) const {
    state.action = action;
    state.subActions.clear();
    state.subAction = -1;
    state.subSelectCount = 0;
    state.subSelect = -1;
    state.sliderMax = 0;
    state.slider2Max = 0;
    state.playerKindShown = false;
    bool bridgeAddress = false;
    switch (action) {
        case MapAction::Macro:
            state.subActions = {QStringLiteral("Stop"), QStringLiteral("Start"), QStringLiteral("Pause"),
                                QStringLiteral("Continue")};
            state.subAction = 1;
            state.subSelectCount = 60;
            state.subSelect = 0;
            bridgeAddress = true;
            break;
        case MapAction::SetScene:
            state.subActions = sceneItems();
            state.subAction = 0;
            state.sliderMax = 150;
            break;
        case MapAction::SetLevel:
            state.sliderMax = 255;
            state.slider2Max = 150;
            break;
        case MapAction::Fade:
            state.subActions = {QStringLiteral("Up"), QStringLiteral("Down")};
            state.subAction = 0;
            state.sliderMax = 100;
            break;
        case MapAction::Toggle:
            state.subActions = toggleItems();
            state.subAction = 0;
            state.sliderMax = 100;
            break;
        case MapAction::Audio:
            // With audio control off, the action is still recorded but keeps an empty command list
            // and a zero slider range.
            if (!audioEnabled)
                break;
            // No command is preselected: subAction stays -1 until one is chosen or decodeAction
            // finds one.
            state.subActions = audioCommandNames();
            state.sliderMax = 100;
            state.playerKindShown = linnEnabled;
            state.useLocalRoom = false;
            state.usePrevRoom = false;
            state.noPrev = false;
            bridgeAddress = true;
            break;
        case MapAction::CustomString:
            state.subActions = customStringItems();
            break;
        case MapAction::NoAction:
        case MapAction::Stop:
            break;
    }
    // The sliders keep their values across a change of action only as far as the new range allows:
    // 200 from Set Level becomes 100 under Fade.
    state.slider = clampToSlider(state.slider, state.sliderMax);
    state.slider2 = clampToSlider(state.slider2, state.slider2Max);
    state.roomShown = !state.useLocalRoom && !state.usePrevRoom;
    // Macro and audio entries are not left on a room below 1. A room text of 0 is replaced by 1000
    // with the matching index, and channel index 2, which encodeRoom writes as channel 1.
    if (bridgeAddress && numericValue(state.roomText) < 1) {
        state.roomText = QStringLiteral("1000");
        state.roomIndex = MapRoom::kBridgeDefault;
        state.channelIndex = 2;
    }
    // Tested after the room may have been replaced. The index alone is enough to hide the room,
    // since it can still hold a special code when both flags are clear, as after the audio case
    // has cleared them.
    if (state.roomIndex >= MapRoom::kPrevious || state.useLocalRoom || state.usePrevRoom)
        state.roomShown = false;
}

std::optional<MessageRequest> MapEntryCodec::refusal(const EntryEditState&) const {
    return std::nullopt;
}

EncodedEntry MapEntryCodec::encode(const EntryEditState& state) const {
    EncodedEntry out;
    encodeHead(state, out);
    // The flag byte starts out with just the enabled bit; the length can be added only once
    // encodeAction has returned it.
    out.entry.setByte(9, state.enabled ? WiredMapEntry::kEnabled : 0);
    encodeRoom(state, out.entry);
    const int length = encodeAction(state, out.entry);
    // The length sits above the two lowest bits and is ORed in so that the flags already set
    // survive: a macro's length of 3 adds 0x0C, an audio command's 8 adds 0x20.
    out.entry.setByte(9, out.entry.flags() | length * 4);
    return out;
}

// Fills bytes 0 to 8 and the texts that display them. The button, LED and mask words each combine
// ten ticks with flag bits, and decodeHead tests the same bit values, so both must be changed
// together.
void MapEntryCodec::encodeHead(const EntryEditState& state, EncodedEntry& out) const {
    WiredMapEntry& entry = out.entry;
    int trigger = bitsOf(state.buttons);
    if (state.release) {
        trigger |= 0x0040;
        // This bit is written only together with the release bit, so a tick left in `less` has no
        // effect while `release` is off.
        if (state.less)
            trigger |= 0x0100;
    }
    if (state.sendStop)
        trigger |= 0x8000;
    if (state.noPrev)
        trigger |= 0x0001;
    out.buttonText = hexWord(trigger);
    entry.setWord(0, trigger);
    // The text shows the press time in units of 0.04, so 25 reads as 1. The stored byte stops at
    // 255, which corresponds to 10.2.
    out.pressText = spacedNumber(state.pressTime * 0.04);
    entry.setByte(2, std::min(state.pressTime, 255));
    int led = bitsOf(state.leds);
    if (state.ledFade)
        led |= 0x4000;
    if (state.ledLevel)
        led |= 0x8000;
    out.ledText = hexWord(led);
    entry.setWord(3, led);
    int mask = bitsOf(state.masks);
    if (state.ledMaskEnable)
        mask |= 0x8000;
    entry.setWord(5, mask);
    // Two levels share one byte, the minimum in the low half and the maximum in the high half: 3
    // and 12 give 0xC3. Only the minimum is limited here, so the maximum must already be within 0
    // to 15.
    entry.setByte(7, std::min(state.ledMin, 15) + 16 * state.ledMax);
    entry.setByte(8, state.ledFadeTime);
}

// The local flag wins over the previous flag, and either wins over the room index. A room index of
// -1, meaning nothing selected, is stored as 0, which the list shows as all rooms.
void MapEntryCodec::encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const {
    if (state.useLocalRoom)
        entry.setRoomCode(MapRoom::kLocal);
    else if (state.usePrevRoom)
        entry.setRoomCode(MapRoom::kPrevious);
    else
        entry.setRoomCode(std::max(state.roomIndex, 0));
    // Undoes the two leading items of channelNames(): index 6 is stored as channel 5, index 1 as
    // 255, and index 0 or no selection as 0.
    if (state.channelIndex >= 2)
        entry.setByte(11, state.channelIndex - 1);
    else
        entry.setByte(11, state.channelIndex == 1 ? 255 : 0);
}

// Writes the action code and its data bytes and returns the length that encode packs into byte 9.
// Which data byte holds what differs per action, and decodeAction reads the same positions back.
int MapEntryCodec::encodeAction(const EntryEditState& state, WiredMapEntry& entry) const {
    // A list without a selection has index -1, which must not reach a data byte; it is stored as
    // the first item.
    const auto index = [](int i) { return std::max(i, 0); };
    switch (state.action) {
        case MapAction::Macro:
            entry.setByte(12, kActionMacro);
            entry.setData(1, index(state.subAction));
            entry.setData(2, index(state.subSelect));
            return 3;
        case MapAction::SetScene: {
            entry.setByte(12, kActionScene);
            entry.setData(1, state.subCheck ? 1 : 0);
            entry.setData(2, index(state.subAction));
            // For a scene the first slider is the rate; for a level it is the level itself and the
            // second slider is the rate. The steps go high byte first: 765 is stored as 2 and 253.
            const int steps = rateSteps(state.slider);
            entry.setData(3, steps >> 8);
            entry.setData(4, steps & 0xFF);
            return 6;
        }
        case MapAction::SetLevel: {
            entry.setByte(12, kActionLevel);
            entry.setData(1, state.subCheck2 ? 1 : 0);
            entry.setData(2, state.slider);
            const int steps = rateSteps(state.slider2);
            entry.setData(3, steps >> 8);
            entry.setData(4, steps & 0xFF);
            return 6;
        }
        case MapAction::Fade:
            entry.setByte(12, kActionFade);
            // Direction and check box share d1, bit 0 for Down and bit 7 for the box, so Down with
            // the box ticked is 0x81.
            entry.setData(1, index(state.subAction) + (state.subCheck ? 0x80 : 0));
            entry.setData(3, state.slider);
            return 5;
        case MapAction::Toggle:
            entry.setByte(12, kActionToggle);
            if (state.subAction == 0) {
                // Bit 7 marks d2 as a level; without it, as in 0x01 below, d2 is a scene number.
                entry.setData(1, 0x81);
                // Double precision on purpose: 100 % gives 254, as the devices have always been sent.
                entry.setData(2, int(double(state.slider) * 2.55));
            } else {
                entry.setData(1, 0x01);
                entry.setData(2, index(state.subAction));
            }
            return 3;
        case MapAction::Audio: {
            entry.setByte(12, kActionAudio);
            // Without Linn support the player kind is stored as 0, whatever the state still holds.
            entry.setData(1, !linnEnabled || state.playerKind == 0 ? 0 : 1);
            // Save refuses an address that is not four whole numbers 0 to 255 before it encodes.
            const std::array<uint8_t, 4> address =
                ipv4Octets(state.ipAddress).value_or(std::array<uint8_t, 4>{});
            for (int i = 0; i < 4; ++i)
                entry.setData(2 + i, address[i]);
            // With no command selected, d6 and d7 are not written at all.
            if (state.subAction >= 0 && state.subAction < int(kAudioCommands.size())) {
                entry.setData(6, kAudioCommands[state.subAction].d6);
                entry.setData(
                    7, state.subAction == kSetVolume ? state.slider : kAudioCommands[state.subAction].d7);
            }
            return 8;
        }
        case MapAction::CustomString:
            entry.setByte(12, kActionCustom);
            entry.setData(2, state.subAction >= 0 && state.subAction <= 255 ? state.subAction : 0);
            return 3;
        case MapAction::NoAction:
        case MapAction::Stop:
            break;
    }
    entry.setByte(12, kActionNone);
    return 1;
}

// The action must come last. setUpAction looks at the room text, index and flags that decodeRoom
// sets, and for audio it clears noPrev, which decodeHead would otherwise set again.
void MapEntryCodec::decode(const WiredMapEntry& entry, EntryEditState& state) const {
    decodeHead(entry, state);
    decodeRoom(entry, state);
    state.enabled = entry.isEnabled();
    state.playerKindShown = false;
    decodeAction(entry, state);
}

void MapEntryCodec::decodeHead(const WiredMapEntry& entry, EntryEditState& state) const {
    state.pressTime = entry.pressTime();
    const quint16 trigger = entry.trigger();
    setBits(state.buttons, trigger);
    state.release = trigger & 0x0040;
    state.less = trigger & 0x0100;
    state.sendStop = trigger & 0x8000;
    state.noPrev = trigger & 0x0001;
    setBits(state.leds, entry.ledWord());
    state.ledFade = entry.ledWord() & 0x4000;
    state.ledLevel = entry.ledWord() & 0x8000;
    setBits(state.masks, entry.ledMask());
    state.ledMaskEnable = entry.ledMask() & 0x8000;
    state.ledMax = entry.ledLevels() >> 4;
    state.ledMin = entry.ledLevels() & 15;
    state.ledFadeTime = entry.ledFadeTime();
}

// The special rooms are flagged and get an empty text, but roomIndex takes the code in each case.
void MapEntryCodec::decodeRoom(const WiredMapEntry& entry, EntryEditState& state) const {
    const int code = entry.roomCode();
    state.useLocalRoom = code == MapRoom::kLocal;
    state.usePrevRoom = code == MapRoom::kPrevious;
    state.roomText = state.useLocalRoom || state.usePrevRoom ? QString() : spacedNumber(qint64(code));
    state.roomIndex = code;
    state.roomShown = !state.useLocalRoom && !state.usePrevRoom;
    const int channel = entry.channel();
    // Channel 5 selects index 6. A number with no item in the channel list falls back to index 0,
    // the same as a stored 0.
    if (channel == 255)
        state.channelIndex = 1;
    else if (channel >= 1 && channel + 1 < kChannelListCount)
        state.channelIndex = channel + 1;
    else
        state.channelIndex = 0;
}

// Calls setUpAction first in each case, since it empties the selections and sets the ranges that
// selectIndex and clampToSlider check against.
void MapEntryCodec::decodeAction(const WiredMapEntry& entry, EntryEditState& state) const {
    const int d1 = entry.data(1);
    const int d2 = entry.data(2);
    const int steps = entry.data(3) << 8 | entry.data(4);
    switch (entry.action()) {
        case kActionCustom:
            setUpAction(MapAction::CustomString, state);
            selectIndex(state.subAction, int(state.subActions.size()), d2);
            return;
        case kActionMacro:
            setUpAction(MapAction::Macro, state);
            selectIndex(state.subAction, int(state.subActions.size()), d1);
            selectIndex(state.subSelect, state.subSelectCount, d2);
            return;
        case kActionScene:
            setUpAction(MapAction::SetScene, state);
            selectIndex(state.subAction, int(state.subActions.size()), d2);
            state.subCheck = d1 & 1;
            state.slider = clampToSlider(rateSliderPosition(steps), state.sliderMax);
            return;
        case kActionLevel:
            setUpAction(MapAction::SetLevel, state);
            state.subCheck2 = d1 & 1;
            state.slider = clampToSlider(d2, state.sliderMax);
            state.slider2 = clampToSlider(rateSliderPosition(steps), state.slider2Max);
            return;
        case kActionFade:
            setUpAction(MapAction::Fade, state);
            selectIndex(state.subAction, int(state.subActions.size()), d1 & 1);
            state.subCheck = d1 & 0x80;
            state.slider = clampToSlider(entry.data(3), state.sliderMax);
            return;
        case kActionToggle:
            setUpAction(MapAction::Toggle, state);
            if (!(d1 & 0x80)) {
                selectIndex(state.subAction, int(state.subActions.size()), d2);
            } else {
                state.subAction = 0;
                // Adding 0.5 rounds back what encodeAction cut off: 50 % is stored as 127, and 127
                // / 2.55 is 49.8, which gives 50 again. The stored 254 returns to 100 in the same
                // way.
                state.slider = clampToSlider(int(d2 / 2.55 + 0.5), state.sliderMax);
            }
            return;
        case kActionAudio:
            if (!audioEnabled)
                break;
            state.useLocalRoom = false;
            state.usePrevRoom = false;
            setUpAction(MapAction::Audio, state);
            state.ipAddress = QStringLiteral("%1.%2.%3.%4")
                                  .arg(entry.data(2))
                                  .arg(entry.data(3))
                                  .arg(entry.data(4))
                                  .arg(entry.data(5));
            state.playerKindShown = linnEnabled;
            state.playerKind = d1 & 1;
            state.subAction = audioCommandIndex(entry.data(6), entry.data(7));
            // Only a volume command carries a slider value in d7; for the others the slider keeps
            // its clamped value.
            if (entry.data(6) == 6)
                state.slider = std::min<int>(entry.data(7), 100);
            return;
        default:
            break;
    }
    // Reached for an unknown action code, and for an audio entry while audio control is off.
    // Encoding the resulting state writes kActionNone with length 1.
    setUpAction(MapAction::NoAction, state);
}

// `k` counts from 0 and the line from 1. Deleted is tested before disabled, so a deleted entry is
// reported as such whatever its enabled bit says.
QString MapEntryCodec::listLine(const WiredMapEntry& entry, int k) const {
    const QString number = spacedNumber(qint64(k + 1));
    if (entry.isDeleted())
        return number + QStringLiteral(" - Deleted.");
    if (!entry.isEnabled())
        return number + QStringLiteral(" - Disabled.");
    return number + QStringLiteral(" - ") + listText(entry);
}

// Deleted and disabled entries get a line too, so the row of a line equals the index of its entry.
QStringList MapEntryCodec::listLines(QStringView map, int entryCount) const {
    QStringList lines;
    for (int k = 0; k < entryCount; ++k)
        lines << listLine(MapText::entry(map, k), k);
    return lines;
}

// The buttons come first as letters A to J without separators, so an entry for the first and third
// button starts with "AC".
QString MapEntryCodec::listText(const WiredMapEntry& entry) const {
    QString text;
    for (int i = 0; i < 10; ++i)
        if (entry.trigger() & buttonBits[i])
            text += QChar(u'A' + i);
    return text + QStringLiteral("  ") + roomAndChannelText(entry) + QLatin1Char(' ') + actionListText(entry);
}

// Works on the stored codes, not on list positions, so the channel number appears as it is in the
// entry, with 0 and 255 as the special cases encodeRoom writes.
QString MapEntryCodec::roomAndChannelText(const WiredMapEntry& entry) {
    QString text;
    const int room = entry.roomCode();
    if (room == 0)
        text += QStringLiteral("r:All");
    else if (room == MapRoom::kPrevious)
        text += QStringLiteral("r:Last");
    else if (room == MapRoom::kLocal)
        text += QStringLiteral("r:Local");
    else
        text += QStringLiteral("r:") + spacedNumber(qint64(room));
    const int channel = entry.channel();
    if (channel == 0)
        text += QStringLiteral(" ch:All");
    else if (channel == 255)
        text += QStringLiteral(" ch:Last");
    else
        text += QStringLiteral(" ch:") + spacedNumber(qint64(channel));
    return text;
}

// Audio entries are described here even when audio control is off, unlike in decodeAction. An
// unknown action code gives an empty text.
QString MapEntryCodec::actionListText(const WiredMapEntry& entry) const {
    const int d1 = entry.data(1);
    const int d2 = entry.data(2);
    // Cuts off the fraction where decodeAction rounds: a stored 127 is 49.8 and reads as 49 %.
    const auto percent = [](int value) { return spacedNumber(qint64(int(value / 2.55))) + QLatin1Char('%'); };
    switch (entry.action()) {
        case kActionCustom:
            return QStringLiteral(" Custom String ") + spacedNumber(qint64(d2 + 1));
        case kActionMacro:
            return QStringLiteral(" Macro: ") + spacedNumber(qint64(d2 + 1));
        case kActionScene:
            return d2 == 0 ? QStringLiteral(" OFF") : QStringLiteral(" Scene ") + spacedNumber(qint64(d2));
        case kActionFade:
            return (d1 & 1) ? QStringLiteral(" Fade Down") : QStringLiteral(" Fade Up");
        case kActionToggle:
            return QStringLiteral(" Toggle ") + ((d1 & 0x80)
                                                     ? QStringLiteral("Level ") + percent(d2)
                                                     : QStringLiteral("Scene ") + spacedNumber(qint64(d2)));
        case kActionLevel:
            return QStringLiteral("Level ") + percent(d2);
        case kActionAudio: {
            // Indexed by d6, not by the editor's list position, so the order differs from
            // audioCommandNames(). The first text is a placeholder, as d6 = 0 returns before the
            // table is used.
            static const std::array<const char*, 10> texts = {"",
                                                              "Toggle Mute ",
                                                              "Pause ",
                                                              "play ",
                                                              "Previous ",
                                                              "Next ",
                                                              "Set Volume = ",
                                                              "Volume Step Up ",
                                                              "Volume Step Down ",
                                                              "Toggle Play/Pause "};
            const int d6 = entry.data(6);
            const int d7 = entry.data(7);
            if (d6 == 0)
                return d7 == 1 ? QStringLiteral("Set Mute ") : QStringLiteral("Clear Mute ");
            if (d6 == 6)
                return QString::fromLatin1(texts[6]) + QString::number(std::min(d7, 100)) + QLatin1Char('%');
            // 9 is the last index of the table; d6 is a stored byte and may be larger, in which
            // case the text stays empty.
            if (d6 <= 9)
                return QString::fromLatin1(texts[d6]);
            return {};
        }
        case kActionNone:
            return QStringLiteral(" No Action");
        default:
            return {};
    }
}

}  // namespace kestal
