/*
 * Turns the stored sort type into an ORDER BY clause and keeps the numbers behind the custom
 * order. Reading the list changes nothing, while a move first renumbers the whole table and then
 * swaps two neighbours, both in one transaction. The highest number stands first, so a room on
 * line i (from 0) of N rooms has the number N - i. Stored numbers may be missing or repeated until
 * a move has put them right.
 */
#include "bridge_room_order.h"

#include "common/number_text.h"
#include "common/project_database.h"
#include "rooms/rooms_row_codec.h"

#include <QSqlQuery>
#include <QVariant>

namespace kestal {

namespace {

int storedValue(QStringView stored) {
    return rooms::storedNumber(stored);
}

// Gives -1 when the count cannot be read, so that a failure differs from an empty table with its
// 0.
int roomCount(QSqlDatabase& database) {
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM Rooms")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Numbers the rooms N down to 1 in the custom order, where rooms without a number come last; rows that
// already hold their number are not written.
bool renumberCustomOrder(QSqlDatabase& database) {
    QSqlQuery rows(database);
    if (!rows.exec(QStringLiteral("SELECT rowid, sortOrder FROM Rooms ") +
                   roomOrderClause(BridgeSortType::Custom)))
        return false;
    // The order is read out completely before the first update, because the updates change the
    // very column the query sorts by.
    QList<QPair<qint64, QVariant>> order;
    while (rows.next())
        order.append({rows.value(0).toLongLong(), rows.value(1)});
    rows.finish();
    int number = static_cast<int>(order.size());
    QSqlQuery update(database);
    update.prepare(QStringLiteral("UPDATE Rooms SET sortOrder = ? WHERE rowid = ?"));
    for (const auto& [rowId, stored] : order) {
        // Compared as text, so a Null (empty text) is rewritten too. Three rooms get 3, 2 and 1
        // from first to last; if the table already holds these, no update runs.
        if (stored.toString() != QString::number(number)) {
            update.addBindValue(number);
            update.addBindValue(rowId);
            if (!update.exec())
                return false;
        }
        --number;
    }
    return true;
}

}  // namespace

BridgeSortType bridgeSortTypeOf(QStringView stored) {
    return restoredSortType(stored).value_or(BridgeSortType::NameLength);
}

// 0 gives nothing here although it is the index of the name-length order: the window then leaves
// its options unchosen, while bridgeSortTypeOf falls back to name length.
std::optional<BridgeSortType> restoredSortType(QStringView stored) {
    const int value = storedValue(stored);
    if (value >= 1 && value <= 3)
        return static_cast<BridgeSortType>(value);
    return std::nullopt;
}

QString sortTypeText(BridgeSortType type) {
    return spacedNumber(qint64(static_cast<int>(type)));
}

QString sortTypeLabel(QStringView stored) {
    switch (bridgeSortTypeOf(stored)) {
        case BridgeSortType::Custom:
            return QStringLiteral("Sort: Custom");
        case BridgeSortType::RoomNumber:
            return QStringLiteral("Sort: Room Number");
        case BridgeSortType::Alphabetical:
            return QStringLiteral("Sort: Alphabetical");
        case BridgeSortType::NameLength:
            break;
    }
    return QStringLiteral("Sort: Name Length");
}

QString roomOrderClause(BridgeSortType type) {
    // rowid last: rooms that compare equal keep the table's order.
    switch (type) {
        case BridgeSortType::Custom:
            // The engine sorts Null below every value, so the descending order puts rooms without
            // a number last; the name then decides between them.
            return QStringLiteral(
                "ORDER BY Rooms.sortOrder DESC, Rooms.RoomName COLLATE NOCASE, Rooms.rowid");
        case BridgeSortType::Alphabetical:
            return QStringLiteral("ORDER BY Rooms.RoomName COLLATE NOCASE, Rooms.RoomNumber, Rooms.rowid");
        case BridgeSortType::RoomNumber:
            return QStringLiteral("ORDER BY Rooms.RoomNumber, Rooms.RoomName COLLATE NOCASE, Rooms.rowid");
        case BridgeSortType::NameLength:
            break;
    }
    return QStringLiteral("ORDER BY LENGTH(Rooms.RoomName), Rooms.RoomName COLLATE NOCASE, Rooms.rowid");
}

std::optional<QStringList> roomOrderList(const QString& databasePath, std::optional<BridgeSortType> type) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return std::nullopt;
    QSqlDatabase& database = connection.database();
    // Listing writes nothing: the custom order as stored is the order the numbers it is given before a
    // move would make.
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT RoomName, RoomNumber FROM Rooms ") +
                    roomOrderClause(type.value_or(BridgeSortType::Custom))))
        return std::nullopt;
    QStringList lines;
    while (query.next()) {
        lines.append(query.value(0).toString() + QStringLiteral(" (Room=") +
                     spacedNumber(qint64(rooms::storedNumber(query.value(1).toString()))) + QLatin1Char(')'));
    }
    return lines;
}

bool saveRoomOrder(const QString& databasePath, int position, bool down) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return false;
    const int rooms = roomCount(connection.database());
    if (rooms < 0)
        return false;
    if ((down && position > rooms) || (!down && position < 1))
        return true;
    // Numbers fall from top to bottom, so down means one lower: of five rooms, the second has
    // number 4 and moves down by trading with 3.
    const int neighbour = down ? position - 1 : position + 1;
    // The rooms are numbered down to one in the order shown, and the pair swapped, in one transaction: a
    // move is kept whole or not at all, and a pair another program changed meanwhile moves nothing.
    QSqlDatabase& database = connection.database();
    if (!database.transaction())
        return false;
    // This has to come before the swap, which finds its two rooms by number alone: gaps or
    // duplicates would make it hit no room or several.
    if (!renumberCustomOrder(database)) {
        database.rollback();
        return false;
    }
    QSqlQuery swap(database);
    // One statement changes both rows, so no interim number is needed. The five values fill the
    // placeholders from left to right: for 4 and 3 it reads "when 4 then 3 else 4, where in (4,
    // 3)".
    swap.prepare(QStringLiteral(
        "UPDATE Rooms SET sortOrder = CASE WHEN sortOrder = ? THEN ? ELSE ? END WHERE sortOrder IN (?, ?)"));
    for (const int value : {position, neighbour, position, position, neighbour})
        swap.addBindValue(value);
    constexpr int kSwappedRooms = 2;
    // Any count but two means that the pair does not exist, for example number 1 moved down, where
    // no room has 0. The rollback then undoes the renumbering as well.
    if (!swap.exec() || swap.numRowsAffected() != kSwappedRooms) {
        swap.finish();
        database.rollback();
        return false;
    }
    swap.finish();
    return database.commit();
}

}  // namespace kestal
