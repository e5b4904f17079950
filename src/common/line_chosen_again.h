#pragma once
// A line of a list of rows is chosen each time the user picks it, also when it is the current line
// already. The list reports a new current line itself; a click on the line that is current changes
// nothing and reports nothing, so this reports it: the window then compares its controls with that row
// and shows the row again, and what the controls hold never outlives a choice of its line.
//
// The user chooses with the mouse (a press and its release over one line, or a press carried across
// the list to the line it is let go on) or with a key pressed and released on the list: one that moves
// the list to another line (arrows, paging, a letter) or one that takes the line it is on (Space,
// Return). A key that leaves the list where it was (Up on the first line) chooses nothing, and nor does
// the release of a key pressed elsewhere: the Tab that brought the focus to the list, or the Return that
// chose a menu item and opened the window.
#include <QObject>
#include <functional>
#include <optional>

class QAbstractItemView;
class QMouseEvent;

namespace kestal {

class LineChosenAgain : public QObject {
  public:
    enum class Lines {
        // Only the line that is current already: the window takes a new current line from the list.
        Current,
        // Every line the user chooses, told once the click or key is released.
        Any,
    };

    // Calls `chosen` with the line (the row of the list or grid) each time the user chooses the line
    // that is current already, or any line. Lives as long as the view.
    LineChosenAgain(QAbstractItemView* view, std::function<void(int line)> chosen,
                    Lines lines = Lines::Current);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mouseEvent(const QMouseEvent* mouse);
    void keyEvent(const QEvent* event);

    QAbstractItemView* view_;
    // Kept apart: the viewport still sends events while the view is being destroyed, when the view
    // may no longer be asked for it.
    QObject* viewport_;
    std::function<void(int line)> chosen_;
    Lines lines_;
    // The line the last press went to (-1 for none), the same when it was the current line already, and
    // the current line it found, until its release.
    int pressedLine_ = -1;
    int pressedCurrentLine_ = -1;
    std::optional<int> lineBeforePress_;
    // The key pressed on the list and still down (0 for none), whether it takes the line it is on, and
    // the current line it found.
    int pressedKey_ = 0;
    bool pressedKeyTakesLine_ = false;
    int keyPressedOnLine_ = -1;
};

}  // namespace kestal
