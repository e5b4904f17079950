#include "user_gestures.h"

#include "common/wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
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
    const auto [window, point] = windowPoint(control, at);
    QTest::mouseDClick(window, Qt::LeftButton, {}, point);
}

void movePointerThroughWindow(QWidget* control, QPoint at) {
    const auto [window, point] = windowPoint(control, at);
    QTest::mouseMove(window, point);
}

void typeKeyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWindow* focus = QGuiApplication::focusWindow())
        QTest::keyClick(focus, key, modifiers);
}

QMessageBox* openMessageBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

void clickBoxButton(QMessageBox* box, QMessageBox::StandardButton button) {
    if (QAbstractButton* target = box ? box->button(button) : nullptr)
        clickThroughWindow(target);
}

}  // namespace kestal::test
