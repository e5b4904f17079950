// The time clock's setup exchanges as text: replies read into boxes, setting lines, the compensation,
// the time zone list, and the holiday entries.
#include "clock_setup.h"
#include "holiday_record.h"
#include "tz4_setup_window.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <limits>

using namespace kestal;

namespace {

// Pairs a clock's reply, and the version number detected for it, with the text to show. A
// three-part reply gets its major number padded with a blank to two places and the others with a
// zero, so "v12.10.5" becomes "12.10.05", while a two-part one stays "2.1". Without a "V" and
// digit the detected number is used: 10500 splits as 1, 05 and 00 and gives "1.05.00", with no
// leading blank.
TEST(ClockSetupTest, VersionTexts) {
    struct Case {
        const char* reply;
        qint32 detected;
        const char* text;
    };
    const Case cases[] = {
        {"TZ4 V1.5.3", 0, " 1.05.03"},
        {"v12.10.5", 0, "12.10.05"},
        // A name with a "V" before the version: the version is the text after the "V" and a digit.
        {"KIVO TZ4 V1.5.3", 0, " 1.05.03"},
        {"KIVO TZ4 V2.1", 0, "2.1"},
        {"KIVO TZ4", 10500, "1.05.00"},
        {"", 20107, "2.01.07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clockVersionText(QString::fromLatin1(c.reply), c.detected), QString::fromLatin1(c.text))
            << c.reply;

    // The label packs out the number the same way: 11012 is 1, 10 and 12. Both 10000 and 0 give an
    // empty label.
    EXPECT_EQ(latestVersionLabel(10503), "Latest version = 1.05.03");
    EXPECT_EQ(latestVersionLabel(11012), "Latest version = 1.10.12");
    EXPECT_EQ(latestVersionLabel(10000), "");
    EXPECT_EQ(latestVersionLabel(0), "");
}

TEST(ClockSetupTest, RepliesSplitIntoTheirBoxes) {
    // The seconds are dropped, but the reply must still have them: "0930" has no separators and is
    // refused.
    EXPECT_EQ(clockTimeFields(u"09:30:07"), (std::array<QString, 2>{"09", "30"}));
    EXPECT_FALSE(clockTimeFields(u"0930"));
    // The two-digit year is given its century here, so "26" is shown as "2026"; a date without its
    // year is refused.
    EXPECT_EQ(clockDateFields(u"17/12/26"), (std::array<QString, 3>{"17", "12", "2026"}));
    EXPECT_FALSE(clockDateFields(u"17/12"));

    // Takes the number at the start and leaves the rest; a reply that starts with no number reads
    // as "0", not as an empty text.
    EXPECT_EQ(leadingNumberText(u"51.5 N"), "51.5");
    EXPECT_EQ(leadingNumberText(u"-30"), "-30");
    EXPECT_EQ(leadingNumberText(u"none"), "0");

    // The reply is a number whose lowest bit is the DST state now and whose next bit is the
    // automatic EU change: 2 sets only the second, 3 both. Text after the digits is ignored, so
    // "7x" counts as 7 and sets both; an empty reply sets neither, and a number too large for an
    // integer sets both.
    struct DstCase {
        const char* reply;
        bool now;
        bool eu;
    };
    for (const DstCase& c : {DstCase{"0", false, false}, DstCase{"1", true, false}, DstCase{"2", false, true},
                             DstCase{"3", true, true}, DstCase{"7x", true, true}, DstCase{"", false, false},
                             DstCase{"1e30", true, true}}) {
        const DstBits bits = clockDstBits(QString::fromLatin1(c.reply));
        EXPECT_EQ(bits.dstNow, c.now) << c.reply;
        EXPECT_EQ(bits.automaticEu, c.eu) << c.reply;
    }

    // The times are the fourth and fifth fields between single blanks, and each "006:045" loses
    // the first digit of its hour and of its minute, giving "06:45".
    EXPECT_EQ(dawnDuskTimes(u"SUN 17/12 -30 006:045 018:030"), (std::array<QString, 2>{"06:45", "18:30"}));
    // Fields of another length are shown as they stand; blanks in a row give empty fields.
    EXPECT_EQ(dawnDuskTimes(u"SUN 17/12 -30 6:45 18:30"), (std::array<QString, 2>{"6:45", "18:30"}));
    // The double blank makes an empty second field, so the fields are "a", "", "b", "006:045" and
    // "x". If blanks were merged there would be only four, and the line would be refused like the
    // next one.
    EXPECT_EQ(dawnDuskTimes(u"a  b 006:045 x"), (std::array<QString, 2>{"06:45", "x"}));
    EXPECT_FALSE(dawnDuskTimes(u"SUN 17/12 -30 006:045"));
}

TEST(ClockSetupTest, SettingLinesCarryParsedNumbers) {
    const QDateTime now(QDate(2031, 3, 4), QTime(7, 5, 9));
    // The two flags are the automatic EU change and DST now, and they add up to the same bits that
    // clockDstBits reads back: 2 for the first, 1 for the second, 3 for both. The year goes out as
    // two digits.
    EXPECT_EQ(setTimeLines(now, true, false),
              (QStringList{"hr 07", "min 05", "sec 09", "day 04", "month 03", "year 31", "DST=2"}));
    EXPECT_EQ(setTimeLines(now, false, true).last(), "DST=1");
    EXPECT_EQ(setTimeLines(now, true, true).last(), "DST=3");

    // Fractions are rounded down, not towards zero: -33.9 goes out as -34 and -0.5 as -1, while
    // 51.99 becomes 51.
    EXPECT_EQ(locationLines(-33.9, 30), (QStringList{"LAT=-34", "adj=30"}));
    EXPECT_EQ(locationLines(51.99, -0.5), (QStringList{"LAT=51", "adj=-1"}));
    // Box values beyond 32 bits are held at its ends.
    EXPECT_EQ(locationLines(1e12, -1e12), (QStringList{"LAT=2147483647", "adj=-2147483648"}));
    // NaN has no whole number below it, and converting it to an integer is undefined in C++, so it
    // is given the fixed result 0.
    EXPECT_EQ(roundedDown(std::numeric_limits<double>::quiet_NaN()), 0);
}

// A location box takes its whole text as one number within its range, and nothing else.
TEST(ClockSetupTest, LocationBoxesTakeOnlyANumberOfTheirRange) {
    // Blanks around the number are allowed and "&H20" is read as hexadecimal 32, but the "0x" form
    // is not. A text with anything after the number is refused whole, so "1;DST=3" cannot carry a
    // second setting into the line, and neither an overflowing "1e400" nor an empty box is taken
    // as a number.
    for (const auto& [text, latitude] : {std::pair{"-33.9", std::optional<double>(-33.9)},
                                         {" 90 ", 90},
                                         {"-90", -90},
                                         {"&H20", 32},
                                         {"0x20", std::nullopt},
                                         {" 12abc", std::nullopt},
                                         {"", std::nullopt},
                                         {"90.1", std::nullopt},
                                         {"1e400", std::nullopt},
                                         {"1;DST=3", std::nullopt}})
        EXPECT_EQ(locationValue(QString::fromLatin1(text), kLatitudeBox), latitude) << text;
    EXPECT_EQ(locationValue(u"-180", kLongitudeBox), -180);
    EXPECT_EQ(locationValue(u"180.5", kLongitudeBox), std::nullopt);
    EXPECT_EQ(locationRefusal(kLatitudeBox), "Latitude must be a number from -90 to 90.");
    // The range follows from the formula, 60 minutes per zone hour less 4 per degree: longitude
    // -180 in zone 12 gives 720 + 720 = 1440, and 180 in zone -12 gives -1440. The loop below
    // checks the corners, where the value is largest.
    EXPECT_EQ(locationRefusal(kCompensationBox),
              "Longitude Compensation must be a number from -1440 to 1440.");
    // The compensation of every longitude in every zone lies within its box's range.
    for (const double longitude : {-180.0, 180.0})
        for (const double zone : {-12.0, 12.0})
            EXPECT_LE(std::abs(longitudeCompensation(longitude, zone)), kCompensationBox.high);
}

// The compensation is 60 minutes per zone hour less 4 per degree, with a part of a minute rounded
// up: 13.4 degrees in zone 1 gives 60 - 53.6 = 6.4, so 7. The way back divides by 4 again, (60 -
// 7) / 4 = 13.25, so the longitude shown moves in steps of a quarter degree and need not equal the
// one entered.
TEST(ClockSetupTest, CompensationFollowsLongitudeAndZone) {
    struct Case {
        double longitude;
        double zone;
        double compensation;
        double longitudeShown;
    };
    const Case cases[] = {
        {-0.12, 0, 1, -0.25}, {7.5, 1, 30, 7.5}, {0, 0, 0, 0}, {-3.7, 0, 15, -3.75}, {13.4, 1, 7, 13.25},
    };
    for (const Case& c : cases) {
        const double compensation = longitudeCompensation(c.longitude, c.zone);
        EXPECT_EQ(compensation, c.compensation) << c.longitude;
        EXPECT_EQ(longitudeOfCompensation(compensation, c.zone), c.longitudeShown) << c.longitude;
    }
}

TEST(ClockSetupTest, TimeZoneList) {
    const QStringList entries = timeZoneEntries();
    // The entries run from -12 to 12, so an entry's index is its zone plus 12, and UTC is entry
    // 12.
    ASSERT_EQ(entries.size(), 25);
    EXPECT_EQ(entries.first(), "UTC -12");
    EXPECT_EQ(entries[11], "UTC -1");
    EXPECT_EQ(entries[12], "UTC");
    EXPECT_EQ(entries[13], "UTC +1");
    EXPECT_EQ(entries.last(), "UTC +12");

    struct Case {
        const char* text;
        int entry;
    };
    // This lenient reading always ends on an entry: a fraction is rounded first, and what then
    // lies outside the list, or is no number, falls back to entry 12. So "12.4" gives 24, but
    // "12.6" rounds to 13 and gives 12. A half goes to the even number, "0.5" to 0 and "1.5" to 2.
    for (const Case& c :
         {Case{"1", 13}, Case{"-12", 0}, Case{"12", 24}, Case{"13", 12}, Case{"-13", 12}, Case{"", 12},
          Case{"x", 12}, Case{"0.5", 12}, Case{"1.5", 14}, Case{"12.4", 24}, Case{"12.6", 12}})
        EXPECT_EQ(timeZoneEntryOf(QString::fromLatin1(c.text)), c.entry) << c.text;
    // A zone box holds a zone only when its whole text is a whole number of the list.
    for (const auto& [text, zone] : {std::pair{"1", std::optional<int>(1)},
                                     {" -12 ", -12},
                                     {"12", 12},
                                     {"13", std::nullopt},
                                     {"99", std::nullopt},
                                     {"0.5", std::nullopt},
                                     {"1abc", std::nullopt},
                                     {"", std::nullopt},
                                     {"x", std::nullopt}})
        EXPECT_EQ(timeZoneOf(QString::fromLatin1(text)), zone) << text;
    EXPECT_EQ(timeZoneRefusal(), "Time Zone must be a whole number from -12 to 12.");
    EXPECT_EQ(timeZoneTextOf(0), "-12");
    EXPECT_EQ(timeZoneTextOf(12), "0");
    EXPECT_EQ(timeZoneTextOf(24), "12");
}

TEST(ClockSetupTest, FirmwareFileNamesComeFromTheNumberAlone) {
    // The three parts are joined without padding: 10503 is 1, 5 and 3, hence "153", and 20001 is
    // 2, 0 and 1, hence "201".
    EXPECT_EQ(tz4FirmwareFileName(10503), "TZ4_V153e.hex");
    EXPECT_EQ(tz4FirmwareFileName(11012), "TZ4_V11012e.hex");
    EXPECT_EQ(tz4FirmwareFileName(20001), "TZ4_V201e.hex");
}

// Hands the raw bytes over without a length, so the caller must pass a whole entry; the entries in
// these tests are eight bytes long.
QString entryText(const QByteArray& bytes) {
    return holidayEntryText(reinterpret_cast<const uint8_t*>(bytes.constData()));
}

TEST(HolidayRecordTest, EntriesListAsRecorded) {
    struct Case {
        const char* hex;
        const char* text;
    };
    const Case cases[] = {
        {"01071E09020C04AA", "Mon 09:30:07 Room:12 Scene 2"},
        {"0500000001FF00FF", "Sun 00:00:00 Room:255 Off"},
        {"013B3B1740010900", "Sat 23:59:59 Room:1 Instruction 9"},
        {"0101010103020F00", "??? 01:01:01 Room:2 Fade Stop"},
        {"0163636310E3F100", "Thu 99:99:99 Room:227 Fade Down"},
        {"01FFFFFF20000000", "Fri 55:55:55 Room:0 Off"},
        {"FF071E09020C04AA", "Empty"},
        {"00071E09020C04AA", "Empty"},
        {"02071E09020C04AA", "Empty"},
        {"03071E09020C04AA", "Empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryText(QByteArray::fromHex(c.hex)), QString::fromLatin1(c.text)) << c.hex;

    const char* const names[16] = {"Off",       "Fade Down",     "Fade Up",     "Scene 1",
                                   "Scene 2",   "Scene 3",       "Scene 4",     "Program Mode",
                                   "Ident",     "Instruction 9", "Low Battery", "E2PROM Write",
                                   "Level Set", "Store",         "Exit",        "Fade Stop"};
    for (int command = 0; command < 16; ++command) {
        QByteArray entry = QByteArray::fromHex("0100000008010000");
        // The command is the low half of the byte; the high half is filled with A here to show
        // that it does not change the name.
        entry[6] = static_cast<char>(0xA0 | command);
        EXPECT_EQ(entryText(entry),
                  QStringLiteral("Wed 00:00:00 Room:1 ") + QString::fromLatin1(names[command]));
    }

    const QByteArray recorded = QByteArray::fromHex("01071E09020C04AA");
    EXPECT_EQ(holidayEntryLabel(reinterpret_cast<const uint8_t*>(recorded.constData())), "Mon 09:30");
    const QByteArray erased(8, char(0xFF));
    EXPECT_FALSE(holidayEntryLabel(reinterpret_cast<const uint8_t*>(erased.constData())));

    QByteArray page(256, char(0xFF));
    page.replace(8, 8, recorded);
    const QStringList lines = holidayPageLines(reinterpret_cast<const uint8_t*>(page.constData()));
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines[0], "Empty");
    EXPECT_EQ(lines[1], "Mon 09:30:07 Room:12 Scene 2");
    EXPECT_EQ(lines.count("Empty"), 31);
}

}  // namespace
