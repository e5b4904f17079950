// What the desk works out without a window: the room a text addresses, its lines, a scene's slider
// levels, the bounds of a drag and the picture files it may load.
#include "desk_lines.h"
#include "common/settings.h"
#include "desk_arranging.h"
#include "reception_files.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace kestal::test {
namespace {

// Only the number at the start of the text counts, so "12\rsc 4" gives 12, and "&HC" is read as
// hexadecimal. The range 0 to 255 is checked before the fraction is dropped: 12.5 becomes 12, but
// 255.4 is already too large.
TEST(DeskLinesTest, TheRoomIsTheParsedNumberWithinTheTable) {
    const QList<std::pair<const char*, std::optional<int>>> cases = {
        {"12", 12},
        {" 12", 12},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"0", 0},
        {"255", 255},
        {"255.4", std::nullopt},
        {"12.5", 12},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"1E9", std::nullopt},
        {"12\rsc 4", 12},
        {"&HC", 12},
    };
    for (const auto& [text, room] : cases) {
        EXPECT_EQ(deskRoomOf(QString::fromLatin1(text)), room) << text;
        if (room) {
            EXPECT_EQ(deskRoomLine(*room), QStringLiteral("ro %1").arg(*room)) << text;
        }
    }
    // Scene 0 has a word of its own instead of "sc:0".
    EXPECT_EQ(deskSceneLine(0), "off");
    EXPECT_EQ(deskSceneLine(4), "sc:4");
    EXPECT_EQ(deskChannelLine(0), "ch:0");
}

TEST(DeskLinesTest, SceneLevelsFollowTheChannelMap) {
    // Channel c at 5 × c percent.
    QString levels;
    for (int c = 1; c <= 15; ++c)
        levels.append(QChar(32 + 5 * c));
    // Entry k + 1 of the map names the channel for slider k; entry 0 is not used here. Three
    // sliders thus show channels 2, 7 and 15 at 10, 35 and 75, and the fourth stays at 0.
    const DeskChannelMap map = {0, 2, 7, 15};
    const DeskSliderLevels sliders = deskSceneSliderLevels(levels, map, 3);
    EXPECT_EQ(sliders[0], 10);
    EXPECT_EQ(sliders[1], 35);
    EXPECT_EQ(sliders[2], 75);
    EXPECT_EQ(sliders[3], 0);
    // Level 100 is stored as the Windows-1252 character 132, U+201E.
    QString full = levels;
    full[6] = QChar(0x201E);
    EXPECT_EQ(deskSceneSliderLevels(full, map, 3)[1], 100);
    // With one character short of 15 all levels are 0, even those of channels still present in the
    // text.
    EXPECT_EQ(deskSceneSliderLevels(levels.left(14), map, 3), DeskSliderLevels{});
}

// The new edge is edge + pointer - start. It may be 0 and may touch the far side: 340 + 20 - 10 =
// 350, and 350 + 50 = 400 just fits, while one pixel more gives no result.
TEST(DeskLinesTest, ADragStaysWithinThePanelOnEachAxis) {
    struct Case {
        int edge, pointer, start, extent, inner;
        std::optional<int> result;
    };
    const Case cases[] = {
        {100, 30, 10, 50, 400, 120}, {100, 0, 10, 50, 400, 90},   {5, 0, 10, 50, 400, std::nullopt},
        {10, 0, 10, 50, 400, 0},     {340, 20, 10, 50, 400, 350}, {340, 21, 10, 50, 400, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draggedEdge(c.edge, c.pointer, c.start, c.extent, c.inner), c.result)
            << c.edge << " " << c.pointer;
    // Picture and text buttons of one scene share their fields, so either can be dragged to place
    // both.
    EXPECT_EQ(arrangingFields(QStringLiteral("Image3_2"))->left, "BX2");
    EXPECT_EQ(arrangingFields(QStringLiteral("Command1_1"))->top, "BYD");
    EXPECT_FALSE(arrangingFields(QStringLiteral("Slider1_3")));
    EXPECT_FALSE(arrangingFields(QStringLiteral("Text3")));
}

TEST(DeskLinesTest, OnlyABareFileNameInsideTheGraphicsFolderIsLoaded) {
    LinkTestEnvironment env;
    const QDir home(env.programFolder.path());
    ASSERT_TRUE(home.mkpath(QStringLiteral("graphics/sub")));
    for (const char* name : {"graphics/logo.gif", "graphics/sub/inner.gif", "secret.gif"}) {
        QFile file(home.filePath(QString::fromLatin1(name)));
        // Opening for writing creates an empty file, which is enough: only paths are checked, no
        // picture is decoded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("secret.gif")),
                            home.filePath(QStringLiteral("graphics/out.gif"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("graphics/sub/inner.gif")),
                            home.filePath(QStringLiteral("graphics/in.gif"))));
    // The result has its links resolved, so the expected folder must be resolved too, in case the
    // temporary folder is itself reached through a link.
    const QString folder = QFileInfo(home.filePath(QStringLiteral("graphics"))).canonicalFilePath();
    EXPECT_EQ(receptionGraphicsPath(QStringLiteral("logo.gif")), folder + QStringLiteral("/logo.gif"));
    // A link is judged by its target: this one stays below the folder and is accepted, although
    // the same file named as "sub/inner.gif" is refused.
    EXPECT_EQ(receptionGraphicsPath(QStringLiteral("in.gif")), folder + QStringLiteral("/sub/inner.gif"));
    for (const char* name : {"", "..", "../secret.gif", "sub/inner.gif", "sub\\inner.gif", "out.gif",
                             "missing.gif", "/etc/passwd", "sub"}) {
        EXPECT_TRUE(receptionGraphicsPath(QString::fromLatin1(name)).isEmpty()) << name;
    }
}

}  // namespace
}  // namespace kestal::test
