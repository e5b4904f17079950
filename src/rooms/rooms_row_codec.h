#pragma once
// The packed fields of a Rooms row and the one way to read and write them: scene levels, fade rates,
// the flag string, power-up modes, channel types, the channel-enable mask, the room type and the scene
// option. The room editor, room programming, the bridge, the remote and the reception desk all go
// through here. Stored texts come from project files made elsewhere, so every reader accepts any text
// and keeps what it returns within its range.
//
// Entry 0 of a 16-entry field is the whole room, entries 1 to 15 are its channels.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace kestal::rooms {

inline constexpr int kRoomChannels = 15;
inline constexpr int kRoomEntries = 16;

// A stored decimal text as a whole number: leading blanks skipped, empty text 0, fractions to the even
// neighbour, kept within the range of int.
int storedNumber(QStringView text);

// ---- Scene levels (SceneLevelString, fields dimvals1 to dimvals16) ----
// 15 characters, character c the level of channel c in percent as the Windows-1252 code 32 + level.

inline constexpr int kSceneLevelLength = kRoomChannels;
inline constexpr int kMaxLevel = 100;
using SceneLevels = std::array<int, kRoomChannels>;  // [c - 1] = channel c, 0 to 100

// The level of one character; codes outside 32 to 132 are kept within 0 to 100.
int sceneLevelOf(QChar c);
QChar sceneLevelCharacter(int percent);
// The levels of a text of exactly 15 characters; any other length has none.
std::optional<SceneLevels> decodeSceneLevels(QStringView text);
// The room report's reading: the first 15 characters of a text at least that long.
std::optional<SceneLevels> decodeReportSceneLevels(QStringView text);
QString encodeSceneLevels(const SceneLevels& levels);
// The level the modules are programmed with: percent × 2.55 in double, nearest whole, halves to even.
int sceneLevelModuleValue(int percent);
// A level read back from the bridge (0 to 255) stored for one channel: the text is padded with blanks
// to 15 characters and cut there first; the character is that of Int(level / 2.55) + 32.
QString withBridgeLevel(QStringView text, int channel, int bridgeLevel);

// ---- Fade rates (FadeRateString, fields Channel0Faderates to Channel15Faderates) ----
// Ten upper-case hex digits, one byte each for Rate, Decay, Start Rate, Acceleration and Max Rate.

enum class FadeParameter { Rate, Decay, StartRate, Acceleration, MaxRate };
inline constexpr int kFadeParameters = 5;
inline constexpr int kFadeRateLength = 2 * kFadeParameters;
inline constexpr std::array<FadeParameter, kFadeParameters> kFadeParameterOrder = {
    FadeParameter::Rate, FadeParameter::Decay, FadeParameter::StartRate, FadeParameter::Acceleration,
    FadeParameter::MaxRate};
using FadeValues = std::array<int, kFadeParameters>;  // in kFadeParameterOrder

// What the Fade Rates window starts from when neither a channel nor its room has rates.
inline constexpr char kBuiltInFadeRates[] = "1433CF3394";

// The slider range of a parameter (400 for Rate, 100 for the others) and its module memory address.
int fadeRange(FadeParameter parameter);
int fadeModuleAddress(FadeParameter parameter);
// The five stored bytes of a text of exactly 10 characters (a pair that is no hex number reads by its
// leading hex digit, or 0); any other length has none.
std::optional<FadeValues> decodeFadeRateBytes(QStringView text);
// Slider positions to the stored text: byte = position × 255 / range, nearest whole, halves to even.
QString encodeFadeRates(const FadeValues& positions);
// A stored byte back to a slider position, as the Fade Rates window reads it: Int(byte × 100 / 255 +
// 0.5), and for Rate Int(byte × 100 / 255 × 4 + 0.5).
int fadePositionForEditing(FadeParameter parameter, int byte);
// The same as room programming reads it: byte × 100 / 255 to the nearest whole, halves to even, and
// that times 4 for Rate.
int fadePositionForProgramming(FadeParameter parameter, int byte);
// The module value written for a position: Rate Int(p × 254 / 400) + 1, Decay p × 2, Start Rate and
// Max Rate Int(p × 254 / 480) + 1, Acceleration Int(p × 254 / 120) + 1.
int fadeModuleValue(FadeParameter parameter, int position);
// The rates a channel uses: its own text when it has 10 characters, else the room's when that has 10,
// else none (any other text, "Default" among them, means the room default).
std::optional<QString> effectiveFadeRates(QStringView channelText, QStringView roomText);
// The rates the Fade Rates window starts from: the effective ones, else the built-in string.
QString fadeRatesForEditing(QStringView channelText, QStringView roomText);

// ---- Flags and ignore masks (RoomFlagString, field comment) ----
// 64 characters, the character of code 48 + mask for each of four groups of 16 entries.

enum class FlagGroup { House, Group, Programming, Direct };
inline constexpr int kRoomFlagLength = 64;
// The room editor's check boxes: the first three groups, box i = character i + 1.
inline constexpr int kFlagBoxes = 48;
inline constexpr int kMaxMask = 127;
// Group commands disabled for the whole room and every channel, everything else clear.
inline constexpr char kDefaultRoomFlags[] =
    "0000000000000000111111111111111100000000000000000000000000000000";

// Box values as the editor shows them: 0 clear, 1 checked, 2 grayed (a partial ignore mask).
enum FlagBoxValue { kFlagClear = 0, kFlagChecked = 1, kFlagGrayed = 2 };
using FlagBoxes = std::array<int, kFlagBoxes>;

// The text the editors work on: an empty text is the default string.
QString roomFlagsOrDefault(QStringView text);
// The position (0-based) of an entry's character.
int flagPosition(FlagGroup group, int entry);
// The mask of a character, 0 to 127 (other codes are kept within that range).
int flagMaskOf(QChar c);
QChar flagCharacter(int mask);
// The mask of an entry; a character past the end of the text counts as "0".
int flagMask(QStringView flags, FlagGroup group, int entry);
// Box i's value: the character's code − 48 kept within 0 to 2.
FlagBoxes decodeFlagBoxes(QStringView flags);
// Writes the boxes back, padded with "0" to 64 characters: a clear box "0", a checked box "1", a box
// still grayed keeps its character (the partial mask it shows).
QString encodeFlagBoxes(QStringView flags, const FlagBoxes& boxes);
// Sets one entry's mask, padding with "0" to 64 characters.
QString withFlagMask(QStringView flags, FlagGroup group, int entry, int mask);
// The module byte of a house, group or direct mask: mask bits 1 to 6 become byte bits 0 to 5; bit 0
// becomes 128 for the house byte, 64 for the group byte and nothing for the direct byte.
int ignoreModuleByte(FlagGroup group, int mask);

// ---- Power-up modes (field PowerUp) ----
// 16 hex digits, digit k + 1 the list index of entry k's choice.

inline constexpr int kPowerUpLength = kRoomEntries;
inline constexpr int kChannelPowerUpChoices = 10;
inline constexpr int kPowerUpPerChannel = 10;  // entry 0 only
QStringList powerUpChoices(bool wholeRoom);
// Each entry's list index, or none where the digit is outside that entry's list (the list keeps its
// previous choice). An empty or non-hex digit reads as 0.
std::array<std::optional<int>, kRoomEntries> decodePowerUp(QStringView text);
// The 16 digits of the chosen indexes; an entry without a choice (-1) keeps the stored digit ("0"
// when there is none), so the text always has 16 digits.
QString encodePowerUp(const std::array<int, kRoomEntries>& indexes, QStringView stored);
// The value text of "DAT:" for a choice: "5", " 1" to " 4", "255", "191", "127", "64", "0"; none for
// "Per Channel" or no choice.
std::optional<QString> powerUpValueText(int index);
// The choice that applies to a channel: its own while the room's is "Per Channel", else the room's.
int effectivePowerUp(const std::array<int, kRoomEntries>& indexes, int channel);

// ---- Channel types (field ChannelTypes) ----
// 32 hex digits, two per entry.

inline constexpr int kChannelTypesLength = 2 * kRoomEntries;
inline constexpr int kChannelTypeChoices = 6;
inline constexpr int kChannelTypePerChannel = 6;  // entry 0 only
QStringList channelTypeChoices(bool wholeRoom);
// Padded with "0" at the front to 32 digits; an entry's pair applies when it lies within its list.
std::array<std::optional<int>, kRoomEntries> decodeChannelTypes(QStringView text);
// Every entry's stored value (0 to 255) whether or not it lies within its list, as the bridge reads the
// field: padded with "0" at the front to 32 digits, the last 32 kept.
std::array<int, kRoomEntries> channelTypeValues(QStringView text);
// Replaces one entry's pair (padded with "0" at the end to 32 digits, cut to 32); -1 writes "FF".
QString withChannelType(QStringView text, int entry, int index);

// ---- Channel enable (field ChannelEnable) ----
// A 16-bit mask in decimal: bit c − 1 set = channel c NOT enabled; bit 15 = not on the smart remote.

struct ChannelEnable {
    std::array<bool, kRoomEntries> channelEnabled{};  // [c] for channels 1 to 15; [0] unused
    bool notOnSmartRemote = false;
};
inline constexpr int kNotOnSmartRemoteBit = 15;
// The mask's low 16 bits (a negative value as its two's complement).
quint16 channelEnableMask(QStringView text);
ChannelEnable decodeChannelEnable(QStringView text);
QString encodeChannelEnable(const ChannelEnable& enable);

// ---- Room type and scene option (fields RoomType, SceneOptions) ----

QStringList roomTypeChoices();
// The list index, or none when the value is outside the list.
std::optional<int> decodeRoomType(QStringView text);
QString encodeRoomType(int index);

inline constexpr int kNamedScenesOnlyValue = 15;
QStringList sceneOptionChoices();
// 15 is the last choice; another value within the list is its index.
std::optional<int> decodeSceneOptions(QStringView text);
// The last choice is stored as "15", the others as their index.
QString encodeSceneOptions(int index);

}  // namespace kestal::rooms
