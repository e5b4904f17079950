/*
 * Runs two tables of inputs through the text helpers of the main window: a file path becomes a
 * project name and then a caption, and a typed room becomes the line to send together with its
 * number, or nothing at all.
 */
#include "project_caption.h"
#include "room_line.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

TEST(ProjectCaption, FollowsTheOpenProjectFile) {
    struct Case {
        const char* path;
        const char* project;
        const char* caption;
    };
    // A project name gives the caption KIVO (name), and an empty one gives plain Kivo. The row
    // with backslashes shows that folders written that way are cut off too.
    const Case cases[] = {
        {"/opt/kivo/Data/lights.mdb", "", "Kivo"},
        {"/home/u/Office.kvd", "Office", "KIVO (Office)"},
        {"/home/u/a.kvd", "a", "KIVO (a)"},
        {"/home/u/.kvd", "", "Kivo"},
        {"x.kv", "", "Kivo"},
        {"C:\\Projects\\Hotel.kvd", "Hotel", "KIVO (Hotel)"},
        {"/home/u/LIGHTS.MDB", "LIGHTS", "KIVO (LIGHTS)"},
    };
    for (const Case& c : cases) {
        const QString project = projectNameOf(QString::fromLatin1(c.path));
        EXPECT_EQ(project, QString::fromLatin1(c.project)) << c.path;
        EXPECT_EQ(mainWindowCaption(project), QString::fromLatin1(c.caption)) << c.path;
    }
}

TEST(RoomLine, LowRoomsAsTypedHighRoomsInTwoParts) {
    struct Case {
        const char* text;
        const char* line;  // nullptr: nothing is sent
        int room;
    };
    // Rooms up to 255 keep their typed text, a space included. 300 is 1 * 256 + 44, so its parts
    // are 44 and 1, the low one first; 1000 is 3 * 256 + 232.
    const Case cases[] = {
        {"4", "ro:4", 4},
        {" 7", "ro: 7", 7},
        {"0", "ro:0", 0},
        {"255", "ro:255", 255},
        {"300", "ro: 44, 1", 300},
        {"1000", "ro: 232, 3", 1000},
        {"", nullptr, 0},
        {"abc", nullptr, 0},
        {"12a", nullptr, 0},
        {"-4", nullptr, 0},
        {"-1e308", nullptr, 0},
        {"-0.5", nullptr, 0},
        // A fraction addresses nothing; other forms of a whole room go out as the room they are.
        {"4.5", nullptr, 0},
        {"4.", "ro:4", 4},
        {"&H10", "ro:16", 16},
        {"1e2", "ro:100", 100},
        {"7 ", "ro:7 ", 7},
    };
    for (const Case& c : cases) {
        const std::optional<RoomLine> room = roomLineOf(QString::fromLatin1(c.text));
        ASSERT_EQ(room.has_value(), c.line != nullptr) << c.text;
        if (!room)
            continue;
        EXPECT_EQ(room->line, QString::fromLatin1(c.line));
        EXPECT_EQ(room->room, c.room);
    }
}

}  // namespace
