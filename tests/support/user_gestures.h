#pragma once
// A user's hands on controls, through real mouse and key events on them: a drag of a slider's handle, a
// click on its groove, a choice from a list box's list, a box typed anew.
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <Qt>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QSlider;
class QWidget;

namespace kestal::test {

// Drags the handle to `value`: the press on the handle, the handle following the pointer to the value
// (the style maps pixels to values in steps of several, so the moves are made in values), the release.
void dragSlider(QSlider* slider, int value, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Clicks the groove between the handle and the slider's end at its maximum (or minimum): the slider
// takes the click as its style does, a page towards the click or a jump there.
void clickGroove(QSlider* slider, bool towardsMaximum);
// A press and release on the handle that leaves it where it is.
void clickHandle(QSlider* slider);
// Opens the list box's list with a click and takes the entry at `index` there.
void chooseEntry(QComboBox* box, int index);
// Presses the mouse on line `from` of a list, moves it over the lines to line `to` with the button held
// and lets go there.
void dragAcrossLines(QAbstractItemView* view, int from, int to);
// Clicks into the box, selects its text with Ctrl+A, deletes it with Backspace and types `text`: every
// key reaches the box as the user's, the emptied box too. Leaving it is the caller's (Tab, a click).
void retypeBox(QLineEdit* box, const QString& text);
// Clicks into the box, goes to the end of its text, deletes `erased` characters there with Backspace
// and types `text`, every key as the user's.
void editAtEnd(QLineEdit* box, int erased, const QString& text);
// A left click on a button where the user aims: a push button's middle, a check or option box's own box
// (its caption may end well before the control does). The events that follow are let run.
void clickControl(QAbstractButton* button);

// The user's mouse and keys as the window system delivers them: each event goes to the window the
// control is in (at the control's middle, or at `at` in the control), which passes it on to the
// control under the pointer or with the focus; a window behind a modal box takes none of it. A gesture
// that opens a box of the program's returns only once the box has been answered.
void clickThroughWindow(QWidget* control, QPoint at = {});
// Two clicks within the double-click time: the second press reaches the control as a double click. The
// second click comes as the events that follow run: a box the first click opens meets it.
void doubleClickThroughWindow(QWidget* control, QPoint at = {});
// The pointer moved, no button held, to `at` in the control.
void movePointerThroughWindow(QWidget* control, QPoint at = {});
// A key pressed and released on the window that has the keyboard focus now.
void typeKeyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key pressed and released on `window`'s window, which passes it to its control with the focus.
void typeKeyThroughWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The window closed as its title bar's close button does: the window system asks it to close.
void closeThroughWindow(QWidget* window);
// The program's modal message box that is up now (the innermost one), or nullptr.
QMessageBox* openMessageBox();
// A click on one of the box's buttons, through its window.
void clickBoxButton(QMessageBox* box, QMessageBox::StandardButton button);

}  // namespace kestal::test
