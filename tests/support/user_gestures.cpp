#include "user_gestures.h"

#include "common/wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace kestal::test {

namespace {

QStyleOptionSlider sliderOption(const QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

QRect handleRect(const QSlider* slider) {
    const QStyleOptionSlider option = sliderOption(slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// The control's window, and where `at` in the control lies in it (the control's middle when null).
std::pair<QWindow*, QPoint> windowPoint(QWidget* control, QPoint at) {
    QWidget* top = control->window();
    const QPoint inControl = at.isNull() ? control->rect().center() : at;
    return {top->windowHandle(), control->mapTo(top, inControl)};
}

}  // namespace

void dragSlider(QSlider* slider, int value, Qt::KeyboardModifiers modifiers) {
    const QPoint handle = handleRect(slider).center();
    QTest::mousePress(slider, Qt::LeftButton, modifiers, handle);
    processPendingEvents();
    slider->setSliderPosition(value);
    processPendingEvents();
    QTest::mouseRelease(slider, Qt::LeftButton, modifiers, handleRect(slider).center());
    processPendingEvents();
}

void clickGroove(QSlider* slider, bool towardsMaximum) {
    const QStyleOptionSlider option = sliderOption(slider);
    const QRect groove =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QRect handle = handleRect(slider);
    const bool horizontal = slider->orientation() == Qt::Horizontal;
    // The maximum at the groove's left or top end.
    const bool maximumAtStart = option.upsideDown;
    const bool atStart = towardsMaximum == maximumAtStart;
    QPoint point = handle.center();
    if (horizontal)
        point.setX(atStart ? (groove.left() + handle.left()) / 2 : (handle.right() + groove.right()) / 2);
    else
        point.setY(atStart ? (groove.top() + handle.top()) / 2 : (handle.bottom() + groove.bottom()) / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, point);
    processPendingEvents();
}

void clickHandle(QSlider* slider) {
    QTest::mouseClick(slider, Qt::LeftButton, {}, handleRect(slider).center());
    processPendingEvents();
}

void chooseEntry(QComboBox* box, int index) {
    QTest::mouseClick(box, Qt::LeftButton);
    processPendingEvents();
    QAbstractItemView* list = box->view();
    if (!list->isVisible())
        return;  // a box that is off takes no click
    // The list takes a click only once the pointer has rested on it a while: the keys go at once.
    const int from = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    for (int row = from; row != index; row += index > row ? 1 : -1)
        QTest::keyClick(list, index > row ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    processPendingEvents();
}

void dragAcrossLines(QAbstractItemView* view, int from, int to) {
    const auto centreOf = [view](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centreOf(from));
    processPendingEvents();
    for (int row = from; row != to;) {
        row += to > row ? 1 : -1;
        QTest::mouseMove(view->viewport(), centreOf(row));
        processPendingEvents();
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centreOf(to));
    processPendingEvents();
}

void clickControl(QAbstractButton* button) {
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint at = box ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    processPendingEvents();
}

void retypeBox(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void editAtEnd(QLineEdit* box, int erased, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_End);
    for (int i = 0; i < erased; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void clickThroughWindow(QWidget* control, QPoint at) {
    const auto [window, point] = windowPoint(control, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, point);
}

void doubleClickThroughWindow(QWidget* control, QPoint at) {
    const auto [handle, inWindow] = windowPoint(control, at);
    QWindow* const window = handle;
    const QPoint point = inWindow;
    // As QTest::mouseDClick makes them: the second press within the double-click time of the first, at
    // its place, the press and release of each at one time.
    const int first = QTest::lastMouseTimestamp += 1;
    const QPointF global = window->mapToGlobal(QPointF(point));
    const auto click = [](QWindow* target, QPoint inWindow, QPointF onScreen, int timestamp) {
        qt_handleMouseEvent(target, inWindow, onScreen, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
        qt_handleMouseEvent(target, inWindow, onScreen, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, timestamp);
    };
    // The second click comes once the first has been handled, wherever the program is then: posted
    // ahead of the first, it meets a box the first click opens, and the window behind the box does not.
    QTimer::singleShot(0, window, [window = QPointer<QWindow>(window), point, global, first, click] {
        if (window)
            click(window, point, global, first + 1);
    });
    click(window, point, global, first);
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

void movePointerThroughWindow(QWidget* control, QPoint at) {
    const auto [window, point] = windowPoint(control, at);
    QTest::mouseMove(window, point);
}

void typeKeyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWindow* focus = QGuiApplication::focusWindow())
        QTest::keyClick(focus, key, modifiers);
}

void typeKeyThroughWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWindow* handle = window ? window->window()->windowHandle() : nullptr)
        QTest::keyClick(handle, key, modifiers);
}

void closeThroughWindow(QWidget* window) {
    // A window's close goes through its platform window to the window system, which sends the close
    // event back as it does for the title bar's button.
    if (QWindow* handle = window ? window->window()->windowHandle() : nullptr)
        handle->close();
}

QMessageBox* openMessageBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

void clickBoxButton(QMessageBox* box, QMessageBox::StandardButton button) {
    if (QAbstractButton* target = box ? box->button(button) : nullptr)
        clickThroughWindow(target);
}

}  // namespace kestal::test
