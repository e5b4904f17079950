// The link unit's map entries, entry list lines and map edits, and what the link unit's and DMX
// gateway's uploads write.
#include "database/room_map.h"
#include "link_map_entry.h"
#include "unit_upload_plans.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kestal;

namespace {

// The address, size and bytes of each write of a plan.
QStringList describe(const UploadPlan& plan) {
    QStringList writes;
    for (const WiredWrite& write : plan.writes) {
        // A write with a block is shown by its length alone, as in 1008:[16], so a test that cares
        // about the bytes has to look at the block itself. Without a block the number follows its
        // size: 1:2=300 puts 300 into two bytes at address 1.
        if (write.block.isEmpty())
            writes.append(QStringLiteral("%1:%2=%3").arg(write.address).arg(write.size).arg(write.value));
        else
            writes.append(QStringLiteral("%1:[%2]").arg(write.address).arg(write.block.size()));
    }
    return writes;
}

// The room map's names of rooms 4 and 12, empty while a test runs.
class LinkNames : public ::testing::Test {
  protected:
    // The names are globals shared by the whole test program: they are cleared before a test, in
    // case an earlier one left some, and again after it for the next.
    LinkNames() { clear(); }
    ~LinkNames() override { clear(); }

  private:
    static void clear() {
        for (int room : {4, 12}) {
            gRoomNames[room].clear();
            // Only channels 0 to 3 of these two rooms are cleared. A test that names another room
            // or a higher channel must widen these loops, or its names stay for the tests after
            // it.
            for (int channel = 0; channel < 4; ++channel)
                gChannelNames[room][channel].clear();
        }
    }
};

}  // namespace

// An entry is eight bytes in hex. The first holds the enabled bit 0x40 and the room's high bits,
// the second the room's low byte; channel, box and circuit take one byte each, and the last three
// are zero here. Room 300 is 0x12C, so an enabled entry starts 41 2C; room 1023 is 0x3FF and
// starts 43 FF.
TEST(LinkMapEntryTest, EncodesRoomChannelBoxAndCircuit) {
    struct Case {
        bool enabled;
        int room, channel, box, circuit;
        const char* text;
    };
    const Case cases[] = {
        {true, 300, 5, 15, 7, "412C050F07000000"},
        {true, 1023, 1, 0, 0, "43FF010000000000"},
        {false, 4, 1, 0, 0, "0004010000000000"},
        {true, 4, 0, 0, 0, "4004000000000000"},
    };
    for (const Case& c : cases) {
        const LinkMapEntry entry = LinkMapEntry::encode(c.enabled, c.room, c.channel, c.box, c.circuit);
        EXPECT_EQ(entry.text(), QString::fromLatin1(c.text));
        // Decoding starts again from the text, so the fields are shown to survive the stored form.
        const LinkMapEntry back = LinkMapEntry::fromText(entry.text());
        EXPECT_EQ(back.enabled(), c.enabled);
        EXPECT_EQ(back.room(), c.room);
        EXPECT_EQ(back.channel(), c.channel);
        EXPECT_EQ(back.box(), c.box);
        EXPECT_EQ(back.circuitIndex(), c.circuit);
    }
}

TEST(LinkMapEntryTest, OnlyStateZeroOneIsEnabled) {
    // The state is the top two bits of the first byte, and the six bits below don't matter to it:
    // 0x7F is 01 111111 and enabled, while 0xC0 has both bits set and counts as disabled, although
    // its 0x40 bit is on.
    const std::pair<const char*, bool> cases[] = {{"40", true},  {"43", true},  {"7F", true}, {"C0", false},
                                                  {"80", false}, {"00", false}, {"FF", false}};
    for (const auto& [byte0, enabled] : cases)
        EXPECT_EQ(
            LinkMapEntry::fromText(QString::fromLatin1(byte0) + QStringLiteral("04010203000000")).enabled(),
            enabled)
            << byte0;
}

TEST(LinkMapEntryTest, EntryCountRoundsHalvesToEven) {
    // An entry is 16 digits, and a length between two multiples is rounded, with a half going to
    // the even count: 24 digits are 1.5 entries and give 2, 40 are 2.5 and also give 2, 8 are 0.5
    // and give none.
    const std::pair<int, int> cases[] = {{512, 32}, {1023, 64}, {24, 2}, {8, 0},
                                         {0, 0},    {40, 2},    {56, 4}, {7, 0}};
    for (const auto& [length, count] : cases)
        EXPECT_EQ(linkEntryCount(QString(length, QLatin1Char('0'))), count) << length;
}

TEST_F(LinkNames, ListLinesAsTheWindowShowsThem) {
    // Positions count from 0 but the lines are numbered from 1, padded to two places. Reading with
    // value() gives an empty string past the end, so a list that is too short fails the comparison
    // instead of indexing out of range.
    EXPECT_EQ(linkEntryLines(kEmptyLinkEntry.repeated(32)).value(0), QStringLiteral(" 1 :Disabled"));
    EXPECT_EQ(linkEntryLines(kEmptyLinkEntry.repeated(32)).value(31), QStringLiteral("32 :Disabled"));
    const QString entry = QStringLiteral("4004010203000000");
    // The circuit is stored from 0 and shown from 1: byte 03 reads as Circuit: 4. Without names
    // the two labels are empty, which leaves the double spaces in the line.
    EXPECT_EQ(linkEntryLine(1, LinkMapEntry::fromText(entry)),
              QStringLiteral(" 1 Rm:   4  Ch: 1  -> Box: 2 Circuit: 4"));
    gRoomNames[4] = QStringLiteral("Kitchen");
    gChannelNames[4][1] = QStringLiteral("Downlights");
    EXPECT_EQ(linkEntryLine(12, LinkMapEntry::fromText(entry)),
              QStringLiteral("12 Rm:   4 [Kitchen] Ch: 1 [Downlights] -> Box: 2 Circuit: 4"));
    // A name too long for its label keeps its first 12 characters and gets two dots. A channel
    // name of blanks alone is treated as no name, so no empty brackets appear.
    gRoomNames[4] = QStringLiteral("Twenty characters xy");
    gChannelNames[4][1] = QStringLiteral(" ");
    EXPECT_EQ(linkEntryLine(3, LinkMapEntry::fromText(entry)),
              QStringLiteral(" 3 Rm:   4 [Twenty chara..] Ch: 1  -> Box: 2 Circuit: 4"));
    // Fourteen characters is as long as a shortened name with its dots, and still fits uncut.
    EXPECT_EQ(linkNameLabel(QStringLiteral("Fourteen chars")), QStringLiteral("[Fourteen chars]"));
    EXPECT_EQ(linkEntryLine(2, LinkMapEntry::encode(true, 300, 5, 15, 7)),
              QStringLiteral(" 2 Rm: 300  Ch: 5  -> Box: 15 Circuit: 8"));
    // The seeded map of 1023 "0" lists 64 disabled lines; a short last group reads its missing digits as 0.
    EXPECT_EQ(linkEntryLines(QString(1023, QLatin1Char('0'))).size(), 64);
    // These 24 digits count as two entries by the rounding above, so the half entry gets a line:
    // room 0x0C is 12, and the missing circuit byte becomes circuit 1.
    EXPECT_EQ(linkEntryLines(QStringLiteral("4004010203000000400C0200")).value(1),
              QStringLiteral(" 2 Rm:  12  Ch: 2  -> Box: 0 Circuit: 1"));
}

// Only one whole number of the list as the whole text selects an item; anything else (a number past the
// list, text after the number, a fraction, an emptied box) selects none, for the editor to refuse.
TEST(LinkMapEntryTest, TypedNumbersSelectTheirItemOrNone) {
    struct Case {
        const char* text;
        int count;
        bool fromOne;
        std::optional<int> position;
    };
    // The position is an index from 0 even where the list is numbered from 1: 3 gives 2, and of
    // eight items 0 and 9 are both outside. Spaces around the number are allowed, but not between
    // digits.
    const Case cases[] = {{"12", 1024, false, 12},   {" 12 ", 1024, false, 12}, {"1023", 1024, false, 1023},
                          {"0", 16, false, 0},       {"3", 8, true, 2},         {"8", 8, true, 7},
                          {"5000", 1024, false, {}}, {"-1", 16, false, {}},     {"9", 8, true, {}},
                          {"0", 8, true, {}},        {"7.9", 16, false, {}},    {"12abc", 1024, false, {}},
                          {"abc", 16, false, {}},    {"", 1024, false, {}},     {"0x20", 1024, false, {}},
                          {"1 2", 16, false, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(typedListPosition(QString::fromLatin1(c.text), c.count, c.fromOne), c.position) << c.text;
}

TEST(LinkMapEntryTest, MapEditsAddSaveAndDelete) {
    QString map = kEmptyLinkEntry.repeated(32);
    // The map holds at most 32 entries, and empty ones count towards that, so a map full of
    // disabled entries has no room for another.
    EXPECT_FALSE(appendLinkEntry(map, kStartingLinkEntry)) << "32 entries";
    // An entry that is still empty opens in the editor as the starting entry.
    EXPECT_EQ(linkEntryForEditor(map, 7), kStartingLinkEntry);
    // Each entry repeats a digit of its own, so a cut at the wrong place would show.
    QString three = QStringLiteral("1111111111111111") + QStringLiteral("2222222222222222") +
                    QStringLiteral("3333333333333333");
    // Removing closes the gap, so the former third entry is now at index 1 and is the one replaced
    // next.
    removeLinkEntry(three, 1);
    EXPECT_EQ(three, QStringLiteral("11111111111111113333333333333333"));
    replaceLinkEntry(three, 1, QStringLiteral("4004010203000000"));
    EXPECT_EQ(three, QStringLiteral("11111111111111114004010203000000"));
    EXPECT_TRUE(appendLinkEntry(three, kStartingLinkEntry));
    EXPECT_EQ(linkEntryForEditor(three, 2), kStartingLinkEntry);
    // 1023 digits count as 64 entries, well over the limit, so nothing can be added here either.
    EXPECT_FALSE(appendLinkEntry(map = QString(1023, QLatin1Char('0')), kStartingLinkEntry));
}

TEST(LinkMapEntryTest, MapBytesPadMissingPairsWithZero) {
    // The result has 256 bytes whatever the text's length: 16 digits give 8 bytes and 248 zeros,
    // and 600 digits are cut after the first 512. A last digit without a partner is the low half
    // of its byte, so 40a ends in 0A, not A0.
    EXPECT_EQ(linkMapBytes(QStringLiteral("4004010203000000")),
              QByteArray::fromHex("4004010203000000") + QByteArray(248, '\0'));
    EXPECT_EQ(linkMapBytes(QString(600, QLatin1Char('F'))), QByteArray(256, '\xFF'));
    EXPECT_EQ(linkMapBytes(QStringLiteral("40a")).left(3), QByteArray::fromHex("400A00"));
}

TEST(UnitUploadPlanTest, LinkUnitWritesItsFourBlocks) {
    // The leading space in the unit's number is accepted and read as 300.
    const UploadPlan plan = linkUploadPlan({QStringLiteral(" 300"),
                                            QStringLiteral("1023"),
                                            {},
                                            QStringLiteral("Landing"),
                                            QStringLiteral("4004010203000000")});
    ASSERT_FALSE(plan.refusal);
    EXPECT_EQ(describe(plan), (QStringList{"1:2=300", "3:2=1023", "1008:[16]", "256:[256]"}));
    EXPECT_EQ(plan.maximum, 5);
    EXPECT_EQ(plan.caption, QStringLiteral("Uploading.."));
    QList<int> progress;
    for (const WiredWrite& write : plan.writes)
        progress.append(write.progress);
    // The first write already stands at 2, and the last one reaches the maximum of 5.
    EXPECT_EQ(progress, (QList<int>{2, 3, 4, 5}));
    // The name is filled up with spaces to its 16 bytes, so a shorter name leaves nothing of a
    // longer one behind.
    EXPECT_EQ(plan.writes[2].block, QByteArray("Landing         "));
    EXPECT_EQ(linkUploadPlan({"2048", "4", {}, {}, {}}).refusal, kUidOutOfRangeText);
    EXPECT_EQ(linkUploadPlan({"1", "0", {}, {}, {}}).refusal, kRoomOutOfRangeText);
}

TEST(UnitUploadPlanTest, DmxSettingsAreBroughtIntoRange) {
    struct Case {
        const char* offset;
        const char* start;
        const char* scene;
        const char* offsetAfter;
        const char* startAfter;
        const char* sceneAfter;
        int offsetByte, startByte;
    };
    // Offset and start are shown from 1 but written from 0, so 32 goes out as 31 and 255 as 254. A
    // number past either end moves to that end, even one as large as 1e30, while a value already
    // in range keeps its text, spaces included.
    const Case cases[] = {
        {"0", "1", "0", "1", "1", "0", 0, 0},
        {"32", "255", "15", "32", "255", "15", 31, 254},
        {"33", "256", "16", "32", "255", "15", 31, 254},
        {"40", "300", "-1", "32", "255", "0", 31, 254},
        {" 7 ", "1e30", "1", " 7 ", "255", "1", 6, 254},
    };
    for (const Case& c : cases) {
        DmxSettings settings{"1", "4", "100", "Stage", c.offset, c.start, "0", c.scene};
        const DmxSettings inRange = dmxSettingsInRange(settings);
        EXPECT_EQ(inRange.channelOffset, QString::fromLatin1(c.offsetAfter)) << c.offset;
        EXPECT_EQ(inRange.dmxStart, QString::fromLatin1(c.startAfter)) << c.start;
        EXPECT_EQ(inRange.sceneLimit, QString::fromLatin1(c.sceneAfter)) << c.scene;
        // The plan gets the settings as typed, not the corrected copy, so it has to bring them
        // into range itself.
        const UploadPlan plan = dmxUploadPlan(settings);
        // The checks below index the writes, so a plan of another size must stop the test here.
        ASSERT_EQ(plan.writes.size(), 7);
        EXPECT_EQ(plan.writes[1].value, c.offsetByte) << c.offset;
        EXPECT_EQ(plan.writes[2].value, c.startByte) << c.start;
    }
    // A box that is not one whole number keeps its text and the upload is refused, naming the box: it
    // is never written as 0, as its end of the range, or as the number it starts with.
    const struct {
        const char* offset;
        const char* start;
        const char* scene;
        const char* refusal;
    } refused[] = {
        {"abc", "1", "0", "Start Channel must be a whole number from 1 to 32."},
        {"2.5", "1", "0", "Start Channel must be a whole number from 1 to 32."},
        {"12abc", "1", "0", "Start Channel must be a whole number from 1 to 32."},
        {"1", "", "0", "DMX Address must be a whole number from 1 to 255."},
        {"1", "3.5", "0", "DMX Address must be a whole number from 1 to 255."},
        {"1", "1", "x", "Scene Limit must be a whole number from 0 to 15."},
        {"1", "1", "0.5", "Scene Limit must be a whole number from 0 to 15."},
    };
    for (const auto& c : refused) {
        DmxSettings settings{"1", "4", "100", "Stage", c.offset, c.start, "0", c.scene};
        const DmxSettings inRange = dmxSettingsInRange(settings);
        EXPECT_EQ(inRange.channelOffset, QString::fromLatin1(c.offset));
        EXPECT_EQ(inRange.dmxStart, QString::fromLatin1(c.start));
        EXPECT_EQ(inRange.sceneLimit, QString::fromLatin1(c.scene));
        const UploadPlan plan = dmxUploadPlan(settings);
        EXPECT_EQ(plan.refusal, QString::fromLatin1(c.refusal))
            << c.offset << "|" << c.start << "|" << c.scene;
        EXPECT_TRUE(plan.writes.isEmpty());
    }
}

TEST(UnitUploadPlanTest, DmxCyclingByteAndIdentity) {
    struct Case {
        const char* scene;
        const char* options;
        int byte;
    };
    // The byte is the scene limit shifted left by two, joined with bits 0x43 of the options. For 2
    // and 255 that is 0x08 and 0x43, giving 0x4B; options 4 has none of those bits and gives 0.
    // Scene 16 is first brought down to 15, and options 2.5 counts as 2.
    const Case cases[] = {{"15", "67", 0x7F}, {"0", "64", 0x40},  {"0", "4", 0x00},
                          {"16", " 3", 0x3F}, {"2", "255", 0x4B}, {"1", "2.5", 0x06}};
    for (const Case& c : cases) {
        const UploadPlan plan = dmxUploadPlan({"300", "1023", "7", "Stage", "1", "1", c.options, c.scene});
        ASSERT_FALSE(plan.refusal);
        EXPECT_EQ(plan.writes[0].value, c.byte) << c.scene << " " << c.options;
    }
    const UploadPlan plan = dmxUploadPlan({"300", "1023", "7", "Stage", "12", "100", "1", "3"});
    // The first byte is 3 shifted left by two plus option 1, which is 13; offset 12 and start 100
    // go out as 11 and 99.
    EXPECT_FALSE(plan.showProgress);
    EXPECT_EQ(describe(plan), (QStringList{"255:1=13", "18:1=11", "61:1=99", "256:2=300", "258:2=1023",
                                           "260:1=7", "1008:[16]"}));
    struct Refusal {
        const char* uid;
        const char* room;
        const char* device;
        QString text;
    };
    // The values lie just outside their ranges: a room must be 1 to 1023 and a device 1 to 255.
    // Unlike the offset and start above, these are refused and not moved to the nearest end.
    const Refusal refusals[] = {
        {"2048", "4", "1", kUidOutOfRangeText},  {"-1", "4", "1", kUidOutOfRangeText},
        {"1", "1024", "1", kRoomOutOfRangeText}, {"1", "0", "1", kRoomOutOfRangeText},
        {"1", "4", "0", kDeviceOutOfRangeText},  {"1", "4", "256", kDeviceOutOfRangeText}};
    for (const Refusal& r : refusals)
        EXPECT_EQ(dmxUploadPlan({r.uid, r.room, r.device, {}, "1", "1", "0", "0"}).refusal, r.text) << r.uid;
}
