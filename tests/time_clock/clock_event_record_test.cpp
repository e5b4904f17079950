/*
 * Pins down the clock's binary format: where its regions lie in memory, and how an event row turns
 * into an eight-byte slot and back. Encoding cases compare whole slots as hex text, while decoding
 * cases compare field by field, where a field without a value means that the slot leaves it
 * unchanged. The three scene rows from the fixture go through both directions with the same bytes,
 * so a change to one direction alone shows up. The range tests cover the check on the values a row
 * may hold.
 */
#include "clock_event_record.h"
#include "clock_fixture.h"
#include "clock_memory_map.h"

#include <gtest/gtest.h>

using namespace kestal;
using test::eventRow;

namespace {

// Copies the record into a byte array so that it can be compared as hex text, which makes a
// failure readable byte by byte.
QByteArray bytesOf(const ClockEventRecord& record) {
    return QByteArray(reinterpret_cast<const char*>(record.data()), int(record.size()));
}

// The pointer leads into the array's own buffer, so it is valid just as long as the array. A
// temporary passed here lives until the end of the full expression, which is enough for a call
// that uses the pointer at once, but the pointer must not be stored.
const uint8_t* slotOf(const QByteArray& bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}

}  // namespace

TEST(ClockMemoryMap, RegionsLieWhereTheClockKeepsThem) {
    using namespace clock_memory;
    // The last event slot written lies in block 16, which no download reads back.
    EXPECT_EQ(eventSlotAddress(135), 0x0438);
    // Slots are 8 bytes and blocks 64: slot 135 starts at byte 1080, which is 16 * 64 + 56.
    EXPECT_EQ(eventSlotBlock(135), 16);
    EXPECT_EQ(eventSlotOffsetInBlock(135), 56);
    // Pages are 256 bytes: slot 127 starts at byte 1016, which is 3 * 256 + 248, so it is the last
    // slot of page 3.
    EXPECT_EQ(eventSlotPage(127), 3);
    EXPECT_EQ(eventSlotOffsetInPage(127), 248);
    // The right-hand side is the number of the last block in the last event page, so the last slot
    // written must lie beyond it.
    EXPECT_GT(eventSlotBlock(kEventSlotsWritten - 1), kEventLastPage * kBlocksPerPage + kBlocksPerPage - 1);
    // A macro spans two blocks, and its second half must start exactly on the second one. The
    // following checks tie the block and page forms of an address to the same byte.
    EXPECT_EQ(macroAddress(63) + kMacroBytes / 2, blockAddress(macroSecondBlock(63)));
    EXPECT_EQ(blockAddress(macroSecondBlock(63)), 0x27C0);
    EXPECT_EQ(blockAddress(macroFirstBlock(5)), macroAddress(5));
    EXPECT_EQ(pageAddress(macroPage(5)) + macroOffsetInPage(5), macroAddress(5));
    EXPECT_EQ(mapAddress(127), 0x4BF8);
    // 0x4BF8 is 19448: divided by 64 it gives block 303, and divided by 256 it gives page 75.
    EXPECT_EQ(mapBlock(127), 303);
    EXPECT_EQ(mapPage(127), 75);
    EXPECT_EQ(pageAddress(holidayPage(127)), 0xFF00);
    // Page and offset must add up to the plain address, because an entry can be reached by either
    // route.
    EXPECT_EQ(holidayEntryAddress(33), pageAddress(holidayEntryPage(33)) + holidayEntryOffsetInPage(33));
}

struct EncodeCase {
    // Serves as the test's name too, so it must be unique within the suite and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* what;
    EventRow row;
    // The eight bytes in upper-case hex: flags, minute or offset, hour, days, room, channel and
    // scene command, level, macro.
    const char* slot;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EncodeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.what;
}

class EncodeEvent : public ::testing::TestWithParam<EncodeCase> {};

// Byte 0 adds up flags: 0x01 enabled, 0x04 dawn, 0x08 dusk, 0x10 macro, 0x20 level; a time of day
// sets neither trigger flag. For dawn and dusk byte 1 is 0x40 plus the minutes, with 0x80 for a
// negative offset: -15 gives 0xCF. Byte 5 holds the channel in its high nibble and the scene
// command in its low one, where scene 1 is 3: scene 3 on channel 2 gives 0x25.
TEST_P(EncodeEvent, GivesTheSlotBitForBit) {
    // toHex writes lower-case digits, so the text is raised to match the expected slots.
    EXPECT_EQ(bytesOf(encodeEvent(GetParam().row)).toHex().toUpper(), QByteArray(GetParam().slot));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EncodeEvent,
    ::testing::Values(
        EncodeCase{"MorningScene", test::morningScene(), "011E073E04030000"},
        EncodeCase{"DuskLevel", test::duskLevel(), "28CF007F0C307F00"},
        EncodeCase{"DawnMacroStop", test::dawnMacroStop(), "1554004107000085"},
        // An offset of 0 is still marked; the minute of a dawn event is not written.
        EncodeCase{"DawnNoOffset", eventRow({{EventField::Trigger, 0}, {EventField::Minute, 30}}),
                   "0440000000000000"},
        // Scene 3 on channel 2; a level event keeps its scene's command nibble.
        EncodeCase{"SceneOnChannel",
                   eventRow({{EventField::Scene, 3}, {EventField::Channel, 2}, {EventField::Trigger, 2}}),
                   "0000000000250000"},
        EncodeCase{"LevelKeepsScene",
                   eventRow({{EventField::Type, 1},
                             {EventField::Scene, 2},
                             {EventField::Level, 100},
                             {EventField::Trigger, 2}}),
                   "200000000004FE00"},
        // 100 % is 254 (the integer part of 254.99999...), 20 % is 51.
        EncodeCase{"FullLevel",
                   eventRow({{EventField::Type, 1}, {EventField::Level, 100}, {EventField::Trigger, 2}}),
                   "200000000000FE00"},
        EncodeCase{"FifthLevel",
                   eventRow({{EventField::Type, 1}, {EventField::Level, 20}, {EventField::Trigger, 2}}),
                   "2000000000003300"},
        // A time-of-day event keeps its minute whatever offset the editor left in the row.
        EncodeCase{"TimeIgnoresOffset",
                   eventRow({{EventField::Trigger, 2},
                             {EventField::Hour, 23},
                             {EventField::Minute, 59},
                             {EventField::DDOffset, -9}}),
                   "003B170000000000"},
        // No value reads as 0.
        EncodeCase{"Empty", EventRow{}, "0440000000000000"}),
    [](const auto& info) { return std::string(info.param.what); });

// This plain test can share the suite name with the fixture because the parameterized tests are
// registered as Rows/EncodeEvent. Without that prefix GoogleTest would reject the mix of two
// fixture classes in one suite.
TEST(EncodeEvent, OlderClockGetsNoOffset) {
    // Dawn or dusk with an offset: byte 1 is 0. Without an offset, and for a time of day, nothing changes.
    EXPECT_EQ(bytesOf(encodeEvent(test::duskLevel(), false)).toHex().toUpper(),
              QByteArray("2800007F0C307F00"));
    EXPECT_EQ(encodeEvent(test::morningScene(), false), encodeEvent(test::morningScene(), true));
    const EventRow noOffset = eventRow({{EventField::Trigger, 1}, {EventField::DDOffset, 0}});
    // The mark 0x40 stays for an offset of 0 even on the older clock; a real offset clears the
    // whole byte, mark included.
    EXPECT_EQ(encodeEvent(noOffset, false)[1], 0x40);
    EXPECT_TRUE(eventNeedsOffsetSupport(test::duskLevel()));
    EXPECT_FALSE(eventNeedsOffsetSupport(noOffset));
    // The offset of 5 is left over in a time-of-day row and does not reach the slot, so it asks
    // nothing of the clock.
    EXPECT_FALSE(eventNeedsOffsetSupport(eventRow({{EventField::Trigger, 2}, {EventField::DDOffset, 5}})));
}

TEST(EventRanges, EveryFieldHasTheRangeItsSlotHolds) {
    struct Case {
        EventField field;
        qint64 lowest, highest;
    };
    // Each range is probed at both ends and one step outside them, so a limit that moves by one in
    // either direction fails. Macro has a gap in its range and is tested separately below.
    for (const Case& c :
         {Case{EventField::Enable, 0, 1}, Case{EventField::Room, 0, 255}, Case{EventField::Channel, 0, 15},
          Case{EventField::Type, 0, 2}, Case{EventField::Scene, 0, 4}, Case{EventField::Level, 0, 100},
          Case{EventField::Trigger, 0, 2}, Case{EventField::Hour, 0, 23}, Case{EventField::Minute, 0, 59},
          Case{EventField::DOW, 0, 127}, Case{EventField::DDOffset, -59, 59}}) {
        SCOPED_TRACE(eventColumn(c.field).toStdString());
        EXPECT_TRUE(isEventValueInRange(c.field, c.lowest));
        EXPECT_TRUE(isEventValueInRange(c.field, c.highest));
        EXPECT_FALSE(isEventValueInRange(c.field, c.lowest - 1));
        EXPECT_FALSE(isEventValueInRange(c.field, c.highest + 1));
    }
    // Macro values form two runs: 1 to 64 run a macro, 129 to 192 are the same numbers plus 128
    // and stop it. 0 stands for no macro, and 65 to 128 belong to neither run.
    for (qint64 macro : {0, 1, 64, 129, 192})
        EXPECT_TRUE(isEventValueInRange(EventField::Macro, macro)) << macro;
    for (qint64 macro : {-1, 65, 128, 193, 256})
        EXPECT_FALSE(isEventValueInRange(EventField::Macro, macro)) << macro;
    EXPECT_EQ(firstEventFieldOutOfRange(test::dawnMacroStop()), std::nullopt);
    // Both values are out of range. Hour is reported although Minute is given first, so the order
    // in which a row was filled does not decide the answer.
    EXPECT_EQ(firstEventFieldOutOfRange(eventRow({{EventField::Minute, 60}, {EventField::Hour, -1}})),
              EventField::Hour);
}

struct DecodeCase {
    const char* what;
    const char* slot;
    // Holds just the values the slot is expected to deliver; its comment and row id play no part
    // in the comparison.
    EventRow expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.what;
}

class DecodeEvent : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeEvent, GivesTheFields) {
    const QByteArray slot = QByteArray::fromHex(GetParam().slot);
    // Decoding makes sense just for a slot in use, so the test stops here if the slot counts as
    // empty.
    ASSERT_FALSE(isEmptyEventSlot(slotOf(slot)));
    const DecodedEvent event = decodeEvent(slotOf(slot));
    // Compares the optional values themselves, over the full set of fields. A field missing from
    // the expectation must therefore be missing from the result as well: a macro byte of 0 has to
    // give no value, not the value 0.
    for (int i = 0; i < kEventFieldCount; ++i)
        EXPECT_EQ(event.values[i], GetParam().expected.values[i])
            << eventColumn(static_cast<EventField>(i)).toStdString();
}

// Fields left out ("unchanged") hold no value in the expectations.
INSTANTIATE_TEST_SUITE_P(
    Slots, DecodeEvent,
    ::testing::Values(DecodeCase{"MorningScene", "011E073E04030000",
                                 eventRow({{EventField::Enable, 1},
                                           {EventField::Trigger, 2},
                                           {EventField::Type, 0},
                                           {EventField::Minute, 30},
                                           {EventField::DDOffset, 0},
                                           {EventField::Hour, 7},
                                           {EventField::DOW, 62},
                                           {EventField::Room, 4},
                                           {EventField::Channel, 0},
                                           {EventField::Scene, 1},
                                           {EventField::Level, 0}})},
                      DecodeCase{"DuskLevel", "28CF007F0C307F00",
                                 eventRow({{EventField::Enable, 0},
                                           {EventField::Trigger, 1},
                                           {EventField::Type, 1},
                                           {EventField::Minute, 0},
                                           {EventField::DDOffset, -15},
                                           {EventField::Hour, 0},
                                           {EventField::DOW, 127},
                                           {EventField::Room, 12},
                                           {EventField::Channel, 3},
                                           {EventField::Scene, 0},
                                           {EventField::Level, 50}})},
                      DecodeCase{"DawnMacroStop", "1554004107000085",
                                 eventRow({{EventField::Enable, 1},
                                           {EventField::Trigger, 0},
                                           {EventField::Type, 2},
                                           {EventField::Minute, 0},
                                           {EventField::DDOffset, 20},
                                           {EventField::Hour, 0},
                                           {EventField::DOW, 65},
                                           {EventField::Room, 7},
                                           {EventField::Channel, 0},
                                           {EventField::Scene, 0},
                                           {EventField::Level, 0},
                                           {EventField::Macro, 133}})},
                      // A time of day whose byte 1 carries the offset mark still reads its minute; a dawn
                      // slot without the mark has no offset; hour, days and macro out of range are left
                      // unchanged; command nibble 7 is no scene; 255 is 100 %.
                      DecodeCase{"Odd", "0046188000F7FFFF",
                                 eventRow({{EventField::Enable, 0},
                                           {EventField::Trigger, 2},
                                           {EventField::Type, 0},
                                           {EventField::Minute, 6},
                                           {EventField::DDOffset, 0},
                                           {EventField::Room, 0},
                                           {EventField::Channel, 15},
                                           {EventField::Scene, 0},
                                           {EventField::Level, 100}})},
                      DecodeCase{"DawnWithoutMark", "0500000000020000",
                                 eventRow({{EventField::Enable, 1},
                                           {EventField::Trigger, 0},
                                           {EventField::Type, 0},
                                           {EventField::Minute, 0},
                                           {EventField::DDOffset, 0},
                                           {EventField::Hour, 0},
                                           {EventField::DOW, 0},
                                           {EventField::Room, 0},
                                           {EventField::Channel, 0},
                                           {EventField::Scene, 0},
                                           {EventField::Level, 0}})},
                      // Offsets of 60 to 63 minutes cannot be entered: the largest there is.
                      DecodeCase{"OffsetBeyondRange", "08FF000000000000",
                                 eventRow({{EventField::Enable, 0},
                                           {EventField::Trigger, 1},
                                           {EventField::Type, 0},
                                           {EventField::Minute, 0},
                                           {EventField::DDOffset, -59},
                                           {EventField::Hour, 0},
                                           {EventField::DOW, 0},
                                           {EventField::Room, 0},
                                           {EventField::Channel, 0},
                                           {EventField::Scene, 0},
                                           {EventField::Level, 0}})}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DecodeEvent, EveryLevelComesBackAsItWent) {
    // Percent is stored on a scale up to 254 with the fraction cut off, so decoding has to make up
    // for the loss: 50 % is stored as 127, which is about 49.8 % of 255 and must still come back
    // as 50.
    for (qint64 level = 0; level <= 100; ++level) {
        const ClockEventRecord slot =
            encodeEvent(eventRow({{EventField::Type, 1}, {EventField::Level, level}}));
        EXPECT_EQ(decodeEvent(slot.data()).value(EventField::Level), level);
    }
}

TEST(DecodeEvent, EmptySlotsAndUnchangedFields) {
    // Two forms count as empty: eight bytes of 0xFF, and a slot with 0x02 set in its first byte,
    // even when the rest is 0.
    const QByteArray erased(8, '\xFF');
    EXPECT_TRUE(isEmptyEventSlot(slotOf(erased)));
    EXPECT_TRUE(isEmptyEventSlot(slotOf(QByteArray::fromHex("0200000000000000"))));

    // Hour and Macro start with values the slot cannot deliver, so an overwrite with 0 or with the
    // raw byte would show.
    EventRow row = eventRow({{EventField::Hour, 9}, {EventField::Macro, 12}}, QStringLiteral("kept"));
    row.rowId = 5;
    // Byte 2 is 0x1E, hour 30, which is out of range, and the macro byte is 0: neither gives a
    // value, so the row keeps 9 and 12. Byte 0 is 0x01, which does give Enable.
    applyDecodedEvent(row, decodeEvent(slotOf(QByteArray::fromHex("01001E0000000000"))));
    EXPECT_EQ(row.stored(EventField::Hour), 9);
    EXPECT_EQ(row.stored(EventField::Macro), 12);
    EXPECT_EQ(row.stored(EventField::Enable), 1);
    // The slot has no place for the comment or the row id, so applying it must leave both as they
    // were.
    EXPECT_EQ(row.comment, QStringLiteral("kept"));
    EXPECT_EQ(row.rowId, 5);
}
