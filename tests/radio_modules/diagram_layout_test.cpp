// The wiring diagrams' page arithmetic: pages and tabs per map kind, columns, shortened names and
// split link-unit labels.
#include "diagram_layout.h"

#include <gtest/gtest.h>

using namespace kestal::radio;

TEST(DiagramLayoutTest, PagesAndTabsFollowTheUnitsPerPage) {
    struct Case {
        int units;
        bool link;
        int pages;
    };
    const Case cases[] = {{1, false, 1}, {4, false, 1}, {5, false, 2}, {8, false, 2}, {17, false, 5},
                          {0, false, 1}, {2, true, 1},  {3, true, 2},  {17, true, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(diagramPageCount(c.units, c.link), c.pages) << c.units << " " << c.link;
    EXPECT_EQ(diagramTabCaption(2, false), "Receivers 5 to 8");
    EXPECT_EQ(diagramTabCaption(1, true), "Receivers 1 to 2");
    EXPECT_EQ(diagramTabCaption(2, true), "Receivers 3 to 4");
}

TEST(DiagramLayoutTest, ColumnsShareNinetyPercentOfThePage) {
    const ColumnLayout layout = layoutColumns(16000);
    EXPECT_DOUBLE_EQ(layout.width, 3600);
    EXPECT_EQ(layout.x, (std::array<int, 4>{800, 4400, 8000, 11600}));
}

TEST(DiagramLayoutTest, NamesAreCutToTheirRoomWithTwoDots) {
    const auto hundredEach = [](const QString& text) { return 100.0 * text.size(); };
    struct Case {
        const char* name;
        double room;
        const char* shown;
    };
    const Case cases[] = {
        {"Hall-Lamps", 1000, "Hall-Lamps"},
        {"Hall-Lamps", 999, "Hall-La.."},
        {"Hall-Lamps", 500, "Hal.."},
        {"Hall-Lamps", 100, ".."},  // too narrow to keep anything: the dots alone
        {"Hall-Lamps", -1, ".."},   // a column narrower than its reserve ends at an empty text
        {"", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortenedName(QString::fromLatin1(c.name), c.room, hundredEach), c.shown)
            << c.name << c.room;
}

TEST(DiagramLayoutTest, LongLinkLabelsSplitBeforeTheBracket) {
    const std::pair<const char*, QStringList> cases[] = {
        {"KIVLink 1 (1003/1)", {"KIVLink 1 ", "(1003/1)"}},
        {"Hall (4/2)", {"Hall ", "(4/2)"}},
        {"H (4/2)", {"H (4/2)"}},      // 7 characters stay on one line
        {"(1003/12)", {"(1003/12)"}},  // nothing before the bracket
        {"Long name without", {"Long name without"}},
    };
    for (const auto& [label, lines] : cases)
        EXPECT_EQ(unitLabelLines(QString::fromLatin1(label)), lines) << label;
}
