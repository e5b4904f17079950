// The map entry, map texts and the wall-plate codec between editor values, entries and list lines.
#include "audio_player_pick.h"
#include "common/number_text.h"
#include "map_entry_codec.h"
#include "wired_fixture.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

// Both switches are set here, so the audio tests do not depend on the codec's defaults. With linn
// off, audio still works but a player kind of 1 is not written.
MapEntryCodec audioCodec(bool linn = true) {
    MapEntryCodec codec;
    codec.audioEnabled = true;
    codec.linnEnabled = linn;
    return codec;
}

// setUpAction fills in the action's own defaults, such as room 1000 and channel 1 for audio, so
// tests change fields after this call and not before it.
EntryEditState withAction(const MapEntryCodec& codec, MapAction action) {
    EntryEditState state;
    state.enabled = true;
    codec.setUpAction(action, state);
    return state;
}

WiredMapEntry entryOf(const char* text) {
    return WiredMapEntry::fromText(QString::fromLatin1(text));
}

}  // namespace

TEST(WiredMapEntry, ReadsPairsLenientlyAndWritesUpperCase) {
    // Each pair is read up to its first character that is no hex digit: "1G" gives 1 and "G1"
    // gives 0. Missing bytes read as zero, so an entry has 20 bytes whatever the text was.
    const WiredMapEntry entry = entryOf("1GG10a");
    EXPECT_EQ(entry.byte(0), 0x01);   // "1G"
    EXPECT_EQ(entry.byte(1), 0x00);   // "G1"
    EXPECT_EQ(entry.byte(2), 0x0A);   // "0a"
    EXPECT_EQ(entry.byte(19), 0x00);  // missing
    EXPECT_EQ(entry.text(), QStringLiteral("01000A") + QString(34, QLatin1Char('0')));
}

TEST(MapText, StoringPadsShortMapsWithDeletedEntriesAndShortBuffersWithZeros) {
    // Index 2 counts from zero, so two entries of 40 digits are missing in front. They are filled
    // with F, which lists as deleted, while the short entry itself is filled up with zeros: 80 + 4
    // + 36 = 120.
    const QString map = MapText::withEntry(u"", 2, u"4041");
    ASSERT_EQ(map.size(), 120);
    EXPECT_EQ(map.left(80), QString(80, QLatin1Char('F')));
    EXPECT_EQ(map.mid(80), QStringLiteral("4041") + QString(36, QLatin1Char('0')));
    // Digits past the 40 of one entry are cut off; otherwise the 4 extra ones would run into the
    // next entry.
    const QString replaced = MapText::withEntry(map, 0, QString(44, QLatin1Char('1')));
    EXPECT_EQ(replaced.size(), 120);
    EXPECT_EQ(replaced.left(40), QString(40, QLatin1Char('1')));
    EXPECT_EQ(MapText::entry(replaced, 2).text(), map.mid(80));
}

TEST(MapEntryCodec, HeadBitsEncodeAndDecode) {
    MapEntryCodec codec;
    EntryEditState state = withAction(codec, MapAction::NoAction);
    state.buttons[0] = state.buttons[5] = state.buttons[9] = true;
    state.leds[1] = true;
    state.masks[4] = true;
    state.release = state.less = state.sendStop = state.noPrev = true;
    state.ledFade = state.ledMaskEnable = true;
    state.pressTime = 25;
    state.ledMin = 3;
    state.ledMax = 15;
    state.ledFadeTime = 200;
    const EncodedEntry out = codec.encode(state);
    // One bit for each of the three buttons and for release, less, sendStop and noPrev. Together
    // they make 0xA343, the value in the button text.
    EXPECT_EQ(out.entry.trigger(), 0x0002 | 0x0200 | 0x2000 | 0x0040 | 0x0100 | 0x8000 | 0x0001);
    EXPECT_EQ(out.buttonText, QStringLiteral("A343"));
    EXPECT_EQ(out.ledText, QStringLiteral("4004"));
    EXPECT_EQ(out.pressText, QStringLiteral(" 1"));
    EXPECT_EQ(out.entry.ledMask(), 0x8020);
    // The level byte holds the maximum in its high half and the minimum in its low half, so 15 and
    // 3 give F3.
    EXPECT_EQ(out.entry.ledLevels(), 0xF3);
    EXPECT_EQ(out.entry.ledFadeTime(), 200);
    // Byte 9 is shared: 0x40 is the enabled bit, the action's number starts at bit 2, and the two
    // lowest bits take the high part of the room. The number is 1 for no action, 6 for a scene and
    // 8 for audio.
    EXPECT_EQ(out.entry.flags(), 0x40 | 1 * 4);
    EXPECT_EQ(out.entry.action(), 0xFF);

    EntryEditState back;
    codec.decode(out.entry, back);
    EXPECT_EQ(back.buttons, state.buttons);
    EXPECT_EQ(back.leds, state.leds);
    EXPECT_EQ(back.masks, state.masks);
    EXPECT_TRUE(back.release && back.less && back.sendStop && back.noPrev && back.ledFade &&
                back.ledMaskEnable);
    EXPECT_FALSE(back.ledLevel);
    EXPECT_EQ(back.ledMin, 3);
    EXPECT_EQ(back.ledMax, 15);
    EXPECT_EQ(back.pressTime, 25);
}

TEST(MapEntryCodec, ShorterThanNeedsTriggerOnRelease) {
    MapEntryCodec codec;
    EntryEditState state = withAction(codec, MapAction::NoAction);
    state.less = true;
    // less counts only together with release, so alone it writes no bit. Both together give
    // 0x0140.
    EXPECT_EQ(codec.encode(state).entry.trigger(), 0);
    state.release = true;
    EXPECT_EQ(codec.encode(state).entry.trigger(), 0x0140);
}

TEST(MapEntryCodec, RateStepsBothWays) {
    struct Case {
        int slider;
        int steps;
        int back;
    };
    // The numbers fit two slopes that meet at 60: 6.375 steps per position below it and 38.25
    // above it. So 60 gives 382.5, stored as 382, and 61 gives 420.75, stored as 421. Each stored
    // value must lead back to its slider position.
    const Case cases[] = {
        {0, 0, 0}, {1, 6, 1}, {59, 376, 59}, {60, 382, 60}, {61, 421, 61}, {100, 1912, 100}, {150, 3825, 150},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rateSteps(c.slider), c.steps) << c.slider;
        EXPECT_EQ(rateSliderPosition(c.steps), c.back) << c.slider;
    }
    MapEntryCodec codec;
    EntryEditState scene = withAction(codec, MapAction::SetScene);
    scene.subAction = 2;
    scene.slider = 150;
    scene.subCheck = true;
    const WiredMapEntry entry = codec.encode(scene).entry;
    // 58 is the enabled bit plus 6 * 4. Room 0 and channel 0 follow, then action 31, the check as
    // 01, scene 02 and the rate 3825 as 0EF1.
    EXPECT_EQ(entry.text(), QStringLiteral("000000000000000000580000310102"
                                           "0EF1000000"));
    EntryEditState level = withAction(codec, MapAction::SetLevel);
    level.slider = 255;
    level.slider2 = 61;
    level.subCheck2 = true;
    const WiredMapEntry levelEntry = codec.encode(level).entry;
    EXPECT_EQ(levelEntry.action(), 0x34);
    EXPECT_EQ(levelEntry.data(2), 255);
    // The rate is stored high byte first, 421 as 01 A5. For this action it comes from slider2,
    // because slider holds the level.
    EXPECT_EQ(levelEntry.data(3) << 8 | levelEntry.data(4), 421);
    EntryEditState back;
    codec.decode(levelEntry, back);
    EXPECT_EQ(back.action, MapAction::SetLevel);
    EXPECT_EQ(back.slider, 255);
    EXPECT_EQ(back.slider2, 61);
    EXPECT_TRUE(back.subCheck2);
}

TEST(MapEntryCodec, ActionsRoundTripAndList) {
    struct Case {
        MapAction action;
        int subAction;
        int subSelect;
        int slider;
        bool check;
        const char* data;  // bytes 12 to 19
        const char* listed;
    };
    // Macro 59 and custom string 255 count from zero and list as 60 and 256. A toggle to a level
    // carries 0x80 in byte 13 and scales percent to 254, so 50 gives 7F and 100 gives FE. Listed
    // as a share of 255 and cut down, these read 49% and 99%. A toggle scene goes without the
    // 0x80.
    const Case cases[] = {
        {MapAction::Macro, 2, 59, 0, false, "3002 3B00000000 00", "  r:All ch:All  Macro:  60"},
        {MapAction::SetScene, 0, -1, 60, false, "3100 00017E0000 00", "  r:All ch:All  OFF"},
        {MapAction::Fade, 1, -1, 37, true, "3281 0025000000 00", "  r:All ch:All  Fade Down"},
        {MapAction::Fade, 0, -1, 5, false, "3200 0005000000 00", "  r:All ch:All  Fade Up"},
        {MapAction::Toggle, 0, -1, 50, false, "3381 7F00000000 00", "  r:All ch:All  Toggle Level  49%"},
        {MapAction::Toggle, 0, -1, 100, false, "3381 FE00000000 00", "  r:All ch:All  Toggle Level  99%"},
        {MapAction::Toggle, 16, -1, 0, false, "3301 1000000000 00", "  r:All ch:All  Toggle Scene  16"},
        {MapAction::CustomString, 255, -1, 0, false, "2D00 FF00000000 00",
         "  r:All ch:All  Custom String  256"},
        {MapAction::NoAction, -1, -1, 0, false, "FF00 0000000000 00", "  r:All ch:All  No Action"},
    };
    MapEntryCodec codec;
    for (const Case& c : cases) {
        EntryEditState state = withAction(codec, c.action);
        state.roomIndex = 0;
        state.roomText.clear();
        state.channelIndex = 0;
        state.subAction = c.subAction;
        state.subSelect = c.subSelect;
        state.slider = c.slider;
        state.subCheck = c.check;
        const WiredMapEntry entry = codec.encode(state).entry;
        EXPECT_EQ(entry.text().mid(24), QString::fromLatin1(c.data).remove(QLatin1Char(' '))) << c.listed;
        EXPECT_EQ(codec.listLine(entry, 0), QStringLiteral(" 1 - ") + QString::fromLatin1(c.listed));
        EntryEditState back;
        codec.decode(entry, back);
        EXPECT_EQ(back.action, c.action) << c.listed;
        EXPECT_EQ(back.subAction, c.subAction) << c.listed;
        if (c.action != MapAction::Macro) {
            EXPECT_EQ(codec.encode(back).entry.text().mid(24), entry.text().mid(24)) << c.listed;
        }
    }
}

TEST(MapEntryCodec, SetLevelListsWithoutLeadingBlank) {
    // One blank follows the channel here, where the other actions have two. 7F is 127 of 255, or
    // 49.8 percent, cut to 49.
    EXPECT_EQ(MapEntryCodec().listLine(entryOf("00000000000000000058000034007F0000000000"), 4),
              QStringLiteral(" 5 -   r:All ch:All Level  49%"));
}

TEST(MapEntryCodec, AudioCommandsEncodeDecodeAndList) {
    struct Case {
        int index;
        int d6;
        int d7;
        const char* listed;
    };
    // The command byte is not the list index: index 4 writes 2 and index 10 writes 9. Setting and
    // clearing mute share command 0 and differ in the last byte.
    const Case cases[] = {
        {0, 0, 1, "Set Mute "},
        {1, 0, 0, "Clear Mute "},
        {2, 1, 0, "Toggle Mute "},
        {3, 3, 0, "play "},
        {4, 2, 0, "Pause "},
        {5, 6, 42, "Set Volume = 42%"},
        {6, 7, 0, "Volume Step Up "},
        {7, 8, 0, "Volume Step Down "},
        {8, 5, 0, "Next "},
        {9, 4, 0, "Previous "},
        {10, 9, 0, "Toggle Play/Pause "},
    };
    const MapEntryCodec codec = audioCodec();
    for (const Case& c : cases) {
        EntryEditState state = withAction(codec, MapAction::Audio);
        state.subAction = c.index;
        // The slider is set for each command to show that index 5 alone writes it as the volume.
        state.slider = 42;
        state.playerKind = 1;
        state.ipAddress = QStringLiteral("192.168.1.20");
        const WiredMapEntry entry = codec.encode(state).entry;
        EXPECT_EQ(entry.action(), 0x40);
        // The test sets neither room nor channel; both come from setUpAction. 1000 is 3 * 256 +
        // 232, which puts the 3 into the low bits of byte 9.
        EXPECT_EQ(entry.flags(), 0x40 | 8 * 4 | 3);  // bridge room 1000
        EXPECT_EQ(entry.roomCode(), 1000);
        EXPECT_EQ(entry.channel(), 1);
        EXPECT_EQ(entry.data(1), 1);
        EXPECT_EQ(entry.data(2), 192);
        EXPECT_EQ(entry.data(5), 20);
        EXPECT_EQ(entry.data(6), c.d6);
        EXPECT_EQ(entry.data(7), c.d7);
        EXPECT_EQ(codec.listLine(entry, 0),
                  QStringLiteral(" 1 -   r: 1000 ch: 1 ") + QString::fromLatin1(c.listed));
        EntryEditState back;
        codec.decode(entry, back);
        EXPECT_EQ(back.action, MapAction::Audio);
        EXPECT_EQ(back.subAction, c.index);
        EXPECT_EQ(back.ipAddress, QStringLiteral("192.168.1.20"));
        EXPECT_EQ(back.playerKind, 1);
    }
}

TEST(MapEntryCodec, AudioEdgeValues) {
    const MapEntryCodec codec = audioCodec(false);
    EntryEditState state = withAction(codec, MapAction::Audio);
    state.playerKind = 1;  // ignored without Linn support
    // Four whole numbers 0 to 255 are the address; anything else, which the editor's Save refuses before
    // it encodes, writes none of its parts (never a part as 0 or the number in front).
    const std::pair<const char*, QString> addresses[] = {
        {"9.2.5.3", "09020503"}, {" 10. 11 .12.13 ", "0A0B0C0D"},
        {"", "00000000"},        {"300.-1.x.7", "00000000"},
        {"1.2", "00000000"},     {" 9.2.5 .3.4.5", "00000000"}};
    // Blanks around a part are tolerated, as in " 10. 11 .12.13 ". Digits 28 to 35 are bytes 14 to
    // 17, one for each part of the address.
    for (const auto& [address, bytes] : addresses) {
        state.ipAddress = QString::fromLatin1(address);
        const WiredMapEntry entry = codec.encode(state).entry;
        EXPECT_EQ(entry.data(1), 0);
        EXPECT_EQ(entry.text().mid(28, 8), bytes) << address;
        EXPECT_EQ(entry.data(6), 0);
    }
    // A volume above 100 lists and decodes as 100; a command above 9 lists nothing and selects nothing.
    WiredMapEntry loud = entryOf("00000000000000000060000040000A0B0C0D0696");
    // The last byte 96 is 150, and the list line and the slider both stop at 100. The 06 before it
    // is the volume command.
    EXPECT_EQ(codec.listLine(loud, 0), QStringLiteral(" 1 -   r:All ch:All Set Volume = 100%"));
    EntryEditState back;
    codec.decode(loud, back);
    EXPECT_EQ(back.slider, 100);
    EXPECT_EQ(back.ipAddress, QStringLiteral("10.11.12.13"));
    loud.setData(6, 10);
    EXPECT_EQ(codec.listLine(loud, 0), QStringLiteral(" 1 -   r:All ch:All "));
    codec.decode(loud, back);
    EXPECT_EQ(back.subAction, -1);
    // Without audio control the entry decodes as "No Action".
    MapEntryCodec silent;
    // The state still holds the audio action from the decodes above, so decoding has to replace
    // it.
    silent.audioEnabled = false;
    silent.decode(loud, back);
    EXPECT_EQ(back.action, MapAction::NoAction);
    EXPECT_FALSE(silent.actionNames().contains(QStringLiteral("Audio Control")));
    EXPECT_EQ(silent.actionNames().size(), 7);
    EXPECT_EQ(audioCodec(false).actionNames().at(5), QStringLiteral("Sonos® Control"));
}

TEST(MapEntryCodec, RoomsAndChannels) {
    struct Case {
        const char* text;  // bytes 9 to 11
        const char* listed;
        int roomIndex;
        bool local;
        bool previous;
        int channelIndex;
    };
    // 44 is the enabled bit plus 1 * 4. Room 1023, the bytes 47FF, is the local room and 1022 the
    // last one, while 46FD is 2 * 256 + 253 = 765. Channel 1 decodes to index 2 and 32 to index
    // 33, because index 0 is all channels and index 1 the last channel.
    const Case cases[] = {
        {"440000", "  r:All ch:All", 0, false, false, 0},
        {"47FFFF", "  r:Local ch:Last", 1023, true, false, 1},
        {"47FE01", "  r:Last ch: 1", 1022, false, true, 2},
        {"46FD20", "  r: 765 ch: 32", 765, false, false, 33},
        {"440721", "  r: 7 ch: 33", 7, false, false, 0},  // channel 33 lists but decodes as "All"
    };
    MapEntryCodec codec;
    for (const Case& c : cases) {
        const WiredMapEntry entry = entryOf((QStringLiteral("000000000000000000") + QLatin1String(c.text) +
                                             QStringLiteral("FF00000000000000"))
                                                .toLatin1()
                                                .constData());
        EXPECT_EQ(codec.listLine(entry, 9),
                  QStringLiteral(" 10 - ") + QString::fromLatin1(c.listed) + QStringLiteral("  No Action"));
        EntryEditState state;
        codec.decode(entry, state);
        EXPECT_EQ(state.roomIndex, c.roomIndex) << c.listed;
        EXPECT_EQ(state.useLocalRoom, c.local) << c.listed;
        EXPECT_EQ(state.usePrevRoom, c.previous) << c.listed;
        EXPECT_EQ(state.roomShown, !c.local && !c.previous) << c.listed;
        EXPECT_EQ(state.channelIndex, c.channelIndex) << c.listed;
        // Channel 33 has decoded to "All" and would be written back as 00, so that case is left
        // out here.
        if (c.channelIndex != 0 || QByteArray(c.text).endsWith("00")) {
            EXPECT_EQ(codec.encode(state).entry.text().mid(18, 6), QString::fromLatin1(c.text)) << c.listed;
        }
    }
}

TEST(MapEntryCodec, DeletedAndDisabledEntries) {
    MapEntryCodec codec;
    const QString map = QString(40, QLatin1Char('F')) + QString(40, QLatin1Char('0'));
    // The map holds two entries and three lines are asked for. The missing third reads as zeros
    // and so lists as disabled, not as deleted.
    const QStringList lines = codec.listLines(map, 3);
    EXPECT_EQ(lines, (QStringList{" 1 - Deleted.", " 2 - Disabled.", " 3 - Disabled."}));
    EntryEditState state = withAction(codec, MapAction::SetScene);
    state.enabled = false;
    // Disabling drops the 0x40 bit and keeps the action's number, 6 * 4.
    EXPECT_EQ(codec.encode(state).entry.flags(), 6 * 4);
}

TEST(MapEntryCodec, DecodingSetsUpTheActionAfresh) {
    MapEntryCodec codec;
    // The three decodes share one state on purpose, so that leftovers of an earlier entry would
    // show in the later checks.
    EntryEditState state;
    // Scene 5, then a scene the list cannot show: the default "OFF", not the previous scene.
    codec.decode(entryOf("0000000000000000000000003100050000000000"), state);
    EXPECT_EQ(state.subAction, 5);
    codec.decode(entryOf("0000000000000000000000003100140000000000"), state);
    EXPECT_EQ(state.subAction, 0);
    // Macro mode 7 and macro 99 leave "Start" and macro 1; room 0 takes the bridge default.
    codec.decode(entryOf("0000000000000000004000003007630000000000"), state);
    EXPECT_EQ(state.action, MapAction::Macro);
    EXPECT_EQ(state.subAction, 1);
    EXPECT_EQ(state.subSelect, 0);
    // A macro entry with room 0 lists as "r:All", but decoding for the editor puts in room 1000
    // and channel index 2, which is channel 1.
    EXPECT_EQ(state.roomIndex, 1000);
    EXPECT_EQ(state.channelIndex, 2);
    EXPECT_EQ(state.roomText, QStringLiteral("1000"));
}

TEST(MapEntryCodec, ExampleLineFromButtonsLocalRoomAndScene) {
    MapEntryCodec codec;
    EntryEditState state = withAction(codec, MapAction::SetScene);
    state.buttons[0] = state.buttons[1] = true;
    // The local room takes the place of roomIndex and is written as 1023. Buttons 0 and 1 list as
    // A and B.
    state.useLocalRoom = true;
    state.channelIndex = 1;
    state.subAction = 2;
    EXPECT_EQ(codec.listLine(codec.encode(state).entry, 0),
              QStringLiteral(" 1 - AB  r:Local ch:Last  Scene  2"));
}

// The built-in wall-plate templates of a fresh project list as their entries say.
TEST(MapEntryCodec, BuiltInTemplatesList) {
    // Declared before the project so that the folder outlives it, as locals are destroyed in
    // reverse order.
    QTemporaryDir folder;
    const test::WiredProject project(folder);
    const QStringList maps =
        project.rows(QStringLiteral("SELECT MapData FROM canPlateMaps WHERE MapType = 'WALLPLATE' AND "
                                    "mapName LIKE 'QPM0_0 - %' ORDER BY mapName"));
    ASSERT_GE(maps.size(), 3);
    MapEntryCodec codec;
    const QStringList twoButton = codec.listLines(maps[0], 24);
    const QStringList threeButton = codec.listLines(maps[1], 24);
    const QStringList sixButton = codec.listLines(maps[2], 24);
    EXPECT_EQ(twoButton.mid(0, 4),
              (QStringList{" 1 - B  r:Local ch:All  Scene  1", " 2 - D  r:Local ch:All  OFF",
                           " 3 - Disabled.", " 4 - Disabled."}));
    for (int k = 4; k < 24; ++k)
        EXPECT_EQ(twoButton[k], spacedNumber(qint64(k + 1)) + QStringLiteral(" - Disabled."));
    EXPECT_EQ(threeButton[0], QStringLiteral(" 1 - B  r:Local ch:All  Fade Up"));
    EXPECT_EQ(threeButton[2], QStringLiteral(" 3 - D  r:Local ch:All  Fade Down"));
    EXPECT_EQ(sixButton[3], QStringLiteral(" 4 - G  r: 123 ch:All  Fade Up"));
    // An entry whose action has no text would end right after the channel, as the unknown audio
    // command does in AudioEdgeValues.
    for (const QString& line : twoButton + threeButton + sixButton)
        EXPECT_FALSE(line.endsWith(QStringLiteral("ch:All "))) << line.toStdString();  // every action named
}

TEST(AudioPlayerPick, UpdateAllRewritesEveryAudioEntry) {
    const QString audio = QStringLiteral(
        "000400000000000000600000400001020304"
        "0601");
    const QString scene = QStringLiteral("0000000000000000005BFF003101010000000000");
    const QString map = audio + scene + audio;
    const AudioPlayerPick pick{QStringLiteral("192.168.4.20"), true, 1000, 3};
    // 24 is more than the three entries the map has, and the result must not grow to fill it.
    const QString rewritten = withAudioEntriesAt(map, 24, pick);
    ASSERT_EQ(rewritten.size(), map.size());
    // Room 1000 turns 60 00 into 63 E8, channel 3 follows, the true in the pick becomes 01 in byte
    // 13, and the address is written as C0 A8 04 14. Command and volume, 06 01, stay as they were.
    const QString pointed = QStringLiteral(
        "00040000000000000063E8034001C0A80414"
        "0601");
    EXPECT_EQ(rewritten, pointed + scene + pointed);
    // A bridge room or channel out of range leaves those bytes.
    // Written back after each audio entry: the first step has only the first entry pointed.
    const QStringList steps = audioEntryRewrites(map, 24, pick);
    EXPECT_EQ(steps, (QStringList{pointed + scene + audio, pointed + scene + pointed}));
    // A bridge room or channel out of range leaves those bytes; the flag bits of byte 9 always stay.
    const QString flagged = QStringLiteral("0004000000000000006300004000010203040601");
    // Room 1 and channel 33 are both out of range, so 63 00 00 stays while byte 13 and the address
    // are still written.
    EXPECT_EQ(withAudioEntriesAt(flagged, 1, {pick.address, true, 1, 33}),
              QStringLiteral("0004000000000000006300004001C0A804140601"));
    // 1023 and 32 are still in range. FE keeps its upper six bits and takes 3 into the lower two,
    // which gives FF; the room's low byte FF and channel 20 follow.
    EXPECT_EQ(withAudioEntriesAt(QStringLiteral("FFFFFFFFFFFFFFFFFFFE00004000010203040601"), 1,
                                 {pick.address, false, 1023, 32}),
              QStringLiteral("FFFFFFFFFFFFFFFFFFFFFF204000C0A804140601"));
    EXPECT_TRUE(audioEntryRewrites(scene + scene, 24, pick).isEmpty());
    bool called = false;
    // The handler stays registered by name and refers to locals, so the last line of the test
    // replaces it with an empty one.
    registerAudioPickHandler(QStringLiteral("CANPLATE"), [&](const AudioPlayerPick& p, bool all) {
        called = p.address == pick.address && all;
    });
    EXPECT_TRUE(deliverAudioPick(QStringLiteral("CANPLATE"), pick, true));
    EXPECT_TRUE(called);
    EXPECT_FALSE(deliverAudioPick(QStringLiteral("NOBODY"), pick, true));
    registerAudioPickHandler(QStringLiteral("CANPLATE"), {});
}
