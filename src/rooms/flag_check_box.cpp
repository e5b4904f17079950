/*
 * Lets code read and set a check box as a number (0 clear, 1 ticked, 2 greyed), while a user's
 * click switches between 0 and 1.
 */
#include "flag_check_box.h"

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
    // Numbers outside the range go to the nearest end, so -1 clears and 5 greys.
    const Qt::CheckState state = kStates[std::clamp(value, 0, 2)];
    setTristate(state == Qt::PartiallyChecked);
    setCheckState(state);
}

void FlagCheckBox::nextCheckState() {
    // A greyed box becomes ticked on the first click.
    setValue(checkState() == Qt::Checked ? 0 : 1);
}

bool FlagCheckBox::hitButton(const QPoint& pos) const {
    // The whole rectangle takes clicks, not just the indicator and caption.
    return rect().contains(pos);
}

}  // namespace kestal::rooms
