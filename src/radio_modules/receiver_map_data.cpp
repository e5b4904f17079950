/*
 * Moves mappings between MapData rows and ReceiverMapRecord values, keeping an empty database
 * field apart from a stored 0 in both directions. A failed read gives an empty list, while a
 * failed write returns false or nothing and fills the caller's error text. The line and list
 * builders run no SQL: they format records already read, or the global room and channel names.
 * Circuit lists need a CircuitUse tally first, counted from the same receiver's records.
 */
#include "receiver_map_data.h"

#include "common/number_text.h"
#include "common/project_database.h"
#include "database/room_map.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kestal::radio {

namespace {

constexpr int kRooms = 255;
constexpr int kChannels = 15;
constexpr int kCircuits = 8;
constexpr int kCountedBoxes = 5;

// recordOf reads these columns by position, so a column added or moved here shifts its indexes.
const QString kRecordColumns = QStringLiteral(
    "rowid, ReceiverRoom, ReceiverChannel, Active, Room, Channel, BoxAddress, BoxChannel, Profile, Comment");

// Null stays "no value" instead of turning into 0, which is a real box and profile number.
std::optional<int> number(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

// The empty case is a typed Null variant, which binds as SQL NULL; a bound 0 would match and store
// something else.
QVariant stored(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

ReceiverMapRecord recordOf(const QSqlQuery& query) {
    ReceiverMapRecord record;
    record.rowId = query.value(0).toLongLong();
    record.receiverRoom = number(query.value(1));
    record.receiverChannel = number(query.value(2));
    // Null and 0 both read as inactive, and another number such as -1 reads as active.
    record.active = !query.value(3).isNull() && query.value(3).toInt() != 0;
    record.room = number(query.value(4));
    record.channel = number(query.value(5));
    record.box = number(query.value(6));
    record.circuit = number(query.value(7));
    record.profile = number(query.value(8));
    record.comment = query.value(9).toString();
    return record;
}

bool execute(QSqlQuery& query, QString* error) {
    if (query.exec())
        return true;
    // A caller that wants no text may pass a null error pointer.
    if (error)
        *error = engineErrorText(query.lastError());
    return false;
}

// A store into one record the caller read: a record another program deleted meanwhile is said.
bool executeOnRecord(const QSqlDatabase& database, QSqlQuery& query, QString* error) {
    if (!query.exec()) {
        if (error)
            *error = refusedWriteText(query.lastError(), database.databaseName());
        return false;
    }
    // A rowid names at most one row, so a count other than 1 after a successful statement means
    // the record no longer exists.
    if (query.numRowsAffected() == 1)
        return true;
    if (error)
        *error = rowGoneText(QStringLiteral("receiver map record"), database.databaseName());
    return false;
}

}  // namespace

QList<ReceiverAddress> readReceivers(QSqlDatabase& database) {
    QList<ReceiverAddress> receivers;
    QSqlQuery query(database);
    // GROUP BY puts Null addresses together, so records without an address form one receiver. With
    // rows 1 (200,3), 2 (201,1) and 3 (200,3) the result is 200/3, then 201/1, since the smallest
    // row ids are 1 and 2.
    if (!query.exec(QStringLiteral("SELECT ReceiverRoom, ReceiverChannel FROM MapData "
                                   "GROUP BY ReceiverRoom, ReceiverChannel ORDER BY MIN(rowid)")))
        return receivers;
    while (query.next())
        receivers.append({number(query.value(0)), number(query.value(1))});
    return receivers;
}

QList<ReceiverMapRecord> readReceiverRecords(QSqlDatabase& database,
                                             const std::optional<ReceiverAddress>& receiver) {
    QList<ReceiverMapRecord> records;
    QSqlQuery query(database);
    QString sql = QStringLiteral("SELECT ") + kRecordColumns + QStringLiteral(" FROM MapData");
    // IS also matches Null against Null. With "=" a receiver whose room or channel is empty would
    // find none of its records.
    if (receiver)
        sql += QStringLiteral(" WHERE ReceiverRoom IS ? AND ReceiverChannel IS ?");
    query.prepare(sql + QStringLiteral(" ORDER BY rowid"));
    // The two values are bound only when the WHERE clause added their placeholders, room first.
    if (receiver) {
        query.addBindValue(stored(receiver->room));
        query.addBindValue(stored(receiver->channel));
    }
    // The caller cannot tell a failed query from a receiver without mappings.
    if (!query.exec())
        return records;
    while (query.next())
        records.append(recordOf(query));
    return records;
}

std::optional<qint64> addReceiverRecord(QSqlDatabase& database, const ReceiverAddress& receiver,
                                        QString* error) {
    QSqlQuery query(database);
    // Columns not named here take the table's defaults; updateReceiverRecord can fill them later
    // through the returned row id.
    query.prepare(QStringLiteral("INSERT INTO MapData (ReceiverRoom, ReceiverChannel) VALUES (?, ?)"));
    query.addBindValue(stored(receiver.room));
    query.addBindValue(stored(receiver.channel));
    if (!execute(query, error))
        return std::nullopt;
    return query.lastInsertId().toLongLong();
}

bool deleteReceiverRecord(QSqlDatabase& database, qint64 rowId, QString* error) {
    QSqlQuery query(database);
    query.prepare(QStringLiteral("DELETE FROM MapData WHERE rowid = ?"));
    query.addBindValue(rowId);
    return executeOnRecord(database, query, error);
}

bool updateReceiverRecord(QSqlDatabase& database, const ReceiverMapRecord& record, QString* error) {
    QSqlQuery query(database);
    query.prepare(
        QStringLiteral("UPDATE MapData SET ReceiverRoom = ?, ReceiverChannel = ?, Active = ?, Room = ?, "
                       "Channel = ?, BoxAddress = ?, BoxChannel = ?, Profile = ?, Comment = ? "
                       "WHERE rowid = ?"));
    // Values bind by position, so the three groups below must follow the order of the question
    // marks: receiver address, Active, then the mapping fields.
    for (const std::optional<int>& value : {record.receiverRoom, record.receiverChannel})
        query.addBindValue(stored(value));
    // Active is stored as 1 or 0, so a row read with -1 comes back as 1 after an update.
    query.addBindValue(record.active ? 1 : 0);
    for (const std::optional<int>& value :
         {record.room, record.channel, record.box, record.circuit, record.profile})
        query.addBindValue(stored(value));
    query.addBindValue(record.comment);
    query.addBindValue(record.rowId);
    return executeOnRecord(database, query, error);
}

QString receiverLine(const ReceiverAddress& receiver) {
    return QStringLiteral("Room:") + fieldText(receiver.room) + QStringLiteral("    Channel:") +
           fieldText(receiver.channel);
}

QString mapLine(const ReceiverMapRecord& record) {
    // The comment is hidden as well, so all inactive mappings look alike in the list.
    if (!record.active)
        return QStringLiteral("Disabled");
    // The four values go in with one arg call, and the comment is appended afterwards, so a "%1"
    // typed in a comment stays as it is.
    return QStringLiteral("Room:%1    Channel:%2     ->    Box:%3     Circuit:%4     ")
               .arg(fieldText(record.room), fieldText(record.channel), fieldText(record.box),
                    fieldText(record.circuit)) +
           record.comment;
}

QStringList roomListItems() {
    QStringList items;
    // The room number is the index into gRoomNames, whose element 0 is not listed.
    for (int room = 1; room <= kRooms; ++room) {
        const QString& name = gRoomNames[room];
        items << (name.isEmpty() ? spacedNumber(qint64(room)).leftJustified(4)
                                 : spacedNumber(qint64(room)) + QLatin1Char(' ') + name);
    }
    return items;
}

QStringList channelListItems(int room) {
    QStringList items;
    // A room outside the name table still gets its fifteen channels, only without names; the test
    // keeps the index inside gChannelNames.
    const bool known = room >= 0 && room <= kRoomMapRooms;
    for (int channel = 1; channel <= kChannels; ++channel) {
        const QString name = known ? gChannelNames[room][channel] : QString();
        items << (name.isEmpty() ? plainNumber(qint64(channel)).leftJustified(3)
                                 : spacedNumber(qint64(channel)) + QLatin1Char(' ') + name);
    }
    return items;
}

CircuitUse countCircuitUse(const QList<ReceiverMapRecord>& records) {
    CircuitUse use{};
    for (const ReceiverMapRecord& record : records) {
        // An empty box or circuit counts as 0. Circuit 0 has a place in the tally, but the circuit
        // lists start at 1 and do not show it.
        const int box = record.box.value_or(0);
        const int circuit = record.circuit.value_or(0);
        // The bounds are those of the CircuitUse array, so a stored box 5 or circuit 9 is skipped
        // instead of writing past it.
        if (box >= 0 && box < kCountedBoxes && circuit >= 0 && circuit <= kCircuits)
            ++use[box][circuit];
    }
    return use;
}

namespace {

// Only the box is checked; the circuit must be 0 to 8, which the loops below keep.
int uses(const CircuitUse& use, int box, int circuit) {
    return box >= 0 && box < kCountedBoxes ? use[box][circuit] : 0;
}

}  // namespace

QStringList circuitItemsFull(const CircuitUse& use, int box) {
    QStringList items;
    for (int circuit = 1; circuit <= kCircuits; ++circuit) {
        // The count includes the record being looked at, so a circuit used once already reads "in
        // use", and "times!" marks one shared by several mappings.
        const int count = uses(use, box, circuit);
        QString item = QString::number(circuit);
        if (count == 1)
            item += QStringLiteral(" (in use)");
        else if (count > 1)
            item += QStringLiteral(" (in use ") + spacedNumber(qint64(count)) + QStringLiteral(" times!)");
        items << item;
    }
    return items;
}

QStringList circuitItemsShort(const CircuitUse& use, int box) {
    QStringList items;
    for (int circuit = 1; circuit <= kCircuits; ++circuit)
        items << QString::number(circuit) +
                     (uses(use, box, circuit) != 0 ? QStringLiteral("(in use)") : QString());
    return items;
}

}  // namespace kestal::radio
