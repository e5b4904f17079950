/*
 * Builds the text lines for a list of events and finds the rooms it can be filtered by.
 * eventSentence joins the time, days, action and target in a fixed order and ends with the
 * comment. buildEventList goes over the rows once and stores, beside each line, the position of
 * its row, so a picked line leads back to the right event.
 */
#include "clock_event_list.h"

#include <array>

namespace kestal {

namespace {

constexpr int kLastRoom = 255;

// The number right-aligned in three characters; of a longer text the last three.
QString right3(qint64 value) {
    // A wider number loses its leading digits so that the columns stay in line: 1234 gives 234.
    const QString text = QString::number(value);
    return text.size() > 3 ? text.right(3) : text.rightJustified(3, QLatin1Char(' '));
}

QString twoDigits(qint64 value) {
    return (QStringLiteral("00") + QString::number(value)).right(2);
}

// "+20", "-15", or three blanks for no offset.
QString offsetText(qint64 offset) {
    if (offset > 0)
        return QLatin1Char('+') + QString::number(offset);
    if (offset < 0)
        return QLatin1Char('-') + QString::number(-offset);
    return QStringLiteral("   ");
}

QString whenPart(const EventRow& row) {
    QString text =
        row.value(EventField::Enable) != 0 ? QStringLiteral("Active at") : QStringLiteral("Disabled ");
    switch (row.value(EventField::Trigger)) {
        case kTriggerDawn:
            return text + QStringLiteral(" Dawn ") + offsetText(row.value(EventField::DDOffset));
        case kTriggerDusk:
            return text + QStringLiteral(" Dusk ") + offsetText(row.value(EventField::DDOffset));
        case kTriggerTime:
            // The three trailing blanks stand where dawn and dusk show an offset, so " 07:30   "
            // is as wide as " Dawn +20".
            return text + QLatin1Char(' ') + twoDigits(row.value(EventField::Hour)) + QLatin1Char(':') +
                   twoDigits(row.value(EventField::Minute)) + QStringLiteral("   ");
        default:
            return text;
    }
}

QString daysPart(qint64 days) {
    if (days == kEveryDay)
        return QStringLiteral(" every day ");
    if (days == 0)
        return QStringLiteral("  No Days! ");
    QString letters = QStringLiteral("SMTWTFS");
    for (int day = 0; day < 7; ++day) {
        // Bit 0 is Sunday: a mask of 62 blanks the first and last letters and leaves MTWTF.
        if (((days >> day) & 1) == 0)
            letters[day] = QLatin1Char(' ');
    }
    return QStringLiteral("  ") + letters + QStringLiteral("  ");
}

QString actionPart(const EventRow& row) {
    switch (row.value(EventField::Type)) {
        case kTypeScene: {
            const qint64 scene = row.value(EventField::Scene);
            if (scene == 0)
                return QStringLiteral("Set lights Off in ");
            return QStringLiteral(" Set Scene:") + right3(scene) + QStringLiteral(" in ");
        }
        case kTypeLevel:
            return QStringLiteral(" Set Level:") + right3(row.value(EventField::Level)) +
                   QStringLiteral("% ");
        case kTypeMacro: {
            const qint64 macro = row.value(EventField::Macro);
            // The low seven bits hold the macro's number in both cases: 130 is not below 128, so
            // it shows as Stop Macro with number 2.
            return (macro < kMacroStop ? QStringLiteral(" Run Macro:") : QStringLiteral(" Stop Macro:")) +
                   right3(macro & (kMacroStop - 1)) + QStringLiteral("    ");
        }
        default:
            return QString();
    }
}

QString targetPart(const EventRow& row) {
    const qint64 room = row.value(EventField::Room);
    if (row.value(EventField::Type) == kTypeMacro)
        return QStringLiteral("(event ID = Room:") + right3(room) + QStringLiteral(") ");
    QString text =
        room == 0 ? QStringLiteral("All Rooms") : QStringLiteral("Room:") + right3(room) + QLatin1Char(' ');
    const qint64 channel = row.value(EventField::Channel);
    text += channel == 0 ? QStringLiteral(" All Channels") : QStringLiteral(" Channel: ") + right3(channel);
    return text;
}

}  // namespace

QString eventSentence(const EventRow& row) {
    return whenPart(row) + daysPart(row.value(EventField::DOW)) + actionPart(row) + targetPart(row) +
           QStringLiteral("   ") + row.comment;
}

EventList buildEventList(const QList<EventRow>& rows, std::optional<int> filterRoom) {
    EventList list;
    std::array<bool, kLastRoom + 1> used{};
    for (int position = 0; position < rows.size(); ++position) {
        const qint64 room = rows[position].value(EventField::Room);
        // A stored room can lie outside the array, since reading does not hold it to the field's
        // range. Room 0 means all rooms and is not listed.
        if (room >= 1 && room <= kLastRoom)
            used[room] = true;
        // The limit stops the lines but not the loop, so rooms in rows past the last line, or
        // hidden by the filter, still count as used. A filter of 0 also matches rows without a
        // stored room.
        if (list.lines.size() < kEventListLines && (!filterRoom || room == *filterRoom)) {
            list.lines.append(eventSentence(rows[position]));
            list.positions.append(position);
        }
    }
    for (int room = 1; room <= kLastRoom; ++room) {
        if (used[room])
            list.roomsUsed.append(room);
    }
    return list;
}

}  // namespace kestal
