// The drawing tools' arithmetic: the three mappings from a view position to a logo pixel, and the
// pixels of lines, rectangles, ellipses and the flood fill.
#include "logo_raster.h"
#include "platform/surface_flood_fill.h"

#include <gtest/gtest.h>
#include <QSet>

namespace kestal::test {
namespace {

// Checks drawing arithmetic against small worked examples. The mapping tests feed view positions,
// ten units to a logo pixel, to functions that differ in how they treat fractions, grid lines and
// outside points. The shape tests draw on a fresh LogoImage in an ink unlike the unlit colour and
// compare the result as a set of points, so missing and stray pixels both show. The flood fill
// runs on plain QImages and is judged by its return value and single pixels.
constexpr QRgb kInk = qRgb(0, 0, 255);

// Relies on a new LogoImage being all kLogoUnlit; ink of that colour would go unseen.
QSet<QPoint> inked(const LogoImage& image) {
    QSet<QPoint> points;
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth; ++x)
            if (image.pixel(x, y) != kLogoUnlit)
                points.insert({x, y});
    return points;
}

TEST(LogoMapping, ThePixelOfAPointRoundsThenTruncatesTowardZero) {
    struct Case {
        float x, y;
        QPoint pixel;
    };
    // Ties round to the even whole number before the division by 10 drops the fraction: 14.5
    // becomes 14 and 15.5 becomes 16, both pixel 1. Results may lie outside the image, such as
    // 96,48.
    const Case cases[] = {
        {0, 0, {0, 0}},
        {9.4f, 9.4f, {0, 0}},
        {9.5f, 9.5f, {1, 1}},  // 9.5 goes to 10
        {14.5f, 15.5f, {1, 1}},
        {19.5f, 10, {2, 1}},
        {64.5f, 44.5f, {6, 4}},  // the even neighbour
        {959.4f, 479.4f, {95, 47}},
        {959.5f, 479.5f, {96, 48}},
        {960, 480, {96, 48}},
        {-9.4f, -5, {0, 0}},
        {-9.5f, -10, {-1, -1}},
        {-25, -31, {-2, -3}},
        // Far outside while a button is held: clipped, never an overflow.
        {1e9f, -1e9f, {100000, -100000}},
        {3e38f, -3e38f, {100000, -100000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixelOfPoint(c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST(LogoMapping, OnlyAPointStrictlyInsideACellPaintsIt) {
    struct Case {
        float x, y;
        std::optional<QPoint> cell;
    };
    // No rounding here: 959.9 still paints column 95, where pixelOfPoint gives 96. One coordinate
    // on a grid line or outside is enough to paint nothing.
    const Case cases[] = {
        {0.5f, 0.5f, QPoint(0, 0)},
        {9.99f, 9.99f, QPoint(0, 0)},
        {10.01f, 5, QPoint(1, 0)},
        {959.9f, 479.9f, QPoint(95, 47)},
        {64.5f, 44.5f, QPoint(6, 4)},
        // Grid lines and everything beyond the image paint nothing.
        {10, 5, std::nullopt},
        {5, 20, std::nullopt},
        {0, 0, std::nullopt},
        {960, 5, std::nullopt},
        {960.5f, 5, std::nullopt},
        {5, 480.5f, std::nullopt},
        {-0.5f, 5, std::nullopt},
        {5, -3, std::nullopt},
        {1e30f, 5, std::nullopt},
        {-1e30f, -1e30f, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paintedCell(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST(LogoMapping, TheReadoutIsOneBasedAndShowsTheClosingLines) {
    struct Case {
        float x, y;
        QString text;
    };
    // The division rounds down before 1 is added: -0.5 falls in cell -1 and reads 0, where
    // truncation would show 1.
    const Case cases[] = {
        {0, 0, "Mouse (X,Y) is 1,1"},
        {9.99f, 9.99f, "Mouse (X,Y) is 1,1"},
        {10, 20, "Mouse (X,Y) is 2,3"},
        {959.9f, 479.9f, "Mouse (X,Y) is 96,48"},
        {960, 480, "Mouse (X,Y) is 97,49"},
        {-0.5f, -10, "Mouse (X,Y) is 0,0"},
        {-10.5f, 1e9f, "Mouse (X,Y) is -1,100001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mousePositionText(c.x, c.y), c.text) << c.x << "," << c.y;
}

TEST(LogoMapping, TheColourReadoutShowsComponentsAndValue) {
    // The last number has red in its low byte, the reverse of QRgb: 1 + 2 * 256 + 3 * 65536 =
    // 197121.
    EXPECT_EQ(colourReadoutText(qRgb(0, 0, 255)), "R 0 G 0 B 255   -   16711680");
    EXPECT_EQ(colourReadoutText(qRgb(0, 0, 0)), "R 0 G 0 B 0   -   0");
    EXPECT_EQ(colourReadoutText(qRgb(64, 64, 0)), "R 64 G 64 B 0   -   16448");
    EXPECT_EQ(colourReadoutText(qRgb(1, 2, 3)), "R 1 G 2 B 3   -   197121");
}

TEST(LogoRaster, LinesIncludeBothEndsAndAreClipped) {
    struct Case {
        QPoint from, to;
        QSet<QPoint> pixels;
    };
    // Ends outside the image are legal, and the part inside keeps its place. From 0,0 to 3,1 the
    // exact y is 1/3 at x 1 and 2/3 at x 2, hence rows 0 and 1.
    const Case cases[] = {
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{3, 1}, {0, 0}, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {{-2, -2}, {1, 1}, {{0, 0}, {1, 1}}},
        {{94, 46}, {97, 49}, {{94, 46}, {95, 47}}},
    };
    for (const Case& c : cases) {
        LogoImage image;
        drawLogoLine(image, c.from, c.to, kInk);
        EXPECT_EQ(inked(image), c.pixels) << c.from.x() << "," << c.from.y();
    }
}

TEST(LogoRaster, RectanglesIncludeBothCornersEitherWayRound) {
    LogoImage outline, reversed, filled;
    drawLogoRectangle(outline, {2, 1}, {5, 3}, kInk, false);
    drawLogoRectangle(reversed, {5, 3}, {2, 1}, kInk, false);
    drawLogoRectangle(filled, {2, 1}, {5, 3}, kInk, true);
    EXPECT_EQ(outline, reversed);
    // Four columns by three rows make 12 pixels; the outline lacks the inner two, 3,2 and 4,2.
    EXPECT_EQ(inked(outline).size(), 10);
    EXPECT_FALSE(inked(outline).contains({3, 2}));
    EXPECT_EQ(inked(filled).size(), 12);
    // Clipped: only the two edges inside the image remain.
    LogoImage clipped;
    // The sides at -3 must vanish, not move to the image border.
    drawLogoRectangle(clipped, {-3, -3}, {2, 2}, kInk, false);
    EXPECT_EQ(inked(clipped), (QSet<QPoint>{{2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}}));
}

TEST(LogoRaster, AnEllipseIsThePixelsWhoseCentresLieInsideIt) {
    LogoImage filled, outline;
    drawLogoEllipse(filled, {6, 4}, 2, 4, kInk, true);
    drawLogoEllipse(outline, {6, 4}, 2, 4, kInk, false);
    // A pixel is in when (dx/2)^2 + (dy/4)^2 is at most 1: 5,1 gives 0.25 + 0.5625 and is in, 4,1
    // gives 1 + 0.5625 and is out. The axis ends give exactly 1 and count.
    const QSet<QPoint> area = inked(filled);
    for (const QPoint p :
         {QPoint(6, 4), QPoint(4, 4), QPoint(8, 4), QPoint(6, 0), QPoint(6, 8), QPoint(5, 1)})
        EXPECT_TRUE(area.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(3, 4), QPoint(9, 4), QPoint(6, 9), QPoint(4, 1), QPoint(8, 7)})
        EXPECT_FALSE(area.contains(p)) << p.x() << "," << p.y();
    // The outline: the area's pixels with a 4-neighbour outside it.
    EXPECT_FALSE(inked(outline).contains({6, 4}));
    // Looking up neighbours in the drawn set works only because this ellipse, columns 4 to 8 and
    // rows 0 to 8, is not clipped.
    for (const QPoint p : area) {
        const bool edge = !area.contains(p + QPoint(1, 0)) || !area.contains(p - QPoint(1, 0)) ||
                          !area.contains(p + QPoint(0, 1)) || !area.contains(p - QPoint(0, 1));
        EXPECT_EQ(inked(outline).contains(p), edge) << p.x() << "," << p.y();
    }
    // Half axes and a height of 0.
    LogoImage flat, half;
    drawLogoEllipse(flat, {10, 10}, 2, 0, kInk, false);
    EXPECT_EQ(inked(flat), (QSet<QPoint>{{8, 10}, {9, 10}, {10, 10}, {11, 10}, {12, 10}}));
    drawLogoEllipse(half, {10, 10}, 1.5, 0.5, kInk, true);
    EXPECT_EQ(inked(half), (QSet<QPoint>{{9, 10}, {10, 10}, {11, 10}}));
    // From a drag far outside the view: only the image is walked, and it is all inside.
    LogoImage huge, hugeOutline;
    drawLogoEllipse(huge, {48, 24}, 50000, 50000, kInk, true);
    drawLogoEllipse(hugeOutline, {48, 24}, 50000, 50000, kInk, false);
    EXPECT_EQ(inked(huge).size(), kLogoPixels);
    // Neighbours beyond the image border still lie in the ellipse, so border pixels are no
    // outline.
    EXPECT_TRUE(inked(hugeOutline).isEmpty());
}

TEST(LogoRaster, TheFloodFillsTheSeedsAreaThroughFourNeighboursOnly) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    // A wall with a diagonal gap: the fill does not pass a corner.
    for (const QPoint p : {QPoint(2, 0), QPoint(2, 1), QPoint(3, 2), QPoint(3, 3)})
        image.setPixel(p, qRgb(255, 0, 0));
    // The left side has 2 + 2 + 3 + 3 = 10 pixels, and the return value counts those recoloured.
    // An eight-way fill would leak from 2,2 to 3,1.
    EXPECT_EQ(surfaceFloodFill(image, {0, 0}, qRgb(0, 0, 255)), 10);
    EXPECT_EQ(image.pixel(2, 3), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 0, 0));
    // The same colour again, and seeds outside, change nothing.
    EXPECT_EQ(surfaceFloodFill(image, {0, 0}, qRgb(0, 0, 255)), 0);
    for (const QPoint seed : {QPoint(6, 0), QPoint(0, 4), QPoint(-1, 0)})
        EXPECT_EQ(surfaceFloodFill(image, seed, qRgb(9, 9, 9)), 0);
    // A fill that winds around the wall reaches every pixel of its colour.
    QImage spiral(5, 5, QImage::Format_RGB32);
    spiral.fill(Qt::black);
    for (int x = 0; x < 4; ++x)
        spiral.setPixel(x, 1, qRgb(1, 1, 1));
    for (int x = 1; x < 5; ++x)
        spiral.setPixel(x, 3, qRgb(1, 1, 1));
    // 25 pixels less two walls of 4 leave 17. The only way up is column 0, then along row 2 to
    // column 4.
    EXPECT_EQ(surfaceFloodFill(spiral, {0, 4}, qRgb(0, 0, 255)), 17);
}

}  // namespace
}  // namespace kestal::test
