#pragma once
// A command flag box of the room editor. It shows three values: clear, checked, and grayed for a
// partial ignore mask. Only decoding a stored mask makes a box grayed: a user's click on a grayed box
// checks it and otherwise toggles between clear and checked. A click anywhere on the box counts.
#include <QCheckBox>

namespace kestal::rooms {

class FlagCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit FlagCheckBox(QWidget* parent = nullptr);

    // 0 clear, 1 checked, 2 grayed.
    int value() const;
    void setValue(int value);

  protected:
    void nextCheckState() override;
    // The whole box takes a click, not only its indicator.
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace kestal::rooms
