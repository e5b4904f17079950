// The holiday room mask in its three forms (stored text, bridge blocks, working flags), the room lines,
// and the holiday log generator's records, times and limits, against hand-made bytes.
#include "bridge_hex_image.h"
#include "holiday_log_generator.h"
#include "holiday_room_mask.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>

namespace kestal::test {
namespace {

// With no argument this is the stored form of a mask with every room in it: 1024 rooms at four to
// a hex digit make 256 digits. Smaller counts fill the untouched stretches around the digits a
// case changes.
QString allF(int digits = 256) {
    return QString(digits, QLatin1Char('F'));
}

// A set bit means the room takes part. Two digits make one byte, the lowest bit of a byte is its
// lowest room, and byte n holds rooms 8n to 8n + 7. Room 0 therefore turns the first FF into FE
// and room 7 turns it into 7F.
TEST(HolidayRoomMask, StoredTextOfExcludedRooms) {
    struct Case {
        const char* name;
        int from;
        int to;
        QString text;
    };
    const Case cases[] = {
        {"nothing excluded", -1, -1, allF()},
        {"room 0", 0, 0, QStringLiteral("FE") + allF(254)},
        {"room 7", 7, 7, QStringLiteral("7F") + allF(254)},
        {"rooms 0 to 7", 0, 7, QStringLiteral("00") + allF(254)},
        {"room 1023", 1023, 1023, allF(254) + QStringLiteral("7F")},
        {"room 512", 512, 512, allF(128) + QStringLiteral("FE") + allF(126)},
        // Bits 6 and 7 of byte 63, bits 0 and 1 of byte 64.
        {"rooms 510 to 513", 510, 513, allF(126) + QStringLiteral("3FFC") + allF(126)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HolidayRoomMask mask;
        // A from of -1 marks the case without a range, which checks a freshly built mask.
        if (c.from >= 0)
            mask.setRange(c.from, c.to, false);
        EXPECT_EQ(mask.storedText(), c.text);
        // The text and the bytes must each lead back to an equal mask, so no form loses or moves a
        // room.
        EXPECT_EQ(HolidayRoomMask::fromStoredText(c.text), mask);
        EXPECT_EQ(HolidayRoomMask::fromBytes(mask.bytes()), mask);
        // With from and to both -1, "room > c.to" holds for every room, so the same condition also
        // covers the case where nothing is excluded.
        for (int room = 0; room < HolidayRoomMask::kRooms; ++room)
            ASSERT_EQ(mask.isIncluded(room), room < c.from || room > c.to) << room;
    }
}

// Reading never fails: whatever the text holds, 1024 rooms come out. In the 250 character case six
// F fill bytes 0 to 2, so 0E becomes byte 3, rooms 24 to 31. Its set bits 1 to 3 keep rooms 25, 26
// and 27, and the other five are out. In the "not hex" case ZF gives byte 0 the value 0 and 7Z
// gives byte 1 the value 7, which leaves rooms 8 to 10 in.
TEST(HolidayRoomMask, ReadingAnyStoredText) {
    struct Case {
        const char* name;
        QString text;
        QList<int> excluded;
    };
    const Case cases[] = {
        {"empty: every room takes part", QString(), {}},
        // A short text is read as if "F" stood in front of it.
        {"250 characters", QStringLiteral("0E") + allF(248), {24, 28, 29, 30, 31}},
        {"lower case", QStringLiteral("fe") + allF(254), {0}},
        // Only the last 256 characters count.
        {"longer text", QStringLiteral("00") + allF(254) + QStringLiteral("7F"), {1023}},
        // A pair that begins with no hex digit reads as 0; one that ends with it reads its first digit.
        {"not hex", QStringLiteral("ZF7Z") + allF(252), {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15}},
        {"blank", QStringLiteral(" F") + allF(254), {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HolidayRoomMask mask = HolidayRoomMask::fromStoredText(c.text);
        QList<int> excluded;
        // Rooms are gathered in rising order, so the expected lists must be written in that order
        // too.
        for (int room = 0; room < HolidayRoomMask::kRooms; ++room) {
            if (!mask.isIncluded(room))
                excluded.append(room);
        }
        EXPECT_EQ(excluded, c.excluded);
    }
}

// Room 512 is bit 0 of byte 64, the first byte of the second half of the mask.
TEST(HolidayRoomMask, BytesAndRoomsOutsideTheMask) {
    HolidayRoomMask mask;
    mask.setIncluded(512, false);
    EXPECT_EQ(mask.bytes().mid(64, 1), QByteArray::fromHex("FE"));
    EXPECT_EQ(mask.bytes().size(), 128);
    // Setting a room outside 0 to 1023 must change no byte. The count of 127 below is the 128
    // bytes less the one that room 512 altered.
    mask.setIncluded(1024, false);
    mask.setIncluded(-1, false);
    // Rooms outside the mask read as excluded, even though no bit stands for them.
    EXPECT_FALSE(mask.isIncluded(1024));
    EXPECT_FALSE(mask.isIncluded(-1));
    EXPECT_EQ(mask.bytes().count('\xFF'), 127);
    // Short bytes from the bridge leave the rest excluded.
    EXPECT_FALSE(HolidayRoomMask::fromBytes(QByteArray(64, '\xFF')).isIncluded(512));
    // 64 bytes cover rooms 0 to 511, so 511 is the last room the short image can include.
    EXPECT_TRUE(HolidayRoomMask::fromBytes(QByteArray(64, '\xFF')).isIncluded(511));
}

// Two blanks stand between the word and the number. Split at each blank, "Room  12 (Hall)" gives
// "Room", an empty part, "12" and "(Hall)", which is why "Room 12" with a single blank yields no
// room.
TEST(HolidayRoomLines, BlankLedNumberAndNameAndBack) {
    EXPECT_EQ(holidayRoomLine(5, QString()), "Room  5");
    EXPECT_EQ(holidayRoomLine(12, QStringLiteral("Hall")), "Room  12 (Hall)");
    EXPECT_EQ(holidayRoomLine(1023, QString()), "Room  1023");
    EXPECT_EQ(holidayRoomOfLine(u"Room  12 (Hall)"), 12);
    EXPECT_EQ(holidayRoomOfLine(u"Room  0"), 0);
    EXPECT_EQ(holidayRoomOfLine(u"Room  1023"), 1023);
    // The number is checked against the mask's range as well: 1024 is well formed but one past the
    // last room.
    EXPECT_EQ(holidayRoomOfLine(u"Room  1024"), std::nullopt);
    EXPECT_EQ(holidayRoomOfLine(u"Room 12"), std::nullopt);
    EXPECT_EQ(holidayRoomOfLine(u""), std::nullopt);
    // A name with blanks does not matter: the number is the third part.
    EXPECT_EQ(holidayRoomOfLine(u"Room  7 (Living  Room)"), 7);
}

// When the text is longer than the image, padding on the left keeps its end and the default keeps
// its start. With one byte wanted, "1234" gives 34 in the first case and 12 in the second. The
// room mask reads its stored text by the first rule.
TEST(HolidayStoredText, LeftPaddedTextKeepsItsLastDigits) {
    EXPECT_EQ(hexImageBytes(u"1234", 1, HexImagePadding::OnesLeft), QByteArray::fromHex("34"));
    EXPECT_EQ(hexImageBytes(u"1234", 1), QByteArray::fromHex("12"));
}

// ---- The log generator ----

QByteArray record(int minute, int hour, int day, int second, int b5, int b6, int b7, int b8, int b9,
                  int b10) {
    // A record is 16 bytes long. The first 11 are set below and the last five stay zero.
    QByteArray r(16, '\0');
    const int bytes[] = {0xFD, minute, hour, day, second, b5, b6, b7, b8, b9, b10};
    // The cast is needed because values such as 216 do not fit a signed char; the byte written is
    // the same.
    for (int i = 0; i < 11; ++i)
        r[i] = static_cast<char>(bytes[i]);
    return r;
}

// Works out a room record's bytes apart from holidayLogRecord, so the generator tests do not lean
// on the function they also exercise. The day is a single bit, 1 for day 0 and 64 for day 6, and
// the room is split as 216 + room / 256 and room % 256: room 300 gives 217 and 44.
QByteArray roomRecord(qint64 t, int room, int kind) {
    return record(int(t / 60 % 60), int(t / 3600 % 24), 1 << (t / 86400 % 7), int(qMin<qint64>(t % 60, 55)),
                  216 + room / 256, room % 256, 0, 49, 1, kind);
}

TEST(HolidayLogRecords, RoomAndMacroBytes) {
    EXPECT_EQ(holidayLogRecord(0, 4, 0), record(0, 0, 1, 0, 216, 4, 0, 49, 1, 0));
    // 14 hours, 25 minutes and 8 seconds make 51908, which must come apart into the same three
    // numbers.
    EXPECT_EQ(holidayLogRecord(14 * 3600 + 25 * 60 + 8, 300, 3), record(25, 14, 1, 8, 217, 44, 0, 49, 1, 3));
    // Day 6 sets bit 64. Room 1023 is 3 x 256 + 255, hence 219 and 255.
    EXPECT_EQ(holidayLogRecord(86400 * 6 + 59, 1023, 4), record(0, 0, 64, 55, 219, 255, 0, 49, 1, 4));
    // A week later the day bit starts again; seconds above 55 are written as 55.
    EXPECT_EQ(holidayLogRecord(86400 * 7 + 59, 0, 1), record(0, 0, 1, 55, 216, 0, 0, 49, 1, 1));
    // Kind 5 makes the macro record. The room passed in, 4, leaves no trace in it, and the last
    // byte set is 0 rather than the kind. The time is split as in a room record: 90 seconds are
    // minute 1, second 30.
    EXPECT_EQ(holidayLogRecord(90, 4, 5), record(1, 0, 1, 30, 219, 232, 1, 48, 1, 0));
}

// The estimate is interval times records over the 86400 seconds of a day, rounded: 30 x 2880 is
// exactly one day, while 30 x 100 is 3000 seconds and rounds to 0. A negative interval is not
// refused here and gives a negative estimate.
TEST(HolidayLogRecords, DaysEstimate) {
    EXPECT_EQ(holidayDaysEstimate(30, 2880), 1);
    EXPECT_EQ(holidayDaysEstimate(30, 100), 0);
    // Half a day rounds to the even neighbour.
    EXPECT_EQ(holidayDaysEstimate(43200, 1), 0);
    EXPECT_EQ(holidayDaysEstimate(43200, 3), 2);
    EXPECT_EQ(holidayDaysEstimate(-30, 2880), -1);
}

// Answers the generator from plain fields that a test sets before the run or changes while it goes
// on. The defaults ask for 100 records, 30 seconds apart, one to an interval, in room 4.
class Inputs : public HolidayLogInputs {
  public:
    std::optional<qint64> number = 100;
    std::optional<qint64> intervalSeconds = 30;
    std::optional<qint64> events = 1;
    std::optional<qint64> roomNumber = 4;
    bool macro = false;
    bool capped = false;
    // Called with the records asked for so far, before the answer: changes during a run.
    std::function<void(Inputs&, int reads)> onRoomRead;
    // Counts the calls of room(). One call belongs to the check before the run, so the hook sees a
    // count of n when record n is about to be made.
    int roomReads = 0;

    std::optional<qint64> recordCount() const override { return number; }
    // Lowers the number as well as noting the call, so a later recordCount() answers with the
    // capped value.
    void capRecordCount() override {
        capped = true;
        number = kHolidayLogMaxRecords;
    }
    std::optional<qint64> interval() const override { return intervalSeconds; }
    std::optional<qint64> eventsPerInterval() const override { return events; }
    std::optional<qint64> room() const override {
        // room() is const in the interface, but the hook has to change the fields. The cast is
        // allowed because each Inputs object in these tests is itself not const.
        auto* self = const_cast<Inputs*>(this);
        // The hook runs before the answer is given, so a room it sets is already the one this call
        // returns.
        if (onRoomRead)
            onRoomRead(*self, self->roomReads);
        ++self->roomReads;
        return roomNumber;
    }
    bool macroEvents() const override { return macro; }
};

// Collects what the generator hands out. Entry i of blocks and entry i of bytes come from the same
// write.
struct Written {
    QList<qint32> blocks;
    QList<QByteArray> bytes;
    QList<int> progress;
    // The block here is the index in order of writing, from 0, not the bridge's block number. Four
    // records of 16 bytes fill a block.
    QByteArray record(int block, int slot) const { return bytes[block].mid(16 * slot, 16); }
};

// Runs the generator with a writer that accepts each block. The result is empty on success, or the
// text of the problem that stopped the run.
std::optional<QString> run(Inputs& inputs, Written& written, qint64 start = 0) {
    HolidayLogRun run;
    run.startTime = start;
    run.writeBlock = [&written](qint32 block, const QByteArray& bytes) {
        written.blocks.append(block);
        written.bytes.append(bytes);
        return true;
    };
    run.progress = [&written](int count) { written.progress.append(count); };
    return generateHolidayLog(inputs, run);
}

TEST(HolidayLogGenerator, DefaultsWrite25BlocksOneRecordEvery30Seconds) {
    Inputs inputs;
    Written written;
    EXPECT_EQ(run(inputs, written), std::nullopt);
    ASSERT_EQ(written.blocks.size(), 25);
    EXPECT_EQ(written.blocks.first(), 2560);
    EXPECT_EQ(written.blocks.last(), 2584);
    // Record n lies in block (n - 1) / 4 at slot (n - 1) % 4. Its time is 30 x (n - 1) seconds,
    // and its kind goes round from 0 to 4.
    for (int n = 1; n <= 100; ++n)
        ASSERT_EQ(written.record((n - 1) / 4, (n - 1) % 4), roomRecord(30 * (n - 1), 4, (n - 1) % 5)) << n;
    EXPECT_EQ(written.progress.first(), 0);
    EXPECT_EQ(written.progress.last(), 100);
    // One report of 0 at the start and one after each of the 25 blocks.
    EXPECT_EQ(written.progress.size(), 26);
    EXPECT_FALSE(inputs.capped);
}

// The block buffer starts as FF bytes and is not cleared after a write. With five records, record
// 5 overwrites slot 0 of the second block while slots 1 to 3 still hold records 2, 3 and 4.
TEST(HolidayLogGenerator, TheLastBlockKeepsWhatTheBufferHeld) {
    struct Case {
        qint64 number;
        int blocks;
        QList<int> lastBlockRecords;  // record numbers in the last block's slots, 0 for erased
    };
    const Case cases[] = {
        {3, 1, {1, 2, 3, 0}},
        {5, 2, {5, 2, 3, 4}},
        // No record is asked for, yet one is written.
        {0, 1, {1, 0, 0, 0}},
        {-4, 1, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Inputs inputs;
        inputs.number = c.number;
        Written written;
        run(inputs, written);
        ASSERT_EQ(written.blocks.size(), c.blocks);
        for (int slot = 0; slot < 4; ++slot) {
            const int n = c.lastBlockRecords[slot];
            EXPECT_EQ(written.record(c.blocks - 1, slot),
                      n ? roomRecord(30 * (n - 1), 4, (n - 1) % 5) : QByteArray(16, '\xFF'))
                << slot;
        }
    }
}

TEST(HolidayLogGenerator, MoreThan7168RecordsAreCapped) {
    Inputs inputs;
    inputs.number = 9000;
    Written written;
    run(inputs, written);
    EXPECT_TRUE(inputs.capped);
    // 7168 records at four to a block are 1792 blocks, so the log runs from 2560 to 2560 + 1791 =
    // 4351.
    ASSERT_EQ(written.blocks.size(), 1792);
    EXPECT_EQ(written.blocks.last(), 4351);
    EXPECT_EQ(written.progress.last(), 7168);
}

// The cap is applied before the first record, so raising the count at record 10 does not trigger
// it. The run goes on past the 100 records first asked for and is held by the end of the log
// instead.
TEST(HolidayLogGenerator, ACountRaisedDuringTheRunStopsAtTheLogsEnd) {
    Inputs inputs;
    inputs.onRoomRead = [](Inputs& in, int reads) {
        if (reads == 10)
            in.number = 100000;
    };
    Written written;
    run(inputs, written);
    EXPECT_FALSE(inputs.capped);
    EXPECT_EQ(written.blocks.size(), 1792);
}

// Within a group the second moves on whenever a multiple of four records is still to come, so an
// odd remainder stands first. Nine events split as 1, 4 and 4: one record at 0, four at 1 and four
// at 2. The next group then starts at 100, counted from the start of the group before it.
TEST(HolidayLogGenerator, GroupsOfRecordsShareSecondsFourAtATime) {
    struct Case {
        qint64 events;
        qint64 interval;
        QList<qint64> times;  // of records 1, 2, ...
    };
    const Case cases[] = {
        {8, 60, {0, 0, 0, 0, 1, 1, 1, 1, 60, 60, 60, 60, 61, 61, 61, 61, 120}},
        // A group of fewer than four shares one second; the next group starts an interval on.
        {3, 10, {0, 0, 0, 10, 10, 10, 20}},
        {6, 10, {0, 0, 1, 1, 1, 1, 10, 10, 11}},
        {9, 100, {0, 1, 1, 1, 1, 2, 2, 2, 2, 100}},
        {1, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        Inputs inputs;
        inputs.events = c.events;
        inputs.intervalSeconds = c.interval;
        // The number of records follows the list of times, so a case needs no separate count.
        inputs.number = c.times.size();
        Written written;
        run(inputs, written);
        for (int n = 1; n <= c.times.size(); ++n) {
            EXPECT_EQ(written.record((n - 1) / 4, (n - 1) % 4), roomRecord(c.times[n - 1], 4, (n - 1) % 5))
                << n;
        }
    }
}

// With macro events the cycle of kinds is six long instead of five, and its last place is the
// macro record. Records 1 to 5 keep kinds 0 to 4, record 6 is the macro record, and record 7
// starts again at kind 0.
TEST(HolidayLogGenerator, MacroEventsMakeEverySixthRecordAMacroRecord) {
    Inputs inputs;
    inputs.macro = true;
    inputs.number = 12;
    Written written;
    run(inputs, written);
    for (int n = 1; n <= 12; ++n) {
        const QByteArray r = written.record((n - 1) / 4, (n - 1) % 4);
        if (n % 6 == 0)
            EXPECT_EQ(r, holidayLogRecord(30 * (n - 1), 0, kHolidayMacroKind)) << n;
        else
            EXPECT_EQ(r, roomRecord(30 * (n - 1), 4, (n - 1) % 6)) << n;
    }
}

TEST(HolidayLogGenerator, StartTimeFromTheClock) {
    // The start time takes hours and minutes and adds a fixed 8 seconds. It carries no day, so the
    // first record has day bit 1.
    EXPECT_EQ(holidayStartTime(14, 25), 14 * 3600 + 25 * 60 + 8);
    Inputs inputs;
    inputs.number = 2;
    Written written;
    run(inputs, written, holidayStartTime(14, 25));
    EXPECT_EQ(written.record(0, 0), record(25, 14, 1, 8, 216, 4, 0, 49, 1, 0));
    EXPECT_EQ(written.record(0, 1), record(25, 14, 1, 38, 216, 4, 0, 49, 1, 1));
}

TEST(HolidayLogGenerator, ChangesDuringTheRunApplyFromTheNextRecordOrGroup) {
    Inputs inputs;
    inputs.number = 8;
    // The change lands while record 3 is being made. Its time, 60, is already settled, but its
    // room is not. The new interval of 5 puts records 4, 5 and 6 at 65, 70 and 75, and record 6 is
    // the macro record.
    inputs.onRoomRead = [](Inputs& in, int reads) {
        if (reads == 3) {
            in.roomNumber = 300;
            in.intervalSeconds = 5;
            in.macro = true;
        }
    };
    Written written;
    run(inputs, written);
    EXPECT_EQ(written.record(0, 1), roomRecord(30, 4, 1));
    EXPECT_EQ(written.record(0, 2), roomRecord(60, 300, 2));
    // The interval read at the end of record 3's group is the new one.
    EXPECT_EQ(written.record(0, 3), roomRecord(65, 300, 3));
    EXPECT_EQ(written.record(1, 1), holidayLogRecord(75, 0, kHolidayMacroKind));
}

TEST(HolidayLogGenerator, UnfitValuesAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::function<void(Inputs&)> set;
        const char* problem;
    };
    const Case cases[] = {
        {"room above 1023", [](Inputs& in) { in.roomNumber = 1024; },
         "Room must be a whole number from 0 to 1023."},
        {"negative room", [](Inputs& in) { in.roomNumber = -1; },
         "Room must be a whole number from 0 to 1023."},
        {"negative interval", [](Inputs& in) { in.intervalSeconds = -30; },
         "Interval (Seconds) must be a whole number from 0 to 2147483647."},
        {"no events", [](Inputs& in) { in.events = 0; },
         "Events per interval must be a whole number from 1 to 32767."},
        {"too many events", [](Inputs& in) { in.events = 32768; },
         "Events per interval must be a whole number from 1 to 32767."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs inputs;
        // 9000 is more than the log holds, so a cap that stays unset shows the check comes before
        // the capping.
        inputs.number = 9000;
        c.set(inputs);
        Written written;
        EXPECT_EQ(run(inputs, written), QString::fromLatin1(c.problem));
        EXPECT_TRUE(written.blocks.isEmpty());
        EXPECT_TRUE(written.progress.isEmpty());
        EXPECT_FALSE(inputs.capped);
    }
    // Room 0 and 1023 and an interval of 0 are fine.
    for (const qint64 room : {0, 1023}) {
        Inputs inputs;
        inputs.roomNumber = room;
        inputs.intervalSeconds = 0;
        Written written;
        EXPECT_EQ(run(inputs, written), std::nullopt);
    }
}

// Record 5 is the first of the second block. The run ends there, so the first block stays written
// and the second never goes out.
TEST(HolidayLogGenerator, AValueMadeUnfitDuringTheRunStopsItBeforeItsBlock) {
    Inputs inputs;
    inputs.onRoomRead = [](Inputs& in, int reads) {
        if (reads == 5)
            in.roomNumber = 5000;
    };
    Written written;
    EXPECT_EQ(run(inputs, written), "Room must be a whole number from 0 to 1023.");
    EXPECT_EQ(written.blocks, QList<qint32>{2560});

    // The events are read again at the end of each group. A group is one record here, so the 0 set
    // at record 6 is met right after it, with the second block still half filled.
    Inputs groups;
    groups.onRoomRead = [](Inputs& in, int reads) {
        if (reads == 6)
            in.events = 0;
    };
    Written second;
    EXPECT_EQ(run(groups, second), "Events per interval must be a whole number from 1 to 32767.");
    EXPECT_EQ(second.blocks, QList<qint32>{2560});
}

TEST(HolidayLogGenerator, AWriterThatStopsEndsTheRun) {
    Inputs inputs;
    int writes = 0;
    HolidayLogRun run;
    // The third write answers false, and no fourth may follow. A writer that stops is not a
    // problem to report, so the result is empty. No progress callback is set, so the run must also
    // work without one.
    run.writeBlock = [&writes](qint32, const QByteArray&) { return ++writes < 3; };
    EXPECT_EQ(generateHolidayLog(inputs, run), std::nullopt);
    EXPECT_EQ(writes, 3);
}

}  // namespace
}  // namespace kestal::test
