/*
 * Loads the main window with a simulated clock attached and triggers the Time Clock menu's events
 * item. The clock must be behind the cable before the window loads, because it is detected then
 * and the item depends on it. The window is looked up in the registry after each trigger, so a
 * second instance would be noticed.
 */
#include "clock_window_test.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "events_window.h"
#include "link/block_transfer.h"
#include "shell/main_window_fixture.h"
#include "sim_device_memory.h"
#include "sim_time_clock.h"
#include "time_clock_registration.h"

#include <gtest/gtest.h>
#include <QAction>

using namespace kestal;

class EventsMenuTest : public test::TimeClockMenuFixture {};

TEST_F(EventsMenuTest, TimeClockMenuOpensTheEventsWindowOnceTheClockIsDetected) {
    ASSERT_NE(loadWithClock(), nullptr);
    ASSERT_TRUE(gTimeClockPresent);
    QAction* events = menuItem(QStringLiteral("mnuEventsTZ4"));
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(events->isEnabled());
    EXPECT_TRUE(events->isVisible());
    events->trigger();
    auto* window = WindowRegistry::loaded<EventsWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->table().size(), 1) << "bound to the open project";
    // A second time the same window comes forward.
    events->trigger();
    EXPECT_EQ(WindowRegistry::loaded<EventsWindow>(), window);
}
