#pragma once
// The room editor "Channel" ("Channel Control"): one row of table Rooms at a time, in room-number
// order. Like a bound form, its boxes show the row's fields (the packed ones in hidden boxes, decoded
// into check boxes, lists and sliders whenever they change) and write what changed when another row
// becomes current, when the window closes and when the program quits. Scenes, levels, flags and
// power-up modes are sent live as the user works; no reply is awaited. Creating the window loads it
// and shows the first row, which addresses that room.
#include "common/pending_edits.h"
#include "link/interface_address.h"
#include "rooms_row_codec.h"
#include "rooms_table.h"
#include "shell/control_layout.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestal {
class FaderSlider;
class FocusKeeper;
class RecordNavigator;
class UserChange;
}  // namespace kestal

namespace kestal::rooms {

class FlagCheckBox;

class ChannelWindow : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    explicit ChannelWindow(QWidget* parent = nullptr);
    ~ChannelWindow() override;

    // ---- What Add Rooms, the Fade Rates and Ignore Options windows and Refresh Room use ----

    // Rebuilds the room list, the room-present table and the room lookup tables; the row being edited
    // is written first.
    void updateList();
    // Set while the room list is rebuilt or Add Rooms writes a row: the bound boxes' change handling
    // that would send or write stands still.
    bool updateListFlag() const { return updateListFlag_; }
    // Appends a row with these fields (by name) and writes it; the shown row stays. False with the
    // engine's error in `error`.
    bool appendRoom(const QHash<QString, QVariant>& fields, QString* error);
    // Whether a row of the table holds this room number (room 0 too, which the room-present table
    // never keeps).
    bool listsRoom(int room) const;
    bool hasCurrentRow() const;
    // The room of the row shown, as its line addresses it ("ro 4"): every write for this row names it,
    // so it reaches this room whatever another window or transfer addressed since. No target while the
    // row has no number the interface could be told (none, or beyond 1000): nothing for it may go out.
    InterfaceTarget shownRoomTarget() const;

    // The row's flag string (hidden box Text2); setting it decodes the flag boxes anew.
    QString roomFlags() const;
    void setRoomFlags(const QString& text);
    // The fade rates of entry 0 (the room) to 15 (hidden boxes Fadeval).
    QString fadeRates(int entry) const;
    void setFadeRates(int entry, const QString& text);
    // The levels of scene 1 to 4 as stored (hidden boxes Text6).
    QString sceneLevels(int scene) const;
    // Flag box 0 to 47: 0 clear, 1 checked, 2 grayed.
    int flagBox(int box) const;
    // The list index chosen for entry 0 to 15, -1 when none.
    int powerUpChoice(int entry) const;
    int channelTypeChoice(int entry) const;

    void setIgnoreOptionsButtonVisible(bool visible);
    void submitPendingEdits() override;

    // ---- The window's handlers ----

    // Recalls scene 0 (off) to 16 live and shows its levels.
    void selectScene(int scene);
    // Marks the recalled scene's button (0 to 4).
    void showSceneButtons(int scene);
    // Sends one command flag live, as the user changing box 0 to 47 (mouse or Space) does.
    void sendFlag(int box);
    // Sends one power-up mode live, as choosing it does.
    void sendPowerUp(int entry);
    // Writes one channel type into the row, as choosing it does.
    void encodeChannelType(int entry);
    // Shows the room of the room list's selected entry.
    void selectRoom();
    void command2Click();  // STORE
    void command1Click(int channel);
    void command3Click(int scene);
    void cmdFadeClick(int entry);
    void deleteClick();
    void command4Click();
    void command5Click();
    void command7Click();
    void command8Click();
    void command10Click();
    void cmdResizeClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A box that shows one field of the current row, and the text it was given from the row.
    struct Binding {
        QLineEdit* box = nullptr;
        QString field;
        QString loaded;
    };

    void buildControls();
    void buildRoomFields();
    void buildChannelRows();
    void buildSceneControls();
    void buildButtons();
    void buildHiddenFields();
    void setHelpContexts();
    void connectHandlers();
    void load();
    void formActivate();

    // Rows and bindings.
    void bindFields();
    void showRow(int row);
    void fillBindings(bool firstFill);
    void setBoundText(Binding& binding, const QString& text, bool forceChange);
    void bindSceneBoxes(int scene);
    void unbindSceneBoxes();
    void validateRow();
    bool saveRow();
    void showDataError(const QString& error);
    void updateNavigator();

    // Change handlers of the bound boxes: the decoders.
    void text3Change();
    void decodeFlags();
    void encodeFlags();
    void showSceneLevels();
    void decodePowerUp();
    void encodePowerUp();
    void decodeChannelTypes();
    void decodeChannelEnable();
    void decodeRoomType();
    void decodeSceneOptions();
    void updatePowerUpBoxes();
    void updateChannelTypeBoxes();
    void refreshFlagCaptions();

    void lstScenesClick(int scene);
    // A scene chosen during another window's transfer is turned away before anything shows it chosen:
    // the list goes back to the scene it showed.
    bool sceneTurnedAway();
    void sliderReleased(int channel);
    void sliderMoved(int channel);
    void chkEnableClick();
    void cmboRoomTypeClick();
    void cmboSceneOptionsClick();
    void chkChTypeClick();
    // Why the room number box is refused: a text outside 0 to 1000, or a number another row holds
    // (checked only for a number the user gave).
    enum class RoomNumberRefusal { OutOfRange, InUse };
    std::optional<RoomNumberRefusal> roomNumberRefusal() const;
    bool text3Validate();
    // The room name, comment, channel descriptions and scene names 1 to 4: emptied, they are stored as
    // one blank.
    bool isNameBox(const QLineEdit* box) const;
    void sendToShownRoom(QStringView line);
    void deleteRow();

    RoomsTable table_;
    int current_ = -1;
    // The live controls' gestures: one held during a transfer is void once another room is shown.
    QList<UserChange*> liveChanges_;
    std::vector<Binding> bindings_;
    Binding sceneName_;
    Binding sceneLevels_;
    // The table's id of the row behind each room list entry.
    QList<std::optional<quint64>> roomBookmarks_;

    bool updateListFlag_ = false;
    bool powerUpReady_ = false;
    // The power-up choice each list showed when its row was shown or its last change went out.
    std::array<int, kRoomEntries> powerUpSent_{};
    // The user chose a power-up mode in the row shown: leaving the row encodes them.
    bool powerUpEdited_ = false;
    bool chTypeReady_ = false;
    bool deletingRecord_ = false;
    bool ignoreWarned_ = false;
    // The layout as designed, recorded at loading, for the window-size toggle (another window may
    // have recorded its own since).
    QList<ControlLayout> designedLayout_;
    // The list's line of the scene last chosen (none yet: -1).
    int chosenSceneRow_ = -1;
    int designedHeight_ = 0;
    int designedWidth_ = 0;

    QListWidget* list1_;
    RecordNavigator* data2_;
    QLineEdit* text3_;
    QLineEdit* text4_;
    QLineEdit* text7_;
    QLabel* label4_;
    QComboBox* cmboRoomType_;
    QComboBox* cmboSceneOptions_;
    QCheckBox* chkChType_;
    QGroupBox* framePowerUp_;
    QGroupBox* frameChannelType_;
    std::array<QLineEdit*, kRoomEntries> text1_{};
    std::array<QPushButton*, kRoomEntries> command1_{};
    std::array<FaderSlider*, kRoomEntries> slider1_{};
    std::array<FlagCheckBox*, kFlagBoxes> check1_{};
    std::array<QComboBox*, kRoomEntries> combo1_{};
    std::array<QComboBox*, kRoomEntries> cmboChType_{};
    std::array<QCheckBox*, kRoomEntries> chkEnable_{};
    std::array<QPushButton*, kRoomEntries> cmdFade_{};
    std::array<QLabel*, 4> label7_{};
    std::array<QPushButton*, 5> command3_{};
    std::array<QLineEdit*, 4> text5_{};
    QListWidget* lstScenes_;
    QLineEdit* txtSceneName_;
    QPushButton* command2_;
    QPushButton* command4_;
    QPushButton* command5_;
    QPushButton* command6_;
    QPushButton* command7_;
    QPushButton* command8_;
    QPushButton* command9_;
    QPushButton* command10_;
    QPushButton* delete_;
    QPushButton* cmdResize_;
    // The hidden boxes of the packed fields.
    QLineEdit* text2_;
    QLineEdit* text8_;
    QLineEdit* txtChType_;
    QLineEdit* txtEnable_;
    QLineEdit* txtRoomType_;
    QLineEdit* txtSceneOptions_;
    std::array<QLineEdit*, 4> text6_{};
    QLineEdit* txtFadeValues_;
    std::array<QLineEdit*, kRoomEntries> fadeval_{};
    FocusKeeper* focusKeeper_;
};

// The editor, loaded (and so showing its first row) when it is not loaded yet; shown and brought to
// the front, or left hidden.
ChannelWindow* showChannelWindow();
ChannelWindow* loadChannelWindow();
// The room report of the whole project into the file, Rich Text or CSV by its name. A loaded editor's
// pending edits are written first, as leaving its row would; it keeps its row. False when the report
// could not be written, with the reason in `error` (an old file then stays as it was, and no part of the
// new one is left).
bool room_report(const QString& fileName, QString* error = nullptr);
// Whether the Ignore Options button is offered (the project's option bit 1); applies to the loaded
// editor and to one loaded later.
void setIgnoreOptionsButtonShown(bool shown);
bool ignoreOptionsButtonShown();

}  // namespace kestal::rooms
