#pragma once
// A straight line drawn on a window between two end points given in twips in its parent's
// coordinates. It takes no mouse input; moving an end point moves the line.
#include <QColor>
#include <QWidget>

namespace kestal {

class FormLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double X1 READ x1 WRITE setX1)
    Q_PROPERTY(double X2 READ x2 WRITE setX2)
    Q_PROPERTY(double Y1 READ y1 WRITE setY1)
    Q_PROPERTY(double Y2 READ y2 WRITE setY2)
  public:
    FormLine(const QString& name, double x1, double y1, double x2, double y2, QWidget* parent);

    double x1() const { return x1_; }
    double x2() const { return x2_; }
    double y1() const { return y1_; }
    double y2() const { return y2_; }
    void setX1(double twips);
    void setX2(double twips);
    void setY1(double twips);
    void setY2(double twips);
    void setColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void placeOverEndPoints();

    double x1_;
    double y1_;
    double x2_;
    double y2_;
    QColor color_ = Qt::black;
};

}  // namespace kestal
