#include "control_panel_rules.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>

namespace kestal {

namespace {

constexpr double kLongRoomLimit = 1000;
constexpr qsizetype kLongRoomKeeps = 3;
constexpr double kHighestRoom = 255;
constexpr double kLowestHouse = 1;
constexpr double kHighestHouse = 255;
constexpr double kLevelPerPercent = 2.55;
// Far beyond any number a box can hold; keeps the conversions to whole numbers defined.
constexpr double kNumberBound = 1e9;

qint64 wholeNumber(double value) {
    return static_cast<qint64>(std::trunc(std::clamp(value, -kNumberBound, kNumberBound)));
}

std::optional<int> addressableNumberOf(QStringView numberText, double lowest, double highest) {
    // Only a text that is one whole number: "12abc" or "13.5" would have the box address a room or
    // house the window handing it over does not show.
    const std::optional<qint64> number = wholeNumberTextIn(numberText, qint64(lowest), qint64(highest));
    return number ? std::optional<int>(int(*number)) : std::nullopt;
}

}  // namespace

std::optional<QString> tidiedRoomText(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    if (!isNumericText(text)) {
        const double value = std::clamp(numericValue(text), -kNumberBound, kNumberBound);
        return plainNumber(value);
    }
    if (numericValue(text) > kLongRoomLimit)
        return text.right(kLongRoomKeeps).toString();
    return std::nullopt;
}

std::optional<int> addressableRoomOf(QStringView numberText) {
    return addressableNumberOf(numberText, 0, kHighestRoom);
}

std::optional<int> addressableHouseOf(QStringView numberText) {
    return addressableNumberOf(numberText, kLowestHouse, kHighestHouse);
}

RoomCheck checkRoomText(QStringView text) {
    // A fraction would be stored and addressed as the number in front of it.
    const std::optional<int> room = addressableRoomOf(text);
    if (!room)
        return RoomCheck::Refused;
    return *room == 0 ? RoomCheck::ZeroCaution : RoomCheck::Accepted;
}

int groupMasterOf(int room) {
    return room - room % kRoomsPerGroup;
}

QStringList groupEntries(int room) {
    QStringList entries;
    const int master = groupMasterOf(room);
    for (int member = master; member < master + kRoomsPerGroup; ++member)
        entries.append(spacedNumber(qint64(member)));
    return entries;
}

bool isValidHouseText(QStringView text) {
    // The whole text is the house: "12abc" or "12.5" would send another house than the box shows.
    return wholeNumberTextIn(text, qint64(kLowestHouse), qint64(kHighestHouse)).has_value();
}

QString houseCommand(QStringView word, QStringView houseText) {
    return word.toString() + plainNumber(wholeNumber(numericValue(houseText)));
}

int faderLevel(int sliderValue) {
    return static_cast<int>(std::trunc(kLevelPerPercent * -static_cast<double>(sliderValue)));
}

QString faderLevelCommand(int sliderValue) {
    return QStringLiteral("lev:") + spacedNumber(qint64(faderLevel(sliderValue)));
}

QString faderPercentText(int sliderValue) {
    return spacedNumber(qint64(-sliderValue)) + u'%';
}

QString faderDragText(int sliderValue) {
    return QString::number(std::abs(sliderValue)) + u'%';
}

QStringList sceneListEntries() {
    QStringList entries{QStringLiteral("Off")};
    for (int scene = 1; scene <= kListedScenes; ++scene)
        entries.append(QStringLiteral("Scene ") + spacedNumber(qint64(scene)));
    return entries;
}

QString sceneCommand(int index) {
    return index == 0 ? QStringLiteral("off") : QStringLiteral("sc ") + QString::number(index);
}

OptionBits optionBitsOf(QStringView optionText) {
    const qint64 bits = wholeNumber(numericValue(optionText));
    return {(bits & 1) != 0, (bits & 2) != 0};
}

HouseProbeAnswer classifyHouseProbeReply(QStringView line) {
    if (line == u"Invalid Command!")
        return HouseProbeAnswer::TimeClock;
    if (line == u"Invalid!")
        return HouseProbeAnswer::AskDevice;
    return HouseProbeAnswer::Other;
}

bool consoleShowsControllerUpdate(QStringView consoleText) {
    return consoleText.endsWith(u"Wait..");
}

bool consoleShowsHouseChangeHold(QStringView consoleText) {
    return consoleText.right(7).contains(u"Wait.");
}

}  // namespace kestal
