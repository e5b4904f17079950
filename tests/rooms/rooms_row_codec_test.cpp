/*
 * Checks how the texts stored for a room turn into numbers and choices, and how these are written
 * back. Levels and flag masks take one character each, a Windows-1252 code less an offset, while
 * fade rates and channel types are pairs of hex digits. Reading and writing are not always mirror
 * images: texts of an unexpected length and values outside a list are padded, cut, refused or kept
 * by rules that differ from field to field. Levels, fade rates and flags are also converted to
 * module values, with scales and rounding of their own.
 */
#include "rooms_row_codec.h"

#include <gtest/gtest.h>

using namespace kestal::rooms;

namespace {

// 15 level characters from a text of ASCII levels plus the code-page characters given.
QString levelsText(std::initializer_list<int> levels) {
    QString text;
    for (int level : levels)
        text.append(sceneLevelCharacter(level));
    return text;
}

// 100 % is code 32 + 100 = 132, which Windows-1252 maps to U+201E; a plain cast of 132 to QChar
// would give a control character.
const QChar k100Percent(0x201E);  // Windows-1252 code 132

}  // namespace

TEST(SceneLevels, ReadAndWrittenAsCode32PlusPercent) {
    SceneLevels levels{};
    // Multiples of 7 give each channel a level of its own, so swapped channels would show. The
    // last two are then set to 96 and 100, whose codes 128 and 132 differ between Windows-1252 and
    // Latin-1.
    for (int c = 0; c < kRoomChannels; ++c)
        levels[c] = c * 7;
    levels[14] = 100;
    levels[13] = 96;
    const QString text = encodeSceneLevels(levels);
    EXPECT_EQ(text.size(), 15);
    EXPECT_EQ(text[0], QLatin1Char(' '));
    EXPECT_EQ(text[14], k100Percent);
    EXPECT_EQ(text[13], QChar(0x20AC));  // code 128
    EXPECT_EQ(decodeSceneLevels(text), levels);
    EXPECT_EQ(decodeSceneLevels(QStringLiteral("DDDDDDDDDDDDDDD"))->at(0), 36);
}

TEST(SceneLevels, OnlyFifteenCharactersHoldLevels) {
    const QString fourteen(14, QLatin1Char('D'));
    const QString sixteen(16, QLatin1Char('D'));
    // A text of the wrong length is refused as a whole and yields no value, so a caller has to
    // test the result before dereferencing it.
    EXPECT_FALSE(decodeSceneLevels(fourteen));
    EXPECT_FALSE(decodeSceneLevels(sixteen));
    EXPECT_FALSE(decodeSceneLevels(QString()));
    // The report reads the first 15 of a longer text, and nothing of a shorter one.
    EXPECT_EQ(decodeReportSceneLevels(sixteen)->at(14), 36);
    EXPECT_FALSE(decodeReportSceneLevels(fourteen));
}

TEST(SceneLevels, CharactersOutsideTheLevelsAreKeptInRange) {
    // Below code 32, above code 132, and a character the code page lacks ('?', 31 %).
    const QString text =
        QStringLiteral("\x01") + QChar(0x00FF) + QChar(0x4E2D) + QString(12, QLatin1Char(' '));
    // Codes 1 and 255 would be -31 % and 223 % and are clamped to 0 and 100. The third character
    // becomes ?, code 63, and 63 - 32 = 31.
    const SceneLevels levels = *decodeSceneLevels(text);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[1], 100);
    EXPECT_EQ(levels[2], 31);
}

TEST(SceneLevels, ModuleValuesRoundHalvesToEven) {
    // Percent × 2.55: 10 gives 25.5 and goes to 26, 30 gives 76.5 and goes to 76. In double
    // arithmetic 50 × 2.55 and 90 × 2.55 fall just below 127.5 and 229.5, which agrees with 127
    // and 229; computing × 255 / 100 instead would give 128 and 230.
    const std::pair<int, int> cases[] = {{0, 0},    {10, 26},  {30, 76},  {50, 127},
                                         {70, 178}, {90, 229}, {100, 255}};
    for (const auto& [percent, value] : cases)
        EXPECT_EQ(sceneLevelModuleValue(percent), value) << percent;
}

TEST(SceneLevels, BridgeLevelsPadAndStoreOneChannel) {
    // Channels count from 1: both D stay, channel 3 is filled with a space (0 %) and channel 4
    // takes 255 as 100 %. Four characters and 11 spaces make up the 15.
    EXPECT_EQ(withBridgeLevel(QStringLiteral("DD"), 4, 255),
              QStringLiteral("DD ") + k100Percent + QString(11, ' '));
    // 128 / 2.55 is about 50.2 and is stored as 50 %.
    EXPECT_EQ(withBridgeLevel(levelsText({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 1, 128)[0],
              sceneLevelCharacter(50));
    // A longer text keeps its first 15 characters; a channel outside 1 to 15 changes nothing else.
    EXPECT_EQ(withBridgeLevel(QString(20, 'A'), 15, 0), QString(14, 'A') + QLatin1Char(' '));
    EXPECT_EQ(withBridgeLevel(QString(20, 'A'), 16, 0), QString(15, 'A'));
}

TEST(ChannelTypes, ValuesAsTheBridgeReadsThem) {
    // A short text is filled with zeros at the front up to 32 digits, so 0F02 lands in the last
    // two of the 16 entries.
    const auto values = channelTypeValues(QStringLiteral("0F02"));
    EXPECT_EQ(values[14], 0x0F);
    EXPECT_EQ(values[15], 2);
    EXPECT_EQ(values[0], 0);
    // A longer text keeps its last 32 digits; a pair reads up to its first non-hex character.
    const auto longer = channelTypeValues(QStringLiteral("77") + QStringLiteral("1Z") + QString(30, '0'));
    // Cutting the 34 characters to the last 32 removes the 77, so the first pair is 1Z and reads
    // as 1.
    EXPECT_EQ(longer[0], 1);
    // This reading has no list check: FF comes through as 255, whereas decodeChannelTypes gives no
    // value for it.
    EXPECT_EQ(channelTypeValues(QStringLiteral("FF")).back(), 255);
}

TEST(FadeRates, BuiltInStringReadsAsTheWindowsPositions) {
    const FadeValues bytes = *decodeFadeRateBytes(QString::fromLatin1(kBuiltInFadeRates));
    EXPECT_EQ(bytes, (FadeValues{0x14, 0x33, 0xCF, 0x33, 0x94}));
    FadeValues positions{};
    // Bytes and positions share the order of kFadeParameterOrder, so one index serves both. Hex 33
    // is 51, and 51 / 2.55 = 20; hex CF is 207, and 207 / 2.55 = 81.2 gives 81.
    for (int i = 0; i < kFadeParameters; ++i)
        positions[i] = fadePositionForEditing(kFadeParameterOrder[i], bytes[i]);
    EXPECT_EQ(positions, (FadeValues{31, 20, 81, 20, 58}));
    // The rounded positions still lead back to the same text: 31 × 255 / 400 = 19.76 goes to 20,
    // hex 14.
    EXPECT_EQ(encodeFadeRates(positions), QStringLiteral("1433CF3394"));
}

TEST(FadeRates, PositionsToBytesRoundHalvesToEven) {
    // Rate 2 × 255 / 400 = 1.275, 6 gives 3.825; Decay 1 × 2.55; 50 % is 127.5 and goes to 128.
    EXPECT_EQ(encodeFadeRates({2, 1, 50, 100, 0}), QStringLiteral("0103"
                                                                  "80"
                                                                  "FF"
                                                                  "00"));
    // Rate runs to 400 where the other positions stop at 100; its top value still fits one byte.
    EXPECT_EQ(encodeFadeRates({400, 0, 0, 0, 0}).left(2), QStringLiteral("FF"));
}

TEST(FadeRates, ReadBackAndModuleValues) {
    struct Case {
        FadeParameter parameter;
        int byte;
        int editing;
        int programming;
        int moduleValue;  // from the programming position
    };
    const Case cases[] = {
        {FadeParameter::Rate, 0xFF, 400, 400, 255},
        {FadeParameter::Decay, 0xFF, 100, 100, 200},
        {FadeParameter::Acceleration, 0xFF, 100, 100, 212},
        {FadeParameter::StartRate, 0xFF, 100, 100, 53},
        {FadeParameter::MaxRate, 0xFF, 100, 100, 53},
        {FadeParameter::Rate, 0, 0, 0, 1},
        {FadeParameter::Decay, 0, 0, 0, 0},
        {FadeParameter::StartRate, 0, 0, 0, 1},
        // The two readings differ for Rate: 7.84 × 4 + 0.5 against round(7.84) × 4.
        {FadeParameter::Rate, 0x14, 31, 32, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(fadePositionForEditing(c.parameter, c.byte), c.editing);
        EXPECT_EQ(fadePositionForProgramming(c.parameter, c.byte), c.programming);
        // Computed from the programming position, so byte hex 14 gives 21 from position 32, not
        // from the 31 used for editing. Full scale differs by parameter (255, 200, 212, 53), and
        // at position 0 Rate and StartRate still give 1 while Decay gives 0.
        EXPECT_EQ(fadeModuleValue(c.parameter, c.programming), c.moduleValue);
    }
    // Paired by index with kFadeParameterOrder, so a change to that order has to move these
    // addresses along with it.
    const int addresses[] = {34, 36, 50, 48, 40};
    for (int i = 0; i < kFadeParameters; ++i)
        EXPECT_EQ(fadeModuleAddress(kFadeParameterOrder[i]), addresses[i]);
}

TEST(FadeRates, ChannelFallsBackToTheRoomThenToNone) {
    const QString room = QStringLiteral("0102030405");
    const QString channel = QStringLiteral("AABBCCDDEE");
    // The channel's own rates win. The word Default and an empty text both hand over to the room,
    // and with nothing there either the result is empty, not the built-in rates.
    EXPECT_EQ(effectiveFadeRates(channel, room), channel);
    EXPECT_EQ(effectiveFadeRates(QStringLiteral("Default"), room), room);
    EXPECT_EQ(effectiveFadeRates(QString(), room), room);
    EXPECT_FALSE(effectiveFadeRates(QStringLiteral("Default"), QString()));
    // Editing needs positions to start from, so the built-in rates step in here once the room's
    // three-character text proves unusable too.
    EXPECT_EQ(fadeRatesForEditing(QStringLiteral("Default"), QStringLiteral("123")),
              QStringLiteral("1433CF3394"));
    // A ten-character text that is no hex reads its pairs by their leading digits.
    EXPECT_EQ(decodeFadeRateBytes(QStringLiteral("1G-1zzFF0a")), (FadeValues{1, 0, 0, 255, 10}));
    EXPECT_FALSE(decodeFadeRateBytes(QStringLiteral("1433CF33")));
}

TEST(RoomFlags, EmptyTextIsTheDefaultAndShortTextsReadZero) {
    const QString flags = roomFlagsOrDefault(QString());
    const FlagBoxes boxes = decodeFlagBoxes(flags);
    // The default sets the second block of 16 flags, the group commands, and leaves the other
    // boxes clear.
    for (int box = 0; box < kFlagBoxes; ++box)
        EXPECT_EQ(boxes[box], box >= 16 && box < 32 ? 1 : 0) << box;
    // A text with at least one character gets no defaults: positions past its end read 0, in the
    // group block as well.
    const FlagBoxes shortBoxes = decodeFlagBoxes(QStringLiteral("1"));
    EXPECT_EQ(shortBoxes[0], 1);
    EXPECT_EQ(shortBoxes[1], 0);
    EXPECT_EQ(flagMask(QStringLiteral("1"), FlagGroup::Direct, 15), 0);
}

TEST(RoomFlags, BoxesShowPartialMasksGrayed) {
    QString flags(64, QLatin1Char('0'));
    // A mask is the character's code less 48, so "3" is mask 3 and code 159 is 111. A space would
    // come to -16 and counts as 0.
    flags[3] = QLatin1Char('3');   // ignore all and Off: grayed
    flags[17] = QChar(0x0178);     // code 159: mask 111
    flags[20] = QLatin1Char(' ');  // below "0": clear
    const FlagBoxes boxes = decodeFlagBoxes(flags);
    EXPECT_EQ(boxes[3], kFlagGrayed);
    EXPECT_EQ(boxes[17], kFlagGrayed);
    EXPECT_EQ(boxes[20], kFlagClear);
    // The text is made of blocks of 16: house flags start at position 0 and group flags at 16, so
    // position 17 is group entry 1.
    EXPECT_EQ(flagMask(flags, FlagGroup::House, 3), 3);
    EXPECT_EQ(flagMask(flags, FlagGroup::Group, 1), 111);
    EXPECT_EQ(flagMask(flags, FlagGroup::Group, 4), 0);
}

TEST(RoomFlags, WritingBoxesKeepsTheMaskOfAGrayedBox) {
    QString flags = QStringLiteral("0300");
    FlagBoxes boxes{};
    boxes[0] = kFlagChecked;
    boxes[1] = kFlagGrayed;
    boxes[2] = kFlagChecked;
    // The old text is an input because a grayed box cannot say which mask it stands for: position
    // 1 keeps its 3, the checked boxes become 1 and the clear ones 0. The four characters are
    // filled up to 64 with zeros.
    const QString written = encodeFlagBoxes(flags, boxes);
    EXPECT_EQ(written.size(), 64);
    EXPECT_EQ(written.left(4), QStringLiteral("1310"));
    EXPECT_EQ(written.mid(48), QString(16, QLatin1Char('0')));
    // The direct row, beyond the boxes, keeps what it holds.
    EXPECT_EQ(encodeFlagBoxes(QString(63, '0') + QLatin1Char('5'), FlagBoxes{}).right(1),
              QStringLiteral("5"));
}

TEST(RoomFlags, MasksAndModuleBytes) {
    // The direct block starts at position 48, so entry 2 is position 50, and mask 100 is stored as
    // code 48 + 100 = 148.
    EXPECT_EQ(withFlagMask(QString(), FlagGroup::Direct, 2, 100).at(50), QChar(0x201D));  // code 148
    EXPECT_EQ(flagMaskOf(flagCharacter(127)), 127);
    struct Case {
        FlagGroup group;
        int mask;
        int byte;
    };
    // The expected bytes are the mask shifted right by one, with the lowest mask bit moved to 128
    // for House and 64 for Group and dropped for Direct. House 3 is 1 + 128 = 129, House 126 has
    // that bit clear and gives 63, and Direct 1 gives 0.
    const Case cases[] = {{FlagGroup::House, 3, 129},   {FlagGroup::Group, 3, 65},
                          {FlagGroup::Direct, 3, 1},    {FlagGroup::House, 126, 63},
                          {FlagGroup::Group, 127, 127}, {FlagGroup::Direct, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ignoreModuleByte(c.group, c.mask), c.byte) << c.mask;
}

TEST(PowerUp, DigitsSelectWithinEachList) {
    // Entry 0 is the room's own digit and entries 1 to 15 are the channels; only entry 0 may hold
    // A, index 10.
    const auto perChannel = decodePowerUp(QStringLiteral("A555555555555555"));
    EXPECT_EQ(perChannel[0], 10);
    EXPECT_EQ(perChannel[1], 5);
    // A channel digit "A" (the room's own choice) and "F" leave the list as it is; "z" and a missing
    // digit read as 0.
    const auto odd = decodePowerUp(QStringLiteral("FAz"));
    EXPECT_FALSE(odd[0]);
    EXPECT_FALSE(odd[1]);
    EXPECT_EQ(odd[2], 0);
    EXPECT_EQ(odd[15], 0);
}

TEST(PowerUp, ListsWithoutAChoiceKeepTheirDigit) {
    std::array<int, kRoomEntries> choices;
    choices.fill(5);
    choices[0] = 10;
    choices[1] = -1;
    choices[2] = 9;
    // The -1 in entry 1 stands for no choice and lets the stored F through, so a digit the list
    // cannot show survives saving. Entry 2 had no stored digit and is written from its choice.
    EXPECT_EQ(encodePowerUp(choices, QStringLiteral("AF")), QStringLiteral("AF95555555555555"));
    choices[1] = -1;
    // With no stored digit to keep, an entry without a choice is written as 0.
    EXPECT_EQ(encodePowerUp(choices, QString()).left(3), QStringLiteral("A09"));
}

TEST(PowerUp, ValueTextsAndTheChoiceThatApplies) {
    const char* const texts[] = {"5", " 1", " 2", " 3", " 4", "255", "191", "127", "64", "0"};
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(powerUpValueText(index), QString::fromLatin1(texts[index])) << index;
    // Index 10, per channel, is valid as a room choice but has no value text, so the result must
    // be tested before use.
    EXPECT_FALSE(powerUpValueText(10));
    EXPECT_FALSE(powerUpValueText(-1));
    std::array<int, kRoomEntries> choices;
    choices.fill(7);
    choices[0] = 2;
    // The room's choice overrides the channel's 7 until the room is set to per channel.
    EXPECT_EQ(effectivePowerUp(choices, 5), 2);
    choices[0] = kPowerUpPerChannel;
    EXPECT_EQ(effectivePowerUp(choices, 5), 7);
}

TEST(ChannelTypes, ReaderPadsAtTheFrontWriterAtTheEnd) {
    const auto types = decodeChannelTypes(QStringLiteral("0203"));
    EXPECT_EQ(types[0], 0);
    EXPECT_EQ(types[14], 2);
    EXPECT_EQ(types[15], 3);
    // The writer fills at the end: entry 3 goes after six zeros. The digits of a short text
    // therefore belong to the first entries when writing but to the last ones when reading.
    EXPECT_EQ(withChannelType(QString(), 3, 2),
              QStringLiteral("000000") + QStringLiteral("02") + QString(24, '0'));
    EXPECT_EQ(withChannelType(QString(40, QLatin1Char('1')), 0, 6).size(), 32);
    // A type of -1 is stored as FF, which the reader reports as no value.
    EXPECT_EQ(withChannelType(QStringLiteral("0102"), 1, -1), QStringLiteral("01FF") + QString(28, '0'));
}

TEST(ChannelTypes, PairsOutsideTheListAreIgnored) {
    // All 32 digits are given, so no padding shifts the pairs and the indexes below match the
    // order written here.
    const auto types = decodeChannelTypes(QStringLiteral("06") + QStringLiteral("06") + QStringLiteral("FF") +
                                          QString(26, QLatin1Char('0')));
    EXPECT_EQ(types[0], 6);  // "Per Channel" is the room's only
    EXPECT_FALSE(types[1]);
    EXPECT_FALSE(types[2]);
    EXPECT_EQ(types[3], 0);
}

TEST(ChannelEnable, MaskBothWays) {
    // 32769 is 32768 + 1: the lowest bit disables channel 1 and the top bit is the remote flag. A
    // set bit means disabled, the reverse of channelEnabled.
    const ChannelEnable enable = decodeChannelEnable(QStringLiteral(" 32769"));
    EXPECT_FALSE(enable.channelEnabled[1]);
    for (int c = 2; c <= kRoomChannels; ++c)
        EXPECT_TRUE(enable.channelEnabled[c]) << c;
    EXPECT_TRUE(enable.notOnSmartRemote);
    ChannelEnable written;
    written.channelEnabled.fill(true);
    written.channelEnabled[1] = written.channelEnabled[3] = false;
    written.notOnSmartRemote = true;
    // Channels 1 and 3 give 1 + 4, and the remote flag adds 32768, which makes 32773. The text
    // starts with a space.
    EXPECT_EQ(encodeChannelEnable(written), QStringLiteral(" 32773"));
    EXPECT_EQ(channelEnableMask(QString()), 0);
    // Only the low 16 bits count, so -1 sets the whole mask, while an empty text is 0 and disables
    // nothing.
    EXPECT_EQ(channelEnableMask(QStringLiteral("-1")), 0xFFFF);
}

TEST(RoomTypeAndSceneOptions, StoredValuesSelectTheirChoice) {
    struct Case {
        const char* text;
        std::optional<int> roomType;
        std::optional<int> sceneOption;
    };
    // The same text goes through both decoders because their lists differ: 15 and 3 are both scene
    // choice 3 but no room type. An empty text is choice 0 in both.
    const Case cases[] = {{"", 0, 0},
                          {" 2", 2, 2},
                          {"15", std::nullopt, 3},
                          {"3", std::nullopt, 3},
                          {"7", std::nullopt, std::nullopt},
                          {"-1", std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeRoomType(QString::fromLatin1(c.text)), c.roomType);
        EXPECT_EQ(decodeSceneOptions(QString::fromLatin1(c.text)), c.sceneOption);
    }
    EXPECT_EQ(encodeRoomType(1), QStringLiteral(" 1"));
    EXPECT_EQ(encodeSceneOptions(2), QStringLiteral(" 2"));
    // Choice 3 is written as 15, so a stored 3 is read as the same choice but comes back as a
    // different text. One-digit values get a leading space and 15 does not.
    EXPECT_EQ(encodeSceneOptions(3), QStringLiteral("15"));
}
