// Dimming profiles: the stored curve text, the read-only rule, interpolation, smoothing and the bytes
// of an upload, against hand-computed tables.
#include "profile_curve.h"

#include "common/number_text.h"
#include "common/windows1252.h"

#include <gtest/gtest.h>

using namespace kestal::radio;
using kestal::roundHalfEven;

namespace {

ProfileCurve flatCurve(double level) {
    ProfileCurve curve{};
    curve.fill(level);
    return curve;
}

// Smoothing leaves fractional levels, so a curve is rounded half to even, the way it is stored,
// before it is compared with a table of whole numbers.
QList<int> rounded(const ProfileCurve& curve) {
    QList<int> levels;
    for (double level : curve)
        levels << int(roundHalfEven(level));
    return levels;
}

}  // namespace

TEST(ProfileCurveTest, TheSeededLinearTextReadsAsItsLevelsAndWritesBackTheSame) {
    QString linear;
    // A stored character is the Windows-1252 character with code 32 + level. Point 2 is 100 / 63 =
    // 1.59, so level 2 and code 34. Points 62 to 64 have levels 97, 98 and 100, so codes 129, 130
    // and 132, and the last two of these lie outside Latin-1 once converted.
    for (int i = 1; i <= 64; ++i)
        linear += kestal::windows1252ToUnicode(uchar(32 + roundHalfEven((i - 1) * 100.0 / 63)));
    ASSERT_EQ(linear.right(3), QString::fromUtf16(u"\u0081\u201A\u201E"));
    const auto curve = decodeProfileCurveText(linear);
    ASSERT_TRUE(curve);
    EXPECT_EQ((*curve)[0], 0);
    EXPECT_EQ((*curve)[1], 2);
    EXPECT_EQ((*curve)[61], 97);
    EXPECT_EQ((*curve)[63], 100);
    EXPECT_EQ(encodeProfileCurveText(*curve), linear);
}

TEST(ProfileCurveTest, AnyOtherLengthHoldsNoCurveAndTheDefaultIsStoredRounded) {
    // A curve text must have exactly 64 characters. These have 0, 10 and 65, and each gives no
    // curve at all rather than a cut or padded one.
    for (const QString& text : {QString(), QStringLiteral("updateList"), QString(65, QLatin1Char('A'))})
        EXPECT_FALSE(decodeProfileCurveText(text)) << text.size();
    const ProfileCurve fallback = defaultProfileCurve();
    // The default level of point p is p * 100 / 64, kept as a fraction until it is stored. Storing
    // rounds halves to even: point 8 is 12.5 and becomes 12, while point 24 is 37.5 and becomes
    // 38.
    EXPECT_DOUBLE_EQ(fallback[0], 1.5625);
    EXPECT_DOUBLE_EQ(fallback[7], 12.5);
    const auto stored = decodeProfileCurveText(encodeProfileCurveText(fallback));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[0], 2);
    EXPECT_EQ((*stored)[7], 12);
    EXPECT_EQ((*stored)[23], 38);
    EXPECT_EQ((*stored)[63], 100);
}

TEST(ProfileCurveTest, LevelsOutsideTheirRangeAreClampedWhenRead) {
    QString text(64, QLatin1Char('2'));  // level 18
    // Code 31 would be level -1 and reads as 0. Code 255 would be level 223 and reads as 100, as
    // does a character the code page lacks. Bad characters are clamped one by one and do not make
    // the whole text invalid.
    text[0] = QChar(0x1F);               // code 31
    text[1] = QChar(0xFF);               // code 255
    text[2] = QChar(0x4E00);             // no code-page code at all
    text[3] = QChar(0x85);               // level 101
    const auto curve = decodeProfileCurveText(text);
    ASSERT_TRUE(curve);
    EXPECT_EQ((*curve)[0], 0);
    EXPECT_EQ((*curve)[1], 100);
    EXPECT_EQ((*curve)[2], 100);
    EXPECT_EQ((*curve)[3], 100);
    EXPECT_EQ((*curve)[4], 18);
    ProfileCurve bytesFrom = *curve;
    // The upload smooths the curve it is given in place, so it works on a copy. Clamping on
    // reading is what keeps the bytes within 0 to 255 here.
    for (int byte : profileUploadBytes(bytesFrom, 10)) {
        EXPECT_GE(byte, 0);
        EXPECT_LE(byte, 255);
    }
}

TEST(ProfileCurveTest, OnlyTheExactReadOnlyEndingProtectsAndTheExpertFlagLiftsIt) {
    // The ending must match in letter case and be the very last characters, so one trailing space
    // is enough to lose the protection. The ending alone, with no name before it, still protects.
    const struct {
        const char* name;
        bool editAll;
        bool readOnly;
    } cases[] = {{"Linear (Read Only)", false, true},  {"Linear (Read Only)", true, false},
                 {"Linear (read only)", false, false}, {"Linear (Read Only) ", false, false},
                 {"(Read Only)", false, true},         {"New Profile", false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isReadOnlyProfileName(QString::fromLatin1(c.name), c.editAll), c.readOnly)
            << c.name << c.editAll;
}

TEST(ProfileCurveTest, StraightLineAndSineFillTheRangeFromTheCurrentPoint) {
    // On the straight line point 17 is 16 * 100 / 31 = 51.6, so 52, and point 48 is 100 - 16 * 50
    // / 32 = 75. The sine shape lies above the line between the same anchors, with 61 and 84
    // there.
    const struct {
        InterpolationMode mode;
        std::array<int, 6> expected;  // points 2, 17, 31, 33, 48, 63
    } cases[] = {{InterpolationMode::StraightLine, {3, 52, 97, 98, 75, 52}},
                 {InterpolationMode::SineFunction, {3, 61, 98, 100, 84, 52}}};
    for (const auto& c : cases) {
        // The filler level 7 is none of the expected values, so a point the interpolation skipped
        // would show up.
        ProfileCurve curve = flatCurve(7);
        curve[0] = 0;
        curve[31] = 100;
        curve[63] = 50;
        interpolateProfile(curve, 32, {1, 64}, c.mode, false);
        const int points[] = {2, 17, 31, 33, 48, 63};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(curve[points[k] - 1], c.expected[k]) << int(c.mode) << points[k];
        // The start, current and end points are the anchors of both halves and must keep their
        // levels exactly.
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[31], 100);
        EXPECT_EQ(curve[63], 50);
    }
}

TEST(ProfileCurveTest, ForceMonotonicRaisesFallingPointsTheCurrentOneIncluded) {
    ProfileCurve curve = flatCurve(80);
    curve[0] = 50;  // S
    curve[9] = 20;  // C, below S
    // A point lower than the one before it is raised to that one's level. The line is back at 20 +
    // 5 * 6 = 50 at point 15, so points 2 to 15 all become 50 and point 16 is the first to keep
    // its own level, 56.
    interpolateProfile(curve, 10, {1, 20}, InterpolationMode::StraightLine, true);
    // The line falls from 50 to 20 at point 10, then rises by 6 a point to 80 at point 20.
    for (int point = 2; point <= 15; ++point)
        EXPECT_EQ(curve[point - 1], 50) << point;
    EXPECT_EQ(curve[15], 56);
    EXPECT_EQ(curve[18], 74);
    EXPECT_EQ(curve[19], 80);  // E
    EXPECT_EQ(curve[20], 80);  // outside

    ProfileCurve untouched = flatCurve(80);
    untouched[9] = 20;
    const ProfileCurve before = untouched;
    // Mode None returns the curve as it is. The dip at point 10 stays although monotonic is asked
    // for, because that rule belongs to the interpolation.
    interpolateProfile(untouched, 10, {1, 64}, InterpolationMode::None, true);
    EXPECT_EQ(untouched, before);
}

TEST(ProfileCurveTest, SmoothingRunsTenInPlacePassesInSinglePrecision) {
    ProfileCurve curve{};
    for (int i = 32; i < 64; ++i)
        curve[i] = 100;
    // The table is not symmetric about the step between points 32 and 33 (47 and 59, not 47 and
    // 53), because a pass that works in place reads neighbours it has already changed. Passes that
    // write to a second array would give other numbers.
    const QList<int> expectedLevels = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                                       0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,
                                       2,   6,   13,  22,  34,  47,  59,  71,  80,  87,  91,  95,  97,
                                       98,  99,  100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                       100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    // Bytes come from the unrounded smoothed levels. Point 32 shows as level 47, which would give
    // 119.85 and so 120, but its byte is 119.
    const std::array<int, 20> expectedBytes = {0,   2,   6,   15,  32,  56,  86,  119, 151, 180,
                                               203, 221, 233, 242, 247, 251, 253, 254, 254, 255};
    ProfileCurve smoothed = curve;
    smoothProfile(smoothed);
    EXPECT_EQ(rounded(smoothed), expectedLevels);

    ProfileCurve uploaded = curve;
    const ProfileBytes bytes = profileUploadBytes(uploaded, 10);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(bytes[24 + k], expectedBytes[k]) << 25 + k;
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[63], 255);
    // The smoothed levels are left in the curve passed in, so the caller ends up holding what was
    // sent.
    EXPECT_EQ(uploaded, smoothed);
}

TEST(ProfileCurveTest, UnsmoothedUploadBytesRoundHalvesToEven) {
    ProfileCurve curve = flatCurve(0);
    // A byte is level * 2.55 with halves rounded to even. Levels 10, 30, 50, 70 and 90 all land on
    // a half: 25.5 goes up to 26, while 76.5 goes down to 76.
    const int levels[] = {10, 30, 50, 70, 90, 100};
    const int bytes[] = {26, 76, 128, 178, 230, 255};
    for (int k = 0; k < 6; ++k)
        curve[k] = levels[k];
    const ProfileBytes sent = profileUploadBytes(curve, 0);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sent[k], bytes[k]) << levels[k];

    // An asterisk at the start of the name turns smoothing off, except for the sine mode with the
    // last argument false. An asterisk anywhere else does not count, so "Fast*" gets the ten
    // passes even with mode None and that argument true.
    EXPECT_EQ(uploadSmoothingPasses(u"*Fast", InterpolationMode::StraightLine, false), 0);
    EXPECT_EQ(uploadSmoothingPasses(u"*Fast", InterpolationMode::SineFunction, false), 10);
    EXPECT_EQ(uploadSmoothingPasses(u"*Fast", InterpolationMode::SineFunction, true), 0);
    EXPECT_EQ(uploadSmoothingPasses(u"Fast*", InterpolationMode::None, true), 10);
}

TEST(ProfileCurveTest, PopupsPointNamesAndProfileUseLines) {
    // The percentage is point * 100 / 64 without its fraction: point 32 gives 50, and point 1
    // gives 1.56, shown as 1 and not 2.
    EXPECT_EQ(controlInputPopupText(32), QStringLiteral(" 50%"));
    EXPECT_EQ(controlInputPopupText(1), QStringLiteral(" 1%"));
    EXPECT_EQ(percentPopupText(100), QStringLiteral(" 100%"));
    EXPECT_EQ(pointListEntry(1), QStringLiteral("MIN"));
    EXPECT_EQ(pointListEntry(2), QStringLiteral("2"));
    EXPECT_EQ(pointListEntry(64), QStringLiteral("MAX"));
    // These lines have no colon, unlike the "add: 64" lines of a curve upload, and DAT is in
    // capitals with two spaces after it. The text is compared exactly because it goes out on the
    // wire.
    EXPECT_EQ(profileUseAddressLine(), QStringLiteral("add 26"));
    EXPECT_EQ(profileUseDataLine(true), QStringLiteral("DAT  1"));
    EXPECT_EQ(profileUseDataLine(false), QStringLiteral("DAT  0"));
}
