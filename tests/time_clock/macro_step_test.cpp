/*
 * Checks how a macro step goes from editor values to eight hex digits and back, and how the step
 * list describes it. A step is four bytes: the first has bits for enabled and the kind, and the
 * kind decides what the other three mean. encodeStep and saveOpts turn fields into digits,
 * loadStep does the reverse, and describeStep and macroStepLines give the text. Small builders
 * fill the fields for tables of cases with fixed digits.
 */
#include "macro_step.h"

#include "common/message_box.h"
#include "support/recording_message_boxes.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

MacroStepBytes bytesOf(const char* hex) {
    return stepBufferBytes(QString::fromLatin1(hex));
}

// command is an index in the editor's list and not the code in the step: index 1 is Scene 2,
// encoded as 4. Channel 0 means all channels.
MacroStepFields instruction(const char* room, int channel, int command, const char* level = "") {
    MacroStepFields fields;
    fields.enabled = true;
    fields.kind = StepKind::Instruction;
    fields.room = QString::fromLatin1(room);
    fields.channel = channel;
    fields.command = command;
    fields.level = QString::fromLatin1(level);
    return fields;
}

MacroStepFields pauseDelay(bool pause, bool timeout, const char* hours, const char* minutes,
                           const char* seconds) {
    MacroStepFields fields;
    fields.enabled = true;
    fields.kind = StepKind::PauseDelay;
    fields.pause = pause;
    fields.timeout = timeout;
    fields.hours = QString::fromLatin1(hours);
    fields.minutes = QString::fromLatin1(minutes);
    fields.seconds = QString::fromLatin1(seconds);
    return fields;
}

MacroStepFields gotoStep(bool local, const char* target) {
    MacroStepFields fields;
    fields.enabled = true;
    fields.kind = StepKind::Goto;
    fields.local = local;
    fields.target = QString::fromLatin1(target);
    return fields;
}

MacroStepFields special(int command, int action, int third) {
    MacroStepFields fields;
    fields.enabled = true;
    fields.kind = StepKind::Special;
    // chooseSpecial has to come first: choosing a new command resets the action and third lists
    // and would overwrite values set before it.
    chooseSpecial(fields, command);
    fields.action = action;
    fields.third = third;
    return fields;
}

}  // namespace

TEST(MacroStep, DescribesEachKindOfStep) {
    struct Case {
        int number;
        const char* bytes;
        const char* line;
    };
    // The first byte is 01 for enabled, plus 04 for goto, 20 for pause or delay and 40 for
    // special. In 01034C80, 03 is the room, 4 the channel, C the Level command and 80 the level,
    // 128 of 255. Times are stored low byte first: 5802 is hex 0258, 600 seconds. Goto targets are
    // stored one lower than shown. Special command bytes FF and 09 are both listed as Holiday
    // Mode.
    const Case cases[] = {
        {1, "010C0400", "1 - Ro:12  Ch:All  Scene 2"},
        {2, "01034C80", "2 - Ro:3  Ch:4  Level 50%"},
        {3, "21005A00", "3 - Delay 90s"},
        {4, "21035802", "4 - ---- Pause ----+Timeout:600s"},
        {5, "05000600", "5 - Goto Macro 7"},
        {6, "41012200", "6 - Beep : Medium Short"},
        {7, "41040400", "7 - Enable  Events in Room 4"},
        {8, "41030000", "8 - Disable All Events"},
        {9, "41000100", "9 - Holiday Mode Start"},
        {10, "00000000", "10 - Disabled"},
        {11, "02000000", "11 - Empty"},
        {12, "FFFFFFFF", "12 - Empty"},
        {13, "05010000", "13 - Goto Step 1"},
        {14, "21010000", "14 - ---- Pause ----"},
        {15, "0107F000", "15 - Ro:7  Ch:15  Off"},
        {16, "01FF1100", "16 - Ro:255  Ch:1  Fade Up"},
        {17, "01012200", "17 - Ro:1  Ch:2  Fade Down"},
        {18, "0101FF00", "18 - Ro:1  Ch:15  Fade Stop"},
        {19, "0101CCFF", "19 - Ro:1  Ch:12  Level 100%"},
        {20, "01010700", "20 - Invalid Instruction!"},
        {21, "4101AF00", "21 - Beep : V Low V Long"},
        {22, "41013300", "22 - Beep : High Short"},
        {23, "41000200", "23 - Holiday Mode Start"},
        {24, "41FF0000", "24 - Holiday Mode Stop"},
        {25, "41090100", "25 - Holiday Mode Start"},
        {26, "41050000", "26 - Disable All Events"},
        {27, "4105FF00", "27 - Disable  Events in Room 255"},
        {28, "2100FFFF", "28 - Delay 65535s"},
        // Goto wins over the other kind bits, Pause/Delay over Special.
        {29, "65010300", "29 - Goto Step 4"},
        {30, "61000A00", "30 - Delay 10s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeStep(c.number, bytesOf(c.bytes)), QString::fromLatin1(c.line)) << c.bytes;
}

TEST(MacroStep, EncodesTheEditorValues) {
    struct Case {
        const char* what;
        MacroStepFields fields;
        const char* digits;
    };
    MacroStepFields disabled = instruction("", 0, -1);
    disabled.enabled = false;
    // Channel -1 makes the typed text count: 6.5 is rounded half to even, and the 6 goes into the
    // upper half of the third byte.
    MacroStepFields typedChannel = instruction("9", -1, kCommandOff);
    typedChannel.channelText = QStringLiteral("6.5");
    // enabled is left alone here, so the first byte is 20 and not 21: without a kind the step is
    // encoded as a delay.
    MacroStepFields noKind;
    noKind.seconds = QStringLiteral("5");
    // 17:59:59 is 64799 seconds, hex FD1F, stored as 1F FD. 18:12:16 is 65536, one more than two
    // bytes hold, and becomes 65535 without an error. Targets 0 and empty are both stored as 00.
    // For event control, entry 0 is All Events and entry 1 is Room 0, so entry 5 means room 4.
    const Case cases[] = {
        {"scene 2 to room 12", instruction("12", 0, 1), "010C0400"},
        {"level 50 % in room 3 channel 4", instruction("3", 4, kCommandLevel, "50"), "01034C80"},
        {"level 1 %", instruction("3", 0, kCommandLevel, "1"), "01030C03"},
        {"level 100 %", instruction("3", 0, kCommandLevel, "100"), "01030CFF"},
        {"blanks anywhere in a number", instruction("1 2", 0, kCommandFadeStop, " 5 0"), "010C0F80"},
        {"room rounded half to even", instruction("2.5", 0, kCommandOff), "01020000"},
        {"no command chosen", instruction("1", 2, -1), "01012000"},
        {"a typed channel, rounded", typedChannel, "01096000"},
        {"default row's step", disabled, "00000000"},
        {"delay of 90 s", pauseDelay(false, false, "", "1", "30"), "21005A00"},
        {"delay 17:59:59", pauseDelay(false, false, "17", "59", "59"), "21001FFD"},
        {"delay beyond two bytes is cut", pauseDelay(false, false, "18", "12", "16"), "2100FFFF"},
        {"pause ignores the time", pauseDelay(true, false, "3", "4", "5"), "21010000"},
        {"pause with time-out of 600 s", pauseDelay(true, true, "", "10", ""), "21035802"},
        {"no kind encodes a delay", noKind, "20000500"},
        {"local goto step 1", gotoStep(true, "1"), "05010000"},
        {"global goto macro 7", gotoStep(false, "7"), "05000600"},
        {"goto target 0", gotoStep(true, "0"), "05010000"},
        {"goto target empty", gotoStep(false, ""), "05000000"},
        {"holiday start", special(kSpecialHoliday, 1, -1), "41000100"},
        {"beep V Low V Long", special(kSpecialBeep, 3, 3), "4101AF00"},
        {"beep without choices", special(kSpecialBeep, -1, -1), "41010000"},
        {"disable events of room 0", special(kSpecialEventControl, 1, 1), "41050000"},
        {"enable events of room 4", special(kSpecialEventControl, 0, 5), "41040400"},
        {"disable all events", special(kSpecialEventControl, 1, 0), "41030000"},
        {"no special command", special(-1, 0, -1), "41FF0000"},
    };
    for (const Case& c : cases) {
        const StepEncoding encoding = encodeStep(c.fields);
        EXPECT_EQ(encoding.digits, QString::fromLatin1(c.digits)) << c.what;
        EXPECT_EQ(encoding.errors, 0) << c.what;
    }
}

TEST(MacroStep, ValuesThatDoNotFitAreReportedAndWrittenAsZero) {
    struct Case {
        const char* what;
        MacroStepFields fields;
        const char* digits;
        int errors;
    };
    // A byte that does not fit becomes 00 and counts as one error, so -300 seconds, which spoils
    // both time bytes, counts two. A time-out is not cut as a delay is: 19 hours are 68400
    // seconds, hex 10B30, where the low byte 30 is kept and the remaining 10B is too large.
    const Case cases[] = {
        {"room 256", instruction("256", 0, kCommandOff), "01000000", 1},
        {"room -5", instruction("-5", 0, kCommandOff), "01000000", 1},
        {"level 101", instruction("1", 0, kCommandLevel, "101"), "01010C00", 1},
        {"level -1", instruction("1", 0, kCommandLevel, "-1"), "01010C00", 1},
        {"negative delay", pauseDelay(false, false, "", "", "-300"), "21000000", 2},
        {"time-out above 65535 s", pauseDelay(true, true, "19", "", ""), "21033000", 1},
        {"goto target 300", gotoStep(false, "300"), "05000000", 1},
        {"holiday without Stop or Start", special(kSpecialHoliday, -1, -1), "41000000", 1},
    };
    test::RecordingMessageBoxes messages;
    for (const Case& c : cases) {
        messages.clear();
        // saveOpts shows one message box per error, so the boxes must match the count. The
        // recorder is shared by the cases and is emptied for each.
        const StepEncoding encoding = saveOpts(c.fields);
        EXPECT_EQ(encoding.digits, QString::fromLatin1(c.digits)) << c.what;
        EXPECT_EQ(encoding.errors, c.errors) << c.what;
        ASSERT_EQ(messages.shown().size(), c.errors) << c.what;
        for (const MessageRequest& shown : messages.shown()) {
            EXPECT_EQ(shown.text, kSaveOptsErrorText);
            EXPECT_EQ(shown.title, programTitle());
            EXPECT_EQ(shown.icon, MessageIcon::Critical);
        }
    }
}

TEST(MacroStep, EveryWholeLevelRoundTrips) {
    for (int percent = 0; percent <= 100; ++percent) {
        const qint64 byte = macroLevelByte(percent);
        ASSERT_GE(byte, 0);
        ASSERT_LE(byte, 255);
        EXPECT_EQ(macroLevelPercent(static_cast<uint8_t>(byte)), percent);
        MacroStepFields loaded;
        // The temporary from QByteArray::number lives until the end of this statement, long enough
        // for instruction to copy its characters into a QString.
        loadStep(
            encodeStep(instruction("1", 0, kCommandLevel, QByteArray::number(percent).constData())).digits,
            loaded);
        EXPECT_EQ(loaded.level, QString::number(percent));
    }
    // The byte is rounded up: 1 % of 255 is 2.55 and gives 3, and 99 % is 252.45 and gives 253,
    // not the nearer 252.
    EXPECT_EQ(macroLevelByte(1), 3);
    EXPECT_EQ(macroLevelByte(50), 128);
    EXPECT_EQ(macroLevelByte(99), 253);
    EXPECT_EQ(macroLevelByte(100), 255);
}

TEST(MacroStep, LoadsEachKind) {
    // One object goes through all the loads, so the checks also show what an earlier step leaves
    // behind.
    MacroStepFields fields;
    loadStep(QStringLiteral("01034C80"), fields);
    EXPECT_TRUE(fields.enabled);
    EXPECT_EQ(fields.kind, StepKind::Instruction);
    EXPECT_EQ(fields.room, QStringLiteral("3"));
    EXPECT_EQ(fields.channel, 4);
    EXPECT_EQ(fields.command, kCommandLevel);
    EXPECT_EQ(fields.level, QStringLiteral("50"));

    loadStep(QStringLiteral("21005A00"), fields);
    EXPECT_EQ(fields.kind, StepKind::PauseDelay);
    EXPECT_EQ(fields.hours, QStringLiteral("0"));
    EXPECT_EQ(fields.minutes, QStringLiteral("1"));
    EXPECT_EQ(fields.seconds, QStringLiteral("30"));
    EXPECT_FALSE(fields.pause);
    EXPECT_TRUE(fields.room.isEmpty()) << "room, target and level are cleared";
    EXPECT_EQ(fields.command, kCommandLevel) << "fields a kind does not use keep their values";

    loadStep(QStringLiteral("21035802"), fields);
    EXPECT_TRUE(fields.pause);
    EXPECT_TRUE(fields.timeout);
    EXPECT_EQ(fields.minutes, QStringLiteral("10"));

    loadStep(QStringLiteral("05010400"), fields);
    EXPECT_EQ(fields.kind, StepKind::Goto);
    EXPECT_TRUE(fields.local);
    EXPECT_EQ(fields.target, QStringLiteral("5"));
    EXPECT_EQ(fields.minutes, QStringLiteral("10"));

    loadStep(QStringLiteral("41012200"), fields);
    EXPECT_EQ(fields.kind, StepKind::Special);
    EXPECT_EQ(fields.special, kSpecialBeep);
    EXPECT_EQ(fields.third, 1) << "pitch Medium";
    EXPECT_EQ(fields.action, 0) << "length Short";

    loadStep(QStringLiteral("41050000"), fields);
    // Bit 2 of the command byte marks a single room and bit 0 Disable. 05 has both, so the third
    // list stands on Room 0, whereas 03 lacks bit 2 and means all events.
    EXPECT_EQ(fields.special, kSpecialEventControl);
    EXPECT_EQ(fields.action, 1);
    EXPECT_EQ(fields.third, 1) << "room 0, from bit 2 of byte 1";
    EXPECT_EQ(encodeStep(fields).digits, QStringLiteral("41050000"));

    // The enabled bit is set in FF too, so an empty step has to be recognized apart from that bit.
    loadStep(QStringLiteral("FFFFFFFF"), fields);
    EXPECT_FALSE(fields.enabled) << "an empty step is never enabled";
}

TEST(MacroStep, UnknownCodesKeepTheirFields) {
    MacroStepFields fields = special(kSpecialBeep, 2, 3);
    // Byte 1 = 255: no special command; the command and its lists stay.
    loadStep(QStringLiteral("41FF0000"), fields);
    EXPECT_EQ(fields.special, kSpecialBeep);
    EXPECT_EQ(fields.action, 2);
    EXPECT_EQ(fields.third, 3);
    // Holiday with byte 2 = 2: the command changes (its lists start at "Stop"), the action stays there.
    loadStep(QStringLiteral("41000200"), fields);
    EXPECT_EQ(fields.special, kSpecialHoliday);
    EXPECT_EQ(fields.action, 0);
    EXPECT_EQ(fields.third, 3) << "the hidden third list keeps its choice";

    // Code 7 matches no entry, so index 2 stays, while the room is still taken from the step.
    MacroStepFields scene = instruction("4", 0, 2);
    loadStep(QStringLiteral("01050700"), scene);
    EXPECT_EQ(scene.command, 2) << "command code 7 is none of the editor's";
    EXPECT_EQ(scene.room, QStringLiteral("5"));
}

TEST(MacroStep, StepTextsAreReadLeniently) {
    // The text is read as one number up to the first character that is not hex, then split with
    // the highest byte first. 41G00000 is therefore just 41, in the last byte, while eight clean
    // digits fill all four bytes.
    EXPECT_EQ(bytesOf("41G00000"), (MacroStepBytes{0x00, 0x00, 0x00, 0x41}));
    EXPECT_EQ(bytesOf(""), (MacroStepBytes{0, 0, 0, 0}));
    EXPECT_EQ(bytesOf("0102030405"), (MacroStepBytes{1, 2, 3, 4})) << "only 8 digits";
    EXPECT_EQ(bytesOf("ab"), (MacroStepBytes{0, 0, 0, 0xAB}));

    // In the list a pair is read alone: one that does not start with a hex digit reads as 0.
    const QString data1 = QStringLiteral("4G0Z01X1") + QString(120, QLatin1Char('0'));
    // 4G gives 4, 0Z gives 0, 01 gives 1 and X1 gives 0; a bad character affects only its own
    // pair.
    EXPECT_EQ(macroStepBytes(data1, QString(128, QLatin1Char('0')), 0), (MacroStepBytes{4, 0, 1, 0}));
}

TEST(MacroStep, StepListPadsShortTexts) {
    // Half a macro is 16 steps of 8 digits, 128 in all. Shorter texts are filled with zeros, which
    // read as disabled steps, and longer ones are not cut.
    EXPECT_EQ(paddedMacroHalf(QString()), QString(128, QLatin1Char('0')));
    EXPECT_EQ(paddedMacroHalf(QStringLiteral("01")), QStringLiteral("01") + QString(126, QLatin1Char('0')));
    const QString longer(130, QLatin1Char('1'));
    EXPECT_EQ(paddedMacroHalf(longer), longer);

    QString data2 = paddedMacroHalf(QString());
    // Offset 8 * 15 is the sixteenth step of the second half, which is step 32 of the macro.
    data2.replace(8 * 15, 8, QStringLiteral("21005A00"));
    const QStringList lines = macroStepLines(paddedMacroHalf(QStringLiteral("010C0400")), data2);
    ASSERT_EQ(lines.size(), kStepListLines);
    EXPECT_EQ(lines[0], QStringLiteral("1 - Ro:12  Ch:All  Scene 2"));
    EXPECT_EQ(lines[1], QStringLiteral("2 - Disabled"));
    EXPECT_EQ(lines[31], QStringLiteral("32 - Delay 90s"));
    // Two closing lines without a step number follow the 32 steps.
    EXPECT_EQ(lines[32], QStringLiteral("      - ---- Pause ----"));
    EXPECT_EQ(lines[33], QStringLiteral("      - Goto Step 1"));
}

TEST(MacroStep, SpecialListsFollowTheCommand) {
    EXPECT_EQ(specialActionEntries(kSpecialHoliday), (QStringList{"Stop", "Start"}));
    EXPECT_EQ(specialActionEntries(kSpecialBeep), (QStringList{"Short", "Medium", "Long", "V Long"}));
    EXPECT_EQ(specialThirdEntries(kSpecialBeep), (QStringList{"High", "Medium", "Low", "V Low"}));
    const QStringList rooms = specialThirdEntries(kSpecialEventControl);
    // All Events and rooms 0 to 255 make 257 entries, so a room's index is its number plus one.
    ASSERT_EQ(rooms.size(), 257);
    EXPECT_EQ(rooms.first(), QStringLiteral("All Events"));
    EXPECT_EQ(rooms[1], QStringLiteral("Room 0"));
    EXPECT_EQ(rooms.last(), QStringLiteral("Room 255"));
    EXPECT_EQ(specialActionEntries(-1), QStringList{"Default"});
    EXPECT_TRUE(specialThirdEntries(kSpecialHoliday).isEmpty());

    MacroStepFields fields;
    // A change to Beep puts both lists on entry 1. Choosing it again is no change, so the action
    // set to 3 below survives.
    chooseSpecial(fields, kSpecialBeep);
    EXPECT_EQ(fields.action, 1);
    EXPECT_EQ(fields.third, 1);
    fields.action = 3;
    chooseSpecial(fields, kSpecialBeep);
    EXPECT_EQ(fields.action, 3) << "choosing the same command refills nothing";
}
