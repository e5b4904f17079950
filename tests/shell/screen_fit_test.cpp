// Every window of the gallery, laid out for a screen of a given size as the program does at its start,
// fits that screen with room left for a window frame, also when the font setting asks for more than the
// screen holds. (That the program takes the room from its screen and says when it makes the text
// smaller is checked on the program itself in program_process_test.cpp.)
#include "common/design_font.h"
#include "common/wait.h"
#include "common/window_fit.h"
#include "main_window_fixture.h"
#include "program_subsystems.h"
#include "window_gallery.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace kestal;

namespace {

// What a window frame's title bar and borders may take around a window.
const QSize kFrameAllowance(16, 40);

struct ScreenCase {
    const char* name;
    double fontSize;
    QSize screen;
    // The text size the windows get: smaller than asked when the screen cannot hold the larger windows.
    double drawnPointSize;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenFitTest : public test::MainWindowFixture, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    ScreenFitTest() {
        registerProgramSubsystems();
        // The simulated installation answers at once, in this process: a reply that has not come when
        // the events have run does not come.
        env.clock.setGraceMs(1);
    }
    ~ScreenFitTest() override {
        keepWindowsWithin(QSize());
        applyDesignFont(kDesignPointSize);
    }

    test::SimulatedCable cable;
};

TEST_P(ScreenFitTest, EveryWindowOfTheGalleryFitsTheScreen) {
    const ScreenCase& c = GetParam();
    const QSize room = c.screen - kFrameAllowance;
    applyDesignFont(c.fontSize, room);
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), c.drawnPointSize);
    keepWindowsWithin(room);
    ASSERT_NE(loadMainWindow(), nullptr);

    QStringList tooLarge;
    int views = 0;
    for (const WindowView& view : windowViews()) {
        const QPointer<QWidget> window = view.show();
        ASSERT_TRUE(window) << view.name.toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << view.name.toStdString();
        processPendingEvents();
        ++views;
        const QSize size = window->grab().size();
        if (size.width() > room.width() || size.height() > room.height())
            tooLarge.append(QStringLiteral("%1 %2 x %3").arg(view.name).arg(size.width()).arg(size.height()));
        if (window && window != mainWindow())
            window->hide();
    }
    EXPECT_GE(views, 40) << "the whole gallery";
    EXPECT_EQ(tooLarge, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFitTest,
    ::testing::Values(
        // A larger font than the screen holds: the text is made smaller.
        ScreenCase{"TwelvePointsOn1280x1024", 12, QSize(1280, 1024), 9.25},
        // A screen smaller than the design's largest window: those windows scroll their content.
        ScreenCase{"DesignSizeOn800x600", kDesignPointSize, QSize(800, 600), kDesignPointSize}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
