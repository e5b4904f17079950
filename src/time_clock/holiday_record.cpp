/*
 * Turns the raw bytes of recorded entries into text. Both entry functions first test the flag byte
 * and then combine the same day and time helpers, one for a full line and one for a short page
 * label. holidayPageLines steps through a page slot by slot, so the caller must supply a full
 * page.
 */
#include "holiday_record.h"

#include "clock_memory_map.h"

namespace kestal {

namespace {

// Bits 0 and 1 of the flag byte mark a recorded entry with this value.
constexpr uint8_t kRecordedMask = 3;
// Only the two low bits count: a flag byte of 5 is recorded, while 3 is not.
constexpr uint8_t kRecorded = 1;

bool isRecorded(const uint8_t* entry) {
    return (entry[0] & kRecordedMask) == kRecorded;
}

QString dayName(uint8_t dayBit) {
    switch (dayBit) {
        case 1:
            return QStringLiteral("Sun");
        case 2:
            return QStringLiteral("Mon");
        case 4:
            return QStringLiteral("Tue");
        case 8:
            return QStringLiteral("Wed");
        case 16:
            return QStringLiteral("Thu");
        case 32:
            return QStringLiteral("Fri");
        case 64:
            return QStringLiteral("Sat");
        default:
            return QStringLiteral("???");
    }
}

// The mask keeps the index inside the table: 17 gives entry 1, "Fade Down".
QString commandName(int command) {
    static const char* const kNames[16] = {
        "Off",       "Fade Down",    "Fade Up", "Scene 1",       "Scene 2",     "Scene 3",
        "Scene 4",   "Program Mode", "Ident",   "Instruction 9", "Low Battery", "E2PROM Write",
        "Level Set", "Store",        "Exit",    "Fade Stop",
    };
    return QString::fromLatin1(kNames[command & 15]);
}

QString twoDigits(uint8_t value) {
    // Pads 7 to "07" and keeps the last two digits of larger values, so 123 gives "23".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')).right(2);
}

// hh:mm:ss of the entry.
QString timeText(const uint8_t* entry) {
    // The bytes are stored seconds first, so they are read backwards.
    return twoDigits(entry[3]) + u':' + twoDigits(entry[2]) + u':' + twoDigits(entry[1]);
}

}  // namespace

QString holidayEntryText(const uint8_t* entry) {
    if (!isRecorded(entry))
        return kEmptyHolidayEntry;
    return dayName(entry[4]) + u' ' + timeText(entry) + QStringLiteral(" Room:") + QString::number(entry[5]) +
           u' ' + commandName(entry[6]);
}

std::optional<QString> holidayEntryLabel(const uint8_t* entry) {
    if (!isRecorded(entry))
        return std::nullopt;
    return dayName(entry[4]) + u' ' + timeText(entry).left(5);
}

QStringList holidayPageLines(const uint8_t* page) {
    QStringList lines;
    for (int offset = 0; offset < clock_memory::kPageBytes; offset += clock_memory::kSlotBytes)
        lines << holidayEntryText(page + offset);
    return lines;
}

}  // namespace kestal
