#pragma once
// Between the map editor's controls, held as plain values, and one 20-byte map entry; and the map list's
// lines. The wall-plate codec is the base; other wired devices override its points of variation.
#include "common/message_box.h"
#include "wired_map_entry.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kestal {

// The actions in the order of the editor's action list.
enum class MapAction { Macro, SetScene, SetLevel, Fade, Toggle, Audio, CustomString, NoAction, Stop };

namespace MapRoom {
inline constexpr int kCount = 1024;  // entries of the room list; index = room code
inline constexpr int kPrevious = 1022;
inline constexpr int kLocal = 1023;
inline constexpr int kBridgeDefault = 1000;
}  // namespace MapRoom

inline constexpr int kChannelListCount = 34;  // "All", "Last Used", channels 1..32

// Bytes 0 to 8 of a PIR sensor's entry, edited in place of the keypad: the trigger source and its
// options, the offset before the auto-off and the light level slider.
struct PirEntryState {
    bool atAutoOff = false;  // "Auto Off" chosen, else "Movement"
    bool enableAutoOff = false;
    bool exitDelay = false;
    bool onlyIfOff = false;
    QString offsetText;      // seconds before the auto-off
    int lightSlider = 1023;  // 1023 - the light level
};

// The editor's controls as values. A list index of -1 is no selection; counts and maxima are what the
// action's set-up put into the lists and sliders, so decoding refuses what a control cannot show.
struct EntryEditState {
    std::array<bool, 10> buttons{};
    std::array<bool, 10> leds{};
    std::array<bool, 10> masks{};
    bool release = false;  // "Trigger on Release"
    bool less = false;     // "Trigger if Less than"
    bool sendStop = false;
    bool noPrev = false;
    int pressTime = 0;  // Slider1, 0.04 s steps
    bool ledFade = false;
    bool ledLevel = false;
    bool ledMaskEnable = false;
    int ledMin = 0;
    int ledMax = 0;
    int ledFadeTime = 0;
    bool enabled = false;
    bool useLocalRoom = false;
    bool usePrevRoom = false;
    bool roomShown = true;
    int roomIndex = 0;
    QString roomText;
    int channelIndex = 0;
    MapAction action = MapAction::NoAction;
    QStringList subActions;  // comboSubAction's items
    int subAction = -1;
    int subSelectCount = 0;  // ComboSubSelect: "Macro 1" ..
    int subSelect = -1;
    bool subCheck = false;
    bool subCheck2 = false;
    int slider = 0;
    int sliderMax = 0;
    int slider2 = 0;
    int slider2Max = 0;
    bool playerKindShown = false;
    int playerKind = -1;  // 0 Sonos, 1 Linn DS
    QString ipAddress;
    PirEntryState pir;
};

// What an encoding writes besides the entry: the trigger and LED words in hex and the press time.
struct EncodedEntry {
    WiredMapEntry entry;
    QString buttonText;
    QString ledText;
    QString pressText;
};

// A remote room typed as a number: a whole number 0 to 1023 (blanks around it allowed); none for any
// other text, which must not be encoded (read modulo 1024 it would silently name another room).
std::optional<int> typedRoomCode(QStringView text);

// Fade time and rate steps of 40/255 s from a rate slider position, and back.
int rateSteps(int sliderPosition);
int rateSliderPosition(int steps);

class MapEntryCodec {
  public:
    MapEntryCodec();
    virtual ~MapEntryCodec() = default;

    // The audio action is offered while `audioEnabled`; Linn DS players while `linnEnabled`.
    bool audioEnabled;
    bool linnEnabled;

    EncodedEntry encode(const EntryEditState& state) const;
    // Sets the controls from an entry; the action's options are set up afresh first, so a value a
    // control cannot show leaves the action's default.
    void decode(const WiredMapEntry& entry, EntryEditState& state) const;
    // Line of entry index k.
    QString listLine(const WiredMapEntry& entry, int k) const;
    QStringList listLines(QStringView map, int entryCount) const;

    // The action list's entries in order, and their texts.
    virtual QList<MapAction> actions() const;
    virtual QString actionName(MapAction action) const;
    QStringList actionNames() const;
    // The channel list's texts; the codec maps their indexes to channel bytes.
    virtual QStringList channelNames() const;
    // Chooses an action as the editor's action list does: its options set up, bridge address defaulted.
    virtual void setUpAction(MapAction action, EntryEditState& state) const;
    // Why the controls cannot be saved as an entry (a value the entry cannot hold); none when they can.
    virtual std::optional<MessageRequest> refusal(const EntryEditState& state) const;

    static const QStringList& audioCommandNames();

  protected:
    // Bytes 0 to 8: buttons, trigger options, press time and LEDs.
    virtual void encodeHead(const EntryEditState& state, EncodedEntry& out) const;
    virtual void decodeHead(const WiredMapEntry& entry, EntryEditState& state) const;
    // Room code and channel.
    virtual void encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const;
    virtual void decodeRoom(const WiredMapEntry& entry, EntryEditState& state) const;
    // Action code and data; returns the action length.
    virtual int encodeAction(const EntryEditState& state, WiredMapEntry& entry) const;
    virtual void decodeAction(const WiredMapEntry& entry, EntryEditState& state) const;
    // The line after "N - ": the triggering buttons, room, channel and action.
    virtual QString listText(const WiredMapEntry& entry) const;
    virtual QString actionListText(const WiredMapEntry& entry) const;
    // "r:<room> ch:<channel>" of a list line.
    static QString roomAndChannelText(const WiredMapEntry& entry);
};

}  // namespace kestal
