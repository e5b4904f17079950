#pragma once
// The Smart Partition Control window "Partition": the group master address of a partition control
// unit, its three rooms, the unit's two switch inputs written to it with the rooms' group-command byte
// cleared ("Update Settings"), Ident and the Switch Settings view of each address, and a picture of the
// three rooms whose walls open and close on screen with the links they make.
#include "partition_rules.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestal {
class FocusKeeper;
}

namespace kestal::radio {

class PartitionWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PartitionWindow(QWidget* parent = nullptr);

    const PartitionWalls& walls() const { return walls_; }

    void command2Click();           // Ident of the master
    void command1Click(int room);   // Ident of room 0..2
    void command4Click(int index);  // Show Switch Settings: room 0..2, 3 the master
    void command3Click(int wall);   // Operate 1 / Operate 2
    void command5Click();           // Update Settings
    // Checks the master box as leaving it does; false when refused (the focus then stays).
    bool validateMaster();
    // Whether an Ident may go to the unit a box names: an empty box names none and is refused.
    bool identifiesAUnit(const QString& boxText);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Picture;

    void buildControls();
    void buildRoom(int room);
    void buildSwitch(int index, QCheckBox*& enabled, std::array<QRadioButton*, 2>& options);
    void masterChanged();
    void channelChosen();
    void selectAllChannels();
    // Ident of the unit `roomLine` addresses, on the channel the list has chosen.
    void identify(const QString& roomLine);
    void timerTick();
    void startTimer();
    void showLinkLines();
    PartitionSwitch switchSetting(const QCheckBox* enabled,
                                  const std::array<QRadioButton*, 2>& options) const;

    PartitionWalls walls_;
    bool timerRunning_ = false;
    FocusKeeper* focusKeeper_;
    Picture* picture_;
    QLineEdit* text1_;
    QListWidget* list1_;
    std::array<QLineEdit*, kPartitionRooms> text2_{};
    std::array<QLabel*, kPartitionLinks> label2_{};
    QCheckBox* check1_;
    QCheckBox* check2_;
    std::array<QRadioButton*, 2> option1_{};
    std::array<QRadioButton*, 2> option2_{};
};

PartitionWindow* showPartitionWindow();

}  // namespace kestal::radio
