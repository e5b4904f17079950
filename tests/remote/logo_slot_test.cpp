// The logo's bits in the remote's memory, the room table entries, Make Mono and Invert, the undo
// history and the display check, without a window.
#include "logo_slot.h"
#include "icon_edit.h"
#include "logo_image.h"
#include "support/recording_message_boxes.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

// Checks how a logo picture becomes remote bytes and back, and the edits around it, on in-memory
// values. A LogoImage holds full colours, but encodeLogoSlot keeps one lit or unlit bit for each
// pixel and decodeLogoSlot draws these as kLogoLit or kLogoUnlit, so a round trip keeps the bytes
// but not the colours. In the undo history the order of calls matters, since the newest snapshot
// stands for the current picture. The display check is judged by its result and by recorded
// message boxes.
TEST(LogoSlotTest, TheColourRuleLooksAtBlueAndSparesTheTransparentGrey) {
    struct Case {
        QRgb colour;
        bool lit;
    };
    // Blue counts from 128 up, whatever red and green are, so bright yellow is unlit.
    for (const Case& c :
         {Case{qRgb(0, 0, 128), true}, Case{qRgb(0, 0, 127), false}, Case{qRgb(255, 255, 0), false},
          Case{qRgb(255, 255, 255), true}, Case{kLogoTransparent, false}, Case{qRgb(197, 197, 198), true},
          Case{kLogoLit, true}, Case{kLogoUnlit, false}})
        EXPECT_EQ(isLitColour(c.colour), c.lit) << std::hex << c.colour;
}

// A pixel's byte is x + 96 * (5 - y / 8) and its bit is 0x80 >> (y % 8): for 63,3 that is 63 + 480
// = 543 and 0x10.
TEST(LogoSlotTest, PixelsGoToTheirBandColumnAndBit) {
    struct Case {
        int x;
        int y;
        int byte;
        uint8_t bit;
    };
    // Bands run from the bottom up; bit 7 is a band's top row.
    const Case cases[] = {
        {0, 40, 0, 0x80},   {0, 47, 0, 0x01},  {95, 40, 95, 0x80}, {0, 39, 96, 0x01},
        {5, 32, 101, 0x80}, {0, 0, 480, 0x80}, {95, 7, 575, 0x01}, {63, 3, 543, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        LogoImage image;
        image.setPixel(c.x, c.y, qRgb(255, 255, 255));
        const LogoSlotBytes bytes = encodeLogoSlot(image);
        LogoSlotBytes expected{};
        expected[c.byte] = c.bit;
        EXPECT_EQ(bytes, expected);
        // Decoding draws the lit pixel blue and everything else black.
        LogoImage drawn;
        drawn.setPixel(c.x, c.y, kLogoLit);
        EXPECT_EQ(decodeLogoSlot(bytes), drawn);
    }
}

TEST(LogoSlotTest, WholeImagesAndAnyBytesComeBackUnchanged) {
    LogoSlotBytes none{};
    LogoSlotBytes all;
    all.fill(0xFF);
    EXPECT_EQ(encodeLogoSlot(LogoImage(kLogoTransparent)), none);
    EXPECT_EQ(encodeLogoSlot(LogoImage(qRgb(255, 255, 255))), all);
    EXPECT_EQ(decodeLogoSlot(all), LogoImage(kLogoLit));

    // The shift term keeps the pattern from repeating after 256 bytes: byte 0 is 0, but byte 256
    // is 32.
    LogoSlotBytes mixed;
    for (int i = 0; i < kLogoSlotBytes; ++i)
        mixed[i] = uint8_t(i * 37 + (i >> 3));
    EXPECT_EQ(encodeLogoSlot(decodeLogoSlot(mixed)), mixed);
}

TEST(LogoSlotTest, TheRoomEntryOfAnUpload) {
    struct Case {
        int choice;
        QString text;
        std::optional<uint8_t> room;
    };
    // Choice 0 yields 255 although its text holds no number, which otherwise gives 0. The other
    // choices read the first three characters, so " 12345" is cut to " 12". A number outside 0 to
    // 255 yields no entry instead of wrapping.
    const Case cases[] = {
        {0, QStringLiteral("No Mapping"), 255},
        {1, QStringLiteral("  7 Kitchen"), 7},
        {3, QStringLiteral("200 Hall"), 200},
        {-1, QString(), 0},
        {-1, QStringLiteral("Hall"), 0},
        {-1, QStringLiteral("255"), 255},
        {-1, QStringLiteral("256"), std::nullopt},
        {-1, QStringLiteral("-1 x"), std::nullopt},
        {-1, QStringLiteral("9999"), std::nullopt} /* only three characters count: 999 */,
        {-1, QStringLiteral(" 12345"), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logoRoomByte(c.choice, c.text), c.room) << c.text.toStdString();
}

TEST(LogoSlotTest, ClearingTheMappingsTouchesLogosOneToThirtyTwoOnly) {
    remote_memory::Block table;
    for (int i = 0; i < remote_memory::kBlockBytes; ++i)
        table[i] = uint8_t(i);
    clearLogoMappings(table);
    // 255 is also the byte logoRoomByte gives for No Mapping. Entry 0 and those from 33 up keep
    // their filler.
    for (int i = 0; i < remote_memory::kBlockBytes; ++i)
        EXPECT_EQ(table[i], i >= 1 && i <= 32 ? 255 : i) << i;
}

TEST(LogoImageTest, MakeMonoSplitsAtTheRoundedMean) {
    // The three components are summed: 300 for each pixel, equal to the mean, and only a sum
    // strictly above it becomes lit.
    LogoImage grey(qRgb(90, 100, 110));
    grey.makeMono();
    EXPECT_EQ(grey, LogoImage(kLogoUnlit)) << "no pixel is above the mean of one colour";

    // Mean 382.5 rounds to 382: white is above it, black is not.
    LogoImage half(kLogoUnlit);
    LogoImage expected(kLogoUnlit);
    for (int x = 0; x < kLogoWidth / 2; ++x) {
        for (int y = 0; y < kLogoHeight; ++y) {
            half.setPixel(x, y, qRgb(255, 255, 255));
            expected.setPixel(x, y, kLogoLit);
        }
    }
    half.makeMono();
    EXPECT_EQ(half, expected);

    // The grey takes part like any colour.
    LogoImage greyAndBlack(kLogoUnlit);
    greyAndBlack.setPixel(3, 4, kLogoTransparent);
    // One grey pixel among 4608 leaves the mean below 1, which rounds to 0, so the grey is above
    // it, although isLitColour calls the same grey unlit.
    greyAndBlack.makeMono();
    EXPECT_EQ(greyAndBlack.pixel(3, 4), kLogoLit);
}

TEST(LogoImageTest, InvertSparesTheGreyAndTwiceIsTheIdentity) {
    LogoImage image;
    // Red and green stay within a byte, at most 95 * 2 = 190 and 47 * 5 = 235; only x * y needs
    // the remainder.
    for (int x = 0; x < kLogoWidth; ++x) {
        for (int y = 0; y < kLogoHeight; ++y)
            image.setPixel(x, y, qRgb(x * 2, y * 5, (x * y) % 256));
    }
    image.setPixel(1, 1, kLogoTransparent);
    image.setPixel(2, 1, kLogoLit);
    const LogoImage original = image;
    image.invert();
    EXPECT_EQ(image.pixel(1, 1), kLogoTransparent);
    EXPECT_EQ(image.pixel(2, 1), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    image.invert();
    EXPECT_EQ(image, original);
}

// An image told apart from the others by one pixel.
LogoImage numbered(int n) {
    LogoImage image;
    // Pictures are distinct for n from 0 to kLogoPixels - 1; n runs along a row, then wraps to the
    // next.
    image.setPixel(n % kLogoWidth, n / kLogoWidth, qRgb(255, 255, 255));
    return image;
}

TEST(LogoUndoHistoryTest, TheListsFollowTheStepsAndStayWithinTheLimit) {
    LogoUndoHistory history;
    history.pushUndo(numbered(0));
    EXPECT_FALSE(history.undoOffered());
    EXPECT_FALSE(history.redoOffered());
    history.pushUndo(numbered(1));
    ASSERT_TRUE(history.undoOffered());
    // Snapshot 1 moves to the redo list, and 0 below it is returned but stays.
    EXPECT_EQ(history.undoPicture(), numbered(0));
    EXPECT_FALSE(history.undoOffered());
    EXPECT_TRUE(history.redoOffered());
    // A new snapshot keeps what can be redone.
    history.pushUndo(numbered(2));
    EXPECT_TRUE(history.redoOffered());
    // Redo puts 1 back on top of 2, so the undo after it returns 2. Swapping these two lines would
    // change both answers.
    EXPECT_EQ(history.redoPicture(), numbered(1));
    EXPECT_EQ(history.undoPicture(), numbered(2));
    history.clearUndoRedo();
    EXPECT_EQ(history.undoCount(), 0);
    EXPECT_EQ(history.redoCount(), 0);

    for (int n = 0; n < kLogoHistoryLimit + 5; ++n)
        history.pushUndo(numbered(n));
    EXPECT_EQ(history.undoCount(), kLogoHistoryLimit);
    while (history.undoOffered())
        history.undoPicture();
    // With one snapshot left, undoPicture returns it without moving it, so the redo count stays
    // one below the limit.
    EXPECT_EQ(history.undoPicture(), numbered(5)) << "the oldest snapshots went first";
    EXPECT_EQ(history.redoCount(), kLogoHistoryLimit - 1);
    // Each round hands one more snapshot to redo; the first reaches the limit and the other two
    // must not exceed it.
    for (int n = 0; n < 3; ++n) {
        history.pushUndo(numbered(n));
        history.undoPicture();
    }
    EXPECT_EQ(history.redoCount(), kLogoHistoryLimit);
}

TEST(DisplayCheckTest, SmallScreensAndFewColoursAreRefusedWithTheirMessage) {
    RecordingMessageBoxes messages;
    const QString resolution = QStringLiteral(
        "Pixwell requires a screen resolution of at least 640 x 480 pixels.\r\n\r\n"
        "Please adjust your screen resolution and try again.");
    const QString colours = QStringLiteral(
        "Pixwell requires at least high color mode.\r\n\r\nPlease adjust your color mode and try again.");
    struct Case {
        DisplayMetrics display;
        QString message;  // empty: passes
    };
    // A depth of 9 passes and 8 fails. The last case fails on both counts yet shows the resolution
    // message alone, so size is checked first.
    const Case cases[] = {{{640, 480, 16}, {}},         {{639, 480, 32}, resolution},
                          {{640, 479, 32}, resolution}, {{640, 480, 8}, colours},
                          {{1920, 1080, 9}, {}},        {{320, 200, 8}, resolution}};
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(checkStartupDisplay(c.display), c.message.isEmpty());
        // ASSERT stops the test here, because the lines below index the first box.
        ASSERT_EQ(messages.shown().size(), c.message.isEmpty() ? 0 : 1);
        if (c.message.isEmpty())
            continue;
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].title, "Pixwell - Error");
        EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
    }
}

}  // namespace
}  // namespace kestal::test
