#pragma once
// A line of a list of rows is chosen each time the user picks it, also when it is the current line
// already. The list reports a new current line itself; a click on the line that is current changes
// nothing and reports nothing, so this reports it: the window then compares its controls with that row
// and shows the row again, and what the controls hold never outlives a choice of its line.
#include <QObject>
#include <functional>

class QAbstractItemView;

namespace kestal {

class LineChosenAgain : public QObject {
  public:
    // Calls `chosen` with the line (the row of the list or grid) each time the user clicks the line
    // that is current already. Lives as long as the view.
    LineChosenAgain(QAbstractItemView* view, std::function<void(int line)> chosen);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractItemView* view_;
    // Kept apart: the viewport still sends events while the view is being destroyed, when the view
    // may no longer be asked for it.
    QObject* viewport_;
    std::function<void(int line)> chosen_;
    // The current line the last press went to, -1 when it went elsewhere.
    int pressedCurrentLine_ = -1;
};

}  // namespace kestal
