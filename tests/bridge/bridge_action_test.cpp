// The shared action field: encoding and decoding per editor, the fade, toggle and beep conversions, the
// address rules and the list texts.
#include "bridge_action.h"

#include "common/number_text.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

using namespace kestal::bridge_action;

// Takes ints so that values above 127 can be written plainly; the cast to char keeps their bit
// pattern, so 255 is stored as 0xFF.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Keeps the three together because the entries depend on editor and flags, and encoding and
// decoding must use the list that the choice's position was taken from.
struct EditorUnderTest {
    Editor editor;
    EditorFlags flags;
    QList<ActionEntry> entries;
};

EditorUnderTest editorFor(Editor editor, EditorFlags flags = {}) {
    return {editor, flags, offeredActions(editor, flags)};
}

// A choice holds a position in the offered list, not an action code. The same code sits at
// different positions in different lists: 64 is at 4 in the full map list but at 6 in the macro
// list.
ActionChoice choiceOf(const EditorUnderTest& e, int code) {
    ActionChoice choice;
    choice.action = positionOfCode(e.entries, code);
    return choice;
}

QByteArray encode(const EditorUnderTest& e, const ActionChoice& choice) {
    return encodeAction(choice, e.entries, e.editor, e.flags);
}

// Default flags offer Toggle, audio and Linn support. The order matters, as a choice refers to
// these positions. The macro list has 255 twice, at position 3 and at the end, so a position there
// gives one code but this code has two positions.
TEST(BridgeActionList, PositionsPerEditorWithEveryFlagSet) {
    const auto codes = [](Editor editor) {
        QList<int> out;
        for (const ActionEntry& entry : offeredActions(editor, {}))
            out << entry.code;
        return out;
    };
    EXPECT_EQ(codes(Editor::Map), (QList<int>{48, 49, 52, 50, 64, 46, 47, 45, 44, 51, 255}));
    EXPECT_EQ(codes(Editor::Event), (QList<int>{48, 49, 52, 50, 51, 255}));
    EXPECT_EQ(codes(Editor::Macro), (QList<int>{49, 52, 50, 255, 47, 43, 64, 44, 255}));
    EXPECT_EQ(offeredActions(Editor::Map, {})[4].caption, QStringLiteral("Audio Control"));
    // The third flag is Linn support. Without it the entry stays at position 4 and only its
    // caption changes.
    EXPECT_EQ(offeredActions(Editor::Map, {true, true, false})[4].caption,
              QString::fromUtf8("Sonos\u00AE Control"));
}

TEST(BridgeActionList, CodesTravelWithEntriesWhenAudioOrToggleIsMissing) {
    // Without the audio entry the map list is one shorter, yet Event Control still stores 46.
    const EditorUnderTest noAudio = editorFor(Editor::Map, {true, false, true});
    ASSERT_EQ(noAudio.entries.size(), 10);
    // Event Control is at position 5 in the full list and moves up to 4, where audio was. Byte 3
    // must still get 46, looked up through the shortened list.
    ActionChoice choice = choiceOf(noAudio, EventControl);
    EXPECT_EQ(choice.action, 4);
    EXPECT_EQ(uint8_t(encode(noAudio, choice)[3]), EventControl);
    // Without Toggle a stored toggle shows as "No Action" and saves as 255.
    const EditorUnderTest noToggle = editorFor(Editor::Map, {false, true, true});
    const ActionChoice shown = decodeAction(bytes({12, 0, 0, 51, 129, 255, 0, 0, 0, 0, 0}), noToggle.entries,
                                            noToggle.editor, noToggle.flags);
    EXPECT_EQ(shown.action, noToggle.entries.size() - 1);
    // Saving the shown choice replaces the stored toggle: the first byte falls from 12 to 4 and
    // the old arguments 129 and 255 are cleared to 0.
    EXPECT_EQ(encode(noToggle, shown), bytes({4, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}));
}

// Each expected row has 11 bytes, padded with zeros. Byte 0 joins the room's high bits with a
// length in steps of 4, byte 1 is the room's low byte, byte 2 the channel, byte 3 the action code,
// and the arguments follow. Room 300 is 1 * 256 + 44, hence the 1 added to the length and the 44.
// Fade times take two bytes, high one first: slider 150 gives 3825 units, which is 14 * 256 + 241.
TEST(BridgeActionCodec, EncodesEveryCodeWithItsLength) {
    const EditorUnderTest map = editorFor(Editor::Map);
    const EditorUnderTest macro = editorFor(Editor::Macro);
    struct Case {
        const char* name;
        const EditorUnderTest* editor;
        ActionChoice choice;
        QByteArray expected;
    };
    // Sets the same room and channel in each case, so the rows differ only in length, code and
    // arguments.
    const auto with = [](const EditorUnderTest& e, int code, auto&& set) {
        ActionChoice c = choiceOf(e, code);
        c.room = 300;
        c.channel = 7;
        set(c);
        return c;
    };
    const Case cases[] = {
        {"macro", &map, with(map, Macro, [](ActionChoice& c) { c.subAction = 1, c.subSelect = 59; }),
         bytes({1 + 12, 44, 7, 48, 1, 59, 0, 0, 0, 0, 0})},
        {"scene", &map,
         with(map, SetScene, [](ActionChoice& c) { c.subAction = 16, c.check = true, c.slider = 60; }),
         bytes({1 + 24, 44, 7, 49, 1, 16, 1, 126, 0, 0, 0})},
        {"level", &map,
         with(map, SetLevel, [](ActionChoice& c) { c.slider = 200, c.check2 = true, c.slider2 = 150; }),
         bytes({1 + 24, 44, 7, 52, 1, 200, 14, 241, 0, 0, 0})},
        {"fade down default", &map,
         with(map, Fade, [](ActionChoice& c) { c.subAction = 1, c.check = true, c.slider = 40; }),
         bytes({1 + 20, 44, 7, 50, 129, 0, 40, 0, 0, 0, 0})},
        {"audio linn volume", &map,
         with(map, Audio,
              [](ActionChoice& c) {
                  // The command at position 5 is stored as 6, after the four address octets, and
                  // the volume 35 goes in unchanged.
                  c.boxType = 1, c.ipAddress = "192.168.1.20", c.subAction = 5, c.slider = 35;
              }),
         bytes({1 + 32, 44, 7, 64, 1, 192, 168, 1, 20, 6, 35})},
        {"audio set mute", &map,
         with(map, Audio, [](ActionChoice& c) { c.boxType = 0, c.ipAddress = "10.0.0.1", c.subAction = 0; }),
         bytes({1 + 32, 44, 7, 64, 0, 10, 0, 0, 1, 0, 1})},
        {"event control ordered", &map,
         with(map, EventControl, [](ActionChoice& c) { c.subAction = 1, c.boxType = 9, c.subSelect = 2; }),
         bytes({1 + 16, 44, 7, 46, 1, 10, 10, 0, 0, 0, 0})},
        {"holiday", &map, with(map, HolidayMode, [](ActionChoice& c) { c.subAction = 3; }),
         bytes({1 + 8, 44, 7, 47, 3, 0, 0, 0, 0, 0, 0})},
        {"custom string", &map, with(map, CustomString, [](ActionChoice& c) { c.subAction = 127; }),
         bytes({1 + 12, 44, 7, 45, 0, 127, 0, 0, 0, 0, 0})},
        {"macro control ordered", &map,
         with(map, MacroControl,
              [](ActionChoice& c) {
                  // A range whose end lies before its start is stored with the start for both:
                  // macros 5 to 2 become 5, 5 and steps 9 to 1 become 9, 9. The event control row
                  // above does the same but counts from 1, so positions 9 and 2 become 10, 10.
                  c.subAction = 1, c.boxType = 5, c.subSelect = 2, c.fromStep = 9, c.toStep = 1;
              }),
         bytes({1 + 24, 44, 7, 44, 1, 5, 5, 9, 9, 0, 0})},
        {"macro control local", &macro,
         with(macro, MacroControl,
              [](ActionChoice& c) {
                  // Local sets the top bit of byte 0, next to the length and the room bits: 0x80 +
                  // 24 + 1.
                  c.local = true, c.boxType = 0, c.subSelect = 3, c.fromStep = 0, c.toStep = 31;
              }),
         bytes({0x80 + 1 + 24, 44, 7, 44, 0, 0, 3, 0, 31, 0, 0})},
        {"toggle level", &map, with(map, Toggle, [](ActionChoice& c) { c.subAction = 0, c.slider = 100; }),
         bytes({1 + 12, 44, 7, 51, 129, 255, 0, 0, 0, 0, 0})},
        {"toggle scene", &map, with(map, Toggle, [](ActionChoice& c) { c.subAction = 4; }),
         bytes({1 + 12, 44, 7, 51, 1, 4, 0, 0, 0, 0, 0})},
        {"beep", &macro, with(macro, Beep, [](ActionChoice& c) { c.slider = 33; }),
         bytes({1 + 12, 44, 7, 43, 0, 82, 0, 0, 0, 0, 0})},
        {"no action", &map, with(map, NoAction, [](ActionChoice&) {}),
         bytes({1 + 4, 44, 7, 255, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(*c.editor, c.choice).toHex(' '), c.expected.toHex(' '));
    }
}

// Compares the bytes encoded again and not the choices, because different choices can store the
// same bytes, such as the two No Action entries of the macro list.
TEST(BridgeActionCodec, EveryEncodedChoiceShowsAgainTheSame) {
    for (Editor editor : {Editor::Map, Editor::Event, Editor::Macro}) {
        const EditorUnderTest e = editorFor(editor);
        for (int position = 0; position < e.entries.size(); ++position) {
            const int code = e.entries[position].code;
            const ControlSetup setup = setupFor(code, editor, e.flags);
            ActionChoice choice;
            // The largest room that fits the 10 bits, 3 * 256 + 255, so both high bits in byte 0
            // are set.
            choice.room = 1023;
            choice.channel = 255;
            choice.action = position;
            // The last entry of each list is the one an off-by-one error would lose. A list
            // without items gives -1, meaning nothing is selected.
            choice.subAction = setup.subAction.items.size() - 1;
            choice.subSelect = setup.subSelect.items.size() - 1;
            choice.boxType = setup.boxType.items.size() - 1;
            choice.fromStep = 0;
            choice.toStep = setup.toStep.items.size() - 1;
            // The level slider runs to 255 and is stored as it is; 100 is the top of the volume,
            // toggle and beep sliders.
            choice.slider = code == SetLevel ? 255 : 100;
            choice.slider2 = 150;
            choice.check = code == SetScene || code == Fade;
            choice.check2 = code == SetLevel;
            choice.ipAddress = code == Audio ? "1.2.3.4" : "";
            const QByteArray stored = encode(e, choice);
            const ActionChoice shown = decodeAction(stored, e.entries, editor, e.flags);
            SCOPED_TRACE(e.entries[position].caption.toStdString());
            EXPECT_EQ(encode(e, shown), stored);
            EXPECT_EQ(shown.room, 1023);
            EXPECT_EQ(shown.channel, 255);
        }
    }
}

// The cases fit one second a step up to 60 and six seconds a step above it: 150 gives 60 + 90 * 6
// = 600. A unit is 40 / 255 of a second, so 4 s is 25.5 units and rounds to the even 26, while 12
// s is 76.5 and rounds to the even 76. Plain rounding up would give 77.
TEST(BridgeActionCodec, FadeValuesRoundHalvesToEvenBothWays) {
    struct Case {
        int slider, seconds, units;
    } const cases[] = {{0, 0, 0}, {4, 4, 26}, {12, 12, 76}, {60, 60, 382}, {61, 66, 421}, {150, 600, 3825}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        EXPECT_EQ(fadeSeconds(c.slider), c.seconds);
        EXPECT_EQ(fadeUnits(c.slider), c.units);
        EXPECT_EQ(fadeSliderValue(c.units), c.slider);
    }
    // Going back, whole units never give a half second (x * 40 / 255 is never n + 0.5); near ones round.
    EXPECT_EQ(fadeSliderValue(17), 3);  // 2.67 s
    EXPECT_EQ(fadeSliderValue(3), 0);   // 0.47 s
}

TEST(BridgeActionCodec, ToggleBeepAndAddressRules) {
    // 50 percent of 255 is 127.5 and the fraction is dropped. Going back, 127 / 2.55 is 49.8,
    // which has to be rounded, not cut, to show 50 again.
    EXPECT_EQ(toggleLevelByte(50), 127);
    EXPECT_EQ(toggleLevelByte(100), 255);
    EXPECT_EQ(toggleLevelSlider(255), 100);
    EXPECT_EQ(toggleLevelSlider(127), 50);
    EXPECT_EQ(beepUnits(33), 82);
    EXPECT_EQ(beepUnits(100), 250);
    // 82 / 2.5 is 32.8 and is cut to 32, so a beep set at 33 shows as 32 after a reload.
    EXPECT_EQ(beepSlider(82), 32);
    // An address is four whole numbers 0 to 255 between dots, or none: never the number in front of a
    // part, 0 for a part, or a rounded fraction.
    struct Case {
        const char* text;
        // The empty braces in the table are an empty optional, which keeps a refused text apart
        // from the valid address 0.0.0.0.
        std::optional<std::array<uint8_t, 4>> octets;
    } const cases[] = {
        {"192.168.1.30", std::array<uint8_t, 4>{192, 168, 1, 30}},
        {" 10. 0 .0.255 ", std::array<uint8_t, 4>{10, 0, 0, 255}},
        {"192.168.1.300", {}},
        {"192.168.1", {}},
        {"10.0.0.2.5", {}},
        {"", {}},
        {"x.-1.255.256", {}},
        {"10.0.0.5abc", {}},
        {"10.0.0.0005", {}},
        {" 7.&HFF.25e-1.35e-1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ipv4Octets(QString::fromLatin1(c.text)), c.octets);
    }
}

TEST(BridgeActionCodec, AudioWithoutChosenPlayerIsSonos) {
    const EditorUnderTest map = editorFor(Editor::Map);
    ActionChoice choice = choiceOf(map, Audio);
    choice.ipAddress = "1.2.3.4";
    // Byte 4 holds the kind of player. boxType has not been set up to here, and that must store
    // the same 0 as Sonos.
    EXPECT_EQ(encode(map, choice)[4], 0);
    choice.boxType = 1;
    EXPECT_EQ(encode(map, choice)[4], 1);
    // Without Linn support every player is Sonos.
    const EditorUnderTest sonosOnly = editorFor(Editor::Map, {true, true, false});
    // boxType is still 1 from above, yet 0 is stored, because these flags offer no Linn. The
    // position is looked up again because it belongs to a list; audio is at 4 in both lists, so
    // the map encoding below can use it too.
    choice.action = positionOfCode(sonosOnly.entries, Audio);
    EXPECT_EQ(encode(sonosOnly, choice)[4], 0);
    // No command chosen stores 0, 0.
    choice.subAction = -1;
    // Bytes 9 and 10, the last two, hold the command and its value.
    EXPECT_EQ(encode(map, choice).mid(9), bytes({0, 0}));
}

TEST(BridgeActionCodec, DecodingKeepsDefaultsForWhatTheControlsCannotShow) {
    const EditorUnderTest map = editorFor(Editor::Map);
    const EditorUnderTest event = editorFor(Editor::Event);
    // All zeros: "No Action", room 0, all channels.
    ActionChoice shown = decodeAction(QByteArray(11, '\0'), map.entries, map.editor, map.flags);
    // Code 0 is not in the list, so the last entry is shown. Saving it does not give the zeros
    // back, but length 4 and code 255.
    EXPECT_EQ(shown.action, map.entries.size() - 1);
    EXPECT_EQ(encode(map, shown), bytes({4, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}));
    // Macro 40 is not in the event editor's 32: the default (macro 1) stays, sub-action "Start".
    shown =
        decodeAction(bytes({12, 0, 0, 48, 9, 39, 0, 0, 0, 0, 0}), event.entries, event.editor, event.flags);
    // Macros are stored counting from 0, so the 39 above is macro 40.
    EXPECT_EQ(shown.subSelect, 0);
    EXPECT_EQ(shown.subAction, 1);
    // Set Volume 150 shows the slider at 100.
    ActionChoice current;
    // Passed to decodeAction as the starting values; 42 is a mark that shows whether decoding
    // wrote the slider or left it alone.
    current.slider = 42;
    shown = decodeAction(bytes({32, 0, 0, 64, 0, 1, 2, 3, 4, 6, 150}), map.entries, map.editor, map.flags,
                         current);
    EXPECT_EQ(shown.slider, 100);
    EXPECT_EQ(shown.ipAddress, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(shown.subAction, 5);
    // A fade rate above 100 leaves the slider where it was.
    shown = decodeAction(bytes({20, 0, 0, 50, 1, 0, 200, 0, 0, 0, 0}), map.entries, map.editor, map.flags,
                         current);
    // Unlike the volume, the stored rate 200 is not limited to 100 but ignored, so the mark stays.
    EXPECT_EQ(shown.slider, 42);
    EXPECT_EQ(shown.subAction, 1);
    // Event Control outside 1..64 keeps the first entries.
    shown = decodeAction(bytes({16, 0, 0, 46, 5, 0, 65, 0, 0, 0, 0}), map.entries, map.editor, map.flags);
    // The rest of the action is still read: only the range 0 to 65 is dropped, and the stored 5
    // selects the second entry.
    EXPECT_EQ(shown.subAction, 1);
    EXPECT_EQ(shown.boxType, 0);
    EXPECT_EQ(shown.subSelect, 0);
    // An unknown audio command leaves none selected.
    shown = decodeAction(bytes({32, 0, 0, 64, 0, 1, 2, 3, 4, 12, 0}), map.entries, map.editor, map.flags);
    // The -1 encodes as command 0 and value 0, as the audio test above shows, so saving does not
    // keep the 12.
    EXPECT_EQ(shown.subAction, -1);
}

TEST(BridgeActionText, PerEditorAsTheListsShowThem) {
    struct Case {
        Editor editor;
        QByteArray action;
        const char* text;
    } const cases[] = {
        {Editor::Map, bytes({0, 0, 0, 44, 1, 0, 1, 2, 3}), " Macro  1 to  2 Step  3 to  4 Enable"},
        {Editor::Macro, bytes({0, 0, 0, 44, 0, 0, 1, 2, 3}), " Macro  1 to  2 Step  3 to  4 Disable"},
        {Editor::Map, bytes({0, 0, 0, 45, 0, 4}), " Custom String  5"},
        {Editor::Map, bytes({0, 0, 0, 46, 2}), " Event  Enable"},
        {Editor::Map, bytes({0, 0, 0, 47, 6}), " Holiday: Start Record"},
        {Editor::Macro, bytes({0, 0, 0, 47, 6}), " Holiday  Record"},
        {Editor::Map, bytes({0, 0, 0, 48, 1, 0}), " Macro:  1"},
        {Editor::Event, bytes({0, 0, 0, 48, 1, 0}), "Macro  1"},
        {Editor::Map, bytes({0, 0, 0, 49, 0, 0}), " OFF"},
        {Editor::Event, bytes({0, 0, 0, 49, 0, 3}), "Scene  3"},
        {Editor::Event, bytes({0, 0, 0, 49, 0, 0}), "Off"},
        {Editor::Macro, bytes({0, 0, 0, 49, 0, 3}), " Scene: 3"},
        {Editor::Map, bytes({0, 0, 0, 50, 129}), " Fade Down"},
        {Editor::Event, bytes({0, 0, 0, 50, 0}), "Fade UP"},
        {Editor::Map, bytes({0, 0, 0, 51, 129, 255}), " Toggle Level  100%"},
        {Editor::Map, bytes({0, 0, 0, 51, 1, 5}), " Toggle Scene  5"},
        {Editor::Event, bytes({0, 0, 0, 51, 1, 5}), "Toggle"},
        // One level, three columns: Int(A5 / 2.55), Int(A5 * 100 / 255), Int(A5 / 2.56).
        {Editor::Map, bytes({0, 0, 0, 52, 0, 128}), "Level  50%"},
        {Editor::Event, bytes({0, 0, 0, 52, 0, 128}), "Level:  50%"},
        {Editor::Macro, bytes({0, 0, 0, 52, 0, 128}), " Level: 50%"},
        {Editor::Map, bytes({0, 0, 0, 52, 0, 255}), "Level  100%"},
        {Editor::Macro, bytes({0, 0, 0, 52, 0, 255}), " Level: 99%"},
        {Editor::Map, bytes({0, 0, 0, 64, 0, 1, 2, 3, 4, 6, 150}), "Set Volume = 100%"},
        {Editor::Macro, bytes({0, 0, 0, 64, 0, 1, 2, 3, 4, 3, 0}), " play "},
        {Editor::Event, bytes({0, 0, 0, 64}), "No Action"},
        {Editor::Map, bytes({0, 0, 0, 255}), " No Action"},
        {Editor::Map, bytes({0, 0, 0, 43}), ""},
        {Editor::Macro, bytes({0, 0, 0, 43}), " Beep"},
        {Editor::Event, bytes({}), "No Action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(actionText(c.action, c.editor), QString::fromUtf8(c.text));
    }
}

// The last argument matches the top of the slider's range: 128 of 255 gives 50%. Fade sliders show
// seconds and not the position, so 61 reads 66. The event editor shows the fade rate in tenths, 25
// as 2.5 Sec, where the map editor shows the bare number. Some sliders have an empty tip, and a
// beep of 0 reads Click.
TEST(BridgeActionText, SliderTipsPerEditor) {
    EXPECT_EQ(sliderTip(SliderRole::SceneFade, Editor::Map, 61, 150), "66seconds");
    EXPECT_EQ(sliderTip(SliderRole::SceneFade, Editor::Event, 61, 150), " 66Sec");
    EXPECT_EQ(sliderTip(SliderRole::Level, Editor::Map, 128, 255), "50%");
    EXPECT_EQ(sliderTip(SliderRole::Level, Editor::Event, 128, 255), " 50%");
    EXPECT_EQ(sliderTip(SliderRole::LevelFade, Editor::Map, 10, 150), "");
    EXPECT_EQ(sliderTip(SliderRole::FadeRate, Editor::Event, 25, 100), " 2.5 Sec");
    EXPECT_EQ(sliderTip(SliderRole::FadeRate, Editor::Map, 25, 100), "25");
    EXPECT_EQ(sliderTip(SliderRole::ToggleLevel, Editor::Event, 25, 100), "");
    EXPECT_EQ(sliderTip(SliderRole::AudioVolume, Editor::Macro, 30, 100), " 30%");
    EXPECT_EQ(sliderTip(SliderRole::BeepDuration, Editor::Macro, 0, 100), "Click");
    EXPECT_EQ(sliderTip(SliderRole::BeepDuration, Editor::Macro, 33, 100), " 0.8Seconds");
}

TEST(BridgeActionPickers, RoomAndChannelEntries) {
    // Without a name the number is padded on the right to the widest one, four places for rooms
    // and three for channels. With a name it is right-aligned to two places. Channel 0 means all
    // channels, so its name is ignored.
    EXPECT_EQ(roomEntry(7, ""), "7   ");
    EXPECT_EQ(roomEntry(1023, ""), "1023");
    EXPECT_EQ(roomEntry(7, "Hall"), " 7 Hall");
    EXPECT_EQ(channelEntry(0, "x"), "All Channels");
    EXPECT_EQ(channelEntry(5, ""), "5  ");
    EXPECT_EQ(channelEntry(5, "Lamp"), " 5 Lamp");
    const QStringList initial = initialChannelList();
    // The last of the 33 entries is at position 32 and names channel 32, so position and channel
    // number agree there.
    ASSERT_EQ(initial.size(), 33);
    EXPECT_EQ(initial.last(), "Channel  32");
}

}  // namespace
}  // namespace kestal::test
