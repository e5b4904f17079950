/*
 * Keeps seven day check boxes and a hidden number box in step. A click sums the ticked boxes into
 * a mask, Monday and Wednesday giving 2 + 8 = 10, and writes it to the box, whose change sets the
 * ticks again. Only clicked is connected, and setChecked does not emit it, so the round ends
 * there.
 */
#include "bridge_day_boxes.h"

#include "common/number_text.h"
#include "common/twips_placement.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRect>

namespace kestal {

DayBoxes::DayBoxes(QWidget* frame, QWidget* window, int hiddenLeft, const std::function<QRect(int)>& place)
    : QObject(window) {
    const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) {
        const QRect r = place(i);
        check1_[i] = placed(new QCheckBox(QString::fromLatin1(days[i]), frame),
                            QStringLiteral("Check1_%1").arg(i), r.x(), r.y(), r.width(), r.height());
        connect(check1_[i], &QCheckBox::clicked, this, [this] { boxesClicked(); });
    }
    text3_ = placed(new QLineEdit(window), QStringLiteral("Text3"), hiddenLeft, 840, 1200, 315);
    text3_->hide();
    connect(text3_, &QLineEdit::textChanged, this, [this] { maskChanged(); });
}

int DayBoxes::mask() const {
    return int(roundHalfEven(numericValue(text3_->text())));
}

void DayBoxes::setMask(int mask) {
    text3_->setText(QString::number(mask));
    // Writing the same number gives no textChanged, so the ticks are set from the mask here as
    // well.
    maskChanged();
}

void DayBoxes::boxesClicked() {
    int mask = 0;
    for (int i = 0; i < 7; ++i)
        mask += check1_[i]->isChecked() ? 1 << i : 0;
    setMask(mask);
}

void DayBoxes::maskChanged() {
    const int bits = mask();
    for (int i = 0; i < 7; ++i)
        check1_[i]->setChecked((bits >> i & 1) != 0);
}

}  // namespace kestal
