#pragma once
// Boxes that check their text when the user leaves them and keep the focus when it is refused.
#include <QObject>

class QEvent;
class QWidget;

namespace kestal {

// A focus change the user made within the window: not another window, a popup or the menu bar
// taking the focus.
bool isFocusMoveWithinWindow(const QEvent* focusEvent);

// Puts the focus back into a refused box once the focus change under way has ended. While it does,
// the focus changes this causes are nobody's.
class FocusKeeper : public QObject {
  public:
    explicit FocusKeeper(QObject* parent) : QObject(parent) {}
    void keep(QWidget* box);
    bool isRefocusing() const { return refocusing_; }

  private:
    bool refocusing_ = false;
};

}  // namespace kestal
