#pragma once
// The rules of the main window's control panel, apart from its widgets: how the room box is tidied and
// checked, the room groups, the house number's check and command, the fader's level, the scene list,
// the project's option bits and how the interface's answers to the house probe are read.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kestal {

// The room box's text after tidying, or nullopt when it stays as it is: a text that is no number
// becomes the decimal form of the number it starts with ("abc" gives "0", "12abc" "12"); a number
// above 1000 keeps its last three characters ("1234" gives "234"). An empty text stays.
std::optional<QString> tidiedRoomText(QStringView text);

enum class RoomCheck { Accepted, ZeroCaution, Refused };
// Leaving the room box: one whole number from 0 to 255 as the whole text passes, 0 only after the
// caution; anything else ("", "4.5", "300") is refused. Only a passing text is stored as the project's
// room.
RoomCheck checkRoomText(QStringView text);

// A room or house number that another window (or the project) hands to the room or house box, as the
// whole number the box then addresses. Nothing for text that is not one whole number ("abc", "12abc",
// "13.5"), a number too large to hold, a negative number or one past the box's range (rooms 0 to 255,
// houses 1 to 255): the box is never given a number it would trim or refuse, so it never addresses
// another room or house than the one meant.
std::optional<int> addressableRoomOf(QStringView numberText);
std::optional<int> addressableHouseOf(QStringView numberText);

inline constexpr int kRoomsPerGroup = 4;
// The group master of a room: the first of the four rooms of its group.
int groupMasterOf(int room);
// The group list: the four rooms of the room's group, each with one leading blank.
QStringList groupEntries(int room);

// A house number the interface takes: a text that is one whole number from 1 to 255 (blanks around it
// allowed), so the box never sends another house than it shows.
bool isValidHouseText(QStringView text);
// The command word followed by the house number the text stands for ("ho:" and "12abc" give "ho:12"):
// what was typed never goes out as it stands. A change is sent only for a valid house text; the probe
// of each loading sends the project's house this way, whatever an older project stored.
QString houseCommand(QStringView word, QStringView houseText);

// The fader's value runs from -100 (top, 100 %) to 0 (bottom).
// The level sent: the whole part of 2.55 × (−value), so the top gives 254.
int faderLevel(int sliderValue);
QString faderLevelCommand(int sliderValue);  // "lev: 254"
QString faderPercentText(int sliderValue);   // " 100%"
QString faderDragText(int sliderValue);      // "75%"

inline constexpr int kListedScenes = 16;
// The wide layout's scene list: "Off", then "Scene  1" to "Scene  16".
QStringList sceneListEntries();
// The line of scene list entry `index`: "off" for 0, "sc <index>" otherwise.
QString sceneCommand(int index);

// The project's option bits (the hidden option box).
struct OptionBits {
    bool timeClockItems = false;  // bit 0: Time Clock > Events, Macros, Mapping and Holiday
    bool ignoreOptions = false;   // bit 1: the room editor's Ignore Options button
};
OptionBits optionBitsOf(QStringView optionText);

// What the answer to "HO:" says about the interface.
enum class HouseProbeAnswer {
    Other,
    TimeClock,  // "Invalid Command!"
    AskDevice,  // "Invalid!": the device's identity is read anew
};
HouseProbeAnswer classifyHouseProbeReply(QStringView line);

// The console's text ends with "Wait..": the interface is updating an RS-232 controller.
bool consoleShowsControllerUpdate(QStringView consoleText);
// "Wait." within the console's last seven characters: the interface holds a house change back.
bool consoleShowsHouseChangeHold(QStringView consoleText);

}  // namespace kestal
