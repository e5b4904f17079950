#pragma once
// The map editor of a wired device window: the list of the map's entries and, for the selected entry,
// the keypad, trigger, LED, room, channel and action controls. The controls stand for an
// EntryEditState; an edit encodes them through the codec into the entry buffer, and every change of
// that buffer decodes it back into the controls, so they always show what the entry stores.
#include "map_entry_codec.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace kestal {

struct AudioPlayerPick;

// The controls a device without a keypad shows in the keypad's place, as they read into and show an
// entry's state. They live in the frame they were built in.
class EntryHeadControls {
  public:
    virtual ~EntryHeadControls() = default;
    virtual void gather(EntryEditState& state) const = 0;
    virtual void show(const EntryEditState& state) = 0;
};

// What one device's editor differs in besides its codec.
struct EditorVariant {
    int entryCount = 24;
    // Encode after every edit of a keypad or trigger control; else only Save encodes.
    bool encodeOnChange = true;
    // The tag the editor gives the audio-player finder.
    QString finderOriginator = QStringLiteral("CANPLATE");
    // The device firmware that first knows "Use Previous Room" and "Last Used".
    qint32 previousRoomVersion = 108;
    // The items of Combo1 (release) and Combo2 (shorter than), and the caption of the player address.
    QStringList triggerItems{QStringLiteral("Trigger on Press"), QStringLiteral("Trigger on Release")};
    QStringList durationItems{QStringLiteral("Keys Pressed Longer than"),
                              QStringLiteral("Keys pressed Shorter than")};
    QString ipAddressCaption = QStringLiteral("Audio IP Address");
    // Builds a device's own controls into the frame in the keypad's place (captioning it); unset, the
    // keypad is shown.
    std::function<EntryHeadControls*(QGroupBox* frame)> buildHead;
    // The caption of the frame of the room and channel.
    QString roomFrameCaption = QStringLiteral("Source");
    // The remote room is a number typed into a visible box instead of an entry of the room list; a text
    // that is no room code is refused.
    bool typedRoom = false;
    // Ticking a key also ticks its LED-mask box; the mask boxes are always shown.
    bool keyTicksMask = false;
    bool masksAlwaysShown = false;
    // A picked player gives only its address (no kind, bridge room or channel, no other entries).
    bool pickAddressOnly = false;
    // The LED fade-time tip in whole seconds (n, 2n, 4n) instead of tenths.
    bool fadeTipWholeSeconds = false;
    // A mouse click on a key or LED box ticks "Enabled".
    bool clickEnables = true;
    // "Use Local Room" and "Use Previous Room" hide the room controls when ticked (and an entry shows
    // them as its room asks); else the room box stays in view.
    bool roomBoxesFollowChecks = true;
    // The firmware note and warnings, and the action sliders' tip texts.
    bool controlHints = true;
};

// What the editor asks of its window.
struct EditorHooks {
    // The window's editorReady: encoding does nothing while it is clear.
    std::function<bool()> ready;
    // The device's version (major * 10000 + minor * 100 + revision), 0 until it answered.
    std::function<qint32()> deviceVersion;
    // Warns when the device's firmware is below `required`.
    std::function<void(qint32 required)> checkFirmwareVersion;
    // Asked before Save encodes and stores the entry; false ends the save with nothing stored.
    std::function<bool()> confirmSave;
};

class MapEntryEditor : public QWidget {
    Q_OBJECT
  public:
    // `mapData` is the window's hidden box bound to the record's map text.
    MapEntryEditor(std::unique_ptr<MapEntryCodec> codec, EditorVariant variant, EditorHooks hooks,
                   QLineEdit* mapData, QWidget* parent);
    ~MapEntryEditor() override;

    // The entry being edited as 40 hex digits; setting its text decodes it into the controls.
    QLineEdit* entryBuffer() const { return mapBuffer_; }
    int currentEntry() const { return currentEntry_; }

    // Builds the entry from the controls into the entry buffer (nothing while the window is not ready).
    // False when the codec refused the controls (the refusal was shown).
    bool encodeMapEntry();
    // Writes the entry buffer into the map at entry k.
    void storeMapEntry(int k);
    // Save: the window's confirmation, the typed room's check, then encode and store at the current entry.
    // False when nothing was stored.
    bool saveEntry();
    // Whether the controls show changes to the selected entry that Save has not stored (controls Save
    // would refuse included).
    bool hasUnsavedEntry() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildKeypad(QGroupBox* frame);
    void buildSource(QGroupBox* frame);
    void buildAction(QGroupBox* frame);
    void fillLists();
    void connectControls();

    // The controls as values, and back.
    void gather();
    void gatherInto(EntryEditState& state) const;
    // The entry text Save would store from the controls; nothing when Save would refuse them.
    std::optional<QString> shownEntryText() const;
    void show(const EntryEditState& state);
    void showAction(const EntryEditState& state);
    void showRoomControls();
    // The control that holds the remote room: the room list, or the typed box.
    QWidget* roomBox() const;
    // A typed room that cannot be a room code; tells the user when `warn`.
    bool typedRoomRefused(bool warn) const;
    // An audio action whose address box holds no dotted address of four whole numbers 0 to 255: true,
    // and the box named with its rule when `warn`.
    bool audioAddressRefused(bool warn) const;
    void colourLed(int i);

    void setEntryText(const QString& text);
    void decodeMapEntry();
    void listMapEntries();
    // The map text changed: relist and reload the selected entry (the first when none or the first).
    void mapTextChanged();
    void loadEntry(int k);
    void encodeOnChange();

    void releaseChanged();
    void lessChanged();
    void actionChosen(int index);
    void channelChosen();
    void showSliderTip(QSlider* slider);
    QString sliderTip(const QSlider* slider) const;
    void findDevices();
    void playerPicked(const AudioPlayerPick& pick, bool updateAll);
    MapAction actionAt(int index) const;
    int indexOf(MapAction action) const;

    std::unique_ptr<MapEntryCodec> codec_;
    EditorVariant variant_;
    EditorHooks hooks_;
    QLineEdit* txtMapData_;
    EntryHeadControls* head_ = nullptr;
    EntryEditState state_;
    int currentEntry_ = -1;
    // shownEntryText() as the selected entry was loaded from the map.
    std::optional<QString> shownAsStored_;
    bool decoding_ = false;
    bool applying_ = false;

    QListWidget* lstMap_ = nullptr;
    std::array<QCheckBox*, 10> chkBtn_{};
    std::array<QCheckBox*, 10> chkLed_{};
    std::array<QCheckBox*, 10> chkMask_{};
    QCheckBox* chkLedMask_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QSlider* slider1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QCheckBox* chkEnabled_ = nullptr;
    QCheckBox* chkSendStop_ = nullptr;
    QCheckBox* chkNoPrev_ = nullptr;
    QCheckBox* chkFade_ = nullptr;
    QSlider* sldrFORtime_ = nullptr;
    QCheckBox* chkLedLevel_ = nullptr;
    QSlider* sldrLedMin_ = nullptr;
    QSlider* sldrLedMax_ = nullptr;
    QList<QWidget*> levelControls_;
    QLabel* lblRemRoom_ = nullptr;
    QComboBox* cmboRemRoom_ = nullptr;
    QLineEdit* txtRemRoom_ = nullptr;
    QCheckBox* chkUseLocalRm_ = nullptr;
    QCheckBox* chkUsePrev_ = nullptr;
    QLabel* lblchannel_ = nullptr;
    QComboBox* comboChannel_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QComboBox* comboAction_ = nullptr;
    QComboBox* comboSubAction_ = nullptr;
    QComboBox* comboSubSelect_ = nullptr;
    QCheckBox* chkSubAction_ = nullptr;
    QCheckBox* chkSubAction2_ = nullptr;
    QSlider* sliderAction_ = nullptr;
    QLabel* lblSliderDescription_ = nullptr;
    QSlider* sliderAction2_ = nullptr;
    QLabel* lblSliderDescription2_ = nullptr;
    QLineEdit* txtIpAddr_ = nullptr;
    QLabel* lblIpAddr_ = nullptr;
    QComboBox* cmboBoxType_ = nullptr;
    QPushButton* cmdFindSonos_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QLineEdit* mapBuffer_ = nullptr;
    QLineEdit* txtBtn_ = nullptr;
    QLineEdit* txtLed_ = nullptr;
    QCheckBox* chkRelease_ = nullptr;
    QCheckBox* chkLess_ = nullptr;
};

}  // namespace kestal
