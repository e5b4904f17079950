// The volt-free and curtain codecs between editor values, entries and list lines; the input masks.
#include "common/number_text.h"
#include "curtain_codec.h"
#include "volt_free_codec.h"
#include "volt_free_masks.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace kestal;

namespace {

// An entry is 20 bytes written as 40 hex digits, so byte n of the literals below starts at digit
// 2n.
WiredMapEntry entryOf(const QString& text) {
    return WiredMapEntry::fromText(text);
}

// Builds an enabled entry state for one action, for either codec. Room text " 0" encodes as room
// 0, which lists as "All". The tests pick a sub-action, level or room only after this call,
// because setUpAction prepares the choices that belong to the action.
template <class Codec>
EntryEditState withAction(const Codec& codec, MapAction action) {
    EntryEditState state;
    state.enabled = true;
    state.roomText = QStringLiteral(" 0");
    codec.setUpAction(action, state);
    return state;
}

// The codec's bytes 12 to 14 and the action length of an encoded entry.
QString actionBytes(const WiredMapEntry& entry) {
    // Six digits from digit 24 are bytes 12 to 14. The length lies in bits 2 to 5 of the flags: 4C
    // shifted right by two is 13 hex, and the mask leaves 3. Without the mask the enabled bit
    // above the length would be counted in.
    return entry.text().mid(24, 6) + QStringLiteral("/%1").arg(entry.flags() >> 2 & 15);
}

// The built-in curtain templates, as the factory project holds them.
const QStringList kStandardCurtain = {
    "000000143EB63E00005BFF0031000100A2000000", "1B7F003000A20000005BFF00310002009F000000",
    "1B7F001000A20000005BFF00310003009F000000", "1B7F003200A60000005BFF00310004009F000000",
    "1B7F001000A2000000580000310000009F000000"};

// Fills the map up to 24 entries of 40 digits. Five templates take 200 digits, so 760 zeros
// follow, and an entry of zeros lists as "Disabled."
QString mapOf(const QStringList& entries) {
    QString map = entries.join(QString());
    return map + QString(960 - map.size(), QLatin1Char('0'));
}

}  // namespace

TEST(VoltFreeCodec, ListsSevenActionsWithoutCustomString) {
    VoltFreeCodec codec;
    codec.audioEnabled = true;
    EXPECT_FALSE(codec.linnEnabled) << "no player kind, whatever the program supports";
    // The whole list is compared, so a changed order fails as well as an action too many.
    EXPECT_EQ(codec.actionNames(), (QStringList{"Macro", "Set Scene", "Set Level", "Fade", "Toggle",
                                                "Sonos® Control", "No Action"}));
}

TEST(VoltFreeCodec, ToggleFormsEncodeDecodeAndList) {
    VoltFreeCodec codec;
    struct Case {
        int subAction;
        int slider;
        const char* bytes;  // 12..14 and the length
        const char* listed;
    };
    // Sub-action 0 toggles to the slider's level, and 5 is the scene number itself, stored in byte
    // 14. For the level, 50% of 255 is 127.5, stored as 7F (127); 127 of 255 is 49.8%, which lists
    // as 49%.
    const Case cases[] = {{VoltFreeCodec::kToggleFade, 0, "334100/3", " Toggle Fade "},
                          {5, 0, "330105/3", " Toggle Scene  5"},
                          {0, 50, "33817F/3", " Toggle Level  49%"}};
    for (const Case& c : cases) {
        EntryEditState state = withAction(codec, MapAction::Toggle);
        // This must stop the test on a wrong count, since last() may not be called on an empty
        // list.
        ASSERT_EQ(state.subActions.size(), 18);
        EXPECT_EQ(state.subActions.last(), QStringLiteral("Fade"));
        state.buttons[0] = true;
        state.subAction = c.subAction;
        state.slider = c.slider;
        const WiredMapEntry entry = codec.encode(state).entry;
        EXPECT_EQ(actionBytes(entry), QString::fromLatin1(c.bytes)) << c.listed;
        // The index counts from 0 and the line from 1, so index 2 gives " 3". The "A" comes from
        // button 0, ticked above.
        EXPECT_EQ(codec.listLine(entry, 2),
                  QStringLiteral(" 3 - A  r:All ch:All ") + QString::fromLatin1(c.listed));
        EntryEditState decoded;
        codec.decode(entry, decoded);
        EXPECT_EQ(decoded.action, MapAction::Toggle);
        EXPECT_EQ(decoded.subAction, c.subAction) << c.listed;
    }
}

// A room code has ten bits, and its two highest values have meanings of their own: 1023 is the
// local room and 1022 the previous one. They can come from the boxes or from a typed number.
TEST(VoltFreeCodec, TypedRoomsAndTheTwoChecks) {
    VoltFreeCodec codec;
    EntryEditState state = withAction(codec, MapAction::NoAction);
    state.roomText = QStringLiteral("1000");
    WiredMapEntry entry = codec.encode(state).entry;
    // Room 1000 is 3E8 hex: the 3 goes into the two lowest bits of the flags byte and E8 into byte
    // 10.
    EXPECT_EQ(entry.flags() & 3, 3);
    EXPECT_EQ(entry.byte(10), 0xE8);
    EXPECT_EQ(codec.listLine(entry, 0), QStringLiteral(" 1 -   r: 1000 ch:All  No Action"));
    EntryEditState decoded;
    codec.decode(entry, decoded);
    EXPECT_EQ(decoded.roomText, QStringLiteral(" 1000"));

    // A typed 1023 is the local room: its decoding ticks the box and empties the room.
    state.roomText = QStringLiteral("1023");
    entry = codec.encode(state).entry;
    EXPECT_EQ(entry.roomCode(), 1023);
    // The same state is decoded into again, so the room text " 1000" left from the first entry has
    // to be emptied, not just left alone.
    codec.decode(entry, decoded);
    EXPECT_TRUE(decoded.useLocalRoom);
    EXPECT_TRUE(decoded.roomText.isEmpty());
    EXPECT_FALSE(decoded.roomShown);

    // A ticked box outranks the text, which still says 1023 here. With both boxes ticked the local
    // room wins, as the next check shows.
    state.usePrevRoom = true;
    EXPECT_EQ(codec.encode(state).entry.roomCode(), 1022);
    state.useLocalRoom = true;
    EXPECT_EQ(codec.encode(state).entry.roomCode(), 1023);
}

// Accepted codes run from 0 to 1023, in decimal or with the &H prefix, and a leading space is
// allowed because decoding writes one. 65536 has to be refused, not cut to 16 bits, where it would
// turn into room 0.
TEST(TypedRoomCode, OnlyWholeRoomCodes) {
    const struct {
        const char* text;
        int code;  // -1: refused
    } cases[] = {{"0", 0},     {" 1000", 1000}, {"1023", 1023}, {"&H3E8", 1000}, {"1024", -1}, {"-5", -1},
                 {"12.5", -1}, {"abc", -1},     {"", -1},       {"7 rooms", -1}, {"65536", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(typedRoomCode(QString::fromLatin1(c.text)).value_or(-1), c.code) << c.text;
}

TEST(VoltFreeCodec, MacrosComeFromAListOf32) {
    VoltFreeCodec codec;
    EntryEditState state = withAction(codec, MapAction::Macro);
    EXPECT_EQ(state.subSelectCount, 32);
    // Macro 40 pasted from a wall plate's map, after an entry with another action.
    EntryEditState decoded = withAction(codec, MapAction::SetScene);
    // Byte 14 holds the macro counted from 0, so 27 hex (39) is macro 40. That is beyond indexes 0
    // to 31, and the selection falls back to the first macro. Decoding also has to replace the
    // scene choices already in the state.
    codec.decode(entryOf(QStringLiteral("0002000000000000004400003001270000000000")), decoded);
    EXPECT_EQ(decoded.action, MapAction::Macro);
    EXPECT_EQ(decoded.subSelect, 0);
    // data(2) is byte 14, counted from byte 12. Saving therefore turns the pasted macro 40 into
    // macro 1.
    EXPECT_EQ(codec.encode(decoded).entry.data(2), 0);
    // Macro 32 is the last one offered (a macro's room 0 becomes the bridge's default address).
    codec.decode(entryOf(QStringLiteral("0002000000000000004C000030011F0000000000")), decoded);
    EXPECT_EQ(decoded.subSelect, 31);
    EXPECT_EQ(codec.listLine(codec.encode(decoded).entry, 0),
              QStringLiteral(" 1 - A  r: 1000 ch: 1  Macro:  32"));
}

TEST(VoltFreeCodec, AudioEntriesNameNoPlayerKindAndCustomStringsNoAction) {
    VoltFreeCodec codec;
    codec.audioEnabled = true;
    // A Linn DS entry made by the wall plate's editor: byte 13 = 1.
    const WiredMapEntry linn = entryOf(QStringLiteral("0002000000000000006000004001C0A8000A0300"));
    EntryEditState state;
    codec.decode(linn, state);
    EXPECT_EQ(state.action, MapAction::Audio);
    EXPECT_FALSE(state.playerKindShown);
    // Bytes 14 to 17 are the address, one byte for each part: C0 A8 00 0A.
    EXPECT_EQ(state.ipAddress, QStringLiteral("192.168.0.10"));
    const WiredMapEntry saved = codec.encode(state).entry;
    // Saving clears the player kind in byte 13, while everything from byte 14 on, the address
    // included, is kept as it was.
    EXPECT_EQ(saved.data(1), 0);
    EXPECT_EQ(saved.text().mid(28), linn.text().mid(28));

    const WiredMapEntry custom = entryOf(QStringLiteral("00020000000000000044000A2D00030000000000"));
    codec.decode(custom, state);
    // The state still holds the audio entry's values here. Decoding a custom string must replace
    // that action, and encoding must write the plain "No Action" bytes with length 1 and nothing
    // of the address.
    EXPECT_EQ(state.action, MapAction::NoAction);
    EXPECT_EQ(codec.listLine(custom, 0), QStringLiteral(" 1 - A  r:All ch: 10 "));
    EXPECT_EQ(actionBytes(codec.encode(state).entry), QStringLiteral("FF0000/1"));
}

TEST(CurtainCodec, BuiltInTemplatesList) {
    CurtainCodec codec;
    const QStringList standard = codec.listLines(mapOf(kStandardCurtain), 24);
    // The flags 5B and byte 10 (FF) give room code 1023, listed as "Local"; the fifth entry has 58
    // and 00, so its room is "All". Its scene number 0 lists as "OFF".
    EXPECT_EQ(standard.mid(0, 6),
              (QStringList{" 1 - r:Local ch:All  Scene  1", " 2 - r:Local ch:All  Scene  2 -> B",
                           " 3 - r:Local ch:All  Scene  3", " 4 - r:Local ch:All  Scene  4 -> A + B",
                           " 5 - r:All ch:All  OFF", " 6 - Disabled."}));
    // Entries 2 and 4 exchange their byte 3, 30 against 32, and the listed targets change with it:
    // the bit of value 2 adds "A". Byte 5 (A2 or A6) stays where it was and does not alter the
    // line.
    QStringList reverse = kStandardCurtain;
    reverse[1] = QStringLiteral("1B7F003200A20000005BFF00310002009F000000");
    reverse[3] = QStringLiteral("1B7F003000A60000005BFF00310004009F000000");
    const QStringList listed = codec.listLines(mapOf(reverse), 24);
    EXPECT_EQ(listed[1], QStringLiteral(" 2 - r:Local ch:All  Scene  2 -> A + B"));
    EXPECT_EQ(listed[3], QStringLiteral(" 4 - r:Local ch:All  Scene  4 -> B"));
}

TEST(CurtainCodec, TemplateEntriesSurviveDecodingAndEncoding) {
    CurtainCodec codec;
    for (const QString& text : kStandardCurtain) {
        EntryEditState state;
        codec.decode(entryOf(text), state);
        // The fade time is held in whole seconds: 162 steps (25.4 s) come back as 159 (25 s).
        QString expected = text;
        // The position is tested because 00A2 also stands in bytes 4 and 5 of other templates,
        // where it has to survive. Only at digit 30, bytes 15 and 16, is it the fade time.
        if (expected.mid(30, 4) == QLatin1String("00A2"))
            expected.replace(30, 4, QStringLiteral("009F"));
        EXPECT_EQ(codec.encode(state).entry.text(), expected);
    }
}

TEST(CurtainCodec, CommandsRoomsAndChannels) {
    CurtainCodec codec;
    EXPECT_EQ(codec.actionNames(), (QStringList{"Stop", "Set Scene", "Fade", "No Action"}));
    const QStringList channels = codec.channelNames();
    // "All" comes first, so the index of each of the 32 channels is its number. The size is
    // asserted before the list is indexed.
    ASSERT_EQ(channels.size(), 33);
    EXPECT_EQ(channels[1], QStringLiteral("Channel  1"));

    // Stop for the local room, all channels, Direction: no command text.
    EntryEditState state = withAction(codec, MapAction::Stop);
    state.useLocalRoom = true;
    state.leds[CurtainCodec::kDirection] = true;
    WiredMapEntry entry = codec.encode(state).entry;
    EXPECT_EQ(actionBytes(entry), QStringLiteral("0F0000/1"));
    EXPECT_EQ(codec.listLine(entry, 2), QStringLiteral(" 3 - r:Local ch:All  -> A"));

    // A wall-plate command opens as "No Action" and is stored so, its command bytes gone.
    EntryEditState decoded;
    codec.decode(entryOf(QStringLiteral("0002000000000000004FFE003381320000000000")), decoded);
    // Flags 4F and byte FE make room code 1022. The curtain codec leaves the previous-room box
    // unticked and shows the number as text, so the code is kept on saving although the command is
    // not.
    EXPECT_EQ(decoded.action, MapAction::NoAction);
    EXPECT_FALSE(decoded.usePrevRoom);
    EXPECT_EQ(decoded.roomText, QStringLiteral(" 1022"));
    entry = codec.encode(decoded).entry;
    EXPECT_EQ(actionBytes(entry), QStringLiteral("FF0000/1"));
    EXPECT_EQ(entry.roomCode(), 1022);

    // Channel 255 opens as "All" and is saved as 0.
    codec.decode(entryOf(QStringLiteral("000000000000000000440AFF0F00000000000000")), decoded);
    // The room bytes of this entry are a plain 10, so only the channel is converted: 255 and 0
    // share index 0, and encoding writes 0 for it.
    EXPECT_EQ(decoded.channelIndex, 0);
    EXPECT_EQ(decoded.action, MapAction::Stop);
    EXPECT_EQ(codec.encode(decoded).entry.channel(), 0);
}

TEST(CurtainCodec, SetSceneTakesTheFadeRateSliderAsItStands) {
    CurtainCodec codec;
    EntryEditState state;
    // Fade down at rate 100.
    codec.decode(entryOf(QStringLiteral("00000000000000000057FF003201006400000000")), state);
    ASSERT_EQ(state.action, MapAction::Fade);
    EXPECT_EQ(state.slider, 100);
    // Only the action changes; the slider keeps the 100 that decoding took from byte 15 (64 hex).
    codec.setUpAction(MapAction::SetScene, state);
    const WiredMapEntry entry = codec.encode(state).entry;
    // Scene 0 is followed by the time 0778 hex, 1912 steps. At the 159 steps for 25 s used above,
    // that is about 300 s. The length grows from the fade's 5 (flags 57) to 6.
    EXPECT_EQ(entry.text().mid(24, 10), QStringLiteral("3100000778"));
    EXPECT_EQ(entry.flags() >> 2 & 15, 6);
}

// 15934 is 3E3E hex: bits 1 to 5 and 9 to 13, one for each of the ten boxes. Bits outside these,
// such as 1, 64 and 256, tick nothing, and neither does a number too large for a mask.
TEST(InputMasks, TextsAndBoxes) {
    const struct {
        const char* text;
        int ticked;  // number of boxes
    } cases[] = {{"15934", 10}, {"&H3E3E", 10}, {"0", 0},     {"", 0},  {"1", 0},
                 {"64", 0},     {"256", 0},     {"15930", 9}, {"2", 1}, {"1e20", 0}};
    for (const auto& c : cases) {
        const InputBoxes boxes = boxesOfMask(maskValue(QString::fromLatin1(c.text)));
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), true), c.ticked) << c.text;
    }
    InputBoxes boxes = boxesOfMask(15934);
    // Box 1 stands for bit 2, value 4, so clearing it leaves 15930.
    boxes[1] = false;
    EXPECT_EQ(maskTextOf(boxes), QStringLiteral(" 15930"));
    EXPECT_EQ(maskTextOf(InputBoxes{}), QStringLiteral(" 0"));

    InputBoxes sources{};
    sources[0] = sources[2] = sources[4] = true;
    InputBoxes enabled = boxesOfMask(15934);
    enabled[2] = enabled[4] = false;
    // Inputs 0, 2 and 4 are used as sources, but 0 is still enabled, so only the other two
    // conflict.
    EXPECT_EQ(conflictingInputs(sources, enabled), (QList<int>{2, 4}));
}

TEST(InputMasks, UploadWritesLowHighThenTwoZeros) {
    const auto written = [](const char* text) {
        QStringList out;
        for (const WiredWrite& write : inputMaskWrites(QString::fromLatin1(text)))
            out << QStringLiteral("%1=%2/%3").arg(write.address).arg(write.value).arg(write.size);
        return out;
    };
    // 15934 is 62 * 256 + 62, so this case cannot tell the low byte from the high one. The mask 2
    // below does: address 8 gets the 2 and address 7 the 0. Comparing lists also fixes the order
    // of the writes.
    EXPECT_EQ(written("15934"), (QStringList{"8=62/1", "7=62/1", "10=0/1", "9=0/1"}));
    EXPECT_EQ(written(" 2"), (QStringList{"8=2/1", "7=0/1", "10=0/1", "9=0/1"}));
    EXPECT_EQ(written(""), (QStringList{"8=0/1", "7=0/1", "10=0/1", "9=0/1"}));
}
