#pragma once
// The two small controls of the PIR window that the toolkit lacks: a slider that also shows a selected
// range (the measured light beside the entry's light level), and the round movement lamp.
#include <QColor>
#include <QSlider>
#include <QWidget>

namespace kestal {

// A vertical slider with its minimum at the top and a band beside its groove over the selected range.
class PirLightSlider : public QSlider {
    Q_OBJECT
  public:
    explicit PirLightSlider(QWidget* parent = nullptr);

    void setSelection(int start, int length);
    int selectionStart() const { return selectionStart_; }
    int selectionLength() const { return selectionLength_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int selectionStart_ = 0;
    int selectionLength_ = 0;
};

// A filled circle.
class PirLamp : public QWidget {
    Q_OBJECT
  public:
    explicit PirLamp(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_;
};

}  // namespace kestal
