#include "input_settings.h"

#include "common/number_text.h"
#include "database/room_map.h"

#include <algorithm>
#include <cmath>

namespace kestal::radio {

namespace {

constexpr int kMaxAutoOffUnits = 65535;
constexpr double kLevelPerPercent = 2.55;
constexpr int kSliderTop = -100;
constexpr int kDigits = 2 * kInputSettingBytes;
// Time box limits: hours, minutes, seconds.
constexpr int kTimeBoxLimits[3] = {35, 60, 60};

// A time box's number. An empty box counts 0: the boxes are emptied for a module without an auto-off
// time. Any other text counts only when it is one number as a whole, so "12abc" is no 12; the boxes
// refuse such text when they are left, before anything is encoded.
NumberReading timeBoxNumber(const QString& text) {
    if (text.trimmed().isEmpty())
        return {NumberKind::Number, 0};
    return readNumberText(text);
}

int bit(bool set, int position) {
    return set ? 1 << position : 0;
}

int inputBits(const std::array<bool, kModuleInputs>& boxes) {
    int bits = 0;
    for (int i = 0; i < kModuleInputs; ++i)
        bits |= bit(boxes[i], i);
    return bits;
}

void setInputBits(std::array<bool, kModuleInputs>& boxes, int byte) {
    for (int i = 0; i < kModuleInputs; ++i)
        boxes[i] = (byte >> i) & 1;
}

// Two hex digits; reading stops at a character that is not one, as the stored text is read elsewhere.
int byteAt(QStringView digits, int index) {
    int value = 0;
    for (QChar c : digits.mid(2 * index, 2)) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

int autoOffUnits(const InputSettingsControls& controls) {
    if (!controls.autoOff)
        return 0;
    const double seconds = timeBoxNumber(controls.hours).value * 3600 +
                           timeBoxNumber(controls.minutes).value * 60 + timeBoxNumber(controls.seconds).value;
    // Rounded once before the split, so the two bytes always describe the same time.
    return int(std::clamp<qint64>(roundHalfEven(seconds / 2), 0, kMaxAutoOffUnits));
}

InputSettingBytes inputSettingBytes(const InputSettingsControls& controls) {
    const int units = autoOffUnits(controls);
    const int percent = std::abs(controls.slider);
    return {units & 0xFF,
            units >> 8,
            inputBits(controls.enabled) | bit(controls.resetTimer, 7),
            inputBits(controls.normallyClosed) | bit(controls.allRooms, 7),
            inputBits(controls.options) | bit(controls.multipleInputs, 7),
            std::clamp(int(std::floor(percent * kLevelPerPercent)), 0, 255)};
}

QString encodeInputSettings(const InputSettingsControls& controls) {
    const InputSettingBytes bytes = inputSettingBytes(controls);
    uint8_t raw[kInputSettingBytes];
    std::copy(bytes.begin(), bytes.end(), raw);
    return hexText(raw, kInputSettingBytes);
}

std::optional<InputSettingsControls> decodeInputSettings(const QString& text) {
    if (text.isEmpty() || text == QLatin1String("txtData"))
        return std::nullopt;
    // Short texts are zero-padded on the left to a whole set of bytes; long ones keep their end.
    const QString digits = text.rightJustified(kDigits, QLatin1Char('0')).right(kDigits);
    InputSettingBytes bytes{};
    for (int k = 0; k < kInputSettingBytes; ++k)
        bytes[k] = byteAt(digits, k);

    InputSettingsControls controls;
    setInputBits(controls.enabled, bytes[2]);
    setInputBits(controls.normallyClosed, bytes[3]);
    setInputBits(controls.options, bytes[4]);
    controls.allRooms = bytes[3] & 0x80;
    controls.multipleInputs = bytes[4] & 0x80;
    controls.resetTimer = bytes[2] & 0x80;
    const int seconds = (bytes[1] * 256 + bytes[0]) * 2;
    controls.autoOff = seconds != 0;
    if (controls.autoOff) {
        controls.hours = QString::number(seconds / 3600);
        controls.minutes = QString::number(seconds % 3600 / 60);
        controls.seconds = QString::number(seconds % 60);
    } else {
        controls.hours.clear();
        controls.minutes.clear();
        controls.seconds.clear();
    }
    // A byte the encoder made from a whole percentage (60 % gives 153) divides back to a hair past that
    // percentage in binary arithmetic; without the allowance such a setting would grow by 1 % on every
    // load and save.
    constexpr double kQuotientAllowance = 1e-9;
    controls.slider =
        std::clamp(int(std::floor(bytes[5] / -kLevelPerPercent + kQuotientAllowance)), kSliderTop, 0);
    return controls;
}

QString lightLevelText(int percent) {
    if (percent >= 100)
        return QStringLiteral("Ignore light level");
    if (percent <= 0)
        return QStringLiteral("Never trigger!");
    return QString::number(percent) + QLatin1Char('%');
}

TimeBoxCheck checkTimeBox(int box, const QString& text) {
    const NumberReading typed = timeBoxNumber(text);
    const double value = std::floor(typed.value);
    const int limit = kTimeBoxLimits[box];
    if (!typed.isNumber() || !(value >= 0 && value <= limit))
        return {false, text, QStringLiteral("Number must be between 0 and %1.").arg(limit)};
    const int n = int(value);
    switch (box) {
        case 0:
            return {true, QString::number(n), {}};
        case 2:
            return {true, QString::number(n - n % 2), {}};
        default:
            return {true, text, {}};
    }
}

std::optional<QStringList> moduleAddressLines(int room, int channel) {
    // A module that cannot be addressed would get the writes meant for the one addressed last.
    if (room < 1 || room > 1023 || channel < 0 || channel > 255)
        return std::nullopt;
    const QString roomLine = room <= 255 ? QStringLiteral("ro:%1").arg(room)
                                         : QStringLiteral("ro:%1,%2").arg(room % 256).arg(room / 256);
    return QStringList{roomLine, QStringLiteral("ch:%1").arg(channel)};
}

std::optional<QString> moduleListLine(const QVariant& room, const QVariant& channel) {
    if (room.isNull() || channel.isNull())
        return std::nullopt;
    const QString roomText = room.toString();
    const double number = numericValue(roomText);
    if (roomText.trimmed().isEmpty() || number < 0 || number > kRoomMapRooms)
        return std::nullopt;
    QString line = QStringLiteral("Room ") + roomText;
    const QString& name = gRoomNames[int(number)];
    if (!name.isEmpty())
        line += QStringLiteral(" (") + name + QLatin1Char(')');
    return line + QStringLiteral(" Channel ") + channel.toString();
}

}  // namespace kestal::radio
