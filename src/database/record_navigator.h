#pragma once
// The record bar under a browse window: first, previous, next and last record, and a caption.
#include <QWidget>

class QLabel;
class QToolButton;

namespace kestal {

class RecordNavigator : public QWidget {
    Q_OBJECT
  public:
    explicit RecordNavigator(QWidget* parent = nullptr);

    // The current record (-1: none) of `count` records; the buttons follow.
    void setPosition(int row, int count);
    void setCaption(const QString& text);
    QString caption() const;

  signals:
    // The user asked for record `row`.
    void moveRequested(int row);

  private:
    int row_ = -1;
    int count_ = 0;
    QToolButton* first_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* last_;
    QLabel* caption_;
};

}  // namespace kestal
