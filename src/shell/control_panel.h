#pragma once
// The main window's control panel: the program's current address (house box "Text5", room box "Text2",
// channel list "List1", the room's group "List2") and the live controls that address the installation
// through it: scene buttons and list, off, fade up and down, store, ident and the fader. Each control
// sends its command lines at once. The room, house and hidden option boxes show the project's settings
// row and write what is changed in them back to it; filling them from the row writes nothing.
#include "link/interface_address.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace kestal {

class ConfigRow;
class FocusKeeper;
class FaderSlider;

// The room-zero caution before writing to the modules of the room in force (ControlPanel::roomInForce):
// asked only when that room is 0 or none; false when the user cancels.
bool roomZeroWriteConfirmed(const QString& roomText);

// The fade stop is answered within this time.
inline constexpr qint64 kFadeStopTimeoutMs = 5000;

class ControlPanel : public QWidget {
    Q_OBJECT
  public:
    ControlPanel(ConfigRow& data1, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The state a loading of the main window starts from: no scene selected, no house probe under way,
    // the house box disabled, Store hidden, the fader percentage empty.
    void resetForLoading();
    // Fills the channel list with "ALL", "1" … "15" and selects the first entry (which sends it).
    void fillChannelList();
    // Shows the settings row in the bound boxes. With `runChangeHandlers` their change handling runs as
    // when they change: the room is sent, the house probed and the option bits applied. Without, they
    // are only filled.
    void showConfigRow(bool runChangeHandlers);
    // The main window is gone: handlers inside a wait end without touching it.
    void markUnloaded() { unloaded_ = true; }

    // Channel list click: sends "ch:" and the selected entry.
    void list1Click();
    // Room box change: tidies the text, sends the room line, makes it the current room and fills the
    // group list. A box that holds no room addresses the room in force.
    void text2Change();
    // House box change: follows it in the switch settings and, once per loading, probes the interface.
    void text5Change();
    // The narrow and the wide layout, in turn.
    void cmdResizeClick();
    bool isWideLayout() const { return wide_; }

    // The house and room in force: the project's, which the boxes change only with a number they pass.
    // A box the user is typing into, or left holding text it refuses when switching to another window,
    // changes neither. Empty when the project holds none the boxes could pass. For the windows that work
    // on the current address.
    QString houseInForce() const;
    QString roomInForce() const;
    // What the house box holds now, as typed.
    QString houseText() const;
    // Changes the house box as typing does (and so the project's house number).
    void setHouseText(const QString& text);
    // What the room box holds now, as typed.
    QString roomText() const;
    // Changes the room box as typing does: the room is tidied, sent and becomes the current room.
    void setRoomText(const QString& text);
    // A room or house another window addresses, for the box to address too: the box takes it (the room
    // as its whole number) and runs its change as typing does. A number the box cannot address (see
    // addressableRoomOf) is never copied: the box keeps its room or house, nothing is sent, and the
    // result is false.
    bool addressRoom(QStringView numberText);
    bool addressHouse(QStringView numberText);
    // The selected entry of the channel list ("ALL", "1" to "15"); empty when none is selected.
    QString selectedChannelText() const;
    // The channel and room the window shows, as its activation addresses them ("ch:ALL", "ro:4"): what
    // its own writes are for, and the windows that write to the modules it addresses.
    InterfaceTarget addressTarget() const;
    // Its room line alone, for a window that addresses the channels of this room itself.
    InterfaceTarget roomTarget() const;
    void disableHouseBox();
    // Offers Store (a window that switched the addressed outputs by itself).
    void showStoreButton();
    // The option box, and writing it as the diagnostic console does; the option bits apply at once.
    QString optionFlagsText() const;
    void setOptionFlagsText(const QString& text);

  signals:
    void layoutChanged(bool wide);
    // The option bits: the time clock's menu items and the room editor's Ignore Options button.
    void optionBitsChanged(bool timeClockItems, bool ignoreOptions);
    // The house probe found the time clock.
    void timeClockFound();
    // The house probe wants the device's identity read anew.
    void versionInfoWanted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildChannelFrame();
    void buildFaderFrame();
    void buildSceneFrame();
    void buildAddressFrame();
    void buildGroupFrame();
    void buildHiddenControls();
    void setHelpContexts();
    void connectHandlers();

    void boundBoxChanged(const QString& column, const QString& text);
    void fillGroupList(int room);
    bool text2Validate();
    // The room box holds no room (emptied, a fraction): the interface is given the room in force again
    // when it was last given another one.
    void readdressRoomInForce();
    bool text5Validate();
    void text5LostFocus();
    void changeHouseId();
    void list2MouseUp();
    void sceneClick(int scene);
    void lstScenesClick(int index);
    void highlightSceneButton(int scene);
    void fadeStart(bool up);
    void fadeStop(QPushButton* button);
    void command9Click();
    // A line for the channel and room the window shows, addressed first when the interface was last
    // given another.
    void sendAddressed(QStringView line);
    void sliderMouseDown(Qt::KeyboardModifiers modifiers);
    void sliderMouseUp(Qt::KeyboardModifiers modifiers);
    // The user moved the fader (mouse or keys): its level is sent, unless Shift marked a range.
    void faderMoved(Qt::KeyboardModifiers modifiers);
    void optionFlagsChange();
    bool gone() const { return unloaded_; }

    ConfigRow& data1_;
    // The settings row is being shown: nothing is written back.
    bool filling_ = false;
    // Change handlers are held back while the boxes are filled silently.
    bool silent_ = false;
    bool unloaded_ = false;
    // The scene last recalled from this panel: 0 off, 1 to 4 from the buttons, 1 to 16 from the list.
    int selectedScene_ = 0;
    // The scene list's line last chosen (-1: none since the list was filled).
    int chosenListRow_ = -1;
    // The house box's text when it took the focus or after the last accepted change.
    QString houseIdOnFocus_;
    // The room the project keeps while the room box holds no room it passes: the box's text when the
    // project was shown or the box took the focus, or a room given to the box from elsewhere.
    QString roomInForce_;
    // The house box's change handler is running its probe.
    bool houseProbeBusy_ = false;
    bool houseChangeBusy_ = false;
    // Nesting of the room box's tidying (each rewrite runs the handler again).
    int roomTidying_ = 0;
    // Puts the focus back into a box that refused to let it go.
    FocusKeeper* focusKeeper_;
    // As designed the window is wide; its loading makes it narrow.
    bool wide_ = true;
    // The fader's range marking (Shift with the mouse).
    bool selectRange_ = false;
    int selectionStart_ = 0;
    int selectionLength_ = 0;

    QGroupBox* frame3_;
    QListWidget* list1_;
    QPushButton* command2_;
    QGroupBox* frame5_;
    FaderSlider* slider1_;
    QLabel* label2_;
    QGroupBox* frame4_;
    // Command3 (Off), Command1, Command4, Command5, Command6: scenes 0 to 4.
    std::array<QPushButton*, 5> sceneButtons_{};
    QPushButton* command7_;
    QPushButton* command8_;
    QPushButton* command9_;
    QPushButton* cmdResize_;
    QListWidget* lstScenes_;
    QGroupBox* frame2_;
    QLineEdit* text5_;
    QLabel* label5_;
    QLineEdit* text2_;
    QLabel* label1_;
    QGroupBox* frame1_;
    QListWidget* list2_;
    QLabel* label4_;
    QLabel* label6_;
    QLineEdit* optionFlags_;
    QCheckBox* check1_;
    QPushButton* command10_;
};

}  // namespace kestal
