#pragma once
// The Events window's list: one fixed-width sentence per event, in stored order, optionally only the
// events of one room, at most 130 lines.
#include "clock_event_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal {

inline constexpr int kEventListLines = 130;

// "Active at 07:30     MTWTF   Set Scene:  1 in Room:  4  All Channels   " and the like.
QString eventSentence(const EventRow& row);

struct EventList {
    QStringList lines;
    // The table position of the row each line shows.
    QList<int> positions;
    // The room numbers 1 to 255 that occur in the table, rising: what the room filter offers.
    QList<int> roomsUsed;
};

// The lines of the rows whose room is `filterRoom` (every row without a filter).
EventList buildEventList(const QList<EventRow>& rows, std::optional<int> filterRoom);

}  // namespace kestal
