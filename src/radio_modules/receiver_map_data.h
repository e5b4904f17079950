#pragma once
// The receivers and mappings of the project's MapData table, and the texts the mapping window lists
// them with. Records are kept by row id; a receiver's records come in row-id order, which numbers its
// entries in the unit. Every statement is prepared with bound values.
#include "receiver_map_entry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class QSqlDatabase;

namespace kestal::radio {

// A receiver-link unit: its receiver address ("ro:") and Nodix number ("ch:").
struct ReceiverAddress {
    std::optional<int> room;
    std::optional<int> channel;
    bool operator==(const ReceiverAddress&) const = default;
};

// Every receiver of the project, in the order its first record was stored.
QList<ReceiverAddress> readReceivers(QSqlDatabase& database);
// A receiver's mappings in row-id order; every mapping when `receiver` is none.
QList<ReceiverMapRecord> readReceiverRecords(QSqlDatabase& database,
                                             const std::optional<ReceiverAddress>& receiver);
// Adds a record with only the receiver set; its row id, or nothing when the write failed (`error`).
std::optional<qint64> addReceiverRecord(QSqlDatabase& database, const ReceiverAddress& receiver,
                                        QString* error);
bool deleteReceiverRecord(QSqlDatabase& database, qint64 rowId, QString* error);
// Writes every field of the record to its row.
bool updateReceiverRecord(QSqlDatabase& database, const ReceiverMapRecord& record, QString* error);

// "Room:200    Channel:3".
QString receiverLine(const ReceiverAddress& receiver);
// "Room:12    Channel:3     ->    Box:2     Circuit:6     comment", or "Disabled".
QString mapLine(const ReceiverMapRecord& record);
// Rooms 1 to 255 from gRoomNames: " 12 Hall", or " 12 " for a room without a name.
QStringList roomListItems();
// Channels 1 to 15 of a room from gChannelNames: " 3 Lamps", or "3  " without a name.
QStringList channelListItems(int room);

// How many of a receiver's mappings use each box (0 to 4) and circuit (0 to 8); others are not counted.
using CircuitUse = std::array<std::array<int, 9>, 5>;
CircuitUse countCircuitUse(const QList<ReceiverMapRecord>& records);
// Circuits 1 to 8 of a box with their use: "5 (in use)", "5 (in use  2 times!)"; no notes for a box
// outside the table.
QStringList circuitItemsFull(const CircuitUse& use, int box);
// The short form: "5(in use)".
QStringList circuitItemsShort(const CircuitUse& use, int box);

}  // namespace kestal::radio
