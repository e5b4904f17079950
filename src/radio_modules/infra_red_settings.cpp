/*
 * Builds the texts of an infra-red receiver's choice lists and turns list positions into stored
 * and sent values. In the system and command lists an entry's position is itself the number, so
 * their order is part of the data. irModeByte packs mode, increment and system into one byte.
 * irRowPositions goes the other way for a stored row, checking each field against the length of
 * its list and giving -1 for what fits no entry. The functions keep no state, so they can be
 * called in any order.
 */
#include "infra_red_settings.h"

#include "common/number_text.h"

#include <cmath>

namespace kestal::radio {
namespace {

constexpr int kSystems = 32;
constexpr int kCommands = 64;
constexpr QChar kNoBreak(0x00A0);

// Gives the number of entries in the list behind a stored field, counted in the order of
// irRowFieldNames: 0 and 1 are mode and increment, 2 the system, and 3 to 9 the command lists. It
// has to agree with the entry functions below, or irRowPositions would refuse valid rows or pass
// positions past the end of a list.
int listSize(int field) {
    switch (field) {
        case 0:
        case 1:
            return 3;
        case 2:
            return kSystems;
        default:
            return kCommands;
    }
}

}  // namespace

QStringList irModeEntries() {
    return {QStringLiteral("Single Room Mode"), QStringLiteral("2 Room Mode"), QStringLiteral("4 Room Mode")};
}

QStringList irIncrementEntries() {
    return {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("30/32")};
}

QStringList irSystemEntries() {
    // The index is the system number. A number without a name keeps an empty string, shown as
    // empty brackets, because dropping it would shift each later system down by one: without the
    // gap at 11, CDV would no longer be 12.
    static const char* const kNames[kSystems] = {"TV1",       "TV2",       "Teletext",  "Video",
                                                 "LV1",       "VCR1",      "VCR2",      "Experimental",
                                                 "Sat1",      "Camera",    "Sat2",      "",
                                                 "CDV",       "Camcorder", "",          "",
                                                 "Pre-amp",   "Tuner",     "Recorder1", "Pre-amp",
                                                 "CD Player", "Phono",     "SatA",      "Recorder2",
                                                 "",          "",          "CDR",       "Kivo Multiroom",
                                                 "",          "Lighting1", "Lighting2", "Phone"};
    QStringList entries;
    for (int n = 0; n < kSystems; ++n)
        entries << spacedNumber(qint64(n)) + QStringLiteral("      (") + QString::fromLatin1(kNames[n]) +
                       QLatin1Char(')');
    return entries;
}

QStringList irCommandEntries() {
    // A few labels hold no-break spaces, so looking such an entry up by text typed with ordinary
    // spaces finds nothing; work with positions instead.
    const QString nb(kNoBreak);
    auto suffix = [&](int n) -> QString {
        if (n <= 9)
            return QStringLiteral(" (NUMERIC KEY '") + spacedNumber(qint64(n)) + QStringLiteral("')");
        switch (n) {
            case 12:
                return QStringLiteral(" (STANDBY)");
            case 13:
                return QStringLiteral(" (MUTE)");
            case 14:
                return QStringLiteral(" (PRESETS)");
            case 16:
                return QStringLiteral(" (VOLUME UP)");
            case 17:
                return QStringLiteral(" (VOLUME DOWN)");
            case 18:
                return QStringLiteral(" (BRIGHTNESS") + nb + QStringLiteral(" +") + nb + QLatin1Char(')');
            case 19:
                return QStringLiteral(" (BRIGHTNESS -)");
            case 20:
                return QStringLiteral(" (COLOR SATURATION +)");
            case 21:
                return QStringLiteral(" (COLOR SATURATION -)");
            case 22:
                return QStringLiteral(" (BASS UP") + nb + QLatin1Char(')');
            case 23:
                return QStringLiteral(" (BASS DOWN)");
            case 24:
                return QStringLiteral(" (TREBLE") + nb + QStringLiteral(" +") + nb + QLatin1Char(')');
            case 25:
                return QStringLiteral(" (TREBLE -)");
            case 26:
                return QStringLiteral(" (BALANCE RIGHT)");
            case 27:
                return QStringLiteral(" (BALANCE LEFT)");
            case 32:
                return QStringLiteral(" (CHANNEL +)");
            case 33:
                return QStringLiteral(" (CHANNEL -)");
            case 48:
                return QStringLiteral(" (PAUSE") + nb + QLatin1Char(')');
            case 50:
                return QStringLiteral(" (FAST REVERSE)");
            case 52:
                return QStringLiteral(" (FAST FORWARD-)");
            case 53:
                return QStringLiteral(" (PLAY)");
            case 54:
                return QStringLiteral(" (STOP & Zodazivu Off)");
            case 55:
                return QStringLiteral(" (RECORD") + nb + QLatin1Char(')');
            case 57:
                return QStringLiteral(" (Zodazivu Scene 1)");
            case 58:
                return QStringLiteral(" (Zodazivu Scene 2)");
            case 59:
                return QStringLiteral(" (Zodazivu Scene 3)");
            case 61:
                return QStringLiteral(" (Zodazivu Scene 4)");
            case 63:
                return QStringLiteral(" (SYSTEM SELECT)");
            default:
                // A number without a label still gets an entry, showing the number alone, so
                // position and command code stay equal.
                return {};
        }
    };
    QStringList entries;
    for (int n = 0; n < kCommands; ++n)
        entries << spacedNumber(qint64(n)) + suffix(n);
    return entries;
}

QStringList irFunctionNames() {
    return {QStringLiteral("Off"),      QStringLiteral("Scene 1"), QStringLiteral("Scene 2"),
            QStringLiteral("Scene 3"),  QStringLiteral("Scene 4"), QStringLiteral("Fade Up"),
            QStringLiteral("Fade Down")};
}

int irModeByte(int modeIndex, int incrementIndex, int system) {
    // Rows are the mode, columns the increment. The offsets are multiples of 32, so they leave the
    // low five bits to a system of 0 to 31: mode 1, increment 2 and system 27 give 27 + 160 = 187,
    // and the largest sum, 31 + 224 = 255, still fits a byte. The zeros of row 0 make the
    // increment irrelevant for a single room.
    static const int kOffsets[3][3] = {{0, 0, 0}, {32, 128, 160}, {64, 192, 224}};
    // An unselected list arrives as -1, which must not index the table; the system then comes back
    // without an offset. The system itself is not range-checked.
    if (modeIndex < 0 || modeIndex > 2 || incrementIndex < 0 || incrementIndex > 2)
        return system;
    return system + kOffsets[modeIndex][incrementIndex];
}

// The order is shared with listSize, irRowPositions and the window's field boxes, so a name can't
// be moved here alone.
QStringList irRowFieldNames() {
    return {QStringLiteral("Mode"),    QStringLiteral("RoomIncrement"),
            QStringLiteral("RC5Base"), QStringLiteral("Off"),
            QStringLiteral("S1"),      QStringLiteral("S2"),
            QStringLiteral("S3"),      QStringLiteral("S4"),
            QStringLiteral("Up"),      QStringLiteral("Down")};
}

IrRowPositions irRowPositions(const std::array<QVariant, kIrRowFields>& stored) {
    IrRowPositions positions{};
    for (int field = 0; field < kIrRowFields; ++field) {
        // Each field starts as unselected, and the two early exits below rely on that. A stored
        // "3" stays -1 for Mode, whose positions end at 2, but becomes position 3 for a command
        // field.
        positions[field] = -1;
        const QVariant& value = stored[field];
        if (value.isNull() || value.toString().trimmed().isEmpty())
            continue;
        // Only a stored text that is one whole number is a position: "3abc" is no entry 3, "x" no 0.
        const std::optional<qint64> number = wholeNumberTextIn(value.toString(), 0, listSize(field) - 1);
        if (!number)
            continue;
        positions[field] = int(*number);
    }
    return positions;
}

}  // namespace kestal::radio
