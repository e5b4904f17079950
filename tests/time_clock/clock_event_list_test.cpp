/*
 * Checks how clock events are shown and how number boxes settle: the sentence for one row, the
 * list built from several rows, and the correction of typed text. The rows come from eventRow,
 * which sets just the fields a case names, so the cases also pin down how a field without a value
 * reads. Sentences are compared with their padding, trailing spaces included, so a change of
 * column width fails here.
 */
#include "clock_event_list.h"
#include "clock_fixture.h"
#include "clock_number_box.h"

#include <gtest/gtest.h>

using namespace kestal;
using test::eventRow;

TEST(EventSentence, ExampleLinesCharacterForCharacter) {
    // Each day keeps its own column, Sunday first: DOW 62 is bits 1 to 5, so blanks stand where
    // Sunday and Saturday would be.
    EXPECT_EQ(eventSentence(test::morningScene()),
              QStringLiteral("Active at 07:30      MTWTF    Set Scene:  1 in Room:  4  All Channels   "));
    EXPECT_EQ(eventSentence(test::duskLevel()),
              QStringLiteral("Disabled  Dusk -15 every day  Set Level: 50% Room: 12  Channel:   3   "));
    // Macro 133 is 128 + 5, the stop form of macro 5. DOW 65 is bits 0 and 6, which leaves five
    // blanks between the two S.
    EXPECT_EQ(eventSentence(test::dawnMacroStop()),
              QStringLiteral("Active at Dawn +20  S     S   Stop Macro:  5    (event ID = Room:  7)    "));
}

TEST(EventSentence, PartsForTheOtherValues) {
    struct Case {
        EventRow row;
        const char* sentence;
    };
    // A field left out reads as 0: trigger Dawn, no days, scene 0 as lights off, channel 0 as all
    // channels, and a missing room as all rooms.
    const Case cases[] = {
        // A new row: no value anywhere but its room.
        {eventRow({{EventField::Room, 9}}),
         "Disabled  Dawn      No Days! Set lights Off in Room:  9  All Channels   "},
        {eventRow({{EventField::Enable, 1},
                   {EventField::Trigger, 1},
                   {EventField::DDOffset, 5},
                   {EventField::DOW, 1},
                   {EventField::Type, 1},
                   {EventField::Level, 100},
                   {EventField::Channel, 15}},
                  QStringLiteral("Hall")),
         "Active at Dusk +5  S         Set Level:100% All Rooms Channel:  15   Hall"},
        {eventRow({{EventField::Trigger, 2},
                   {EventField::Hour, 23},
                   {EventField::Minute, 5},
                   {EventField::DOW, 126},
                   {EventField::Type, 2},
                   {EventField::Macro, 64},
                   {EventField::Room, 255}}),
         "Disabled  23:05      MTWTFS   Run Macro: 64    (event ID = Room:255)    "},
        // A number longer than three characters shows its last three.
        {eventRow({{EventField::Type, 0}, {EventField::Scene, 1234}, {EventField::Room, -7}}),
         "Disabled  Dawn      No Days!  Set Scene:234 in Room: -7  All Channels   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventSentence(c.row), QString::fromLatin1(c.sentence));
}

TEST(EventList, FilterRoomsUsedAndTheLineCap) {
    const QList<EventRow> rows{eventRow({{EventField::Room, 4}}), eventRow({{EventField::Room, 0}}),
                               eventRow({{EventField::Room, 12}}), eventRow({{EventField::Room, 4}}),
                               eventRow({{EventField::Room, 300}})};
    const EventList all = buildEventList(rows, std::nullopt);
    EXPECT_EQ(all.lines.size(), 5);
    EXPECT_EQ(all.positions, (QList<int>{0, 1, 2, 3, 4}));
    // Room 0 (all rooms) and numbers beyond 255 are never offered.
    EXPECT_EQ(all.roomsUsed, (QList<int>{4, 12}));

    const EventList room4 = buildEventList(rows, 4);
    EXPECT_EQ(room4.positions, (QList<int>{0, 3}));
    EXPECT_EQ(room4.lines, (QStringList{all.lines[0], all.lines[3]}));
    EXPECT_EQ(room4.roomsUsed, all.roomsUsed);

    // Room 3 occurs just in the last of these 132 rows, yet it must be among the rooms used.
    QList<EventRow> many(131, eventRow({{EventField::Room, 2}}));
    many.append(eventRow({{EventField::Room, 3}}));
    const EventList capped = buildEventList(many, std::nullopt);
    EXPECT_EQ(capped.lines.size(), kEventListLines);
    EXPECT_EQ(capped.positions.last(), kEventListLines - 1);
    EXPECT_EQ(capped.roomsUsed, (QList<int>{2, 3}));
}

TEST(NumberBox, CorrectsItselfOnEveryChange) {
    struct Case {
        const char* typed;
        double maximum;
        const char* settled;
    };
    // The number at the start of the text is kept and the rest dropped; a minus sign goes, and
    // text without a leading number becomes 0. A number above the maximum shrinks to its last
    // digit: "-24" with maximum 23 loses its sign, and 24 then becomes 4. Empty text stays empty,
    // so a box can be cleared while typing.
    const Case cases[] = {
        {"24", 23, "4"},   {"23", 23, "23"}, {"1.5x", 100, "1.5"}, {"1.5", 100, "1.5"}, {"a", 100, "0"},
        {"", 100, ""},     {"65", 64, "5"},  {"100", 100, "100"},  {"101", 100, "1"},   {"-5", 23, "5"},
        {"-24", 23, "4"},  {"-", 59, "0"},   {"-5x", 59, "5"},     {"12ab", 255, "12"}, {"&H20", 23, "0"},
        {"999", 255, "9"}, {"7e", 59, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(correctedNumberText(QString::fromLatin1(c.typed), c.maximum),
                  QString::fromLatin1(c.settled))
            << c.typed;
    EXPECT_EQ(numberBoxValue(QString()), std::nullopt);
    EXPECT_EQ(numberBoxValue(QStringLiteral("1.5")), 2);
    // Halves round to the even number: 1.5 and 2.5 both give 2.
    EXPECT_EQ(numberBoxValue(QStringLiteral("2.5")), 2);
}
