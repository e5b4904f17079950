// Every window of the gallery, tabbed through forwards and backwards as a keyboard user does: each
// Tab's release lands on the control the focus moved to, and no value changes, so nothing reaches
// the installation and nothing is asked.
#include "common/wait.h"
#include "main_window_fixture.h"
#include "program_subsystems.h"
#include "window_gallery.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace kestal;

namespace {

class FocusMovesTest : public test::MainWindowFixture {
  protected:
    FocusMovesTest() {
        registerProgramSubsystems();
        env.clock.setGraceMs(1);
    }

    test::SimulatedCable cable;
};

// The first control the focus can take by Tab.
QWidget* firstTabStop(QWidget* window) {
    QWidget* widget = window;
    do {
        widget = widget->nextInFocusChain();
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible() &&
            widget->window() == window)
            return widget;
    } while (widget != window);
    return nullptr;
}

TEST_F(FocusMovesTest, TabbingThroughAnyWindowSendsAndAsksNothing) {
    ASSERT_NE(loadMainWindow(), nullptr);
    QStringList faults;
    int tabbed = 0;
    for (const WindowView& view : windowViews()) {
        const QPointer<QWidget> window = view.show();
        if (!window)
            continue;
        window->activateWindow();
        waitFor([&window] { return !window || QApplication::activeWindow() == window; }, 1000);
        processPendingEvents();
        QWidget* start = window ? firstTabStop(window) : nullptr;
        if (!start)
            continue;
        start->setFocus(Qt::OtherFocusReason);
        processPendingEvents();
        cable.sim.clearReceived();
        env.messages.clear();
        SCOPED_TRACE(view.name.toStdString());
        ++tabbed;
        tabAround(window);
        if (window)
            tabAround(window, true);
        const QStringList lines = cable.sim.receivedLines();
        if (!lines.isEmpty() || !env.messages.shown().isEmpty())
            faults << view.name + QStringLiteral(": ") + lines.join(QLatin1Char(' ')) +
                          QStringLiteral(" / ") + env.messages.texts().join(QLatin1Char(' '));
        if (window && window != mainWindow())
            window->hide();
        processPendingEvents();
    }
    EXPECT_GE(tabbed, 40) << "the whole gallery";
    EXPECT_EQ(faults, QStringList());
}

}  // namespace
