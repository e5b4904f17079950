#pragma once
// A live control (a slider, check box or list box that writes to a device as it changes) writes only
// what the user's own input changed. A gesture is a press and its release on the control, with the
// mouse or with keys, or a turn of the wheel over it; when it ends with another value than it found,
// the control's write runs once. The release of a key pressed elsewhere (the Tab that brought the
// focus, the Return that chose the menu item which opened the window), a key or click that moved
// nothing, a focus change and a value the program sets write nothing.
//
// A gesture that ends while a transfer runs writes nothing then: its write would land between the
// transfer's lines. It is written once the transfer has ended, when the control still shows the value
// the gesture left and the window still shows the record it was made on.
#include <QObject>
#include <functional>
#include <optional>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QWidget;

namespace kestal {

class UserChange : public QObject {
  public:
    // Runs with the keys held as the gesture ended.
    using Changed = std::function<void(Qt::KeyboardModifiers modifiers)>;

    // `changed` runs once the control has taken the gesture's last event. Lives as long as the control.
    UserChange(QAbstractSlider* slider, Changed changed);
    // A check box by its check state (a partly checked box too).
    UserChange(QAbstractButton* box, Changed changed);
    // A list box by its entry; a choice from its list ends the gesture there.
    UserChange(QComboBox* box, Changed changed);

    // The window shows another record in the control now: a write held for the record it showed is
    // void (it would be judged against, and written to, this one), and the next gesture starts from
    // the value shown then.
    void forgetHeldWrite();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    UserChange(QWidget* control, std::function<int()> value, Changed changed);
    // Lets the control take the event now, so that the value it leaves can be read.
    void deliver(QEvent* event);
    // Ends the gesture under way: the write when the value is not the one it started from.
    void settle(Qt::KeyboardModifiers modifiers);
    // A gesture starts from the value shown, or from the one written last while a write is held.
    void startGesture();
    void writeHeld();

    QWidget* control_;
    std::function<int()> value_;
    Changed changed_;
    bool choosesInPopup_ = false;
    bool mouseDown_ = false;
    // Keys pressed on the control and not yet released there.
    QList<int> keysDown_;
    // The value the gesture under way started from.
    int before_ = 0;
    // A write held until the transfer's end: the value the gesture left and the keys held then.
    struct HeldWrite {
        int value;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<HeldWrite> held_;
};

}  // namespace kestal
