// Every window of the program, in each of its views, shows its captions whole: in the design font and
// in a larger font, for which the twips scale factor grows the windows.
#include "common/design_font.h"
#include "common/twips.h"
#include "common/wait.h"
#include "main_window_fixture.h"
#include "support/clipped_text.h"
#include "window_gallery.h"

#include <QPointer>
#include <QTest>

using namespace kestal;

namespace {

class WindowFitTest : public test::MainWindowFixture, public ::testing::WithParamInterface<double> {
  protected:
    // As a member it exists before the test body loads the main window and outlives that body.
    test::SimulatedCable cable;
};

TEST_P(WindowFitTest, EveryCaptionOfEveryWindowFits) {
    // The font must be set before the main window loads, so that the windows are built at the size
    // under test.
    const test::ScopedFontSize font(GetParam());
    ASSERT_NE(loadMainWindow(), nullptr);
    QStringList names;
    for (const WindowView& view : windowViews()) {
        // Handling events may delete the window; the QPointer then turns null, which the check
        // before hiding relies on.
        const QPointer<QWidget> window = view.show();
        ASSERT_TRUE(window) << view.name.toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << view.name.toStdString();
        processPendingEvents();
        EXPECT_EQ(test::clippedTexts(window), QStringList()) << view.name.toStdString();
        names.append(view.name);
        if (window && window != mainWindow())
            window->hide();
    }
    // An empty or shortened gallery would pass the loop unnoticed, so two views of the main window
    // must have been among those visited.
    EXPECT_TRUE(names.contains(QStringLiteral("KIVO_narrow")) && names.contains(QStringLiteral("KIVO_wide")));
}

INSTANTIATE_TEST_SUITE_P(DesignAndLargerFont, WindowFitTest, ::testing::Values(kDesignPointSize, 12.0));

class WindowScaleTest : public test::MainWindowFixture {
  protected:
    test::SimulatedCable cable;
};

TEST_F(WindowScaleTest, AtALargerFontTheMainWindowGrowsByTheFactor) {
    const test::ScopedFontSize font(12);
    const double factor = twipsScaleFactor();
    // Without this bound, a factor stuck at 1 would satisfy the comparisons below although nothing
    // had grown.
    EXPECT_GT(factor, 1.4);
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    // 4908 twips: 327 pixels in the design font.
    EXPECT_EQ(window->width(), qRound(4908 * factor / kTwipsPerPixel));
    const QWidget* house = window->findChild<QWidget*>(QStringLiteral("Text5"));
    // Position and size are each scaled in twips and rounded once, at the end: at a factor of 1.5
    // and 15 twips to the pixel, 180 twips become 18 pixels.
    EXPECT_EQ(house->geometry(),
              QRect(qRound(180 * factor / kTwipsPerPixel), qRound(360 * factor / kTwipsPerPixel),
                    qRound(615 * factor / kTwipsPerPixel), qRound(285 * factor / kTwipsPerPixel)));
}

}  // namespace
