// The window "Holiday Viewer" against the simulated clock: pages read from its holiday recording,
// listed and labelled; a failed read lists nothing; the labels outlive the window. And the Time Clock
// menu opens the setup and holiday windows.
#include "clock_memory_map.h"
#include "clock_window_test.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "holiday_view_window.h"
#include "shell/main_window_fixture.h"
#include "sim_time_clock.h"
#include "support/clipped_text.h"
#include "support/stub_windows.h"
#include "time_clock_registration.h"
#include "tz4_setup_window.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QWindow>

namespace kestal::test {
namespace {

// 01 07 1E 09 02 0C 04: Monday 09:30:07, room 12, scene 2.
const QByteArray kMondayEntry = QByteArray::fromHex("01071E09020C04AA");
// Listed below as "Fri 23:00:00 Room:1 Instruction 9": 05 is Friday, 17 hex is hour 23, then come
// room 1 and instruction 9. The last byte of the two entries shows in neither listed text.
const QByteArray kFridayEntry = QByteArray::fromHex("05000017200109FF");

class HolidayViewTest : public ClockWindowTest<HolidayViewWindow, showHolidayViewWindow> {
  protected:
    QListWidget* pages() const { return window()->findChild<QListWidget*>(QStringLiteral("List1")); }
    QListWidget* entries() const { return window()->findChild<QListWidget*>(QStringLiteral("List2")); }
    // A user's click on a line of the page list.
    void clickPage(int line) {
        QListWidget* list = pages();
        // The line has to be scrolled into view first: visualItemRect() gives viewport
        // coordinates, so for a line further down the click would land outside the viewport.
        list->scrollToItem(list->item(line));
        const QRect rect = list->visualItemRect(list->item(line));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        processPendingEvents();
    }
    // Entries written into the recording's page of page-list line `line`, from its first on.
    void putEntries(int line, const QList<QByteArray>& list) {
        // An entry takes 8 bytes, so list[2] starts 16 bytes into the page, and the 32 entries of
        // a listing fill 256 bytes. The window sees them when it reads the page, so write them
        // before the click.
        for (int i = 0; i < list.size(); ++i)
            memory.setBytes(0, clock_memory::pageAddress(clock_memory::holidayPage(line)) + 8 * i, list[i]);
    }
};

TEST_F(HolidayViewTest, OpeningReadsNothing) {
    HolidayViewWindow* holiday = open();
    EXPECT_EQ(holiday->objectName(), "HolidayView");
    EXPECT_EQ(holiday->windowTitle(), "Holiday Viewer");
    ASSERT_EQ(pages()->count(), 128);
    EXPECT_EQ(pages()->item(0)->text(), "Block  0");
    EXPECT_EQ(pages()->item(127)->text(), "Block  127");
    EXPECT_EQ(pages()->currentRow(), 1);
    EXPECT_EQ(entries()->count(), 0);
    EXPECT_TRUE(sim.receivedLines().isEmpty());
    EXPECT_EQ(holiday->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
              "NOTE: Data is replayed to the first empty record.  Records beyond the first empty record are "
              "historical.");
    EXPECT_EQ(holiday->findChild<QLabel*>(QStringLiteral("Label1"))->text(), "Data Range");
    EXPECT_EQ(holiday->findChild<QLabel*>(QStringLiteral("Label2"))->text(), "Recorded Data");
    EXPECT_EQ(clippedTexts(holiday), QStringList());
}

TEST_F(HolidayViewTest, APageListsItsEntriesAndLabelsItsLine) {
    // The empty record stands between two used ones, so the listing has to go on past the first
    // empty record.
    putEntries(3, {kMondayEntry, QByteArray(8, char(0xFF)), kFridayEntry});
    open();
    clickPage(3);
    EXPECT_EQ(sim.receivedLines(), pageReadLines(131));
    const QStringList listed = lines(entries());
    ASSERT_EQ(listed.size(), 32);
    EXPECT_EQ(listed[0], "Mon 09:30:07 Room:12 Scene 2");
    EXPECT_EQ(listed[1], "Empty");
    EXPECT_EQ(listed[2], "Fri 23:00:00 Room:1 Instruction 9");
    EXPECT_EQ(listed.count("Empty"), 30);
    EXPECT_EQ(pages()->item(3)->text(), "Block  3 Mon 09:30");
    EXPECT_EQ(pages()->item(4)->text(), "Block  4 ");
    EXPECT_EQ(pages()->currentRow(), 3);
    window()->grab().save(QStringLiteral("/tmp/holiday_view.png"));
    EXPECT_EQ(clippedTexts(window()), QStringList());

    // An erased page lists 32 "Empty" and keeps the labels; the first and last lines read pages 128 and 255.
    sim.clearReceived();
    clickPage(0);
    EXPECT_EQ(sim.receivedLines(), pageReadLines(128));
    EXPECT_EQ(lines(entries()), QStringList(32, "Empty"));
    EXPECT_EQ(pages()->item(0)->text(), "Block  0 ");
    EXPECT_EQ(pages()->item(3)->text(), "Block  3 Mon 09:30");
    sim.clearReceived();
    clickPage(127);
    EXPECT_EQ(sim.receivedLines(), pageReadLines(255));

    // The labels outlive the window: shown again once a page is viewed in the new one.
    unloadAllWindows();
    open();
    EXPECT_EQ(pages()->item(3)->text(), "Block  3");
    clickPage(5);
    EXPECT_EQ(pages()->item(3)->text(), "Block  3 Mon 09:30");
}

TEST_F(HolidayViewTest, AFailedReadListsNothingSilently) {
    putEntries(2, {kMondayEntry});
    open();
    clickPage(2);
    // The list must be full here, or the count of 0 after the failed read would not show that the
    // old entries were cleared.
    ASSERT_EQ(entries()->count(), 32);

    // A reply of one block is no page.
    memory.setOneBlockPages(true);
    clickPage(6);
    EXPECT_EQ(entries()->count(), 0);
    // Whole pages again, so that the next failure comes from the silence alone.
    memory.setOneBlockPages(false);

    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("bre"));
    clickPage(2);
    EXPECT_EQ(entries()->count(), 0);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The list is disabled while a page is read. A failure that left it so would bar the user from
    // trying again.
    EXPECT_TRUE(pages()->isEnabled());
}

TEST_F(HolidayViewTest, ThePageListTakesNoClickWhileAPageIsRead) {
    putEntries(4, {kMondayEntry});
    open();
    QStringList linesDuringRead;
    bool clicked = false;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // The handler runs in the middle of the page read. The flag lets it act once: a nested
        // read would send "bre" again and come back in here.
        if (line.trimmed() == QLatin1String("bre") && !clicked) {
            clicked = true;
            EXPECT_FALSE(pages()->isEnabled());
            window()->viewPage(9);
        }
        return std::nullopt;
    });
    clickPage(4);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(sim.receivedLines(), pageReadLines(132));
    EXPECT_EQ(lines(entries())[0], "Mon 09:30:07 Room:12 Scene 2");
    EXPECT_EQ(pages()->currentRow(), 4);
}

class TimeClockMenuTest : public TimeClockMenuFixture {};

TEST_F(TimeClockMenuTest, SetupAndHolidayOpenFromTheTimeClockMenu) {
    ASSERT_NE(loadWithClock(), nullptr);
    ASSERT_TRUE(gTimeClockPresent);
    struct Case {
        const char* action;
        const char* caption;
        const char* window;
    };
    for (const Case& c :
         {Case{"mnuTz4Setup", "&Setup", "TZ4Setup"}, Case{"mnuHoliday", "&Holiday", "HolidayView"}}) {
        QAction* item = menuItem(QString::fromLatin1(c.action));
        ASSERT_NE(item, nullptr) << c.action;
        EXPECT_EQ(item->text(), QString::fromLatin1(c.caption));
        // A disabled action ignores trigger(), and no events are processed before the lookup, so
        // the item must be enabled and must open its window at once.
        item->trigger();
        QWidget* shown = WindowRegistry::byName(QString::fromLatin1(c.window));
        ASSERT_NE(shown, nullptr) << c.window;
        EXPECT_TRUE(shown->isVisible());
    }
}

}  // namespace
}  // namespace kestal::test
