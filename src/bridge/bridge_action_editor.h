#pragma once
// The group of action controls that the bridge's event, map and macro windows share: the target room and
// channel pickers, the action list and the controls of the chosen action. It shows an 11-byte action
// field and builds one from the user's choices; what each control means lives in bridge_action.h.
#include "bridge_action.h"

#include <QRect>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kestal {

// The names and captions that differ between the windows around the editor.
struct ActionEditorNames {
    QString roomPicker;
    QString roomLabel;
    QString roomCaption;
    QString channelLabel;
    QString channelCaption;
    QString actionLabel;
    QString frame;
};

class BridgeActionEditor : public QWidget {
    Q_OBJECT
  public:
    // The editor's size in twips.
    static constexpr int kWidth = 6240;
    static constexpr int kHeight = 4320;

    BridgeActionEditor(bridge_action::Editor editor, const ActionEditorNames& names, QWidget* parent);

    // Builds the action list with the flags as they are now, fills the room picker (room 0) and the
    // channels of room 0; the window's loading calls it.
    void load(const bridge_action::EditorFlags& flags);
    // The short "All", "Channel n" list that the map and macro windows show before a room is chosen.
    void showInitialChannelList();
    void fillRoomList();
    // The picker entries from the project's names: rooms 0 to 1023, and "All Channels" with the
    // channels 1 to 255 of a room.
    static QStringList roomEntries();
    static QStringList channelEntries(int room);
    void fillChannelList();
    void setupActionControls();

    bridge_action::ActionChoice choice() const;
    // Selects the action first (which sets the controls up) and then its sub-controls.
    void setChoice(const bridge_action::ActionChoice& choice);
    QByteArray encodeAction() const;
    // What Save refuses of the action's boxes before encoding (see actionBoxRefusal); nothing when the
    // action can be encoded as shown.
    std::optional<QString> boxRefusal() const;
    void decodeAction(QByteArrayView bytes);

    // A player picked in the finder: its address, and its kind (Sonos first, as the finder writes it).
    void takeAudioPlayer(const QString& address, bool linnDs);

    const QList<bridge_action::ActionEntry>& entries() const { return entries_; }
    // The picker of the target room; the map window fills its trigger room picker the same way.
    QComboBox* roomPicker() const { return roomPicker_; }

  signals:
    // "Find Devices": the window opens the audio-player finder.
    void findDevicesClicked();

  private:
    void buildControls(const ActionEditorNames& names);
    void applyList(QComboBox* list, const bridge_action::ListSetup& setup);
    void applySlider(QSlider* slider, QLabel* caption, const bridge_action::SliderSetup& setup);
    void showSliderTip(QSlider* slider, bool second);
    void roomChosen();

    bridge_action::Editor editor_;
    bridge_action::EditorFlags flags_;
    QList<bridge_action::ActionEntry> entries_;
    bridge_action::SliderRole sliderRole_ = bridge_action::SliderRole::None;
    bridge_action::SliderRole slider2Role_ = bridge_action::SliderRole::None;
    int shownRoom_ = -1;
    QRect boxTypeHome_;

    QLabel* lblRoom_;
    QComboBox* roomPicker_;
    QLabel* lblChannel_;
    QComboBox* comboChannel_;
    QGroupBox* frame_;
    QLabel* lblAction_;
    QComboBox* comboAction_;
    QComboBox* comboSubAction_;
    QComboBox* comboSubSelect_;
    QComboBox* cmboBoxType_;
    QComboBox* cmboFrom_;
    QComboBox* cmboTo_;
    QCheckBox* chkSubAction_;
    QCheckBox* chkSubAction2_;
    QLabel* lblSliderDescription_;
    QSlider* sliderAction_;
    QLabel* lblSliderDescription2_;
    QSlider* sliderAction2_;
    QLabel* lblIpAddr_;
    QLineEdit* txtIpAddr_;
    QPushButton* cmdFindSonos_;
    QLabel* lblActionInfo_;
};

}  // namespace kestal
