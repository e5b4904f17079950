// Bridge macro steps: the editor's values to the 12 stored bytes and back, the step list's lines and
// the stored text's normalisation.
#include "bridge_macro_step.h"
#include "bridge_action.h"
#include "bridge_memory_map.h"
#include "common/macro_step_texts.h"
#include "database/room_map.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

namespace ba = bridge_action;
namespace bm = bridge_macro;

// An ActionChoice holds a position in this list, not an action code. Tests look positions up with
// positionOfCode, and encodeInstruction goes back from position to code, so both must use the same
// list.
const QList<ba::ActionEntry> kEntries = ba::offeredActions(ba::Editor::Macro, {});

// Instructions are encoded in two stages: encodeAction makes the action's bytes from the choice,
// and encodeStep puts the flags byte before them. choice.action must be a valid position in
// kEntries. The other kinds need no action, so their tests call encodeStep directly with empty
// values.
bm::StepEncoding encodeInstruction(const bm::StepFields& fields, const ba::ActionChoice& choice) {
    const QByteArray action = ba::encodeAction(choice, kEntries, ba::Editor::Macro, {});
    return bm::encodeStep(fields, action, choice, kEntries[choice.action].code);
}

// Only the kind and the enabled flag are set; the boxes keep the defaults of StepFields until a
// test fills them.
bm::StepFields fieldsOf(bm::StepKind kind, bool enabled = true) {
    bm::StepFields fields;
    fields.kind = kind;
    fields.enabled = enabled;
    return fields;
}

TEST(BridgeMacroStep, TheThreeExamplesEncodeAndDecodeBothWays) {
    // Scene 3 in room 4, all channels, default fade.
    ba::ActionChoice scene;
    scene.room = 4;
    scene.action = ba::positionOfCode(kEntries, ba::SetScene);
    scene.subAction = 3;
    scene.check = true;
    const bm::StepEncoding encoded = encodeInstruction(fieldsOf(bm::StepKind::Instruction), scene);
    // Byte 0 holds the flags, with 0x01 for enabled. Byte 2 is the room, 4, and byte 6 the scene,
    // 3.
    EXPECT_EQ(encoded.digits, "011804003101030000000000");
    EXPECT_FALSE(encoded.failed);
    const QByteArray bytes = bm::stepBytes(encoded.digits);
    const bm::StepFields decoded = bm::decodeStep(bytes);
    EXPECT_TRUE(decoded.enabled);
    EXPECT_EQ(decoded.kind, bm::StepKind::Instruction);
    // The action starts after the flags byte, so that byte is taken off before decodeAction sees
    // the rest.
    const ba::ActionChoice shown = ba::decodeAction(bytes.mid(1), kEntries, ba::Editor::Macro, {});
    EXPECT_EQ(shown.room, 4);
    EXPECT_EQ(shown.action, scene.action);
    EXPECT_EQ(shown.subAction, 3);
    EXPECT_TRUE(shown.check);

    // A delay of 90 seconds.
    bm::StepFields delay = fieldsOf(bm::StepKind::PauseDelay);
    delay.minutes = QStringLiteral("1");
    delay.seconds = QStringLiteral("30");
    // Flags 0x21 are 0x20 for a pause and 0x01 for enabled. The duration is one count of seconds,
    // low byte first in bytes 2 and 3: 60 + 30 = 90 = 0x5A.
    EXPECT_EQ(bm::encodeStep(delay, {}, {}, 0).digits, "21005A000000000000000000");
    const bm::StepFields delayShown =
        bm::decodeStep(bm::stepBytes(QStringLiteral("21005A000000000000000000")));
    EXPECT_EQ(delayShown.kind, bm::StepKind::PauseDelay);
    // The boxes are worked out again from the total, so the 1 typed as minutes returns as 01 and
    // the hours, not set above, as 00.
    EXPECT_EQ(QStringList({delayShown.hours, delayShown.minutes, delayShown.seconds}),
              QStringList({"00", "01", "30"}));
    EXPECT_FALSE(delayShown.pauseMacro);
    EXPECT_FALSE(delayShown.timeout);

    // A Local jump to step 5, macro box 1.
    bm::StepFields jump = fieldsOf(bm::StepKind::Goto);
    jump.local = true;
    jump.gotoStep = QStringLiteral("5");
    jump.gotoMacro = QStringLiteral("1");
    // Flags 0x05 are 0x04 for a jump and 0x01 for enabled, and 0x80 in byte 1 means Local. The
    // macro is stored counted from 0, so box 1 becomes 00 in byte 4, but the step is stored as
    // shown, 05 in byte 5.
    EXPECT_EQ(bm::encodeStep(jump, {}, {}, 0).digits, "058000000005000000000000");
    const bm::StepFields jumpShown =
        bm::decodeStep(bm::stepBytes(QStringLiteral("058000000005000000000000")));
    EXPECT_EQ(jumpShown.kind, bm::StepKind::Goto);
    EXPECT_TRUE(jumpShown.local);
    // Decoded targets are padded with a space to two characters.
    EXPECT_EQ(jumpShown.gotoStep, " 5");
    EXPECT_EQ(jumpShown.gotoMacro, " 1");
}

// Decoding and encoding again does not have to give the same bytes: targets out of range are
// limited, and what StepFields does not carry is lost. The targets 63FF, for example, mean macro
// 100 and step 255 and come back as 3B20, macro 60 and step 32.
TEST(BridgeMacroStep, StepsSurviveDecodingAndEncodingAgain) {
    const struct {
        const char* digits;
        const char* again;
    } cases[] = {
        {"058000000020000000000000", "058000000020000000000000"},  // Local jump to step 32, not 31
        {"04000000FF01000000000000", "040000003B01000000000000"},  // beyond macro 60 shows 60
        {"0500000063FF000000000000", "050000003B20000000000000"},  // both targets limited
        {"230310270000000000000000", "210310270000000000000000"},  // 10000 s; the deleted bit goes
        {"41AABBCCDDEEFF0011223344", "410000000000000000000000"},  // Special keeps only its flags
        {"020000000000000000000000", "000000000000000000000000"},  // the deleted mark is not kept
    };
    for (const auto& c : cases) {
        const QString digits = QString::fromLatin1(c.digits).left(bm::kStepDigits);
        const bm::StepFields fields = bm::decodeStep(bm::stepBytes(digits));
        EXPECT_EQ(bm::encodeStep(fields, {}, {}, 0).digits, QString::fromLatin1(c.again)) << c.digits;
    }
}

// The three boxes are added up before the limits apply: -1 hour and 5 seconds make -3595, which
// becomes 0, and 25 hours become 0xFFFF. In the last case 2 minutes are 120 seconds, 0x78, stored
// as 7800.
TEST(BridgeMacroStep, ThePauseIsLimitedTo65535SecondsAndShownAsHoursMinutesSeconds) {
    const struct {
        const char* hours;
        const char* minutes;
        const char* seconds;
        const char* digits;
    } cases[] = {
        {"25", "0", "0", "2000FFFF0000000000000000"},   // 90000 s
        {"-1", "0", "5", "200000000000000000000000"},   // below 0
        {"x", "1.5", "0", "200078000000000000000000"},  // not a number is 0; 1.5 min rounds to 2
    };
    for (const auto& c : cases) {
        // A disabled step, so the flags byte is 20 and not 21.
        bm::StepFields pause = fieldsOf(bm::StepKind::PauseDelay, false);
        pause.hours = QString::fromLatin1(c.hours);
        pause.minutes = QString::fromLatin1(c.minutes);
        pause.seconds = QString::fromLatin1(c.seconds);
        EXPECT_EQ(bm::encodeStep(pause, {}, {}, 0).digits, QString::fromLatin1(c.digits)) << c.hours;
    }
    const bm::StepFields shown = bm::decodeStep(bm::stepBytes(QStringLiteral("2000FFFF0000000000000000")));
    // 65535 is 18 * 3600 + 12 * 60 + 15.
    EXPECT_EQ(QStringList({shown.hours, shown.minutes, shown.seconds}), QStringList({"18", "12", "15"}));
}

// Several kind bits can be set at once, and the first match decides: 0x04, then 0x20, then 0x40.
// 0x45 has the first and the last and is a Goto; 0x9B has none of the three, so it is an
// Instruction whatever its other bits say.
TEST(BridgeMacroStep, GotoComesBeforePauseBeforeSpecial) {
    const struct {
        int flags;
        bm::StepKind kind;
    } cases[] = {{0x25, bm::StepKind::Goto},    {0x61, bm::StepKind::PauseDelay},
                 {0x41, bm::StepKind::Special}, {0x01, bm::StepKind::Instruction},
                 {0x45, bm::StepKind::Goto},    {0x9B, bm::StepKind::Instruction}};
    for (const auto& c : cases)
        EXPECT_EQ(bm::kindOf(c.flags), c.kind) << c.flags;
}

TEST(BridgeMacroStep, MacroControlCarriesTheLocalFlagAndAnEmptyListIsAnError) {
    ba::ActionChoice control;
    control.room = 300;
    control.action = ba::positionOfCode(kEntries, ba::MacroControl);
    control.subAction = 1;
    control.boxType = 4;
    control.subSelect = 2;  // raised to the first macro
    control.fromStep = 0;
    control.toStep = 31;
    const bm::StepEncoding encoded = encodeInstruction(fieldsOf(bm::StepKind::Instruction), control);
    // 152 is 128 for Local plus the 24 that a scene step carries in this byte; room 300 adds 1
    // here and leaves 44, 0x2C, in byte 2. The macro range was given as 4 to 2, and its end is
    // raised so that it does not run backwards, hence 04 04.
    EXPECT_EQ(encoded.digits, "01992C002C010404001F0000");  // byte 1 = 152 + room bits 8-9
    EXPECT_FALSE(encoded.failed);
    // Macros and steps are stored from 0 and listed from 1: 4 becomes 5, and 0 to 31 becomes 1 to
    // 32.
    EXPECT_EQ(bm::stepListLine(3, bm::stepBytes(encoded.digits)),
              "Step  3  Local Macro  5 to  5 Step  1 to  32 Enable");

    ba::ActionChoice scene;
    scene.action = ba::positionOfCode(kEntries, ba::SetScene);
    // -1 is the current index of a combo box with nothing selected, so this stands for no scene
    // chosen.
    scene.subAction = -1;
    const bm::StepEncoding failed = encodeInstruction(fieldsOf(bm::StepKind::Instruction), scene);
    // Digits are still produced on failure, so a caller has to look at failed before it stores
    // them.
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.digits.mid(12, 2), "00") << "the scene byte keeps 0";
}

// The flags decide the line first. 02 alone reads Deleted, but 03, enabled and deleted, is listed
// as the instruction it holds. For a pause, byte 1 tells the variants apart: 03 is a pause with a
// timeout, 01 a pause without one, 02 a plain delay. A level byte of 0x80 is 128 of 255, shown as
// 50%.
TEST(BridgeMacroStep, TheStepListNamesEachKind) {
    gRoomNames[4] = QStringLiteral("Lounge");
    // A name made of spaces counts as no name, so channel 2 is listed by its number alone.
    gChannelNames[4][2] = QStringLiteral("   ");
    gChannelNames[4][3] = QStringLiteral("Lamp");
    const struct {
        const char* digits;
        const char* line;
    } cases[] = {
        {"011804003101030000000000", "Step  1  Ro: 4 (Lounge) Ch: 0  Scene: 3"},
        {"011804033100000000000000", "Step  1  Ro: 4 (Lounge) Ch: 3  (Lamp) OFF"},
        {"011805023400800000000000", "Step  1  Ro: 5 Ch: 2  Level: 50%"},
        {"011804023400800000000000", "Step  1  Ro: 4 (Lounge) Ch: 2  Level: 50%"},
        {"020000000000000000000000", "Step  1 Deleted"},
        {"000000000000000000000000", "Step  1 Disabled"},
        {"031804003101030000000000", "Step  1  Ro: 4 (Lounge) Ch: 0  Scene: 3"},
        {"050000000305000000000000", "Step  1  Goto Macro  4 Step  5"},
        {"058000000305000000000000", "Step  1  Goto Step  5"},
        {"21035A000000000000000000", "Step  1  Pause +Timeout  90s"},
        {"21015A000000000000000000", "Step  1  Pause"},
        {"21025A000000000000000000", "Step  1  Delay: 90"},
        {"410000000000000000000000", "Step  1  Ro: 0 Ch: 0 "},
        {"011400003201000500000000", "Step  1  Ro: 0 Ch: 0 "},
        {"0120000040010A0000010300", "Step  1 Linn DS\u00AE: play "},
        {"0124000040000A0000010600", "Step  1 Sonos\u00AE: Set Volume = 0%"},
        {"010C00002B0032000000000000", "Step  1  Ro: 0 Ch: 0  Beep"},
        {"01080000FF0000000000000000", "Step  1  Ro: 0 Ch: 0  No Action"},
    };
    for (const auto& c : cases) {
        // Cuts the digits to the 24 of one step; two of the rows are written with 26.
        const QString digits = QString::fromLatin1(c.digits).left(bm::kStepDigits);
        EXPECT_EQ(bm::stepListLine(1, bm::stepBytes(digits)), QString::fromUtf8(c.line)) << c.digits;
    }
    // The name tables are global, and names left in them would change the lines that other tests
    // expect.
    gRoomNames[4].clear();
    gChannelNames[4][2].clear();
    gChannelNames[4][3].clear();
}

TEST(BridgeMacroStep, TheStoredTextIsNormalisedBeforeItIsListed) {
    // An empty text becomes a full macro of 32 steps, 768 digits. The list then has two lines more
    // than there are steps, and these are not stored.
    const QStringList empty = bm::stepListLines(bm::padMacroImage(QString()));
    ASSERT_EQ(empty.size(), bm::kListLines);
    EXPECT_EQ(empty[0], "Step  1 Disabled");
    EXPECT_EQ(empty[31], "Step  32 Disabled");
    EXPECT_EQ(empty[32], kPauseFixedLine);
    EXPECT_EQ(empty[33], kGotoFixedLine);

    const QString step = QStringLiteral("058000000005000000000000");
    // The leading txtMacro is dropped, and the 24 digits left are filled up with 744 zeros to 768.
    // The text in the next check is twice as long and is cut.
    EXPECT_EQ(bm::padMacroImage(QStringLiteral("txtMacro") + step), step + QString(744, QLatin1Char('0')));
    EXPECT_EQ(bm::padMacroImage(QString(1536, QLatin1Char('1'))), QString(768, QLatin1Char('1')));
    // Steps count from 1 here, and the text is padded first, so step 32 can be set even in an
    // empty one.
    EXPECT_EQ(bm::withStepDigits(QString(), 32, step).right(24), step);

    const QString erased(24, QLatin1Char('F'));
    const QString mixed = QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFF0");
    // A step counts as erased only if its 24 digits are all F. One other digit, as in mixed, keeps
    // it unchanged.
    EXPECT_EQ(bm::clearErasedSteps(erased + mixed + erased),
              QString(24, QLatin1Char('0')) + mixed + QString(24, QLatin1Char('0')));

    // A step text is exactly 24 hex digits, in either case.
    EXPECT_TRUE(bm::isStepText(QStringLiteral("0180abcdef0000000000000A")));
    EXPECT_FALSE(bm::isStepText(step + QLatin1Char('0')));
    EXPECT_FALSE(bm::isStepText(step.left(23) + QLatin1Char('G')));
}

// Macros follow each other at 6 blocks apiece, so macro 60 starts 59 * 6 = 354 blocks after the
// first: 40 + 354 = 394, and 136 + 354 + 5 = 495 for the last block of the older layout.
TEST(BridgeMacroStep, MacrosLieWhereTheFirmwareKeepsThem) {
    EXPECT_EQ(bridge_memory::macroArea(1, 10202).firstBlock, 136);
    EXPECT_EQ(bridge_memory::macroArea(1, 10202).lastBlock(), 141);
    EXPECT_EQ(bridge_memory::macroArea(1, 10203).firstBlock, 40);
    EXPECT_EQ(bridge_memory::macroArea(60, 10203).firstBlock, 394);
    EXPECT_EQ(bridge_memory::macroArea(60, 10202).lastBlock(), 495);
}

}  // namespace
}  // namespace kestal::test
