#pragma once
// Boxes that check their text when the user leaves them and keep the focus when it is refused.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

namespace kestal {

// A focus change the user made within the window: not another window, a popup or the menu bar
// taking the focus.
bool isFocusMoveWithinWindow(const QEvent* focusEvent);

// Puts the focus back into a refused box once the focus change under way has ended. While it does,
// the focus changes this causes are nobody's, and the click that took the focus away is dropped: the
// button, list or box the user clicked never acts on a refused value.
class FocusKeeper : public QObject {
  public:
    explicit FocusKeeper(QObject* parent) : QObject(parent) {}
    void keep(QWidget* box);
    bool isRefocusing() const { return refocusing_; }

    // Whether `box` was refused and has not been edited since: its message has been shown.
    bool isStillRefused(const QWidget* box) const;
    // Checks a box again before an action that sends or stores. `check` shows the box's message and
    // keeps the focus (keep) when it refuses the text, and says whether it accepted it. A box refused
    // as it was left and not edited since is not asked twice. False when the action must stop.
    bool recheck(QWidget* box, const std::function<bool()>& check);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void forgetRefusal();

    bool refocusing_ = false;
    bool filtering_ = false;
    QPointer<QWidget> refusedBox_;
    QMetaObject::Connection editedConnection_;
};

}  // namespace kestal
