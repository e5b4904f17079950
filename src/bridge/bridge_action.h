#pragma once
// The 11-byte action field that bridge events, maps and macro steps share, and the editor's choices it is
// built from. The three editors offer different actions and show them with different texts on purpose:
// every function here takes the editor it works for.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal::bridge_action {

constexpr int kActionSize = 11;
constexpr int kRoomCount = 1024;
constexpr int kChannelCount = 256;  // 0 = all channels

enum class Editor { Map, Event, Macro };

enum Code : int {
    Beep = 43,
    MacroControl = 44,
    CustomString = 45,
    EventControl = 46,
    HolidayMode = 47,
    Macro = 48,
    SetScene = 49,
    Fade = 50,
    Toggle = 51,
    SetLevel = 52,
    Audio = 64,
    NoAction = 255,
};

// Number of meaningful bytes from the code on, stored in bits 2-5 of the first byte.
int actionLength(int code);

// Start-up flags that shape the offered actions and the audio controls.
struct EditorFlags {
    bool mapTogglesEnabled = true;
    bool audioControlEnabled = true;
    bool linnSupportEnabled = true;
};

struct ActionEntry {
    QString caption;
    int code = NoAction;
};
// The actions an editor offers, in list order; built once when its window loads.
QList<ActionEntry> offeredActions(Editor editor, const EditorFlags& flags);
// Position of a code in the list, or the last entry ("No Action") when the list lacks it.
int positionOfCode(const QList<ActionEntry>& entries, int code);

// How the sub-controls look for one action: which are shown, their lists and defaults (-1 = none
// selected), slider ranges and captions.
struct ListSetup {
    bool shown = false;
    QStringList items;
    int selected = -1;
};
struct SliderSetup {
    bool shown = false;
    int maximum = 0;
    int largeChange = 1;
    int smallChange = 1;
    int tickFrequency = 1;
    QString caption;
};
enum class SliderRole { None, SceneFade, Level, LevelFade, FadeRate, AudioVolume, ToggleLevel, BeepDuration };
struct ControlSetup {
    bool subActionEnabled = false;
    ListSetup subAction;         // comboSubAction
    ListSetup subSelect;         // ComboSubSelect
    ListSetup boxType;           // cmboBoxType
    ListSetup fromStep;          // cmboFrom
    ListSetup toStep;            // cmboTo
    bool defaultCheck = false;   // chkSubAction
    bool defaultCheck2 = false;  // chkSubAction2
    SliderSetup slider;          // SliderAction
    SliderSetup slider2;         // SliderAction2
    SliderRole sliderRole = SliderRole::None;
    SliderRole slider2Role = SliderRole::None;
    bool ipAddressShown = false;  // txtIpAddr, lblIpAddr, cmdFindSonos
    bool targetShown = true;      // room and channel pickers and their labels
    QString info;                 // lblActionInfo (maps)
};
ControlSetup setupFor(int code, Editor editor, const EditorFlags& flags);

// The editor's controls as values: list indexes (-1 = none selected), check boxes, sliders, address.
struct ActionChoice {
    int room = 0;
    int channel = 0;
    int action = -1;  // position in the offered list
    int subAction = -1;
    int subSelect = -1;
    int boxType = -1;
    int fromStep = -1;
    int toStep = -1;
    bool check = false;
    bool check2 = false;
    int slider = 0;
    int slider2 = 0;
    QString ipAddress;
    bool local = false;  // macro editor: Macro Control runs on this bridge
};

QByteArray encodeAction(const ActionChoice& choice, const QList<ActionEntry>& entries, Editor editor,
                        const EditorFlags& flags);
// Starts from the current controls (sliders keep a value they cannot show) and the set-up defaults.
// Short input counts as zeros.
ActionChoice decodeAction(QByteArrayView bytes, const QList<ActionEntry>& entries, Editor editor,
                          const EditorFlags& flags, const ActionChoice& current = {});

// Fade time: slider 0..150 -> seconds -> 40/255 s units, and back.
int fadeSeconds(int sliderValue);
int fadeUnits(int sliderValue);
int fadeSliderValue(int units);
// Toggle level: slider 0..100 <-> byte 0..255.
int toggleLevelByte(int sliderValue);
int toggleLevelSlider(int levelByte);
// Beep: slider 0..100 <-> 10 ms units.
int beepUnits(int sliderValue);
int beepSlider(int units);
// The message refusing what a box of the action holds that its encoding cannot take as shown (an audio
// player address that is not four whole numbers 0 to 255); nothing when the action can be encoded.
std::optional<QString> actionBoxRefusal(const ActionChoice& choice, const QList<ActionEntry>& entries);

// The action's part of a list line.
QString actionText(QByteArrayView bytes, Editor editor);
// The audio command's text (shared by the map and macro lines).
QString audioCommandText(int command, int parameter);
// The tip shown while a slider moves; empty for no tip.
QString sliderTip(SliderRole role, Editor editor, int value, int maximum);

// Picker entries: 1024 rooms and "All Channels" plus 255 channels, named where the project names them.
QString roomEntry(int room, const QString& name);
QString channelEntry(int channel, const QString& description);
// The short channel list the map and macro windows show before a room is chosen.
QStringList initialChannelList();

}  // namespace kestal::bridge_action
