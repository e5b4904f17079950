// The wiring diagrams' page arithmetic: pages and tabs per map kind, columns, shortened names and
// split link-unit labels.
#include "diagram_layout.h"
#include "diagram_drawing.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <cmath>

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

// The cut the diagrams have always made: one character off at a time, measured again each time.
QString cutOneAtATime(const QString& name, double maxWidth,
                      const std::function<double(const QString&)>& width) {
    QString shown = name;
    bool cut = false;
    while (!shown.isEmpty() && width(shown) > maxWidth) {
        shown.chop(1);
        cut = true;
    }
    return cut ? shown.left(std::max<qsizetype>(0, shown.size() - 2)) + QStringLiteral("..") : shown;
}

TEST(DiagramLayoutTest, ALongNameTakesAFewMeasurementsNotOneACharacter) {
    int measured = 0;
    const auto counted = [&measured](const QString& text) {
        ++measured;
        return 100.0 * text.size();
    };
    for (const int length : {3, 40, 4000, 100000}) {
        measured = 0;
        const QString shown = shortenedName(QString(length, QLatin1Char('x')), 2950, counted);
        EXPECT_EQ(shown,
                  length <= 29 ? QString(length, QLatin1Char('x')) : QString(27, QLatin1Char('x')) + "..");
        EXPECT_LE(measured, 2 + std::ceil(std::log2(length))) << length;
    }
    measured = 0;
    EXPECT_EQ(shortenedName(QString(), 10, counted), QString());
    EXPECT_EQ(measured, 0);
}

// In the diagram's own font, for texts of many scripts, a long text and columns from nothing to wide:
// exactly what cutting one character at a time gave.
TEST(DiagramLayoutTest, ShortenedNamesAreWhatCuttingOneAtATimeGave) {
    const QFontMetricsF metrics(diagramFont());
    const auto measure = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString names[] = {
        "Hall-Lamps",
        "Kitchen-Spots over the island",
        "AVAWAYAVATo Ty-VAVA WAWA",                                             // kerning pairs
        "Office-ffi fl ffl affinity",                                           // ligatures
        "Caf\u00e9-Cr\u00e8me e\u0301\u0301\u0301 n\u0303",                     // accents, combining marks
        "\u4f1a\u8b70\u5ba4-\u7167\u660e\u7167\u660e\u7167\u660e\u7167\u660e",  // CJK
        "\u063a\u0631\u0641\u0629 \u0627\u0644\u0627\u062c\u062a\u0645\u0627\u0639\u0627\u062a-"
        "\u0627\u0644\u0625\u0636\u0627\u0621\u0629",  // Arabic, joined letters
        "\u05d7\u05d3\u05e8 \u05d9\u05e9\u05d9\u05d1\u05d5\u05ea-\u05ea\u05d0\u05d5\u05e8\u05d4",  // Hebrew
        "\U0001F600\U0001F44D\U0001F3FD Lobby-Emoji \U0001F468\u200d\U0001F469\u200d\U0001F467",
        "Tab\there\u200bzero\u200dwidth\u00adsoft",
        "Room 12-" + QString(300, QLatin1Char('W')),
        QString("Conference room ").repeated(20),
        "i",
        "",
    };
    for (const QString& name : names) {
        for (const double room : {-1.0, 0.0, 90.0, 500.0, 1400.0, 2300.0, 3400.0}) {
            EXPECT_EQ(shortenedName(name, room, measure), cutOneAtATime(name, room, measure))
                << name.left(40).toStdString() << " in " << room;
        }
    }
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
