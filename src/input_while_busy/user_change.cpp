#include "user_change.h"

#include "transfer_activity.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <utility>

namespace kestal {

UserChange::UserChange(QAbstractSlider* slider, Changed changed)
    : UserChange(
          slider, [slider] { return slider->value(); }, std::move(changed)) {}

UserChange::UserChange(QAbstractButton* box, Changed changed)
    : UserChange(
          box,
          [box] {
              const auto* check = qobject_cast<const QCheckBox*>(box);
              return check ? int(check->checkState()) : int(box->isChecked());
          },
          std::move(changed)) {}

UserChange::UserChange(QComboBox* box, Changed changed)
    : UserChange(
          box, [box] { return box->currentIndex(); }, std::move(changed)) {
    // The entry is chosen in the list that pops up (which takes the release of the press that opened
    // it), or by a key or the wheel, which also report it here.
    choosesInPopup_ = true;
    connect(box, &QComboBox::activated, this, [this] { settle(Qt::NoModifier); });
}

UserChange::UserChange(QWidget* control, std::function<int()> value, Changed changed)
    : QObject(control), control_(control), value_(std::move(value)), changed_(std::move(changed)) {
    control->installEventFilter(this);
}

void UserChange::deliver(QEvent* event) {
    // Straight to the control: filters installed on it after this one have seen the event already.
    static_cast<QObject*>(control_)->event(event);
}

void UserChange::settle(Qt::KeyboardModifiers modifiers) {
    const int now = value_();
    if (TransferActivity::isRunning()) {
        held_.reset();
        TransferActivity::release(this);
        if (now != before_) {
            held_ = HeldWrite{now, modifiers};
            TransferActivity::hold(this, [this] { writeHeld(); });
        }
        return;
    }
    if (now == before_)
        return;
    before_ = now;
    changed_(modifiers);
}

void UserChange::startGesture() {
    // While a write is held, the device still has the value written before it.
    if (!held_)
        before_ = value_();
}

void UserChange::forgetHeldWrite() {
    if (!std::exchange(held_, std::nullopt))
        return;
    TransferActivity::release(this);
}

void UserChange::writeHeld() {
    const std::optional<HeldWrite> held = std::exchange(held_, std::nullopt);
    // A gesture under way settles itself; a value the program set meanwhile is not the user's.
    if (!held || mouseDown_ || !keysDown_.isEmpty() || value_() != held->value)
        return;
    before_ = held->value;
    changed_(held->modifiers);
}

bool UserChange::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_)
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!mouseDown_ && keysDown_.isEmpty())
                startGesture();
            mouseDown_ = !choosesInPopup_;
            return false;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!mouseDown_ || mouse->buttons() != Qt::NoButton)
                return false;
            mouseDown_ = false;
            // The control takes the release first: the value it leaves counts.
            deliver(event);
            settle(mouse->modifiers());
            return true;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat() || keysDown_.contains(key->key()))
                return false;
            if (!mouseDown_ && keysDown_.isEmpty())
                startGesture();
            keysDown_.append(key->key());
            return false;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A key pressed elsewhere is none of this control's business.
            if (key->isAutoRepeat() || !keysDown_.removeOne(key->key()))
                return false;
            if (!keysDown_.isEmpty() || mouseDown_)
                return false;
            deliver(event);
            settle(key->modifiers());
            return true;
        }
        case QEvent::Wheel:
            if (mouseDown_ || !keysDown_.isEmpty())
                return false;
            startGesture();
            deliver(event);
            settle(static_cast<QWheelEvent*>(event)->modifiers());
            return true;
        case QEvent::FocusOut:
            // Keys still down when the focus goes (Shift+Tab) end their gesture here.
            if (!keysDown_.isEmpty()) {
                keysDown_.clear();
                settle(Qt::NoModifier);
            }
            return false;
        default:
            return false;
    }
}

}  // namespace kestal
