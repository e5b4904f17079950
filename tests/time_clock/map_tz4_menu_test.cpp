/*
 * Checks that the menu item for mapping opens the map window on the first row of the open project,
 * and that triggering it again keeps the window that is already loaded.
 */
#include "clock_window_test.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "link/block_transfer.h"
#include "map_tz4_window.h"
#include "shell/main_window_fixture.h"
#include "sim_device_memory.h"
#include "sim_time_clock.h"
#include "time_clock_registration.h"

#include <gtest/gtest.h>
#include <QAction>

using namespace kestal;

class MapTz4MenuTest : public test::TimeClockMenuFixture {};

TEST_F(MapTz4MenuTest, TimeClockMappingOpensTheMapWindow) {
    ASSERT_NE(loadWithClock(), nullptr);
    ASSERT_TRUE(gTimeClockPresent);
    QAction* mapping = menuItem(QStringLiteral("mnuMapTZ4"));
    // A failed ASSERT leaves the test at once, so the lines below never use a null action.
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->text(), QStringLiteral("M&apping"));
    EXPECT_TRUE(mapping->isEnabled());
    EXPECT_TRUE(mapping->isVisible());
    mapping->trigger();
    auto* window = WindowRegistry::loaded<MapTz4Window>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentPosition(), 0) << "bound to the open project";
    // The same pointer afterwards shows that no second window was built.
    mapping->trigger();
    EXPECT_EQ(WindowRegistry::loaded<MapTz4Window>(), window);
}
