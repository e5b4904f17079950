// A window larger than the room the screen leaves it shows its content in a scroll area and stays within
// the room; windows that fit are left as they are.
#include "common/window_fit.h"

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace kestal;

namespace {

// Wider than tall, and compared per axis: 600x500 exceeds it both ways, while 400x300 matches it
// exactly.
const QSize kRoom(400, 300);

class WindowRoomTest : public ::testing::Test {
  protected:
    // The room is set through a free function and so lives outside the fixture. The destructor
    // passes an invalid QSize() to keep this test's limit from carrying over to the next.
    WindowRoomTest() { keepWindowsWithin(kRoom); }
    ~WindowRoomTest() override { keepWindowsWithin(QSize()); }

    // A window of fixed size with a label near its far corner and a hidden button.
    std::unique_ptr<QWidget> placedWindow(const QSize& size) {
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("Placed"));
        // A fixed size sets the minimum as well as the maximum, so a plain resize could not bring
        // the window down to the room.
        window->setFixedSize(size);
        auto* label = new QLabel(QStringLiteral("Far corner"), window.get());
        label->setObjectName(QStringLiteral("Label1"));
        // For 600x500 this gives x 500, y 470, which lies wholly outside a 400x300 room.
        label->setGeometry(size.width() - 100, size.height() - 30, 90, 20);
        auto* button = new QPushButton(QStringLiteral("Hidden"), window.get());
        button->setObjectName(QStringLiteral("Command1"));
        button->setGeometry(10, 10, 80, 25);
        // Hidden explicitly, so that showing the window leaves it hidden; moving it to another
        // parent must keep that state.
        button->hide();
        return window;
    }

    static void showAndSettle(QWidget* window) {
        window->show();
        // A failed ASSERT_TRUE returns from this helper only, not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
    }

    // Gives null when the window holds no scroll area, so callers assert on the result before
    // using it.
    static QWidget* contentOf(const QWidget* window) {
        const auto* area = window->findChild<QScrollArea*>();
        return area ? area->widget() : nullptr;
    }
};

TEST_F(WindowRoomTest, ALargerWindowScrollsItsContentWithinTheRoom) {
    const std::unique_ptr<QWidget> window = placedWindow(QSize(600, 500));
    showAndSettle(window.get());
    EXPECT_LE(window->width(), kRoom.width());
    EXPECT_LE(window->height(), kRoom.height());
    QWidget* content = contentOf(window.get());
    ASSERT_NE(content, nullptr);
    EXPECT_GE(content->width(), 600);
    EXPECT_GE(content->height(), 500);
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), content);
    // Geometry is relative to the parent, so the same numbers under the new parent show that the
    // label kept its place in the content.
    EXPECT_EQ(label->geometry(), QRect(500, 470, 90, 20));
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("Command1"))->isHidden());

    // A widget clipped by the viewport still counts as visible; only its visible region tells
    // whether any part of it can be seen.
    window->findChild<QScrollArea*>()->ensureWidgetVisible(label);
    QCoreApplication::processEvents();
    EXPECT_FALSE(label->visibleRegion().isEmpty()) << "scrolled into view";
}

TEST_F(WindowRoomTest, AWindowThatFitsIsLeftAsItIs) {
    // Exactly the size of the room, the largest window that still counts as fitting.
    const std::unique_ptr<QWidget> window = placedWindow(QSize(400, 300));
    showAndSettle(window.get());
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_EQ(window->findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>()->parentWidget(), window.get());
}

TEST_F(WindowRoomTest, QtsOwnDialogsAreLeftToArrangeThemselves) {
    QFileDialog dialog;
    dialog.resize(600, 500);
    showAndSettle(&dialog);
    // Searched by name, so that a scroll area belonging to the dialog itself would not fail the
    // test.
    EXPECT_EQ(dialog.findChild<QScrollArea*>(QStringLiteral("WindowScrollArea")), nullptr);
    dialog.hide();
}

TEST_F(WindowRoomTest, WhatTheWindowDoesAfterwardsStaysWithinTheRoom) {
    const std::unique_ptr<QWidget> window = placedWindow(QSize(600, 500));
    showAndSettle(window.get());
    // A control made once the window is up, and the window making itself larger still.
    auto* late = new QLabel(QStringLiteral("Late"), window.get());
    // Ends at x 680, y 540: outside the first 600x500 but inside the 700x600 set next. Its parent
    // is the window, yet it must end up in the content.
    late->setGeometry(620, 520, 60, 20);
    late->show();
    window->setFixedSize(700, 600);
    QCoreApplication::processEvents();
    EXPECT_LE(window->width(), kRoom.width());
    EXPECT_LE(window->height(), kRoom.height());
    QWidget* content = contentOf(window.get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(late->parentWidget(), content);
    EXPECT_TRUE(late->isVisible());
    EXPECT_GE(content->width(), 700);
    EXPECT_GE(content->height(), 600);
}

TEST_F(WindowRoomTest, ALaidOutWindowTakesItsLayoutIntoTheScrollArea) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Laid out"));
    // Nothing sets the window's own size here; the label's minimum, passed up by the layout, makes
    // it too large for the room.
    label->setMinimumSize(500, 400);
    layout->addWidget(label);
    showAndSettle(&window);
    EXPECT_LE(window.width(), kRoom.width());
    EXPECT_LE(window.height(), kRoom.height());
    QWidget* content = contentOf(&window);
    ASSERT_NE(content, nullptr);
    // The very same layout object has to move, not a copy, so pointers the window keeps to it stay
    // valid.
    EXPECT_EQ(content->layout(), layout);
    EXPECT_EQ(label->parentWidget(), content);
    EXPECT_GE(label->width(), 500);
}

}  // namespace
