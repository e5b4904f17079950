#pragma once
// The seven day check boxes (Check1_0 Sunday .. Check1_6 Saturday) of the event and map windows and
// their hidden day-mask box Text3: ticking a box writes the mask, and writing the mask ticks the boxes.
#include <QObject>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace kestal {

class DayBoxes : public QObject {
    Q_OBJECT
  public:
    // Places box i in `frame` at `place(i)` (left, top, width, height in twips); Text3 goes into
    // `window` at `hiddenLeft`, out of sight.
    DayBoxes(QWidget* frame, QWidget* window, int hiddenLeft, const std::function<QRect(int)>& place);

    int mask() const;
    void setMask(int mask);
    QLineEdit* maskBox() const { return text3_; }

  private:
    void boxesClicked();
    void maskChanged();

    std::array<QCheckBox*, 7> check1_{};
    QLineEdit* text3_;
};

}  // namespace kestal
