#pragma once
// The profile editor's line chart of the 64 points: light level (0 to 100) over the control input, the
// interpolation range shaded and the current point marked. Clicking a point's marker selects it.
#include "profile_curve.h"

#include <QWidget>

namespace kestal::radio {

class ProfileChart : public QWidget {
    Q_OBJECT
  public:
    explicit ProfileChart(QWidget* parent = nullptr);

    void setCurve(const ProfileCurve& curve);
    void setCurrentPoint(int point);
    void setRange(InterpolationRange range);
    // Where point 1..64 is drawn.
    QPointF pointPosition(int point) const;

  signals:
    void pointSelected(int point);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QRectF plotArea() const;

    ProfileCurve curve_{};
    int currentPoint_ = 32;
    InterpolationRange range_;
};

}  // namespace kestal::radio
