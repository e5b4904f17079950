#pragma once
// The order of the rooms on the bridge's mobile pages: one of four sort types kept in Config.SortType,
// the custom one numbering the rooms in Rooms.sortOrder (the highest first). The name-table build and
// the room-order window both order table Rooms by these clauses, and by no other.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kestal {

enum class BridgeSortType { NameLength = 0, Alphabetical = 1, RoomNumber = 2, Custom = 3 };

inline const QString kSortTypeField = QStringLiteral("SortType");

// The sort type a stored text names: its whole value 1 to 3, any other value (0, empty) name length.
BridgeSortType bridgeSortTypeOf(QStringView stored);
// The option a stored text restores in the room-order window: 1 to 3 only.
std::optional<BridgeSortType> restoredSortType(QStringView stored);
// The stored text of a sort type: its index with one leading blank (" 3").
QString sortTypeText(BridgeSortType type);
// "Sort: Custom", "Sort: Room Number", "Sort: Alphabetical" or "Sort: Name Length".
QString sortTypeLabel(QStringView stored);

// The ORDER BY clause of table Rooms for a sort type. Names compare without regard to case.
QString roomOrderClause(BridgeSortType type);

// The room-order window's list in the order of `type` (the custom one when none is chosen), one line per
// room: the name, " (Room=", the number and ")". In the custom order with `renumber` set, the rooms
// are numbered N down to 1 in list order first, rooms without a number after all others. Nothing when
// the table cannot be read or written.
std::optional<QStringList> roomOrderList(const QString& databasePath, std::optional<BridgeSortType> type);

// Moves the room whose custom number is `position` one place down (its number one lower) or up, swapping
// numbers with its neighbour. Does nothing for a position outside the rooms. False when the table cannot
// be written.
bool saveRoomOrder(const QString& databasePath, int position, bool down);

}  // namespace kestal
