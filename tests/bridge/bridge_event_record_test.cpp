// The event record: image padding, list lines with their fixed-width columns, and the timing boxes'
// encoding rules.
#include "bridge_event_record.h"
#include "bridge_action.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

using namespace kestal::bridge_event;

// Two digits make one byte, so a whole event is 32 digits. Nothing is padded here: "03" gives a
// one-byte record, which decodeTiming has to accept.
QByteArray recordOf(const char* digits) {
    return QByteArray::fromHex(digits);
}

TEST(BridgeEventImage, PadsEmptyShortAndPlaceholderTexts) {
    // An image is 64 events of 32 digits, hence 2048.
    EXPECT_EQ(padEventImage(""), QString(2048, '0'));
    EXPECT_EQ(padEventImage("txtEventsData"), QString(2048, '0'));
    EXPECT_EQ(padEventImage("01"), "01" + QString(2046, '0'));
    // Text already past 2048 digits comes back whole, neither cut nor padded.
    const QString longer = QString(2050, 'A');
    EXPECT_EQ(padEventImage(longer), longer);
    // Events count from 1, so event 2 fills digits 32 to 63 and event 1 stays zero.
    const QString image = withEventDigits("", 2, "011E073E00180400310101000D000000");
    EXPECT_EQ(image.size(), 2048);
    EXPECT_EQ(eventDigits(image, 2), "011E073E00180400310101000D000000");
    EXPECT_EQ(eventDigits(image, 1), QString(32, '0'));
    EXPECT_EQ(eventRecord("01", 1), recordOf("01000000000000000000000000000000"));
}

// Byte 3 holds the days, Sunday in bit 0 to Saturday in bit 6: 3E is Monday to Friday, 41 the two
// weekend days. Bit 0 of byte 5 extends the room in byte 6, so 05 and 0C give 256 + 12 = 268.
// Channel 0 reads ALL, and names are trimmed before they go in brackets.
TEST(BridgeEventList, LinesKeepTheirColumns) {
    struct Case {
        const char* digits;
        const char* room;
        const char* channel;
        const char* line;
    } const cases[] = {
        {"011E073E00180400310101000D000000", "", "",
         " 1 Active at 07:30     MTWTF     Room:4  Cha:ALL : Scene  1"},
        {"00000000000000000000000000000000", "", "", " 1 Disabled"},
        {"03000000000000000000000000000000", "", "", " 1 Deleted"},
        {"0540004100050C03FF00000000000000", " Hall ", " Lamp ",
         " 1 Active at Dawn     S     S    Room:268 (Hall)  Cha:3 (Lamp) : No Action"},
        {"0985077F001400003201000000000000", "", "",
         " 1 Active at Dusk-05 every day   Room:0  Cha:ALL : Fade Down"},
        {"094C0000000C00003301050000000000", "", "",
         " 1 Active at Dusk+12  No Days!   Room:0  Cha:ALL : Toggle"},
        {"0D000000000400003000200000000000", "", "",
         " 1 Active at Dawn     No Days!   Room:0  Cha:ALL : Macro  33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(eventListLine(1, recordOf(c.digits), c.room, c.channel), QString::fromLatin1(c.line));
    }
    // Empty text is padded to a full image first, so even a fresh list has a line for each of the
    // 64 events.
    const QStringList fresh = eventListLines("");
    ASSERT_EQ(fresh.size(), 64);
    EXPECT_EQ(fresh.last(), " 64 Disabled");
}

TEST(BridgeEventTiming, BoxesStoreTheirRemaindersAndShowTheStoredForm) {
    const QByteArray noAction(11, '\0');
    // Minutes wrap at 60 and hours at 24 (75 gives 15, 25 gives 1), while negative times and text
    // that is no number give 0. Halves round to the even number: 7.5 to 8, 6.5 to 6.
    struct Case {
        Trigger trigger;
        const char* hour;
        const char* minute;
        const char* offset;
        bool before;
        // The minute for Time. For Dawn and Dusk it is the offset plus 64, and 128 more when
        // before is set: 5 before dawn is 128 + 64 + 5 = 197.
        int byte1;
        int byte2;
    } const cases[] = {
        {Trigger::Time, "7", "75", "", false, 15, 7},  {Trigger::Time, "25", "-5", "", false, 0, 1},
        {Trigger::Time, "-3", "7.5", "", false, 8, 0}, {Trigger::Time, " 1", "6.5", "", false, 6, 1},
        {Trigger::Dawn, "", "", "0", false, 64, 0},    {Trigger::Dusk, "", "", "70", false, 70, 0},
        {Trigger::Dusk, "", "", "-5", false, 59, 0},   {Trigger::Dawn, "", "", "5", true, 197, 0},
        {Trigger::Time, "x", "", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hour) + "/" + c.minute + "/" + c.offset);
        EventTiming timing;
        timing.active = true;
        timing.trigger = c.trigger;
        timing.hour = c.hour;
        timing.minute = c.minute;
        timing.offset = c.offset;
        timing.before = c.before;
        const QByteArray stored = QByteArray::fromHex(encodeEvent(timing, noAction).toLatin1());
        // QByteArray holds char, which may be signed; without the cast 197 could compare as -59.
        EXPECT_EQ(uint8_t(stored[1]), c.byte1);
        EXPECT_EQ(uint8_t(stored[2]), c.byte2);
        // Only the trigger and direction are compared, because wrapped or rounded numbers don't
        // come back as typed.
        const EventTiming shown = decodeTiming(stored);
        EXPECT_EQ(shown.trigger, c.trigger);
        EXPECT_EQ(shown.before, c.before);
    }
    EventTiming dawn;
    dawn.active = true;
    dawn.trigger = Trigger::Dawn;
    dawn.offset = "0";
    // 05 is enabled (1) plus dawn (4); 40 is the mark that stays even with a zero offset.
    EXPECT_EQ(encodeEvent(dawn, noAction).left(4), "0540");
    // A dusk offset of 70 shows back as 6 (bit 6 is the editor's own mark).
    EXPECT_EQ(decodeTiming(recordOf("08460000")).offset, " 6");
    // The hour is padded with a space, the minute with a zero.
    EXPECT_EQ(decodeTiming(recordOf("00000000")).hour, " 0");
    EXPECT_EQ(decodeTiming(recordOf("00000000")).minute, "00");
    // Deleted wins over enabled: the box stays clear.
    EXPECT_FALSE(decodeTiming(recordOf("03")).active);
    EXPECT_TRUE(decodeTiming(recordOf("01")).active);
    // Dawn wins over dusk.
    EXPECT_EQ(decodeTiming(recordOf("0C")).trigger, Trigger::Dawn);
}

TEST(BridgeEventTiming, DeletedThenSavedBecomesADisabledEmptyEvent) {
    using namespace kestal::bridge_action;
    // The pattern covers only the leading digits; zeros fill the rest of the record.
    const QByteArray deleted = QByteArray::fromHex(deletedEventPattern.leftJustified(32, '0').toLatin1());
    EXPECT_EQ(eventListLine(3, deleted, "", ""), " 3 Deleted");
    const auto entries = offeredActions(Editor::Event, {});
    const ActionChoice shown = decodeAction(deleted.mid(kActionOffset), entries, Editor::Event, {});
    // Timing and action are decoded separately and joined again here. The deleted flag has no
    // place in EventTiming, so saving drops it, and active is already false.
    const QString saved = encodeEvent(decodeTiming(deleted), encodeAction(shown, entries, Editor::Event, {}));
    // FF in byte 8 is the code the list shows as No Action.
    EXPECT_EQ(saved, "0000000000040000FF00000000000000");
    EXPECT_EQ(eventListLine(3, QByteArray::fromHex(saved.toLatin1()), "", ""), " 3 Disabled");
}

}  // namespace
}  // namespace kestal::test
