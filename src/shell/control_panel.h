#pragma once
// The main window's control panel: the current address of the program (house box "Text5", room box
// "Text2", channel list "List1"), the fader's percentage "Label2" and the hidden option box
// "OptionFlags". The room, house and option boxes show the project's settings row and write what is
// changed in them back to it.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kestal {

class ConfigRow;

class ControlPanel : public QWidget {
    Q_OBJECT
  public:
    ControlPanel(ConfigRow& data1, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The state a loading of the main window starts from: no scene selected, the house box disabled,
    // the fader percentage empty.
    void resetForLoading();
    // Fills the channel list with "ALL", "1" … "15" and selects the first entry (which sends it).
    void fillChannelList();
    // Shows the settings row in the bound boxes. With `runChangeHandlers` their change handling runs as
    // when the user changed them (the room is sent); without, they are only filled.
    void showConfigRow(bool runChangeHandlers);

    // Channel list click: sends "ch:" and the selected entry.
    void list1Click();
    // Room box change: sends the room line and makes it the current room.
    void text2Change();

    QString houseText() const;
    // Changes the house box (and so the project's house number).
    void setHouseText(const QString& text);
    void disableHouseBox();

  private:
    void buildControls();
    void boundBoxChanged(const QString& column, const QString& text);

    ConfigRow& data1_;
    // The settings row is being shown: nothing is written back.
    bool filling_ = false;
    // Change handlers are held back while the boxes are filled silently.
    bool silent_ = false;
    // The scene last recalled from this panel (0 off).
    int selectedScene_ = 0;

    QGroupBox* frame2_;
    QLabel* label5_;
    QLineEdit* text5_;
    QLabel* label1_;
    QLineEdit* text2_;
    QGroupBox* frame3_;
    QListWidget* list1_;
    QGroupBox* frame5_;
    QLabel* label2_;
    QLineEdit* optionFlags_;
};

}  // namespace kestal
