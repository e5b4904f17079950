/*
 * Checks which font the program draws in and how its window layout scales with it. designFont
 * turns a wanted family and size into a font the machine has, and unevenCharacters tells whether a
 * font draws a text in one width. The average character width of the program's font sets the twips
 * factor, never below 1, and applyDesignFont settles on a smaller font when the largest window
 * would not fit. Font and factor belong to the whole process, so a test that changes them has to
 * put them back.
 */
#include "common/design_font.h"
#include "common/settings.h"
#include "common/twips.h"
#include "support/captured_messages.h"
#include "support/clipped_text.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontInfo>

using namespace kestal;

namespace {

TEST(DesignFont, TheProgramDrawsInAMetricCompatibleSansAtEightPoints) {
    // QFont gives the family asked for and QFontInfo the one actually found, so both are needed to
    // show that no substitute is in use.
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QApplication::font().pointSizeF(), kDesignPointSize);
    EXPECT_EQ(twipsScaleFactor(), 1.0);
}

TEST(DesignFont, NamedFamiliesGoToWhatTheMachineHasOfTheirKind) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"", "Liberation Sans", false},
        {"MS Sans Serif", "Liberation Sans", false},
        {"Arial", "Liberation Sans", false},
        {"arial", "Liberation Sans", false},
        {"Fixedsys", "Liberation Mono", true},
        {"Courier New", "Liberation Mono", true},
        {"Times New Roman", "Liberation Serif", false},
        {"No Such Family", "Liberation Sans", false},
        // A family the machine has is taken as it is.
        {"DejaVu Sans", "DejaVu Sans", false},
    };
    for (const auto& [wanted, used, fixed] : cases) {
        const QFont font = designFont(QString::fromLatin1(wanted));
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(used)) << wanted;
        // Measuring the proportional families too shows that the check can tell the two kinds
        // apart.
        EXPECT_EQ(unevenCharacters(font, listingCharacters()).isEmpty(), fixed) << wanted;
    }
}

// In the first text W and m are reported as out of step with i, and W, though met twice, is listed
// once.
TEST(DesignFont, UnevenCharactersAreMeasuredAsDrawn) {
    QFont sans(QStringLiteral("Liberation Sans"));
    sans.setPointSizeF(kDesignPointSize);
    // Each character once, in the order met; line ends and tabs are not drawn and do not count.
    EXPECT_EQ(unevenCharacters(sans, u"iiW\nWm\ti"), QStringLiteral("Wm"));
    EXPECT_EQ(unevenCharacters(sans, u"oooo"), QString());
    EXPECT_EQ(unevenCharacters(sans, u""), QString());
    // Every printable character of the devices' set, the euro sign and accented letters among them.
    EXPECT_TRUE(listingCharacters().contains(QChar(0x20AC)));
    EXPECT_TRUE(listingCharacters().contains(QChar(0xE9)));
    EXPECT_FALSE(listingCharacters().contains(QChar(0x7F)));
    EXPECT_FALSE(listingCharacters().contains(QChar(0xAD)));
}

// Whatever the machine has installed, a listing's font draws every character the devices can send in one
// width, at the design size and at a larger program font.
TEST(DesignFont, EveryFixedPitchNameDrawsAListingInOneWidth) {
    for (const double programPoints : {kDesignPointSize, 12.0}) {
        const test::ScopedFontSize size(programPoints);
        for (const char* name : {"Courier", "Courier New", "Fixedsys", "Terminal", "Lucida Console"}) {
            // The request is scaled by the program's font, so odd sizes reach the font system:
            // 8.25 points under a 12 point program font become 8.25 * 12 / 8 = 12.375.
            for (const double points : {8.0, 8.25, 9.0, 10.0})
                EXPECT_EQ(
                    unevenCharacters(designFont(QString::fromLatin1(name), points), listingCharacters()),
                    QString())
                    << name << " at " << points << " points, program font " << programPoints;
        }
    }
}

TEST(DesignFont, SizesFollowTheProgramsFontSize) {
    EXPECT_EQ(designFont(QStringLiteral("Arial"), 18).pointSizeF(), 18);
    const test::ScopedFontSize larger(12);
    EXPECT_EQ(QApplication::font().pointSizeF(), 12);
    // The request grows with the program's font, 18 * 12 / 8 = 27, but a call without a size gives
    // the program's 12 points, not 12 scaled again to 18.
    EXPECT_EQ(designFont(QStringLiteral("Arial"), 18).pointSizeF(), 27);
    EXPECT_EQ(designFont().pointSizeF(), 12);
}

TEST(DesignFont, TheTwipsScaleFollowsTheAverageCharacterWidth) {
    QFont design(QStringLiteral("Liberation Sans"));
    design.setPointSizeF(kDesignPointSize);
    QFont wider(QStringLiteral("DejaVu Sans"));
    wider.setPointSizeF(kDesignPointSize);
    QFont smaller = design;
    smaller.setPointSizeF(6);
    EXPECT_EQ(twipsScaleFactorFor(design), 1.0);
    // A wider fallback grows the windows by as much as it is wider; a narrower font never shrinks them.
    EXPECT_NEAR(twipsScaleFactorFor(wider), averageCharWidth(wider) / averageCharWidth(design), 1e-9);
    // Guards the comparison above: if both names resolved to one font, a factor of 1 would pass
    // it.
    EXPECT_GT(twipsScaleFactorFor(wider), 1.03);
    EXPECT_EQ(twipsScaleFactorFor(smaller), 1.0);

    {
        const test::ScopedFontSize larger(12);
        const double factor = averageCharWidth(QApplication::font()) / averageCharWidth(design);
        EXPECT_NEAR(twipsScaleFactor(), factor, 1e-9);
        EXPECT_GT(factor, 1.4);
        // At factor 1 a pixel is 15 twips, so 1500 twips are 100 pixels, and the factor is applied
        // before rounding.
        EXPECT_EQ(twipsToPixels(1500), qRound(100 * factor));
    }
    EXPECT_EQ(twipsScaleFactor(), 1.0);
    EXPECT_EQ(twipsToPixels(1500), 100);
}

TEST(DesignFont, TheFontSizeSettingIsReadWithinBounds) {
    const test::LinkTestEnvironment env;
    EXPECT_EQ(configuredFontPointSize(), kDesignPointSize);
    const std::pair<const char*, double> cases[] = {
        {"12", 12}, {"10.5", 10.5}, {"abc", kDesignPointSize}, {"", kDesignPointSize}, {"100", 36}, {"1", 6},
    };
    // Text that is no number falls back to the design size, while a number out of bounds moves to
    // the nearer bound: 100 becomes 36 and 1 becomes 6.
    for (const auto& [stored, read] : cases) {
        setSetting(QString::fromLatin1(kFontSizeSetting), QString::fromLatin1(stored));
        EXPECT_EQ(configuredFontPointSize(), read) << stored;
    }
}

TEST(DesignFont, TheWindowsGrowOnlyAsFarAsTheLargestFitsTheScreen) {
    // The lambda holds the 12 point font just long enough to read its factor. QSize rounds the
    // product, which the extra pixel in the table makes up for.
    const QSize largest12 = kLargestDesignWindow * [] {
        const test::ScopedFontSize unlimited(12);
        return twipsScaleFactor();
    }();
    struct Case {
        QSize room;
        bool limited;
    };
    const Case cases[] = {
        {QSize(1264, 984), true},          // a 1280 x 1024 screen
        {QSize(1004, 728), true},          // 1024 x 768: the design size alone does not fit
        {largest12 + QSize(1, 1), false},  // room enough for 12 points
        {QSize(), false},                  // no screen known
    };
    for (const Case& c : cases) {
        // The warnings the program writes to its standard error meanwhile.
        const test::CapturedMessages warnings;
        const double factor = applyDesignFont(12, c.room);
        const double points = QApplication::font().pointSizeF();
        if (c.limited) {
            EXPECT_LT(points, 12) << c.room.width();
            EXPECT_LE(factor, largestFactorFor(c.room)) << c.room.width();
            // The largest size that fits, in the steps the program takes.
            const test::ScopedFontSize larger(points + 0.25);
            // A quarter point more has to be too large, or the program gave up size it could have
            // kept.
            EXPECT_GT(twipsScaleFactor(), largestFactorFor(c.room)) << c.room.width();
            EXPECT_EQ(warnings.lines().size(), 1);
            EXPECT_TRUE(warnings.lines().value(0).contains(QStringLiteral(" points instead")))
                << warnings.lines().value(0).toStdString();
        } else {
            EXPECT_EQ(points, 12) << c.room.width();
            EXPECT_EQ(warnings.lines(), QStringList());
        }
        // The factor cannot go below 1, so a screen smaller than the design size stays too small
        // and is left out of this check.
        if (c.room.isValid() && largestFactorFor(c.room) > 1) {
            EXPECT_LE(qRound(kLargestDesignWindow.width() * factor), c.room.width());
            EXPECT_LE(qRound(kLargestDesignWindow.height() * factor), c.room.height());
        }
    }
    applyDesignFont(kDesignPointSize);
}

TEST(Twips, APixelLengthComesBackThroughTwipsAtAnyFactor) {
    // Even at 3.7 a pixel is 15 / 3.7, about 4 twips, so rounding to a whole twip is too small an
    // error to land on another pixel.
    for (double factor : {1.0, 1.0583, 1.4552, 2.0, 3.7}) {
        setTwipsScaleFactor(factor);
        for (int pixels = 0; pixels <= 3000; ++pixels)
            ASSERT_EQ(twipsToPixels(pixelsToTwips(pixels)), pixels) << factor;
    }
    setTwipsScaleFactor(1.5);
    EXPECT_EQ(twipsToPixels(150), 15);
    EXPECT_EQ(pixelsToTwips(15), 150);
    // A factor below 1 is raised to 1, which also leaves the design factor in place for later
    // tests.
    setTwipsScaleFactor(0.5);
    EXPECT_EQ(twipsScaleFactor(), 1.0);
    // Starting from twips the trip is not exact: 4908 / 15 = 327.2 gives 327 pixels, and 327 * 15
    // = 4905.
    EXPECT_EQ(twipsToPixels(4908), 327);
    EXPECT_EQ(pixelsToTwips(327), 4905);
}

}  // namespace
