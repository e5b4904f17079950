#pragma once
// The Add Rooms window "frmAddRooms": adds rooms to the room editor's table one after another, the
// number advancing by itself after each addition (+1, +4, the next free one, or typed by hand). The
// room-present table tells which numbers are in use.
#include "room_editor_rules.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestal::rooms {

class AddRoomsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit AddRoomsWindow(QWidget* parent = nullptr);

    // Adds the room; a number out of range or in use is refused with its message.
    void command1Click();
    // Hides the window; its fields keep their values.
    void command2Click();
    RoomNumbering numbering() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void option1Click();
    void setNumbering(RoomNumbering numbering);

    QLabel* label2_;
    QLineEdit* txtName_;
    QCheckBox* chkAppendRoomNumber_;
    QLabel* label6_;
    QComboBox* cmboRoomType_;
    std::array<QRadioButton*, 4> option1_{};
    QLabel* label1_;
    QLineEdit* txtNumber_;
    QPushButton* command1_;
    QPushButton* command2_;
};

// Shows the window, loading it on first use.
void showAddRoomsWindow();

}  // namespace kestal::rooms
