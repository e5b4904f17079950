/*
 * Checks how an input map travels between its stored text, its editable fields and its one-line
 * summary. The text is 16 hex digits for 8 bytes: flags, source (two bytes), minutes, hours, days,
 * and two bytes for the action. Decoding takes a second set of fields that supplies what the text
 * leaves open, so its result can depend on the map shown before. Encoding writes a canonical text,
 * which need not equal the one that was decoded. Most tests start from one radio map and change a
 * few fields, so a change to that map shifts many expected values.
 */
#include "input_map_record.h"
#include "clock_number_box.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

// A radio map: room 5, all channels, Scene 1, on every day, starting macro 3.
InputMapFields radioMacroMap() {
    InputMapFields fields;
    fields.enabled = true;
    fields.source = MapSource::Kvcom;
    fields.sourceRoom = QStringLiteral("5");
    fields.sourceChannel = 0;
    fields.sourceButton = 0;
    // 127 sets the seven day bits, 7F in byte 5.
    fields.dayMask = QStringLiteral("127");
    fields.action = MapAction::Macro;
    fields.firstOperation = 3;
    // Lists count from 0, so 2 is macro 3. Operation 3 is "Start/Continue".
    fields.firstMacro = 2;
    return fields;
}

// Option and target are positions in the lists of the kind, not the codes stored in the record. -1
// stands for no choice.
InputMapFields specialMap(int kind, int option, int target) {
    InputMapFields fields = radioMacroMap();
    fields.action = MapAction::Special;
    fields.specialKind = kind;
    fields.specialOption = option;
    fields.specialTarget = target;
    return fields;
}

QString bytes67(const InputMapFields& fields) {
    // Skips 12 digits, the bytes 0 to 5, and leaves the two action bytes.
    return encodeInputMap(fields).mid(12);
}

}  // namespace

TEST(InputMapRecord, ZerosDecodeToADisabledRadioMacroMap) {
    const InputMapFields fields = decodeInputMap(QStringLiteral("0000000000000000"), InputMapFields());
    EXPECT_FALSE(fields.enabled);
    EXPECT_EQ(fields.source, MapSource::Kvcom);
    EXPECT_EQ(fields.sourceRoom, QStringLiteral("0"));
    EXPECT_EQ(mapChannelEntries()[fields.sourceChannel], QStringLiteral("ALL"));
    // Button code 0 is "Off" but position 0 of the button list is Scene 1, so the check goes
    // through the list's text. Codes follow the list from 3 on and wrap after 6: Scene 1 is 3,
    // Scene 4 is 6, then Off 0, Up 1 and Down 2.
    EXPECT_EQ(mapButtonEntries()[fields.sourceButton], QStringLiteral("Off"));
    EXPECT_EQ(fields.condition, MapCondition::DayOfWeekOnly);
    EXPECT_FALSE(fields.laterThan);
    EXPECT_EQ(fields.hours, QStringLiteral("0"));
    EXPECT_EQ(fields.minutes, QStringLiteral("0"));
    EXPECT_EQ(fields.dayMask, QStringLiteral("0"));
    EXPECT_FALSE(fields.elseTicked);
    EXPECT_EQ(fields.action, MapAction::Macro);
    EXPECT_EQ(macroNumberEntries()[fields.firstMacro], QStringLiteral("1"));
    EXPECT_EQ(macroOperationEntries()[fields.firstOperation], QStringLiteral("Stop"));
    EXPECT_EQ(macroNumberEntries()[fields.elseMacro], QStringLiteral("1"));
    EXPECT_EQ(macroOperationEntries()[fields.elseOperation], QStringLiteral("Stop"));
    EXPECT_EQ(encodeInputMap(fields), QStringLiteral("0000000000000000"));
}

TEST(InputMapRecord, DisabledMapOfAnErasedClock) {
    const InputMapFields fields = decodeInputMap(kDisabledMapText, InputMapFields());
    EXPECT_FALSE(fields.enabled);
    EXPECT_EQ(fields.source, MapSource::AuxInput);
    EXPECT_EQ(triggerEdgeEntries()[fields.triggerEdge], QStringLiteral("Rising and Falling Edges"));
    EXPECT_EQ(fields.condition, MapCondition::Time);
    EXPECT_FALSE(fields.laterThan);
    EXPECT_EQ(fields.hours, QStringLiteral("0"));
    EXPECT_EQ(fields.minutes, QStringLiteral("0"));
    EXPECT_EQ(fields.dayMask, QStringLiteral("127"));
    // The else flag is set although the action is a command, which has no else macro. It has to
    // survive decoding, or the text would not come back unchanged below.
    EXPECT_TRUE(fields.elseTicked);
    EXPECT_EQ(fields.action, MapAction::Command);
    EXPECT_EQ(fields.actionRoom, QStringLiteral("8"));
    EXPECT_EQ(mapChannelEntries()[fields.actionChannel], QStringLiteral("15"));
    // Room 8, channel 15 and Off make the action bytes 08 F0.
    EXPECT_EQ(mapButtonEntries()[fields.actionButton], QStringLiteral("Off"));
    EXPECT_EQ(encodeInputMap(fields), kDisabledMapText);
}

TEST(InputMapRecord, StoredTextsComeBackInTheirCanonicalForm) {
    struct Case {
        const char* stored;
        const char* encoded;
    };
    // The text 0105131E077F4200 used below is an enabled radio map: room 5, channel 1 with Scene 1
    // (13), minute 30 (1E), hour 7, all days (7F), macro 3 with operation 1 (42), else macro 1
    // with Stop (00).
    const Case cases[] = {
        // Padded with zeros (bit 1 of byte 0 is not kept); longer texts decode from their first 16
        // characters.
        {"", "0000000000000000"},
        {"12AB", "10AB000000000000"},
        {"0105131E077F4200FFEE", "0105131E077F4200"},
        // Lower-case digits.
        {"0105131e077f4200", "0105131E077F4200"},
        // Bits the editor does not show are dropped: byte 0 bits 1, 6, 7; byte 4 bit 5; byte 5 bit 7.
        {"C305131E27FF4200", "0105131E077F4200"},
        // A pair reads the hex digits it starts with, none giving 0.
        {"1G05G31E077F4200", "0105001E077F4200"},
        {"  05-31E077F4200", "0005001E077F4200"},
        // An auxiliary edge pair without bit 7 on the rising side reads as the falling edge.
        {"2100000000000000", "2100800000000000"},
        // Beep with its lengths and pitches, and byte 7 = 0 read as High and Short.
        {"1100000000000114", "1100000000000114"},
        {"1100000000000100", "1100000000000112"},
        {"11000000000001AF", "11000000000001AF"},
        // Event Control of all events ignores its parameter; of room 200.
        {"1100000000000309", "1100000000000300"},
        {"11000000000005C8", "11000000000005C8"},
        // Holiday Mode with an unknown parameter stays on Stop.
        {"1100000000000007", "1100000000000000"},
        // Macro Control of macro 64; of no macro (the first one stays chosen).
        {"1100000000000740", "1100000000000740"},
        {"1100000000000700", "1100000000000701"},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromLatin1(c.stored);
        // Fresh default fields for each case keep one case from leaking into the next through the
        // values that decoding retains.
        EXPECT_EQ(encodeInputMap(decodeInputMap(stored, InputMapFields())), QString::fromLatin1(c.encoded))
            << c.stored;
    }
    // Padding adds zeros on the right and cuts nothing, so a text longer than 16 digits passes
    // through whole. Ignoring the surplus is left to decoding.
    EXPECT_EQ(paddedInputMapText(QStringLiteral("12AB")), QStringLiteral("12AB000000000000"));
    EXPECT_EQ(paddedInputMapText(QStringLiteral("0105131E077F4200FFEE")),
              QStringLiteral("0105131E077F4200FFEE"));
    // The zeros are added before the text is split into pairs: "G1" has no leading hex digit and
    // gives 0, and the lone "F" becomes "F0".
    EXPECT_EQ(inputMapBytes(QStringLiteral("G1F")), (InputMapRecord{0, 0xF0, 0, 0, 0, 0, 0, 0}));
}

TEST(InputMapRecord, WhatATextLeavesOpenStaysAsTheMapShownBefore) {
    // These values differ from the defaults and from each other's neighbours in the texts below,
    // so that a kept field can be told from one that was reset or decoded.
    InputMapFields previous = radioMacroMap();
    previous.sourceRoom = QStringLiteral("42");
    previous.sourceChannel = 7;
    previous.sourceButton = 6;
    previous.actionButton = 2;
    previous.specialKind = kBeep;
    previous.specialOption = 3;
    previous.specialTarget = 2;

    // An auxiliary source keeps the radio room, channel and button.
    const InputMapFields aux = decodeInputMap(QStringLiteral("2180000000000000"), previous);
    EXPECT_EQ(aux.source, MapSource::AuxInput);
    EXPECT_EQ(aux.sourceRoom, QStringLiteral("42"));
    EXPECT_EQ(aux.sourceChannel, 7);
    EXPECT_EQ(aux.sourceButton, 6);
    // The top bit of byte 1 marks the rising edge and that of byte 2 the falling edge. 80 00 is
    // therefore rising alone, and 80 80 is both.
    EXPECT_EQ(triggerEdgeEntries()[aux.triggerEdge], QStringLiteral("Rising Edge"));

    // Button codes 7 to 15 keep the button; the encoding writes the kept button's code.
    const InputMapFields radio = decodeInputMap(QStringLiteral("01093F0000000000"), previous);
    // In 3F the high digit gives channel 3, while the low digit 15 is no button code. Button 6
    // stays and is written with its code 2, so the byte comes back as 32.
    EXPECT_EQ(radio.sourceRoom, QStringLiteral("9"));
    EXPECT_EQ(radio.sourceChannel, 3);
    EXPECT_EQ(radio.sourceButton, 6);
    EXPECT_EQ(encodeInputMap(radio).mid(2, 4), QStringLiteral("0932"));
    const InputMapFields command = decodeInputMap(QStringLiteral("0500000000000A2C"), previous);
    EXPECT_EQ(command.actionRoom, QStringLiteral("10"));
    EXPECT_EQ(command.actionChannel, 2);
    EXPECT_EQ(command.actionButton, 2);
    // The same for the action: 2C has channel 2 and the unknown code 12, the kept button 2 is
    // Scene 3 with code 5, and the byte becomes 25.
    EXPECT_EQ(bytes67(command), QStringLiteral("0A25"));

    // A special kind code of 8 and above keeps the kind with its option and target.
    const InputMapFields unknown = decodeInputMap(QStringLiteral("110000000000FF33"), previous);
    EXPECT_EQ(unknown.action, MapAction::Special);
    EXPECT_EQ(unknown.specialKind, kBeep);
    EXPECT_EQ(unknown.specialOption, 3);
    EXPECT_EQ(unknown.specialTarget, 2);
    // Neither FF nor 33 is kept from the text. The bytes now describe the retained beep: 01 for
    // the kind, then 5 for the pitch Low and F for the length V Long.
    EXPECT_EQ(bytes67(unknown), QStringLiteral("015F"));
    // A known kind starts from its lists' first choices.
    const InputMapFields holiday = decodeInputMap(QStringLiteral("1100000000000009"), previous);
    EXPECT_EQ(holiday.specialKind, kHolidayMode);
    // The old option was 3, but the list for Holiday Mode has two entries. Carrying the option
    // over would point past its end.
    EXPECT_EQ(holiday.specialOption, 0);
}

TEST(InputMapRecord, EncodingOfEachAction) {
    struct Case {
        const char* what;
        InputMapFields fields;
        const char* bytes67;
    };
    InputMapFields command = radioMacroMap();
    command.action = MapAction::Command;
    command.actionRoom = QStringLiteral("200");
    command.actionChannel = 15;
    command.actionButton = 5;
    InputMapFields elseMacro = radioMacroMap();
    elseMacro.elseTicked = true;
    elseMacro.elseMacro = 63;
    elseMacro.elseOperation = 2;
    // A macro byte holds the operation in its top two bits and the macro's position below: 3 * 64
    // + 2 is C2, and 2 * 64 + 63 is BF. For events, target 0 means all and target n means room n -
    // 1, so 256 gives FF. For macros the stored number counts from 1, so target 4 gives 05.
    const Case cases[] = {
        {"macro 3 Start/Continue, else macro 1 Stop", radioMacroMap(), "C200"},
        {"else macro 64 Pause", elseMacro, "C2BF"},
        {"command to room 200 channel 15 Fade Up", command, "C8F1"},
        {"Holiday Mode Start", specialMap(kHolidayMode, 1, -1), "0001"},
        {"Beep V Long V Low", specialMap(kBeep, 3, 3), "01AF"},
        {"Beep without a length", specialMap(kBeep, -1, 0), "0110"},
        {"Event Control Enable all", specialMap(kEventControl, 0, 0), "0200"},
        {"Event Control Disable all", specialMap(kEventControl, 1, 0), "0300"},
        {"Event Control Enable room 0", specialMap(kEventControl, 0, 1), "0400"},
        {"Event Control Disable room 255", specialMap(kEventControl, 1, 256), "05FF"},
        {"Macro Control Disable macro 5", specialMap(kMacroControl, 1, 4), "0705"},
        {"no special kind", specialMap(kNoSpecialKind, 0, -1), "FF00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes67(c.fields), QString::fromLatin1(c.bytes67)) << c.what;
    // The action shows in the flags of byte 0 next to the enabled bit 01: a command adds 04, a
    // special action 10 and a ticked else 08. A plain macro adds nothing.
    EXPECT_EQ(encodeInputMap(command).left(2), QStringLiteral("05"));
    EXPECT_EQ(encodeInputMap(specialMap(kBeep, 0, 0)).left(2), QStringLiteral("11"));
    EXPECT_EQ(encodeInputMap(elseMacro).left(2), QStringLiteral("09"));
}

TEST(InputMapRecord, NumbersAreReadAsTheirLeadingValueRoundedHalfToEven) {
    struct Case {
        const char* hours;
        const char* minutes;
        const char* room;
        const char* bytes;  // 1 to 4: room, channel and button, minutes, hours
    };
    // Halves go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4, and 58.5 becomes 58 (3A).
    // An empty text counts as 0. Minutes come before hours in the record, the reverse of the order
    // of the columns here.
    const Case cases[] = {
        {"2.5", "3.5", "7abc", "07 03 04 02"},
        {"", "59", "", "00 03 3B 00"},
        {"23", "0.5", "255", "FF 03 00 17"},
        {"1.5", "58.5", "4.5", "04 03 3A 02"},
    };
    for (const Case& c : cases) {
        InputMapFields fields = radioMacroMap();
        fields.hours = QString::fromLatin1(c.hours);
        fields.minutes = QString::fromLatin1(c.minutes);
        fields.sourceRoom = QString::fromLatin1(c.room);
        EXPECT_EQ(encodeInputMap(fields).mid(2, 8), QString::fromLatin1(c.bytes).remove(QLatin1Char(' ')))
            << c.hours << " " << c.minutes << " " << c.room;
    }
    // The time bytes carry flags above their numbers. Minute 45 is 2D; "later than" adds 40 and
    // the Time condition 80, which gives ED. Hour 18 is 12.
    InputMapFields time = radioMacroMap();
    time.condition = MapCondition::Time;
    time.laterThan = true;
    time.hours = QStringLiteral("18");
    time.minutes = QStringLiteral("45");
    EXPECT_EQ(encodeInputMap(time).mid(6, 4), QStringLiteral("ED12"));
    // Night and Day put their flag on the hour byte instead, 40 or 80 on top of 12, so the minute
    // byte falls back to 6D. "Later than" is still written.
    time.condition = MapCondition::Night;
    EXPECT_EQ(encodeInputMap(time).mid(6, 4), QStringLiteral("6D52"));
    time.condition = MapCondition::Day;
    EXPECT_EQ(encodeInputMap(time).mid(6, 4), QStringLiteral("6D92"));

    EXPECT_EQ(appendHexByte(QStringLiteral("AB"), 5), QStringLiteral("AB05"));
    // The low eight bits are kept: 300 is 12C hex and gives 2C, and -1 gives FF. Small values get
    // a leading zero so that a byte always takes two digits.
    EXPECT_EQ(appendHexByte(QString(), 300), QStringLiteral("2C"));
    EXPECT_EQ(appendHexByte(QString(), -1), QStringLiteral("FF"));
}

TEST(InputMapRecord, SummaryLines) {
    InputMapFields map12 = radioMacroMap();
    // An enabled command map with an auxiliary source: both edges (80 80), the Time condition at
    // 0:00, all days, and room 10 with channel 3 and Off (0A 30). The summary shows nothing of the
    // time.
    InputMapFields map7 = decodeInputMap(QStringLiteral("25808080007F0A30"), InputMapFields());
    map7.actionButton = 4;
    InputMapFields disabled = map12;
    disabled.enabled = false;
    // Still enabled, but with no day it can act on. The summary calls it disabled and adds the
    // reason.
    InputMapFields noDays = map12;
    noDays.dayMask = QStringLiteral("0");
    InputMapFields channel = map12;
    // The blanks around the number must not reach the summary, where the room is padded to keep
    // the columns aligned.
    channel.sourceRoom = QStringLiteral(" 255 ");
    channel.sourceChannel = 12;
    channel.sourceButton = 6;
    InputMapFields commandAll = map7;
    commandAll.actionChannel = 0;
    commandAll.actionButton = 3;
    InputMapFields rising = map7;
    rising.triggerEdge = 0;
    rising.actionChannel = 11;
    rising.actionButton = 5;
    InputMapFields falling = map7;
    falling.triggerEdge = 1;
    // Wider than the three places of the action's room column: the number is shown whole and
    // pushes the rest along.
    falling.actionRoom = QStringLiteral("1234");
    struct Case {
        int map;
        InputMapFields fields;
        QString line;
    };
    const Case cases[] = {
        {1, disabled, QStringLiteral("  1: Disabled")},
        {12, map12, QStringLiteral(" 12:R5    All Sc1\t-> Start/Continue Macro 3")},
        {7, map7, QStringLiteral("  7:Aux _|\u00AF|_\t-> R 10 C3   Off")},
        {128, noDays, QStringLiteral("128: Disabled (No active days)")},
        {40, channel, QStringLiteral(" 40:R255  C12 Dwn\t-> Start/Continue Macro 3")},
        {2, commandAll, QStringLiteral("  2:Aux _|\u00AF|_\t-> R 10 All Sc4")},
        {3, rising, QStringLiteral("  3:Aux  _|\u00AF \t-> R 10 C11  Up ")},
        {4, falling, QStringLiteral("  4:Aux  \u00AF|_ \t-> R1234 C3   Off")},
        {5, specialMap(kBeep, 1, 0), QStringLiteral("  5:R5    All Sc1\t-> Beep:Medium High")},
        {6, specialMap(kEventControl, 1, 0), QStringLiteral("  6:R5    All Sc1\t-> Disable All Events ")},
        {8, specialMap(kEventControl, 0, 13),
         QStringLiteral("  8:R5    All Sc1\t-> Enable Events  in Room 12")},
        {9, specialMap(kMacroControl, 1, 4), QStringLiteral("  9:R5    All Sc1\t-> Disable Macro 5 Step 1")},
        {10, specialMap(kHolidayMode, 1, -1), QStringLiteral(" 10:R5    All Sc1\t-> Holiday Mode:Start")},
        {11, specialMap(kNoSpecialKind, 0, -1), QStringLiteral(" 11:R5    All Sc1\t-> :Default")},
    };
    // The comparison is exact, so the tab before the arrow, the doubled blanks and the blanks at
    // line ends are part of the expected text.
    for (const Case& c : cases)
        EXPECT_EQ(inputMapSummary(c.map, c.fields), c.line) << c.map;
}

TEST(InputMapRecord, SpecialListsOfEachKind) {
    EXPECT_EQ(specialListsFor(kHolidayMode).options, (QStringList{"Stop", "Start"}));
    EXPECT_FALSE(specialListsFor(kHolidayMode).targetShown);
    const SpecialLists& beep = specialListsFor(kBeep);
    EXPECT_EQ(beep.optionCaption, QStringLiteral("Length"));
    // A newly chosen beep starts at Medium for both length and pitch. This differs from a stored
    // parameter of 0, which decodes to Short and High.
    EXPECT_EQ(beep.options[beep.defaultOption], QStringLiteral("Medium"));
    EXPECT_EQ(beep.targetCaption, QStringLiteral("Pitch"));
    EXPECT_EQ(beep.targets, (QStringList{"High", "Medium", "Low", "V Low"}));
    EXPECT_EQ(beep.targets[beep.defaultTarget], QStringLiteral("Medium"));
    const SpecialLists& events = specialListsFor(kEventControl);
    EXPECT_EQ(events.targetCaption, QStringLiteral("Events in"));
    // "All Events" plus the rooms 0 to 255, which puts room n at position n + 1.
    ASSERT_EQ(events.targets.size(), 257);
    EXPECT_EQ(events.targets[0], QStringLiteral("All Events"));
    EXPECT_EQ(events.targets[256], QStringLiteral("Room 255"));
    const SpecialLists& macros = specialListsFor(kMacroControl);
    EXPECT_EQ(macros.optionCaption, QStringLiteral("Macro Step 1"));
    EXPECT_EQ(macros.options, (QStringList{"Enable", "Disable"}));
    EXPECT_EQ(macros.targets.first(), QStringLiteral("Macro 1"));
    EXPECT_EQ(macros.targets.last(), QStringLiteral("Macro 64"));
    EXPECT_EQ(specialListsFor(kNoSpecialKind).options, QStringList{"Default"});
}

TEST(InputMapRecord, RoomBoxesKeepTheirLastTwoCharacters) {
    struct Case {
        const char* typed;
        // Too large a number is cut, not clamped: 300 exceeds 255 and leaves "00", while 255 is
        // within the limit and keeps its three digits. Characters that are not digits go as well,
        // so "7x" leaves "7".
        const char* settled;
    };
    for (const Case& c : {Case{"300", "00"}, Case{"256", "56"}, Case{"255", "255"}, Case{"-12", "12"},
                          Case{"1999", "99"}, Case{"7x", "7"}})
        EXPECT_EQ(correctedNumberText(QString::fromLatin1(c.typed), 255, 2), QString::fromLatin1(c.settled))
            << c.typed;
}
