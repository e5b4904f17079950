/*
 * Drives the splash window in its two uses, as a splash that closes by itself after a set time and
 * as an about box that stays until the user closes it. The tests find the window through the
 * window registry and move time with a virtual clock, so none of them waits for the real delay. A
 * closed window is deleted through a posted event, which the fixture delivers by hand before it
 * looks whether the window is gone.
 */
#include "splash_window.h"

#include "common/design_font.h"
#include "common/program_version.h"
#include "common/window_registry.h"
#include "support/clipped_text.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kestal;

namespace {

class SplashWindowTest : public ::testing::Test {
  protected:
    // Unloads what a test left open, so that the next test does not find its window in the
    // registry.
    ~SplashWindowTest() override {
        for (QWidget* window : WindowRegistry::loadedWindows())
            WindowRegistry::unload(window);
        flushDeletes();
    }
    // Deferred deletions are not carried out by ordinary event processing outside an event loop;
    // they have to be sent explicitly by their type.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    SplashWindow* splash() const { return WindowRegistry::loaded<SplashWindow>(); }
    template <class W>
    W* control(const char* name) const {
        return splash()->findChild<W*>(QString::fromLatin1(name));
    }
    // Flushes first, so that a window whose deletion is merely posted is not taken for one that is
    // still open.
    bool gone() const {
        flushDeletes();
        return splash() == nullptr;
    }

    test::VirtualClock clock;
};

TEST_F(SplashWindowTest, ShowsTheProductAndVersion) {
    showSplash();
    ASSERT_TRUE(splash());
    EXPECT_EQ(splash()->objectName(), QStringLiteral("frmSplash"));
    const std::pair<const char*, QString> labels[] = {
        {"lblProductName", QStringLiteral("Kestal")},
        {"lblCompanyProduct", QStringLiteral("KIVO Controls")},
        {"lblCompany", QStringLiteral("KIVO Controls Limited")},
        // The suite runs on Linux only.
        {"lblPlatform", QStringLiteral("Linux")},
        {"lblVersion", programVersionLabel()},
    };
    for (const auto& [name, text] : labels) {
        QLabel* label = control<QLabel>(name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), text);
        // Arial, or what stands in for it on this machine.
        EXPECT_EQ(label->font().family(), designFont(QStringLiteral("Arial")).family());
    }
    EXPECT_TRUE(control<QLabel>("Image1"));
    EXPECT_TRUE(control<QFrame>("Frame1"));
    EXPECT_FALSE(control<QPushButton>("Command1")->isVisible());
    EXPECT_EQ(programVersionLabel({2, 4, 17}), QStringLiteral("Version 2.4.17"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash()));
    EXPECT_EQ(test::clippedTexts(splash()), QStringList());
}

// Pins the limit to the millisecond: still there at kSplashTimeMs - 1, gone at kSplashTimeMs.
TEST_F(SplashWindowTest, TheSplashClosesAfterItsTime) {
    showSplash();
    clock.advance(kSplashTimeMs - 1);
    EXPECT_FALSE(gone());
    clock.advance(1);
    EXPECT_TRUE(gone());
}

TEST_F(SplashWindowTest, TheAboutBoxStaysUntilClosed) {
    showSplash();
    showAboutBox();
    EXPECT_FALSE(splash()->isTimerEnabled());
    QPushButton* ok = control<QPushButton>("Command1");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash()));
    // The splash grew for the button it now shows.
    EXPECT_EQ(test::clippedTexts(splash()), QStringList());
    clock.advance(10 * kSplashTimeMs);
    ASSERT_FALSE(gone());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(gone());
}

TEST_F(SplashWindowTest, AKeyCloses) {
    showAboutBox();
    QTest::keyClick(splash(), Qt::Key_Escape);
    EXPECT_TRUE(gone());
}

// The same click is made twice, and the only difference is a visible window named KIVO. A plain
// QWidget with that object name is enough to stand for the main window here.
TEST_F(SplashWindowTest, AClickOnTheFrameClosesOnlyOnceTheMainWindowIsVisible) {
    showSplash();
    QTest::mouseClick(control<QFrame>("Frame1"), Qt::LeftButton);
    ASSERT_FALSE(gone());
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("KIVO"));
    mainWindow.show();
    QTest::mouseClick(control<QFrame>("Frame1"), Qt::LeftButton);
    EXPECT_TRUE(gone());
}

}  // namespace
