/*
 * Converts between stored audio zone values and what an editor shows: status bits to and from
 * boxes, and button ids to and from list positions. Positions and ids differ by a fixed offset,
 * kLowestButtonId, so the entries must stay in unbroken id order.
 */
#include "audio_zone_rules.h"

#include "common/number_text.h"
#include "stored_number.h"

#include <iterator>

namespace kestal {

namespace {

constexpr int kListIdWidth = 3;

// The ids from 73 up that have names.
const char* const kButtonNames[] = {"Vol+", "Mute",      "Vol-", "Power",        "Up",
                                    "Down", "Skip Back", "SEL",  "Skip Forward", "Play/Pause"};
constexpr int kNamedButtons = static_cast<int>(std::size(kButtonNames));

// Ids 73 to 82 have names; others give empty text, so their list entries end in a blank.
QString buttonName(int id) {
    const int named = id - kLowestButtonId;
    return named >= 0 && named < kNamedButtons ? QString::fromLatin1(kButtonNames[named]) : QString();
}

}  // namespace

ZoneStatusBoxes zoneStatusBoxes(const QVariant& status) {
    ZoneStatusBoxes boxes{};
    const std::optional<int> value = storedShort(status);
    if (!value)
        return boxes;
    // A status of 5 ticks boxes 0 and 2, and zoneStatusOf adds 1 and 4 back to 5.
    for (int i = 0; i < kZoneStatusBits; ++i)
        boxes[i] = *value & (1 << i);
    return boxes;
}

int zoneStatusOf(const ZoneStatusBoxes& boxes) {
    int status = 0;
    for (int i = 0; i < kZoneStatusBits; ++i) {
        if (boxes[i])
            status += 1 << i;
    }
    return status;
}

QStringList buttonIdEntries() {
    QStringList entries;
    for (int id = kLowestButtonId; id <= kHighestButtonId; ++id)
        entries.append(plainNumber(qint64(id)) + QLatin1Char(' ') + buttonName(id));
    return entries;
}

int buttonIdOfEntry(int entry) {
    return entry >= 0 && entry < kButtonIdEntries ? kLowestButtonId + entry : kNoButtonId;
}

// Callers must keep the two empty answers apart: -1 clears the choice, nullopt leaves it alone.
std::optional<int> buttonIdEntryOf(const QVariant& id) {
    const std::optional<int> value = storedShort(id);
    if (!value)
        return std::nullopt;
    if (*value == kNoButtonId)
        return -1;
    if (*value < kLowestButtonId || *value > kHighestButtonId)
        return std::nullopt;
    return *value - kLowestButtonId;
}

int buttonIdEntryOfText(const QString& text) {
    const QStringList entries = buttonIdEntries();
    const int named = static_cast<int>(entries.indexOf(text));
    if (named >= 0)
        return named;
    if (!isNumericText(text))
        return -1;
    const double id = numericValue(text);
    // The range is tested before the casts, which keeps them within int. "75" gives position 2,
    // while "75.5" fails the whole-number test.
    return id >= kLowestButtonId && id <= kHighestButtonId && id == static_cast<int>(id)
               ? static_cast<int>(id) - kLowestButtonId
               : -1;
}

QString keyMapListEntry(const QVariant& id, const QString& name) {
    const std::optional<int> value = storedShort(id);
    const QString idText = value ? plainNumber(qint64(*value)) : QString();
    // Padding and cutting to three characters keep the names aligned: id 5 is followed by two
    // blanks.
    return QLatin1Char('*') + idText.leftJustified(kListIdWidth, QLatin1Char(' '), true) +
           QStringLiteral(" : ") + name;
}

}  // namespace kestal
