/*
 * Turns the choices made in an action editor into the 11-byte action field and back, and supplies
 * the texts and control set-ups that go with them. offeredActions fixes the list for one editor; a
 * position in that list, not a code, is what ActionChoice carries, so encodeAction and
 * decodeAction must get the list the controls were filled from. encodeAction writes the bytes by
 * code, while decodeAction first takes the defaults of setupFor and then overlays what the bytes
 * hold. actionText reads the raw bytes without a list. No state is kept between calls.
 */
#include "bridge_action.h"

#include "common/number_text.h"

#include <array>
#include <cmath>

namespace kestal::bridge_action {

namespace {

QString sp(qint64 n) {
    return spacedNumber(n);
}

// Numbers run from 1 while list indexes run from 0, so "Macro 60" sits at index 59. Where index
// and number must agree, the caller puts one entry in front, as setupFor does for the scenes.
QStringList numbered(const QString& prefix, int count) {
    QStringList items;
    items.reserve(count);
    for (int n = 1; n <= count; ++n)
        items << prefix + sp(n);
    return items;
}

ListSetup shownList(QStringList items, int selected = 0) {
    return ListSetup{true, std::move(items), selected};
}

SliderSetup shownSlider(int maximum, int largeChange, int tickFrequency, const QString& caption) {
    return SliderSetup{true, maximum, largeChange, 1, tickFrequency, caption};
}

const QString kBridgeAddressInfo = QStringLiteral("Set the room and channel to the address of the bridge.");

// The audio commands in list order, with the bytes each stores.
struct AudioCommand {
    const char* caption;
    int command;
    int parameter;
};
// A list index points straight into this table, so its order is the order on screen and not that
// of the command bytes. Set Mute and Clear Mute share command 0 and differ only in the parameter.
constexpr std::array<AudioCommand, 11> kAudioCommands{{
    {"Set Mute", 0, 1},
    {"Clear Mute", 0, 0},
    {"Toggle Mute", 1, 0},
    {"Play", 3, 0},
    {"Pause", 2, 0},
    {"Set Volume", 6, 0},
    {"Volume Step Up", 7, 0},
    {"Volume Step Down", 8, 0},
    {"Next Track", 5, 0},
    {"Previous Track", 4, 0},
    {"Toggle Play/Pause", 9, 0},
}};
// Position of "Set Volume" in the table. At this index the parameter byte comes from the slider,
// so moving rows without changing this number would store the slider's value with another command.
constexpr int kSetVolumeIndex = 5;

// Command 0 is settled by its parameter, 1 for Set Mute and anything else for Clear Mute, so the
// search can start at index 2. Command 6 is found at index 5; a command outside the table gives
// -1, no selection.
int audioCommandIndex(int command, int parameter) {
    if (command == 0)
        return parameter == 1 ? 0 : 1;
    for (int i = 2; i < int(kAudioCommands.size()); ++i) {
        if (kAudioCommands[i].command == command)
            return i;
    }
    return -1;
}

// The cast keeps bytes from 0x80 up positive where char is signed: 0xFF must read as 255, the No
// Action code, and not as -1. Positions past the end read as 0; a negative index is not caught.
int byteAt(QByteArrayView bytes, int index) {
    return index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : 0;
}

// The count also limits decoding: a stored macro index of 40 is not in the event editor's list of
// 32 and leaves the first macro selected.
int macroCount(Editor editor) {
    return editor == Editor::Event ? 32 : 60;
}

// Sets a list index only when the list has that entry.
void selectIfListed(int& target, int index, const ListSetup& list) {
    if (index >= 0 && index < list.items.size())
        target = index;
}

// Sets a slider only when the value fits under its maximum.
void setIfFits(int& target, int value, const SliderSetup& slider) {
    if (value <= slider.maximum)
        target = value;
}

}  // namespace

// Counts from the code at byte 3, so Audio, which fills bytes 3 to 10, has 8. The length is stored
// times 4, and 8 * 4 = 32 still fits bits 2 to 5. A new action needs a case here, or it is stored
// with the length of a bare code.
int actionLength(int code) {
    switch (code) {
        case Beep:
        case CustomString:
        case Macro:
        case Toggle:
            return 3;
        case MacroControl:
        case SetScene:
        case SetLevel:
            return 6;
        case EventControl:
            return 4;
        case HolidayMode:
            return 2;
        case Fade:
            return 5;
        case Audio:
            return 8;
        default:
            return 1;
    }
}

// The order matters beyond the screen, because ActionChoice.action is a position in this list and
// the flags shift the entries behind an optional one. No Action must stay last in every editor,
// since positionOfCode falls back to the last entry.
QList<ActionEntry> offeredActions(Editor editor, const EditorFlags& flags) {
    const auto text = [](const char* caption) { return QString::fromUtf8(caption); };
    QList<ActionEntry> entries;
    const QString audioCaption =
        flags.linnSupportEnabled ? text("Audio Control") : text("Sonos\u00AE Control");
    switch (editor) {
        case Editor::Map:
            entries = {{text("Macro"), Macro},
                       {text("Set Scene"), SetScene},
                       {text("Set Level"), SetLevel},
                       {text("Fade"), Fade}};
            if (flags.audioControlEnabled)
                entries.append({audioCaption, Audio});
            entries.append({{text("Event Control"), EventControl},
                            {text("Holiday Mode"), HolidayMode},
                            {text("Custom String"), CustomString},
                            {text("Macro Control"), MacroControl}});
            if (flags.mapTogglesEnabled)
                entries.append({text("Toggle"), Toggle});
            entries.append({text("No Action"), NoAction});
            break;
        case Editor::Event:
            // Events always offer Toggle, whatever the map flag says.
            entries = {{text("Macro"), Macro}, {text("Set Scene"), SetScene}, {text("Set Level"), SetLevel},
                       {text("Fade"), Fade},   {text("Toggle"), Toggle},      {text("No Action"), NoAction}};
            break;
        case Editor::Macro:
            // No Action stands at index 3 and again at the end. Both encode to the same bytes;
            // decoding selects the last one, because positionOfCode does not search for that code.
            entries = {{text("Set Scene"), SetScene}, {text("Set Level"), SetLevel},  {text("Fade"), Fade},
                       {text("No Action"), NoAction}, {text("Holiday"), HolidayMode}, {text("Beep"), Beep}};
            if (flags.audioControlEnabled)
                entries.append({audioCaption, Audio});
            entries.append({{text("Macro Control"), MacroControl}, {text("No Action"), NoAction}});
            break;
    }
    return entries;
}

// An empty list gives -1, which decodeAction tests for before it reads an entry.
int positionOfCode(const QList<ActionEntry>& entries, int code) {
    if (code != NoAction) {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].code == code)
                return i;
        }
    }
    return int(entries.size()) - 1;
}

// Describes the controls as plain values, so that the editor widget and decodeAction work from the
// same lists and defaults. The list positions set here are what encodeAction stores, directly or
// shifted by one, so a list and its encoding must change together.
ControlSetup setupFor(int code, Editor editor, const EditorFlags& flags) {
    ControlSetup setup;
    if (code == NoAction)
        return setup;
    setup.subActionEnabled = true;
    switch (code) {
        case Macro:
            setup.subAction = shownList({"Stop", "Start", "Pause", "Continue"}, 1);
            setup.subSelect = shownList(numbered(QStringLiteral("Macro "), macroCount(editor)));
            if (editor == Editor::Map)
                setup.info = QStringLiteral(
                    "Set the room and channel to the address of the bridge containing the macro.");
            break;
        case SetScene: {
            // "OFF" takes index 0, which puts scene n at index n and lets the index be stored as
            // the scene byte unchanged.
            QStringList scenes{QStringLiteral("OFF")};
            scenes += numbered(QStringLiteral("Scene "), 16);
            setup.subAction = shownList(scenes);
            setup.slider = shownSlider(150, 5, 10, QStringLiteral("Fade Rate"));
            setup.sliderRole = SliderRole::SceneFade;
            setup.defaultCheck = true;
            break;
        }
        case SetLevel:
            setup.subActionEnabled = false;
            setup.slider = shownSlider(255, 5, 32, QStringLiteral("Level"));
            setup.sliderRole = SliderRole::Level;
            setup.defaultCheck2 = true;
            setup.slider2 = shownSlider(150, 5, 10, QStringLiteral("Rate"));
            setup.slider2Role = SliderRole::LevelFade;
            break;
        case Fade:
            setup.subAction = shownList({"Up", "Down"});
            setup.slider = shownSlider(100, 5, 10, QStringLiteral("Rate"));
            setup.sliderRole = SliderRole::FadeRate;
            setup.defaultCheck = true;
            break;
        case Audio: {
            if (!flags.audioControlEnabled)
                break;
            // The items are filled in even while the list is hidden for lack of Linn support, so
            // an index set on it still finds an entry. Neither a player kind nor a command is
            // preselected.
            setup.boxType = ListSetup{flags.linnSupportEnabled,
                                      {QString::fromUtf8("Sonos\u00AE"), QString::fromUtf8("Linn DS\u00AE")},
                                      -1};
            QStringList commands;
            for (const AudioCommand& command : kAudioCommands)
                commands << QString::fromLatin1(command.caption);
            setup.subAction = shownList(commands, -1);
            setup.slider = shownSlider(100, 5, 10, QStringLiteral("Volume"));
            setup.sliderRole = SliderRole::AudioVolume;
            setup.ipAddressShown = true;
            setup.targetShown = false;
            if (editor == Editor::Map)
                setup.info = kBridgeAddressInfo;
            break;
        }
        case EventControl:
            setup.subAction = shownList({"Disable", "Enable"});
            // The sub-select list holds the end of the range and the box-type list its start;
            // encodeAction reads them that way round, for Macro Control as well.
            setup.subSelect = shownList(numbered(QStringLiteral("To Event "), 64));
            setup.boxType = shownList(numbered(QStringLiteral("From Event "), 64));
            setup.info = kBridgeAddressInfo;
            break;
        case HolidayMode:
            // The macro editor names the start "Play" and offers it first.
            setup.subAction =
                shownList({"Stop", editor == Editor::Macro ? "Play" : "Start", "Start Record", "Stop Record"},
                          editor == Editor::Macro ? 1 : 0);
            if (editor == Editor::Map)
                setup.info = kBridgeAddressInfo;
            break;
        case CustomString:
            setup.subAction = shownList(numbered(QStringLiteral("String "), 128));
            setup.info = QStringLiteral("Set the room and channel to the address of the 232 bridge.");
            break;
        case MacroControl:
            setup.subAction = shownList({"Disable", "Enable"});
            setup.subSelect = shownList(numbered(QStringLiteral("To Macro "), 60));
            setup.boxType = shownList(numbered(QStringLiteral("From Macro "), 60));
            setup.toStep = shownList(numbered(QStringLiteral("To Step "), 32));
            setup.fromStep = shownList(numbered(QStringLiteral("from Step "), 32));
            setup.targetShown = editor != Editor::Macro;
            break;
        case Toggle: {
            QStringList choices{QStringLiteral("Level")};
            choices += numbered(QStringLiteral("Scene "), 16);
            setup.subAction = shownList(choices);
            setup.slider = shownSlider(100, 5, 10, QStringLiteral("Level"));
            setup.sliderRole = SliderRole::ToggleLevel;
            break;
        }
        case Beep:
            setup.slider = shownSlider(100, 10, 10, QStringLiteral("Duration"));
            setup.sliderRole = SliderRole::BeepDuration;
            break;
        default:
            setup.subActionEnabled = false;
            break;
    }
    return setup;
}

// Up to 60 a slider step is one second; above that it is 540 / 90 = 6 seconds. So 61 gives 66 s,
// and the top setting of 150 gives 60 + 90 * 6 = 600 s.
int fadeSeconds(int sliderValue) {
    return sliderValue <= 60 ? sliderValue : 60 + (sliderValue - 60) * 540 / 90;
}

// The longest fade, 600 s, is 600 * 255 / 40 = 3825 units, more than a byte holds, so scene and
// level rates take two bytes.
int fadeUnits(int sliderValue) {
    return int(roundHalfEven(fadeSeconds(sliderValue) * 255.0 / 40.0));
}

// Goes back through seconds: 3825 units are 600 s, and 60 + 540 * 90 / 540 = 150. Rounding
// matters, since 1 s is stored as 6 units, which is 0.94 s and must come back as 1. The result is
// not limited to 150.
int fadeSliderValue(int units) {
    const int seconds = int(roundHalfEven(units * 40.0 / 255.0));
    return seconds <= 60 ? seconds : 60 + (seconds - 60) * 90 / 540;
}

int toggleLevelByte(int sliderValue) {
    return int(roundHalfEven(sliderValue * 2.55));
}

// Rounding brings each slider value back unchanged: 33 is stored as 84, and 84 / 2.55 = 32.9 must
// give 33 again.
int toggleLevelSlider(int levelByte) {
    return int(roundHalfEven(levelByte / 2.55));
}

// Two and a half units a step put the top setting of 100 at 250, which still fits one byte.
int beepUnits(int sliderValue) {
    return int(std::floor(2.5 * sliderValue));
}

int beepSlider(int units) {
    return int(std::floor(units / 2.5));
}

std::optional<QString> actionBoxRefusal(const ActionChoice& choice, const QList<ActionEntry>& entries) {
    const bool audio =
        choice.action >= 0 && choice.action < entries.size() && entries[choice.action].code == Audio;
    if (audio && !ipv4Octets(choice.ipAddress))
        return ipv4Refusal(QStringLiteral("Audio IP Address"));
    return std::nullopt;
}

// Common layout: byte 0 holds the top room bits and the length, byte 1 the rest of the room, byte
// 2 the channel, byte 3 the code, and bytes 4 to 10 what the action needs, with unused ones left
// 0. A room or channel out of range, such as -1 for no selection, becomes 0.
QByteArray encodeAction(const ActionChoice& choice, const QList<ActionEntry>& entries, Editor editor,
                        const EditorFlags& flags) {
    std::array<int, kActionSize> a{};
    const int room = choice.room >= 0 && choice.room < kRoomCount ? choice.room : 0;
    // Ten bits of room are split over two bytes: room 700 gives 2 here and 188 in byte 1, as 2 *
    // 256 + 188 = 700.
    a[0] = (room / 256) & 3;
    a[1] = room % 256;
    a[2] = choice.channel >= 0 && choice.channel < kChannelCount ? choice.channel : 0;
    const int code =
        choice.action >= 0 && choice.action < entries.size() ? entries[choice.action].code : NoAction;
    // A list without a selection counts as its first entry; an unchanged -1 would end up in the
    // field as 255.
    const auto index = [](int listIndex) { return listIndex < 0 ? 0 : listIndex; };
    int stored = code;
    switch (code) {
        case Macro:
            a[4] = index(choice.subAction);
            a[5] = index(choice.subSelect);
            break;
        case SetScene:
            a[4] = choice.check ? 1 : 0;
            a[5] = index(choice.subAction);
            // High byte first: slider 150 makes 3825 units, stored as 14 and 241.
            a[6] = fadeUnits(choice.slider) / 256;
            a[7] = fadeUnits(choice.slider) % 256;
            break;
        case SetLevel:
            a[4] = choice.check2 ? 1 : 0;
            a[5] = choice.slider & 0xFF;
            a[6] = fadeUnits(choice.slider2) / 256;
            a[7] = fadeUnits(choice.slider2) % 256;
            break;
        case Fade:
            // The direction is in bit 0 and the default box in bit 7, so Down with the box ticked
            // gives 1 + 128 = 129.
            a[4] = index(choice.subAction) + (choice.check ? 128 : 0);
            a[6] = choice.slider;
            break;
        case Audio: {
            // A player kind never chosen counts as the first kind (Sonos).
            a[4] = flags.linnSupportEnabled && choice.boxType >= 1 ? 1 : 0;
            // Refused before it is encoded (actionBoxRefusal): never some other address.
            const std::array<uint8_t, 4> octets =
                ipv4Octets(choice.ipAddress).value_or(std::array<uint8_t, 4>{});
            for (int i = 0; i < 4; ++i)
                a[5 + i] = octets[i];
            if (choice.subAction >= 0 && choice.subAction < int(kAudioCommands.size())) {
                const AudioCommand& command = kAudioCommands[choice.subAction];
                a[9] = command.command;
                a[10] = choice.subAction == kSetVolumeIndex ? choice.slider : command.parameter;
            }
            break;
        }
        case EventControl:
            a[4] = index(choice.subAction);
            // Events are stored from 1, unlike macros and steps, which are stored from 0. The
            // maximum keeps a range from running backwards: From Event 10 with To Event 5 stores
            // 10 and 10.
            a[5] = index(choice.boxType) + 1;
            a[6] = std::max(index(choice.subSelect) + 1, a[5]);
            break;
        case HolidayMode:
            a[4] = index(choice.subAction);
            break;
        case CustomString:
            a[5] = index(choice.subAction);
            break;
        case MacroControl:
            a[4] = index(choice.subAction);
            a[5] = index(choice.boxType);
            a[6] = std::max(index(choice.subSelect), a[5]);
            a[7] = index(choice.fromStep);
            a[8] = std::max(index(choice.toStep), a[7]);
            // Bit 7 lies clear of the room bits and the length bits, so adding the length below
            // does not disturb it.
            if (editor == Editor::Macro && choice.local)
                a[0] |= 0x80;
            break;
        case Toggle:
            if (choice.subAction <= 0) {
                // 129 is bit 7, by which decodeAction knows the level form, plus the bit 0 that
                // the scene form also has. No selection counts as "Level"; other entries have
                // their scene number as index.
                a[4] = 129;
                a[5] = toggleLevelByte(choice.slider);
            } else {
                a[4] = 1;
                a[5] = choice.subAction;
            }
            break;
        case Beep:
            a[5] = beepUnits(choice.slider);
            break;
        default:
            stored = NoAction;
            break;
    }
    a[3] = stored;
    // Done after the switch because the code may have become No Action there. A Macro action for
    // room 700 ends with 2 + 3 * 4 = 14 in byte 0.
    a[0] += actionLength(stored) * 4;
    QByteArray bytes(kActionSize, '\0');
    for (int i = 0; i < kActionSize; ++i)
        bytes[i] = char(a[i] & 0xFF);
    return bytes;
}

// List selections go back to the action's defaults before the bytes are applied, as an index from
// another action would point into other items. Sliders, check boxes and the address keep their
// current value unless the action's case sets them. A code the list lacks becomes No Action, and
// encoding that choice again stores No Action, not the former code.
ActionChoice decodeAction(QByteArrayView bytes, const QList<ActionEntry>& entries, Editor editor,
                          const EditorFlags& flags, const ActionChoice& current) {
    const auto a = [&](int i) { return byteAt(bytes, i); };
    ActionChoice choice = current;
    choice.room = (a(0) & 3) * 256 + a(1);
    choice.channel = a(2) < kChannelCount ? a(2) : 0;
    choice.local = editor == Editor::Macro && (a(0) & 0x80) != 0;
    choice.action = positionOfCode(entries, a(3));
    const int code = choice.action >= 0 ? entries[choice.action].code : NoAction;
    const ControlSetup setup = setupFor(code, editor, flags);
    choice.subAction = setup.subAction.selected;
    choice.subSelect = setup.subSelect.selected;
    choice.boxType = setup.boxType.selected;
    choice.fromStep = setup.fromStep.selected;
    choice.toStep = setup.toStep.selected;
    switch (code) {
        case Macro:
            selectIfListed(choice.subAction, a(4), setup.subAction);
            selectIfListed(choice.subSelect, a(5), setup.subSelect);
            break;
        case SetScene:
            selectIfListed(choice.subAction, a(5), setup.subAction);
            choice.check = (a(4) & 1) != 0;
            choice.slider = fadeSliderValue(a(6) * 256 + a(7));
            break;
        case SetLevel:
            choice.check2 = (a(4) & 1) != 0;
            choice.slider2 = fadeSliderValue(a(6) * 256 + a(7));
            setIfFits(choice.slider, a(5), setup.slider);
            break;
        // Outside the macro editor bits 0 and 1 both count, so 2 or 3 matches neither direction
        // and leaves Up selected. Bit 7 is masked off because it holds the default box.
        case Fade:
            // The macro editor takes the direction from bit 0 alone.
            selectIfListed(choice.subAction, a(4) & (editor == Editor::Macro ? 1 : 3), setup.subAction);
            choice.check = (a(4) & 0x80) != 0;
            setIfFits(choice.slider, a(6), setup.slider);
            break;
        case Audio:
            choice.boxType = (a(4) & 1) != 0 ? 1 : 0;
            choice.ipAddress = QStringLiteral("%1.%2.%3.%4").arg(a(5)).arg(a(6)).arg(a(7)).arg(a(8));
            choice.subAction = audioCommandIndex(a(9), a(10));
            // Only Set Volume moves the slider. A stored volume above 100 is cut to 100, as
            // audioCommandText does, so the list line and the editor show the same figure.
            if (choice.subAction == kSetVolumeIndex)
                choice.slider = std::min(a(10), 100);
            break;
        case EventControl:
            choice.subAction = a(4) != 0 ? 1 : 0;
            // Event 10 becomes index 9. A 0 or a value above 64 names no event here and leaves the
            // first entry selected.
            if (a(5) >= 1 && a(5) <= 64)
                choice.boxType = a(5) - 1;
            if (a(6) >= 1 && a(6) <= 64)
                choice.subSelect = a(6) - 1;
            break;
        case HolidayMode:
            selectIfListed(choice.subAction, editor == Editor::Macro ? (a(4) & 3) : a(4), setup.subAction);
            break;
        case CustomString:
            selectIfListed(choice.subAction, a(5), setup.subAction);
            break;
        case MacroControl:
            choice.subAction = a(4) & 1;
            selectIfListed(choice.boxType, a(5), setup.boxType);
            selectIfListed(choice.subSelect, a(6), setup.subSelect);
            selectIfListed(choice.fromStep, a(7), setup.fromStep);
            selectIfListed(choice.toStep, a(8), setup.toStep);
            break;
        case Toggle:
            // Bit 7 decides how byte 5 is read: 129 followed by 84 is a level and sets the slider
            // to 33, while 1 followed by 5 selects scene 5.
            if ((a(4) & 0x80) != 0) {
                setIfFits(choice.slider, toggleLevelSlider(a(5)), setup.slider);
                choice.subAction = 0;
            } else {
                selectIfListed(choice.subAction, a(5), setup.subAction);
            }
            break;
        case Beep:
            choice.slider = beepSlider(a(5));
            break;
        default:
            break;
    }
    return choice;
}

// Goes by the command byte, not by the position in the audio list. An unknown command gives an
// empty text.
QString audioCommandText(int command, int parameter) {
    switch (command) {
        case 0:
            return parameter == 1 ? QStringLiteral("Set Mute ") : QStringLiteral("Clear Mute ");
        case 1:
            return QStringLiteral("Toggle Mute ");
        case 2:
            return QStringLiteral("Pause ");
        case 3:
            return QStringLiteral("play ");
        case 4:
            return QStringLiteral("Previous ");
        case 5:
            return QStringLiteral("Next ");
        case 6:
            return QStringLiteral("Set Volume = ") + plainNumber(qint64(std::min(parameter, 100))) +
                   QLatin1Char('%');
        case 7:
            return QStringLiteral("Volume Step Up ");
        case 8:
            return QStringLiteral("Volume Step Down ");
        case 9:
            return QStringLiteral("Toggle Play/Pause ");
        default:
            return {};
    }
}

namespace {

QString macroControlText(int a4, int a5, int a6, int a7, int a8) {
    return QStringLiteral(" Macro ") + sp(a5 + 1) + QStringLiteral(" to ") + sp(a6 + 1) +
           QStringLiteral(" Step ") + sp(a7 + 1) + QStringLiteral(" to ") + sp(a8 + 1) +
           ((a4 & 1) != 0 ? QStringLiteral(" Enable") : QStringLiteral(" Disable"));
}

QString mapActionText(const std::array<int, kActionSize>& a) {
    switch (a[3]) {
        case MacroControl:
            return macroControlText(a[4], a[5], a[6], a[7], a[8]);
        case CustomString:
            return QStringLiteral(" Custom String ") + sp(a[5] + 1);
        case EventControl:
            return QStringLiteral(" Event ") +
                   (a[4] != 0 ? QStringLiteral(" Enable") : QStringLiteral(" Disable"));
        case HolidayMode: {
            static const char* const kModes[] = {" Stop", " Start", " Start Record", " Stop Record"};
            // The mask keeps the index within the four texts whatever byte is stored.
            return QStringLiteral(" Holiday:") + QString::fromLatin1(kModes[a[4] & 3]);
        }
        case Macro:
            return QStringLiteral(" Macro: ") + sp(a[5] + 1);
        case SetScene:
            return a[5] == 0 ? QStringLiteral(" OFF") : QStringLiteral(" Scene ") + sp(a[5]);
        case Fade:
            return (a[4] & 1) != 0 ? QStringLiteral(" Fade Down") : QStringLiteral(" Fade Up");
        case Toggle:
            // The percentage is cut, not rounded, so it can read one below the slider: 33 is
            // stored as 84, which shows as 32%.
            return QStringLiteral(" Toggle ") +
                   ((a[4] & 0x80) != 0 ? QStringLiteral("Level ") + sp(qint64(a[5] / 2.55)) + QLatin1Char('%')
                                       : QStringLiteral("Scene ") + sp(a[5]));
        case SetLevel:
            return QStringLiteral("Level ") + sp(qint64(a[5] / 2.55)) + QLatin1Char('%');
        case Audio:
            return audioCommandText(a[9], a[10]);
        case NoAction:
            return QStringLiteral(" No Action");
        default:
            return {};
    }
}

// Codes without a case read "No Action" here, while the map and macro lines give an empty text for
// them.
QString eventActionText(const std::array<int, kActionSize>& a) {
    switch (a[3]) {
        case Macro:
            return QStringLiteral("Macro ") + sp(a[5] + 1);
        case SetScene:
            return a[5] == 0 ? QStringLiteral("Off") : QStringLiteral("Scene ") + sp(a[5]);
        case Fade:
            return QStringLiteral("Fade ") +
                   ((a[4] & 1) != 0 ? QStringLiteral("Down") : QStringLiteral("UP"));
        case Toggle:
            return QStringLiteral("Toggle");
        case SetLevel:
            return QStringLiteral("Level: ") + sp(qint64(a[5] * 100 / 255)) + QLatin1Char('%');
        default:
            return QStringLiteral("No Action");
    }
}

QString macroActionText(const std::array<int, kActionSize>& a) {
    switch (a[3]) {
        case Beep:
            return QStringLiteral(" Beep");
        case MacroControl:
            return macroControlText(a[4], a[5], a[6], a[7], a[8]);
        case HolidayMode: {
            static const char* const kModes[] = {" Stop", " Play", " Record", " Stop Record"};
            return QStringLiteral(" Holiday ") + QString::fromLatin1(kModes[a[4] & 3]);
        }
        case SetScene:
            return a[5] == 0 ? QStringLiteral(" OFF") : QStringLiteral(" Scene:") + sp(a[5]);
        case SetLevel:
            // Dividing by 2.56 makes the full level of 255 read 99%; the map and event lines show
            // 100% for the same byte.
            return QStringLiteral(" Level:") + sp(qint64(a[5] / 2.56)) + QLatin1Char('%');
        case Audio:
            return QLatin1Char(' ') + audioCommandText(a[9], a[10]);
        case NoAction:
            return QStringLiteral(" No Action");
        default:
            return {};
    }
}

}  // namespace

// Copies the field into a full-size array, with zeros for what a short one lacks, so the three
// text functions can index it without checks.
QString actionText(QByteArrayView bytes, Editor editor) {
    std::array<int, kActionSize> a{};
    for (int i = 0; i < kActionSize; ++i)
        a[i] = byteAt(bytes, i);
    switch (editor) {
        case Editor::Map:
            return mapActionText(a);
        case Editor::Event:
            return eventActionText(a);
        case Editor::Macro:
            return macroActionText(a);
    }
    return {};
}

QString sliderTip(SliderRole role, Editor editor, int value, int maximum) {
    const bool map = editor == Editor::Map;
    // A maximum of 0 gives 0 instead of a division by zero.
    const auto percentOfMax = [&] { return sp(qint64(maximum > 0 ? value * 100.0 / maximum : 0)); };
    switch (role) {
        case SliderRole::SceneFade:
            return map ? plainNumber(qint64(fadeSeconds(value))) + QStringLiteral("seconds")
                       : sp(fadeSeconds(value)) + QStringLiteral("Sec");
        case SliderRole::Level:
            return map ? plainNumber(qint64(value / 2.55)) + QLatin1Char('%')
                       : percentOfMax() + QLatin1Char('%');
        case SliderRole::LevelFade:
            return map ? QString() : sp(fadeSeconds(value)) + QStringLiteral("Sec");
        case SliderRole::FadeRate:
            return map ? plainNumber(qint64(value)) : spacedNumber(value / 10.0) + QStringLiteral(" Sec");
        case SliderRole::AudioVolume:
            if (map)
                return plainNumber(qint64(value));
            return editor == Editor::Macro ? percentOfMax() + QLatin1Char('%') : QString();
        case SliderRole::ToggleLevel:
            return map ? plainNumber(qint64(value)) : QString();
        case SliderRole::BeepDuration:
            if (value == 0)
                return QStringLiteral("Click");
            // Full travel stands for 2.5 seconds, which agrees with the 250 units of 10 ms from
            // beepUnits. Scaling by 10 around the rounding leaves one decimal: 33 of 100 is 0.825
            // and shows as 0.8.
            return spacedNumber(roundHalfEven(value * 2.5 / std::max(maximum, 1) * 10.0) / 10.0) +
                   QStringLiteral("Seconds");
        case SliderRole::None:
            break;
    }
    return {};
}

// An unnamed room is padded to four characters, the width of the highest number, 1023.
QString roomEntry(int room, const QString& name) {
    if (!name.isEmpty())
        return sp(room) + QLatin1Char(' ') + name;
    return plainNumber(qint64(room)).leftJustified(4, QLatin1Char(' '));
}

QString channelEntry(int channel, const QString& description) {
    if (channel == 0)
        return QStringLiteral("All Channels");
    if (!description.isEmpty())
        return sp(channel) + QLatin1Char(' ') + description;
    return plainNumber(qint64(channel)).leftJustified(3, QLatin1Char(' '));
}

// With "All" in front the index equals the channel number, as in the full list, so a channel means
// the same with either list.
QStringList initialChannelList() {
    QStringList items{QStringLiteral("All")};
    items += numbered(QStringLiteral("Channel "), 32);
    return items;
}

}  // namespace kestal::bridge_action
