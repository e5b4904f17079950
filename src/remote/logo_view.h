#pragma once
// The logo editor's two pictures: the logo at real size (picReal) and the view that shows it ten
// times enlarged with a grid between the pixels (picContainer). The view keeps its own picture of
// 961 x 481 units, ten a logo pixel, and scales it only when painting, so the colour it shows at a unit
// is exactly what was drawn there.
#include "logo_image.h"

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QWidget>

namespace kestal {

class LogoPicture : public QWidget {
    Q_OBJECT
  public:
    explicit LogoPicture(QWidget* parent = nullptr);

    const LogoImage& logo() const { return logo_; }
    // Changes are shown at once.
    void setLogo(const LogoImage& logo);
    LogoImage& editLogo();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LogoImage logo_;
};

class LogoView;

// A graphic object laid over the enlarged view, placed in view units: the drawing tools' rubber bands,
// a line (Line2) or a rectangle or oval (Shape1), drawn 10 units wide. Hidden until a drag shows it.
class LogoRubberBand : public QWidget {
  public:
    enum class Kind { Line, Rectangle, Oval };
    static constexpr qreal kPenUnits = 10;

    LogoRubberBand(Kind kind, LogoView* view);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    bool filled() const { return filled_; }
    void setFilled(bool filled);
    QRgb colour() const { return colour_; }
    void setColour(QRgb colour);
    // The line's ends, or the shape's bounds, in view units.
    QLineF line() const { return line_; }
    void setLine(const QLineF& line);
    QRectF bounds() const { return bounds_; }
    void setBounds(const QRectF& bounds);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Kind kind_;
    bool filled_ = false;
    QRgb colour_ = 0;
    QLineF line_;
    QRectF bounds_;
};

class LogoView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kUnitsPerPixel = 10;
    static constexpr int kWidthUnits = kLogoWidth * kUnitsPerPixel + 1;
    static constexpr int kHeightUnits = kLogoHeight * kUnitsPerPixel + 1;
    static constexpr QRgb kGridColour = qRgb(64, 64, 0);

    explicit LogoView(QWidget* parent = nullptr);

    // The colour the view shows at a unit (black outside).
    QRgb colourAt(int x, int y) const;
    const QImage& picture() const { return picture_; }
    LogoRubberBand* line2() const { return line2_; }
    LogoRubberBand* shape1() const { return shape1_; }
    // Drawing into the view; it repaints itself.
    void clear(QRgb colour);
    // Each logo pixel stretched into a block of its colour over the whole view.
    void stretch(const LogoImage& logo);
    // Lines of the grid colour on every tenth unit across and down, the last at 960 and 480.
    void drawGrid();
    // The unit rectangle's pixels in one colour, clipped to the view.
    void fillUnits(int left, int top, int width, int height, QRgb colour);

    // The mouse on the view, in view units.
    void picContainerMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);
    void picContainerMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y);
    void picContainerMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);

  Q_SIGNALS:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x, float y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPointF unitsAt(const QPointF& position) const;

    QImage picture_;
    LogoRubberBand* line2_;
    LogoRubberBand* shape1_;
};

}  // namespace kestal
