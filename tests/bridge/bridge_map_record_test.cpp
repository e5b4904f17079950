// The map record: trigger and condition encoding, list lines, erased maps and pasted text.
#include "bridge_map_record.h"
#include "bridge_action.h"
#include "database/room_map.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

using namespace kestal::bridge_map;

// Two digits make one byte, so a short digit string gives a short record; the tests below hand the
// decoder as little as one byte.
QByteArray recordOf(const QString& digits) {
    return QByteArray::fromHex(digits.toLatin1());
}

// An image is 64 maps of 40 digits, 2560 in all, and one map is 20 bytes.
TEST(BridgeMapImage, PaddingErasedMapsAndSlots) {
    EXPECT_EQ(padMapImage("txtMapData"), QString(2560, '0'));
    EXPECT_EQ(padMapImage("AB").size(), 2560);
    QString image = withMapDigits("", 4, QString(40, 'F'));
    // Map 4 is F throughout and counts as never written; map 5 differs only in its first byte,
    // which is enough for clearUnwrittenMaps to keep it.
    image = withMapDigits(image, 5, "01" + QString(38, 'F'));
    const QString cleared = clearUnwrittenMaps(image);
    EXPECT_EQ(mapDigits(cleared, 4), QString(40, '0'));
    EXPECT_EQ(mapDigits(cleared, 5), "01" + QString(38, 'F'));
    EXPECT_EQ(mapListLine(4, mapRecord(image, 4)), "MAP 4 Disabled");
    EXPECT_EQ(mapListLines("").size(), 64);
}

TEST(BridgeMapTrigger, EncodesTriggerConditionTimeAndDays) {
    const QByteArray noAction = QByteArray::fromHex("040000FF");
    struct Case {
        const char* name;
        MapTrigger trigger;
        const char* digits;  // bytes 0..8
    };
    const auto with = [](auto&& set) {
        MapTrigger t;
        set(t);
        return t;
    };
    const Case cases[] = {
        {"fade down, room 300, day", with([](MapTrigger& t) {
             // Byte 0 is 15 hex: 01 for active, 04 for the high part of room 300 (12C hex) and 10
             // for Day. Byte 1 holds the rest, 2C.
             t.active = true, t.room = 300, t.channel = 2, t.command = kFadeDownCommand,
             t.condition = Condition::Day;
         }),
         "152C023201000000"
         "00"},
        {"scene 16, night, earlier 7:05, weekend", with([](MapTrigger& t) {
             // Byte 5 is 85 hex, 80 for earlier plus 5 minutes; byte 7 is the day mask, 65 or 41
             // hex.
             t.command = 16, t.condition = Condition::Night, t.earlier = true, t.hours = "7", t.minutes = "5",
             t.days = 65;
         }),
         "200000311085074100"},
        {"time condition, out of range and negative boxes store 0", with([](MapTrigger& t) {
             t.command = kFadeUpCommand, t.condition = Condition::Time, t.hours = "-1", t.minutes = "60";
         }),
         "000000320040000000"},
        {"negative minutes", with([](MapTrigger& t) { t.hours = "24", t.minutes = "-3"; }),
         "000000310000000000"},
        {"rounded boxes", with([](MapTrigger& t) { t.hours = "22.5", t.minutes = "58.5"; }),
         "00000031003A160000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString digits = encodeMap(c.trigger, noAction);
        ASSERT_EQ(digits.size(), 40);
        EXPECT_EQ(digits.left(18), QString::fromLatin1(c.digits));
        EXPECT_EQ(digits.mid(18, 8), "040000FF");
        const MapTrigger shown = decodeTrigger(recordOf(digits));
        // The decoded boxes hold the stored values, not the typed text ("22.5" is stored as 16
        // hex, 22), so encoding them again must change nothing.
        EXPECT_EQ(encodeMap(shown, noAction), digits);
    }
    // Byte 5 is 45 hex, 40 for the time condition plus 5 minutes. Hours are padded with a space
    // and minutes with a zero.
    const MapTrigger time = decodeTrigger(recordOf("000000310045070000"));
    EXPECT_EQ(time.hours, " 7");
    EXPECT_EQ(time.minutes, "05");
    EXPECT_EQ(time.condition, Condition::Time);
    EXPECT_FALSE(decodeTrigger(recordOf("03")).active);
}

// A fade or scene is read from bytes 3 and 4 together. Type 33 is unknown and 11 hex is scene 17,
// one past the last; both give 0, not the previous command 7.
TEST(BridgeMapTrigger, OtherTriggerCommandsShowOff) {
    MapTrigger previous;
    previous.command = 7;
    EXPECT_EQ(decodeTrigger(recordOf("0000003301"), previous).command, 0);
    EXPECT_EQ(decodeTrigger(recordOf("0000003201"), previous).command, kFadeDownCommand);
    EXPECT_EQ(decodeTrigger(recordOf("0000003111"), previous).command, 0);
}

TEST(BridgeMapList, LinesShowTriggerTargetAndAction) {
    // The name tables are global, so the test empties its two entries again at the end. The spaces
    // around "Lamp" must not reach the line.
    gRoomNames[5] = "Hall";
    gChannelNames[5][2] = " Lamp ";
    struct Case {
        const char* digits;
        const char* line;
    } const cases[] = {
        {"010502310300000000"
         "180101310001",
         "MAP 1 r:5 (Hall) ch:2 (Lamp) Sc: 3  ->  r:1 ch:1 ::  Scene  1"},
        {"010000320100000000"
         "2000004001C0A801140623",
         "MAP 1 r:0 ch:ALL Fade  ->  Linn DS\u00AE:192.168.1.20 :: Set Volume = 35%"},
        {"010000000000000000"
         "040000FF",
         "MAP 1 r:0 ch:ALL ->  r:0 ch:ALL ::  No Action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mapListLine(1, recordOf(QString::fromLatin1(c.digits))), QString::fromUtf8(c.line));
    }
    gRoomNames[5].clear();
    gChannelNames[5][2].clear();
}

TEST(BridgeMapPaste, AcceptsExactlyFortyHexDigits) {
    EXPECT_TRUE(isMapText(QString(40, 'a')));
    EXPECT_TRUE(isMapText("0123456789abcdefABCDEF0123456789abcdefAB"));
    EXPECT_FALSE(isMapText(QString(39, '0')));
    EXPECT_FALSE(isMapText(QString(41, '0')));
    // These last two texts are 40 characters long, so only the check of each character can refuse
    // them.
    EXPECT_FALSE(isMapText(QString(39, '0') + "G"));
    EXPECT_FALSE(isMapText(QString(39, '0') + " "));
}

}  // namespace
}  // namespace kestal::test
