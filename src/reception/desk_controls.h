#pragma once
// The desk's own kinds of control: the Up and Down buttons that report every press, pictures that act
// as buttons, and the room grid with its caption bar.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

class QAbstractItemModel;
class QTableView;

namespace kestal {

// An Up or Down button. Every press of a mouse button and every key press, auto-repeats included, is
// reported before the button's own handling (which ignores repeats); the release is its click.
class FadeButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

  signals:
    void mousePressed();
    void keyPressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A stretched picture that acts as a button: it reports the press of any mouse button, the release,
// and then a click when the release is over it.
class PictureButton : public QLabel {
    Q_OBJECT
  public:
    explicit PictureButton(QWidget* parent = nullptr);

  signals:
    void pressed();
    void released();
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The room grid: a caption bar over one column of rows.
class RoomGrid : public QFrame {
    Q_OBJECT
  public:
    explicit RoomGrid(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const;
    QTableView* view() const { return view_; }
    QLabel* captionBar() const { return caption_; }
    // The width of the first column, and of columns added later.
    void setColumnWidth(int pixels);

  private:
    QLabel* caption_;
    QTableView* view_;
};

}  // namespace kestal
