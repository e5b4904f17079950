// A live control's write runs once per gesture of the user's own that changed its value: keys pressed
// and released on it, a mouse press and release, the wheel, a choice from a list box's list. Releases
// of keys pressed elsewhere, keys and clicks that move nothing and values the program sets run nothing.
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "support/user_gestures.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace kestal;

namespace {

// Records the writes of three live controls as text, in the order they run, so a missing, doubled
// or misplaced write shows in one list comparison. `before` has no UserChange: it stands for a
// control elsewhere, where a key can go down before the focus moves on.
class UserChangeTest : public ::testing::Test {
  protected:
    UserChangeTest() : window(std::make_unique<QWidget>()) {
        auto* layout = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        slider = new QSlider(Qt::Horizontal, window.get());
        slider->setRange(0, 100);
        slider->setFixedWidth(200);
        box = new QCheckBox(QStringLiteral("Box"), window.get());
        list = new QComboBox(window.get());
        list->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        for (QWidget* control : std::initializer_list<QWidget*>{before, slider, box, list})
            layout->addWidget(control);
        // The value is read when the write runs, so the text shows where the gesture ended.
        new UserChange(slider, [this](Qt::KeyboardModifiers) {
            writes << QStringLiteral("slider %1").arg(slider->value());
        });
        new UserChange(
            box, [this](Qt::KeyboardModifiers) { writes << QStringLiteral("box %1").arg(box->isChecked()); });
        new UserChange(list, [this](Qt::KeyboardModifiers) {
            writes << QStringLiteral("list %1").arg(list->currentIndex());
        });
        window->show();
        window->activateWindow();
        waitFor([this] { return QApplication::activeWindow() == window.get(); }, 1000);
    }
    // Presses `key` on one widget and releases it on another, as when the focus moves while the
    // key is down; pass the same widget twice for a plain stroke. Pending events run before the
    // return, so a write queued by the release is already in `writes`.
    static void key(QWidget* pressed, QWidget* released, Qt::Key key, bool repeats = false) {
        QTest::keyPress(pressed, key);
        if (repeats) {
            QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(pressed, &again);
        }
        QTest::keyRelease(released, key);
        processPendingEvents();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* before;
    QSlider* slider;
    QCheckBox* box;
    QComboBox* list;
    QStringList writes;
};

TEST_F(UserChangeTest, KeysWriteWhatTheyMovedOnTheirRelease) {
    key(before, slider, Qt::Key_Tab);
    key(before, box, Qt::Key_Return);
    EXPECT_EQ(writes, QStringList()) << "released where they were not pressed";
    // Home finds the slider already at its minimum of 0, and A is no key of a slider.
    key(slider, slider, Qt::Key_Home);
    key(slider, slider, Qt::Key_A);
    EXPECT_EQ(writes, QStringList()) << "nothing moved";
    // Pressed and repeated once, the arrow takes the value from 0 to 1 to 2 before its one
    // release.
    key(slider, slider, Qt::Key_Right, true);
    EXPECT_EQ(writes, QStringList{"slider 2"}) << "one write for the held key";
    key(box, box, Qt::Key_Space);
    key(list, list, Qt::Key_Down);
    EXPECT_EQ(writes, (QStringList{"slider 2", "box 1", "list 1"}));
}

TEST_F(UserChangeTest, TheMouseAndTheWheelWriteWhatTheyMoved) {
    test::clickHandle(slider);
    EXPECT_EQ(writes, QStringList());
    test::dragSlider(slider, 40);
    test::clickGroove(slider, true);
    ASSERT_GT(slider->value(), 40);
    // The distance a groove click moves is not fixed here, so the value is read back for the
    // expected text.
    const int afterClick = slider->value();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    test::chooseEntry(list, 2);
    // Choosing the entry that is already current moves nothing, so "list 2" is expected once.
    test::chooseEntry(list, 2);
    EXPECT_EQ(writes,
              (QStringList{"slider 40", QStringLiteral("slider %1").arg(afterClick), "box 1", "list 2"}));

    writes.clear();
    const QPoint centre = slider->rect().center();
    QWheelEvent wheel(centre, slider->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    // How far a notch moves the slider depends on the platform's settings, so only the number of
    // writes is checked.
    EXPECT_EQ(writes.size(), 1);

    // What the program sets is no user's change.
    writes.clear();
    slider->setValue(7);
    box->setChecked(false);
    list->setCurrentIndex(0);
    // The release gives a wrongly noted change its chance to be written.
    key(before, slider, Qt::Key_Tab);
    EXPECT_EQ(writes, QStringList());
}

}  // namespace
