/*
 * Converts the packed texts of a Rooms row to numbers and back, with functions that keep no
 * changing state between calls. Character-coded fields go through codeOf and characterOfCode, hex
 * fields mostly through leadingHexValue and hexPair, and decimal fields through numericValue and
 * spacedNumber. Readers answer odd text with a clamped value, a default or none. Writers return a
 * new text, and those that change part of a field take the old text so that the other entries are
 * kept. Fade rates have two position readers, one for editing and one for programming, because
 * they round differently.
 */
#include "rooms_row_codec.h"

#include "common/number_text.h"
#include "common/windows1252.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestal::rooms {

namespace {

constexpr int kLevelOffset = 32;
constexpr int kMaskOffset = 48;
constexpr int kByteMax = 255;
constexpr char kPadDigit = '0';
constexpr int kRateScale = 4;

// Gives 0 to 255. The cast to uchar keeps codes from 128 up positive, which levels from 96 and
// masks from 80 need before their offset is subtracted.
int codeOf(QChar c) {
    return static_cast<uchar>(unicodeToWindows1252(c));
}

// Clamps before the cast, which would otherwise wrap 256 round to 0.
QChar characterOfCode(int code) {
    return windows1252ToUnicode(static_cast<uchar>(std::clamp(code, 0, kByteMax)));
}

// Only lengthens: a text already longer than the length comes back whole, so callers that need an
// exact length cut it themselves.
QString paddedAtEnd(QStringView text, int length, QChar pad) {
    QString result = text.toString();
    if (result.size() < length)
        result.append(QString(length - result.size(), pad));
    return result;
}

// Gives two digits for 0 to 255, such as "0A" for 10. A larger value would take three and shift
// every pair after it, so callers keep to that range.
QString hexPair(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

int storedNumber(QStringView text) {
    const double value = numericValue(text);
    // Must come before the clamp, which lets NaN through to the integer conversion.
    if (!std::isfinite(value))
        return 0;
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    return static_cast<int>(roundHalfEven(std::clamp(value, kLow, kHigh)));
}

// ---- Scene levels ----

int sceneLevelOf(QChar c) {
    return std::clamp(codeOf(c) - kLevelOffset, 0, kMaxLevel);
}

// Level 75 is code 107, "k". Level 96 is code 128, the euro sign in Windows-1252, so the code
// cannot be used directly as a Unicode value.
QChar sceneLevelCharacter(int percent) {
    return characterOfCode(kLevelOffset + std::clamp(percent, 0, kMaxLevel));
}

std::optional<SceneLevels> decodeSceneLevels(QStringView text) {
    if (text.size() != kSceneLevelLength)
        return std::nullopt;
    SceneLevels levels{};
    for (int c = 0; c < kSceneLevelLength; ++c)
        levels[c] = sceneLevelOf(text[c]);
    return levels;
}

std::optional<SceneLevels> decodeReportSceneLevels(QStringView text) {
    if (text.size() < kSceneLevelLength)
        return std::nullopt;
    // The cut makes the length exact, so the strict reader always accepts it.
    return decodeSceneLevels(text.first(kSceneLevelLength));
}

QString encodeSceneLevels(const SceneLevels& levels) {
    QString text;
    text.reserve(kSceneLevelLength);
    for (const int level : levels)
        text.append(sceneLevelCharacter(level));
    return text;
}

// 40 gives 102. 50 gives 127, not 128, because 2.55 is slightly low as a double and the product
// falls just under 127.5.
int sceneLevelModuleValue(int percent) {
    const double product = std::clamp(percent, 0, kMaxLevel) * 2.55;
    return static_cast<int>(roundHalfEven(product));
}

QString withBridgeLevel(QStringView text, int channel, int bridgeLevel) {
    QString levels = paddedAtEnd(text, kSceneLevelLength, QLatin1Char(' ')).left(kSceneLevelLength);
    // A channel outside 1 to 15 changes no level, but the text still comes back at exactly 15
    // characters.
    if (channel >= 1 && channel <= kSceneLevelLength) {
        // Truncates: bridge level 128 gives 50.2, so 50 is stored, as the character "R".
        const int percent = static_cast<int>(std::clamp(bridgeLevel, 0, kByteMax) / 2.55);
        levels[channel - 1] = sceneLevelCharacter(percent);
    }
    return levels;
}

// ---- Fade rates ----

int fadeRange(FadeParameter parameter) {
    return parameter == FadeParameter::Rate ? 400 : 100;
}

int fadeModuleAddress(FadeParameter parameter) {
    switch (parameter) {
        case FadeParameter::Rate:
            return 34;
        case FadeParameter::Decay:
            return 36;
        case FadeParameter::StartRate:
            return 50;
        case FadeParameter::Acceleration:
            return 48;
        case FadeParameter::MaxRate:
            return 40;
    }
    return 0;
}

std::optional<FadeValues> decodeFadeRateBytes(QStringView text) {
    // Checks the length only; the digits themselves are not validated.
    if (text.size() != kFadeRateLength)
        return std::nullopt;
    FadeValues bytes{};
    for (int i = 0; i < kFadeParameters; ++i)
        bytes[i] = leadingHexValue(text.mid(2 * i, 2));
    return bytes;
}

QString encodeFadeRates(const FadeValues& positions) {
    QString text;
    for (int i = 0; i < kFadeParameters; ++i) {
        // Each position is scaled by its own range, so Rate 200 of 400 and Decay 50 of 100 both
        // come to 127.5 and are stored as "80". The positions must be in kFadeParameterOrder.
        const int range = fadeRange(kFadeParameterOrder[i]);
        const int position = std::clamp(positions[i], 0, range);
        text += hexPair(static_cast<int>(roundHalfEven(double(position) * kByteMax / range)));
    }
    return text;
}

int fadePositionForEditing(FadeParameter parameter, int byte) {
    const double share = std::clamp(byte, 0, kByteMax) * 100.0 / kByteMax;
    if (parameter == FadeParameter::Rate)
        return static_cast<int>(std::floor(share * kRateScale + 0.5));
    return static_cast<int>(std::floor(share + 0.5));
}

// Rate is rounded before it is multiplied by 4, so it moves in steps of 4: byte 20 rounds to 8 and
// gives 32, where the editing reader gives 31.
int fadePositionForProgramming(FadeParameter parameter, int byte) {
    const int position = static_cast<int>(roundHalfEven(std::clamp(byte, 0, kByteMax) * 100.0 / kByteMax));
    return parameter == FadeParameter::Rate ? position * kRateScale : position;
}

// Integer division drops the fraction before 1 is added. At full range Rate gives 255, Decay 200,
// Start Rate and Max Rate 53, and Acceleration 212, so each result fits in a byte.
int fadeModuleValue(FadeParameter parameter, int position) {
    const int p = std::clamp(position, 0, fadeRange(parameter));
    switch (parameter) {
        case FadeParameter::Rate:
            return p * 254 / 400 + 1;
        case FadeParameter::Decay:
            return p * 2;
        case FadeParameter::StartRate:
        case FadeParameter::MaxRate:
            return p * 254 / 480 + 1;
        case FadeParameter::Acceleration:
            return p * 254 / 120 + 1;
    }
    return 0;
}

// Length alone decides: "Default" has 7 characters and so falls through to the room's text.
std::optional<QString> effectiveFadeRates(QStringView channelText, QStringView roomText) {
    if (channelText.size() == kFadeRateLength)
        return channelText.toString();
    if (roomText.size() == kFadeRateLength)
        return roomText.toString();
    return std::nullopt;
}

QString fadeRatesForEditing(QStringView channelText, QStringView roomText) {
    return effectiveFadeRates(channelText, roomText).value_or(QString::fromLatin1(kBuiltInFadeRates));
}

// ---- Flags and ignore masks ----

QString roomFlagsOrDefault(QStringView text) {
    return text.isEmpty() ? QString::fromLatin1(kDefaultRoomFlags) : text.toString();
}

// The enumerator's value is the group's place in the string, so reordering FlagGroup would change
// the stored layout. Group entry 3 is at 16 + 3 = 19.
int flagPosition(FlagGroup group, int entry) {
    return static_cast<int>(group) * kRoomEntries + entry;
}

// "5" is mask 5 and ":" (code 58) is mask 10, so these characters are not hex digits.
int flagMaskOf(QChar c) {
    return std::clamp(codeOf(c) - kMaskOffset, 0, kMaxMask);
}

QChar flagCharacter(int mask) {
    return characterOfCode(kMaskOffset + std::clamp(mask, 0, kMaxMask));
}

int flagMask(QStringView flags, FlagGroup group, int entry) {
    const int position = flagPosition(group, entry);
    return position < flags.size() ? flagMaskOf(flags[position]) : 0;
}

FlagBoxes decodeFlagBoxes(QStringView flags) {
    FlagBoxes boxes{};
    // Mask 1 shows as checked and any higher mask as grayed: ":" is 10 and clamps to 2.
    for (int i = 0; i < kFlagBoxes; ++i)
        boxes[i] = i < flags.size() ? std::clamp(codeOf(flags[i]) - kMaskOffset, 0, int(kFlagGrayed)) : 0;
    return boxes;
}

QString encodeFlagBoxes(QStringView flags, const FlagBoxes& boxes) {
    QString text = paddedAtEnd(flags, kRoomFlagLength, QLatin1Char(kPadDigit));
    // Stops after 48 boxes, so the Direct group's characters stay as they were.
    for (int i = 0; i < kFlagBoxes; ++i) {
        if (boxes[i] == kFlagClear)
            text[i] = QLatin1Char('0');
        else if (boxes[i] == kFlagChecked)
            text[i] = QLatin1Char('1');
    }
    return text;
}

// The entry must be 0 to 15, since the position is not checked here: a larger one would land in
// the next group or past the end.
QString withFlagMask(QStringView flags, FlagGroup group, int entry, int mask) {
    QString text = paddedAtEnd(flags, kRoomFlagLength, QLatin1Char(kPadDigit));
    text[flagPosition(group, entry)] = flagCharacter(mask);
    return text;
}

int ignoreModuleByte(FlagGroup group, int mask) {
    const int m = std::clamp(mask, 0, kMaxMask);
    // The shift leaves at most 63, so bits 6 and 7 are free for mask bit 0. Mask 7 gives 131 for
    // House, 67 for Group and 3 for the other groups.
    int byte = m >> 1;
    if (m & 1) {
        if (group == FlagGroup::House)
            byte |= 128;
        else if (group == FlagGroup::Group)
            byte |= 64;
    }
    return byte;
}

// ---- Power-up modes ----

QStringList powerUpChoices(bool wholeRoom) {
    QStringList choices{QStringLiteral("Last Scene"), QStringLiteral("Scene 1"), QStringLiteral("Scene 2"),
                        QStringLiteral("Scene 3"),    QStringLiteral("Scene 4"), QStringLiteral("100%"),
                        QStringLiteral("75%"),        QStringLiteral("50%"),     QStringLiteral("25%"),
                        QStringLiteral("Off")};
    if (wholeRoom)
        choices.append(QStringLiteral("Per Channel"));
    return choices;
}

std::array<std::optional<int>, kRoomEntries> decodePowerUp(QStringView text) {
    std::array<std::optional<int>, kRoomEntries> indexes;
    for (int k = 0; k < kRoomEntries; ++k) {
        // The max turns the negative result for a character that is no hex digit into 0.
        const int digit = k < text.size() ? std::max(hexDigitValue(text[k]), 0) : 0;
        // Only entry 0 has the extra choice "Per Channel", so "A" is index 10 for the room and
        // none for a channel.
        const int choices = k == 0 ? kChannelPowerUpChoices + 1 : kChannelPowerUpChoices;
        if (digit < choices)
            indexes[k] = digit;
    }
    return indexes;
}

QString encodePowerUp(const std::array<int, kRoomEntries>& indexes, QStringView stored) {
    QString text;
    for (int k = 0; k < kRoomEntries; ++k) {
        // The limit of 16 keeps each index to one digit; two digits would shift all later entries.
        if (indexes[k] >= 0 && indexes[k] < 16)
            text += QString::number(indexes[k], 16).toUpper();
        else
            text += k < stored.size() ? stored[k] : QLatin1Char(kPadDigit);
    }
    return text;
}

std::optional<QString> powerUpValueText(int index) {
    // The blanks hold the places of scenes 1 to 4, which return above, so that the index still
    // matches powerUpChoices.
    static const char* const kValues[kChannelPowerUpChoices] = {"5",   "",    "",    "",   "",
                                                                "255", "191", "127", "64", "0"};
    if (index >= 1 && index <= 4)
        return spacedNumber(qint64{index});
    if (index >= 0 && index < kChannelPowerUpChoices)
        return QString::fromLatin1(kValues[index]);
    return std::nullopt;
}

// The channel must be 1 to 15. If the room has no choice (-1), that is returned and
// powerUpValueText gives none for it.
int effectivePowerUp(const std::array<int, kRoomEntries>& indexes, int channel) {
    return indexes[0] == kPowerUpPerChannel ? indexes[channel] : indexes[0];
}

// ---- Channel types ----

QStringList channelTypeChoices(bool wholeRoom) {
    QStringList choices{QStringLiteral("Default"),
                        QStringLiteral("Slider"),
                        QStringLiteral("Blinds"),
                        QStringLiteral("Switch"),
                        QStringLiteral("Scenes (No faders)"),
                        QStringLiteral("Fade Up/Down")};
    if (wholeRoom)
        choices.append(QStringLiteral("Per Channel"));
    return choices;
}

std::array<std::optional<int>, kRoomEntries> decodeChannelTypes(QStringView text) {
    QString digits = text.toString();
    if (digits.size() < kChannelTypesLength)
        digits.prepend(QString(kChannelTypesLength - digits.size(), QLatin1Char(kPadDigit)));
    std::array<std::optional<int>, kRoomEntries> indexes;
    for (int k = 0; k < kRoomEntries; ++k) {
        const int value = leadingHexValue(QStringView(digits).mid(2 * k, 2));
        // "06" is "Per Channel" for entry 0 but none for a channel.
        const int choices = k == 0 ? kChannelTypeChoices + 1 : kChannelTypeChoices;
        if (value < choices)
            indexes[k] = value;
    }
    return indexes;
}

std::array<int, kRoomEntries> channelTypeValues(QStringView text) {
    // Takes the end of a long text, and the zeros go in front of a short one, so the digits are
    // always aligned to the right.
    QString digits = text.right(kChannelTypesLength).toString();
    if (digits.size() < kChannelTypesLength)
        digits.prepend(QString(kChannelTypesLength - digits.size(), QLatin1Char(kPadDigit)));
    std::array<int, kRoomEntries> values{};
    for (int k = 0; k < kRoomEntries; ++k)
        values[k] = leadingHexValue(QStringView(digits).mid(2 * k, 2));
    return values;
}

QString withChannelType(QStringView text, int entry, int index) {
    QString digits = paddedAtEnd(text, kChannelTypesLength, QLatin1Char(kPadDigit)).left(kChannelTypesLength);
    // "FF" reads back through decodeChannelTypes as none, because 255 is outside both lists.
    if (entry >= 0 && entry < kRoomEntries)
        digits.replace(2 * entry, 2, index >= 0 && index <= kByteMax ? hexPair(index) : QStringLiteral("FF"));
    return digits;
}

// ---- Channel enable ----

quint16 channelEnableMask(QStringView text) {
    const double value = numericValue(text);
    if (!std::isfinite(value))
        return 0;
    // Just under the limit of a signed 64-bit integer (about 9.22e18), so the rounded value fits
    // before the mask takes its low bits. A stored -1 gives 65535.
    constexpr double kLimit = 9.0e18;
    return static_cast<quint16>(roundHalfEven(std::clamp(value, -kLimit, kLimit)) & 0xFFFF);
}

ChannelEnable decodeChannelEnable(QStringView text) {
    const quint16 mask = channelEnableMask(text);
    ChannelEnable enable;
    // A set bit means disabled: mask 5 has bits 0 and 2 set, so channels 1 and 3 are off. Element
    // 0 stays false.
    for (int c = 1; c <= kRoomChannels; ++c)
        enable.channelEnabled[c] = (mask & (1u << (c - 1))) == 0;
    enable.notOnSmartRemote = (mask & (1u << kNotOnSmartRemoteBit)) != 0;
    return enable;
}

QString encodeChannelEnable(const ChannelEnable& enable) {
    // Wider than 16 bits so that bit 15 counts as +32768: with channels 1 and 3 off as well, the
    // mask is 32773.
    qint64 mask = enable.notOnSmartRemote ? qint64{1} << kNotOnSmartRemoteBit : 0;
    for (int c = 1; c <= kRoomChannels; ++c) {
        if (!enable.channelEnabled[c])
            mask += qint64{1} << (c - 1);
    }
    return spacedNumber(mask);
}

// ---- Room type and scene option ----

QStringList roomTypeChoices() {
    return {QStringLiteral("Zodazivu"), QStringLiteral("Curtains & Blinds"),
            QStringLiteral("Switch (On Off)")};
}

std::optional<int> decodeRoomType(QStringView text) {
    const int value = storedNumber(text);
    // An empty text reads as 0 and so selects the first type.
    if (value >= 0 && value < roomTypeChoices().size())
        return value;
    return std::nullopt;
}

QString encodeRoomType(int index) {
    return spacedNumber(qint64{index});
}

QStringList sceneOptionChoices() {
    return {QStringLiteral("4 Scenes"), QStringLiteral("7 Scenes"), QStringLiteral("16 Scenes"),
            QStringLiteral("Named Scenes Only")};
}

std::optional<int> decodeSceneOptions(QStringView text) {
    const int value = storedNumber(text);
    const int choices = static_cast<int>(sceneOptionChoices().size());
    // Tested before the range check, which would reject 15. A stored 3 also gives the last choice,
    // and encodeSceneOptions then writes it as "15".
    if (value == kNamedScenesOnlyValue)
        return choices - 1;
    if (value >= 0 && value < choices)
        return value;
    return std::nullopt;
}

QString encodeSceneOptions(int index) {
    if (index == sceneOptionChoices().size() - 1)
        return QString::number(kNamedScenesOnlyValue);
    return spacedNumber(qint64{index});
}

}  // namespace kestal::rooms
