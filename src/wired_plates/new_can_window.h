#pragma once
// The window "New Device": gives a device that announced setup mode its identifier, room and device
// number and adds its record. A setup window hands the device's type code over through the mailbox.
#include "commissioning.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestal {

class NewCanWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit NewCanWindow(QWidget* parent = nullptr);

    // The hidden mailbox: a type code above 0 opens the window for a device of that type.
    void setSetupMailbox(const QString& text);
    QString setupMailbox() const;

    void addClicked();
    void quitClicked();

  private:
    void buildControls();
    void connectControls();
    // The type code in the mailbox; 0 when it holds no code.
    int mailboxCode() const;
    void open();
    void showAdvancedFields(bool shown);
    CommissioningBoxes boxes() const;
    void showBoxes(const CommissioningBoxes& boxes);
    void roomChosen(int index);
    void roomChanged();

    QList<int> roomListNumbers_;
    bool showingBoxes_ = false;

    QLineEdit* canInBuff_ = nullptr;
    QComboBox* cmboRooms_ = nullptr;
    QLabel* label1_ = nullptr;
    QLineEdit* txtUid_ = nullptr;
    QLineEdit* txtRoom_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLabel* label6_ = nullptr;
    QLineEdit* txtDevice_ = nullptr;
    QCheckBox* chkAdvanced_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* cmdNextFreeDev_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};

}  // namespace kestal
