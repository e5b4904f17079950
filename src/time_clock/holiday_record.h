#pragma once
// The time clock's holiday recording: 8-byte entries of a recorded command with its day, time and
// room, read a 256-byte page at a time and listed as text.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kestal {

inline const QString kEmptyHolidayEntry = QStringLiteral("Empty");

// The line of one entry: "Empty", or day, time, " Room:" with the room, and the command's name.
QString holidayEntryText(const uint8_t* entry);
// The page label an entry gives as its page's first: day and hh:mm; none for an empty entry.
std::optional<QString> holidayEntryLabel(const uint8_t* entry);
// The 32 lines of a page of 256 bytes.
QStringList holidayPageLines(const uint8_t* page);

}  // namespace kestal
