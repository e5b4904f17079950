#include "flag_check_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

namespace kestal::rooms {

FlagCheckBox::FlagCheckBox(QWidget* parent) : QCheckBox(parent) {}

int FlagCheckBox::value() const {
    switch (checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
    }
    return 0;
}

void FlagCheckBox::setValue(int value) {
    static constexpr Qt::CheckState kStates[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    const Qt::CheckState state = kStates[std::clamp(value, 0, 2)];
    setTristate(state == Qt::PartiallyChecked);
    setCheckState(state);
}

void FlagCheckBox::nextCheckState() {
    setValue(checkState() == Qt::Checked ? 0 : 1);
}

bool FlagCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void FlagCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<FlagCheckBox> self(this);
    QCheckBox::mouseReleaseEvent(event);
    if (self && released && event->button() == Qt::LeftButton)
        released();
}

void FlagCheckBox::keyReleaseEvent(QKeyEvent* event) {
    QPointer<FlagCheckBox> self(this);
    QCheckBox::keyReleaseEvent(event);
    if (self && released && !event->isAutoRepeat())
        released();
}

}  // namespace kestal::rooms
