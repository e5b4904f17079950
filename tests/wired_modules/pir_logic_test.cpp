// The PIR's entries, live status and auto-off time as values: what the window shows and the device gets.
#include "common/number_text.h"
#include "pir_auto_off.h"
#include "pir_entry_head.h"
#include "pir_live_status.h"
#include "pir_map_entry_codec.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

// An entry from its bytes 0 to 8 and 9 to 19 in hex.
WiredMapEntry entryOf(const char* head, const char* tail = "4000000031000200000000") {
    // The head is 18 digits and the tail 22, together the 40 of a whole entry. Cases that differ
    // only in the head share the default tail.
    return WiredMapEntry::fromText(QString::fromLatin1(head) + QString::fromLatin1(tail));
}

// Codec and state are new for each call, so nothing decoded earlier can show up in the result.
EntryEditState decoded(const WiredMapEntry& entry) {
    PirMapEntryCodec codec;
    EntryEditState state;
    codec.decode(entry, state);
    return state;
}

// An enabled entry that sets scene 2 in the local room, on the last used channel.
EntryEditState sceneTwoState() {
    EntryEditState state;
    state.enabled = true;
    state.useLocalRoom = true;
    state.channelIndex = 1;
    PirMapEntryCodec().setUpAction(MapAction::SetScene, state);
    // The scene is chosen after setUpAction, so whatever the set-up selects cannot replace it.
    state.subAction = 2;
    return state;
}

}  // namespace

// Byte 0 holds the trigger bits, bytes 1 and 2 the offset with its low byte first, and bytes 7 and
// 8 the light level with its high byte first. The first case reads 2C 01 as 300 s, and 0100 hex
// (256) as slider position 1023 - 256 = 767.
TEST(PirMapEntryTest, DecodesTheSensorsOwnBytes) {
    struct Case {
        const char* head;
        bool atAutoOff;
        bool enableAutoOff, exitDelay, onlyIfOff;
        const char* offset;
        int slider;
    } cases[] = {
        {"802C0100000000"
         "0100",
         false, false, false, false, " 300", 767},
        {"000000000000000000", false, false, false, false, " 0", 1023},
        {"FFFFFFFFFFFFFFFFFF", true, false, false, false, " 0", 0},  // erased
        {"E8E9FD000000000301", false, true, true, true, " 65000", 1023 - 769},
        {"98102700000000FF03", true, false, false, false, " 10000", 1023 - 771},
        {"88FFFF000000000000", false, true, false, false, " 0", 1023},
    };
    // The "Auto Off" bit, 10 hex, outranks the movement options: 98 also has the 08 bit, yet
    // enableAutoOff stays false. Two offsets do not open as stored: E9 FD (65001) shows 65000 and
    // FF FF shows 0. Of the light's high byte only two bits count, so FF03 reads as 0303, which is
    // 771.
    for (const Case& c : cases) {
        const EntryEditState state = decoded(entryOf(c.head));
        SCOPED_TRACE(c.head);
        EXPECT_EQ(state.pir.atAutoOff, c.atAutoOff);
        EXPECT_EQ(state.pir.enableAutoOff, c.enableAutoOff);
        EXPECT_EQ(state.pir.exitDelay, c.exitDelay);
        EXPECT_EQ(state.pir.onlyIfOff, c.onlyIfOff);
        EXPECT_EQ(state.pir.offsetText, QString::fromLatin1(c.offset));
        EXPECT_EQ(state.pir.lightSlider, c.slider);
    }
}

TEST(PirMapEntryTest, EncodesTriggerOffsetAndLightAndKeepsThePlatesTail) {
    PirMapEntryCodec codec;
    EntryEditState state = sceneTwoState();
    // The light is stored reversed, as 1023 less the slider: 767 becomes 256, written 0100. Byte 0
    // combines 80 with 40 and 20 for the two movement options ticked here, giving E0.
    state.pir = {false, false, true, true, QStringLiteral("12"), 767};
    WiredMapEntry entry = codec.encode(state).entry;
    EXPECT_EQ(entry.text().left(18), QStringLiteral("E00C00000000000100"));
    // Bytes 9 to 19 as the plate writes them: enabled, 6 bytes long, local room, last channel, scene 2.
    EXPECT_EQ(entry.text().mid(18), QStringLiteral("5BFFFF310002") + QStringLiteral("0000000000"));

    // "Auto Off" ignores what the movement options hold.
    state.pir = {true, true, true, true, QStringLiteral("200"), 1023};
    entry = codec.encode(state).entry;
    EXPECT_EQ(entry.text().left(18), QStringLiteral("90C80000000000"
                                                    "0000"));
    // The other ends of the ranges: offset 65535 fills both bytes, and slider 0 stores the highest
    // light level, 1023 (03FF).
    state.pir = {false, true, false, false, QStringLiteral(" 65535"), 0};
    EXPECT_EQ(codec.encode(state).entry.text().left(18), QStringLiteral("88FFFF00000000"
                                                                        "03FF"));

    // A decoded entry encodes back to itself.
    const WiredMapEntry stored = entryOf(
        "A80A0100000000"
        "0203",
        "5903FF3100010000000000");
    EXPECT_EQ(codec.encode(decoded(stored)).entry, stored);
}

TEST(PirMapEntryTest, ListsRoomChannelActionAndTrigger) {
    PirMapEntryCodec codec;
    EntryEditState state = sceneTwoState();
    state.pir.lightSlider = 1023;
    EXPECT_EQ(codec.listLine(codec.encode(state).entry, 0),
              QStringLiteral(" 1 -  r:Local ch:Last  Scene  2 @ Movement"));

    // The state is edited step by step from here on, so each line below still has what was set
    // before it, "Auto Off" included.
    state.pir.atAutoOff = true;
    state.pir.offsetText = QStringLiteral("200");
    WiredMapEntry entry = codec.encode(state).entry;
    // 200 is C8 with a high byte of 0. The list shows it as a time before the auto-off, "-200s",
    // and leaves the suffix out when the offset is 0.
    EXPECT_EQ(entry.byte(1), 0xC8);
    EXPECT_EQ(entry.byte(2), 0x00);
    EXPECT_TRUE(codec.listLine(entry, 2).endsWith(QStringLiteral(" @ Auto Off -200s")));
    state.pir.offsetText = QStringLiteral("0");
    EXPECT_TRUE(codec.listLine(codec.encode(state).entry, 2).endsWith(QStringLiteral("2 @ Auto Off")));

    state.useLocalRoom = false;
    state.roomText = QStringLiteral("12");
    state.channelIndex = 0;
    EXPECT_EQ(codec.listLine(codec.encode(state).entry, 5),
              QStringLiteral(" 6 -  r: 12 ch:All  Scene  2 @ Auto Off"));
    state.roomText = QStringLiteral("0");
    EXPECT_TRUE(
        codec.listLine(codec.encode(state).entry, 5).startsWith(QStringLiteral(" 6 -  r:All ch:All")));

    // The text holds just two entries, yet six lines are expected: entries past its end list as
    // disabled. The 40 digits F are an erased entry, listed as "Deleted."
    const QString map = QString(40, QLatin1Char('0')) + QString(40, QLatin1Char('F'));
    EXPECT_EQ(codec.listLines(map, kPirEntryCount),
              (QStringList{" 1 - Disabled.", " 2 - Deleted.", " 3 - Disabled.", " 4 - Disabled.",
                           " 5 - Disabled.", " 6 - Disabled."}));
}

// The refusal is asked for before an entry is encoded, because two bytes of offset and ten bits of
// room cannot hold more. Blanks around a number are allowed, since decoded offsets start with one.
// -0.5 is refused, not rounded to 0.
TEST(PirMapEntryTest, RefusesOffsetsAndRoomsTheEntryCannotHold) {
    PirMapEntryCodec codec;
    struct Case {
        const char* offset;
        const char* room;
        bool local;
        const char* refusal;  // nullptr: saved
    } cases[] = {
        {"65535", "1023", false, nullptr},
        // Only one whole number as the whole text: no fraction, no text after it, no empty box.
        {"-0.5", "0", false, "Number must be between 0 and 65535."},
        {"12.5", "0", false, "Number must be between 0 and 65535."},
        {"200abc", "0", false, "Number must be between 0 and 65535."},
        {"", "0", false, "Number must be between 0 and 65535."},
        {" 200 ", "0", false, nullptr},
        {"65536", "1", false, "Number must be between 0 and 65535."},
        {"-1", "1", false, "Number must be between 0 and 65535."},
        {"1e12", "1", false, "Number must be between 0 and 65535."},
        {"0", "1024", false, "Room number out of range"},
        {"0", "-1", false, "Room number out of range"},
        {"0", "5000", true, nullptr},  // the local room ignores the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + " " + c.room);
        EntryEditState state = sceneTwoState();
        state.pir.offsetText = QString::fromLatin1(c.offset);
        state.roomText = QString::fromLatin1(c.room);
        state.useLocalRoom = c.local;
        const std::optional<MessageRequest> refusal = codec.refusal(state);
        // A null refusal means the state may be saved. The loop has to go on here, as there is no
        // message to look into below.
        if (!c.refusal) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        // The optional is dereferenced next, so a missing refusal must end the test.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, QString::fromLatin1(c.refusal));
        // The two refusals differ in title and icon too; the message's first word tells which pair
        // belongs to the case.
        const bool offset = QByteArray(c.refusal).startsWith("Number");
        EXPECT_EQ(refusal->title, offset ? QStringLiteral("Input Error") : QStringLiteral("Trouble"));
        EXPECT_EQ(refusal->icon, offset ? MessageIcon::Critical : MessageIcon::Exclamation);
    }
    EntryEditState state = sceneTwoState();
    state.useLocalRoom = false;
    // Typed 1023, the highest code accepted, encodes as it stands, although it is also the code of
    // the local room.
    state.roomText = QStringLiteral("1023");
    EXPECT_EQ(codec.encode(state).entry.roomCode(), 1023);
}

// The status has six bytes: movement in the lowest bit of byte 0, the auto-off seconds in bytes 1
// and 2 with the high byte first, the light in bytes 3 and 4, and the exit delay in byte 5. 0E10
// hex is 3600 s, shown as one hour.
TEST(PirLiveStatusTest, ShowsCountdownMovementAndLight) {
    struct Case {
        const char* bytes;
        bool movement;
        const char* text;
        int light;  // -1: beyond the slider
    } cases[] = {
        {"01FFFF00004B", true, "Exit Delay: 01:15", 0},
        {"000E10000000", false, "Auto Off: 01:00:00", 0},
        {"000000000000", false, "Auto Off: Inactive", 0},
        {"02FFFF000000", false, "Auto Off: 18:12:15", 0},
        {"0000000000FF", false, "Exit Delay: 04:15", 0},
        {"000000800000", false, "Auto Off: Inactive", -1},
        {"00000040FF00", false, "Auto Off: Inactive", 520},
        {"0000007FC000", false, "Auto Off: Inactive", 1022},
        {"0000007FE000", false, "Auto Off: Inactive", -1},  // 508 + 3.5 rounds to 4: 1024
        {"0000000AA000", false, "Auto Off: Inactive", 84},  // 40 + 2.5 rounds to 2
        {"01", true, "Auto Off: Inactive", 0},              // missing bytes read 0
    };
    // A running exit delay is shown in place of the auto-off time, even when that is FFFF as in
    // the first case. The light is twice the sum of byte 3 times 4 and byte 4 divided by 64,
    // rounded with halves to even: 40 FF gives 2 * (256 + 4) = 520. From 1024 on there is no
    // level.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const PirLiveStatus status = decodePirLiveStatus(QByteArray::fromHex(c.bytes));
        EXPECT_EQ(status.movement, c.movement);
        EXPECT_EQ(status.timeOutText, QString::fromLatin1(c.text));
        EXPECT_EQ(status.lightLevel.value_or(-1), c.light);
    }
}

TEST(PirAutoOffTest, BoxesFollowTheStoredTotal) {
    struct Case {
        const char* total;
        const char* seconds;
        const char* minutes;
        const char* hours;
    } cases[] = {{"", "0", "0", "0"},         {" 64799", "59", "59", "17"}, {"65535", "15", "12", "18"},
                 {"99999", "15", "12", "18"}, {"-3661.9", "1", "1", "1"},   {" 4500", "0", "15", "1"},
                 {"1e30", "15", "12", "18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const PirAutoOff::BoxTexts boxes = PirAutoOff::boxesOf(QString::fromLatin1(c.total));
        EXPECT_EQ(boxes[PirAutoOff::Seconds], QString::fromLatin1(c.seconds));
        EXPECT_EQ(boxes[PirAutoOff::Minutes], QString::fromLatin1(c.minutes));
        EXPECT_EQ(boxes[PirAutoOff::Hours], QString::fromLatin1(c.hours));
    }
    // The texts go in as seconds, minutes, hours: 59 + 59 * 60 + 17 * 3600 = 64799, the most the
    // boxes' own ranges allow.
    EXPECT_EQ(PirAutoOff::totalSeconds({QStringLiteral("59"), QStringLiteral("59"), QStringLiteral("17")}),
              64799);
    // An empty box counts as 0. totalSeconds gives whole seconds, while typedSeconds keeps the
    // fraction.
    EXPECT_EQ(PirAutoOff::totalSeconds({QStringLiteral("0.5"), QString(), QString()}), 0);
    EXPECT_DOUBLE_EQ(PirAutoOff::typedSeconds({QStringLiteral("0.5"), QStringLiteral("1"), QString()}), 60.5);
}

// A refused text is handed back as typed, even one too long for an integer. In the hours box an
// accepted fraction is cut off, " 5.7" to "5", but the minutes keep their "59.9". Text without a
// number passes the check unchanged.
TEST(PirAutoOffTest, LeavingABoxChecksItsRange) {
    struct Case {
        int box;
        const char* text;
        const char* kept;
        const char* refusal;
    } cases[] = {
        {PirAutoOff::Hours, "17", "17", nullptr},
        {PirAutoOff::Hours, " 5.7", "5", nullptr},
        {PirAutoOff::Hours, "18", "18", "Number must be between 0 and 17."},
        {PirAutoOff::Hours, "99999999999999999999", "99999999999999999999",
         "Number must be between 0 and 17."},
        {PirAutoOff::Minutes, "75", "75", "Number must be between 0 and 59."},
        {PirAutoOff::Minutes, "59.9", "59.9", nullptr},
        {PirAutoOff::Seconds, "-0.5", "-0.5", "Number must be between 0 and 59."},
        {PirAutoOff::Seconds, "abc", "abc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PirAutoOff::BoxCheck check = PirAutoOff::checkBox(c.box, QString::fromLatin1(c.text));
        EXPECT_EQ(check.text, QString::fromLatin1(c.kept));
        // An accepted text has no refusal, so both sides become empty strings and one comparison
        // serves both outcomes.
        EXPECT_EQ(check.refusal.value_or(QString()), QString::fromLatin1(c.refusal ? c.refusal : ""));
    }
}

// The slider runs against the light, so position 0 is 100%. Position 767 leaves 256 of 1023,
// 25.02%, and 503 leaves 520, 50.83%; both are rounded to one decimal.
TEST(PirLightTipTest, ShowsTheLevelInPercent) {
    EXPECT_EQ(pirLightTip(0), QStringLiteral(" 100%"));
    EXPECT_EQ(pirLightTip(1023), QStringLiteral(" 0%"));
    EXPECT_EQ(pirLightTip(767), spacedNumber(25.0) + QLatin1Char('%'));
    EXPECT_EQ(pirLightTip(503), spacedNumber(50.8) + QLatin1Char('%'));
}
