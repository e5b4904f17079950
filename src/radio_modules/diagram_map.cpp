/*
 * Turns database rows into the cell model the wiring diagrams are drawn from. Both readers refresh
 * the room names first, then pass the rows of a sorted query to a collector, which opens a unit
 * when the naming pair changes and fills numbered slots in the newest unit. A receiver row names
 * at most one slot, while a link row carries a hex text that decodes into up to 32 entries. A
 * failed query gives a model without units, just as an empty table does.
 */
#include "diagram_map.h"

#include "common/number_text.h"
#include "database/room_map.h"

#include <QSqlQuery>
#include <QVariant>

namespace kestal::radio {

namespace {

constexpr int kEntryBytes = 8;
// 512 digits make 256 bytes, which is 32 entries of 8 bytes.
constexpr int kEntries = kLinkMappingDigits / 2 / kEntryBytes;
// An entry is in use when the top two bits of its first byte are 01: 0x41 is in use, 0x81 and 0xC1
// are not.
constexpr int kInUseMask = 0xC0;
constexpr int kInUse = 0x40;

// A receiver's or link unit's stored text: a Null or unreadable field reads as nothing.
QString fieldText(const QSqlQuery& query, int field) {
    const QVariant value = query.value(field);
    return value.isNull() ? QString() : value.toString();
}

// The room and channel names when both lie within the lookup tables.
QString cellNames(int room, int channel) {
    // Both upper bounds are included. Beyond the tables the names stay empty, but the cell still
    // shows its address.
    if (room < 0 || room > kRoomMapRooms || channel < 0 || channel > kRoomMapChannels)
        return {};
    return gRoomNames[room] + QLatin1Char('-') + gChannelNames[room][channel];
}

// Starts a new unit when the pair that names it changes.
class UnitCollector {
  public:
    explicit UnitCollector(DiagramCellModel& model) : model_(model) {}

    void rowOf(const QString& first, const QString& second, const QString& label) {
        // The isEmpty() test lets a first row with two empty fields open a unit, since first_ and
        // second_ start out empty. A pair that comes back after another one opens a second unit,
        // so the order of the rows matters.
        if (model_.isEmpty() || first != first_ || second != second_) {
            first_ = first;
            second_ = second;
            model_.unitLabels.append(label);
            model_.mapCells.append(QList<MapCell>(model_.slotCount() + 1));
        }
    }
    // Writes to the newest unit, so rowOf() has to come first. A slot beyond the list is ignored,
    // and a later row replaces an earlier one in the same slot.
    void setCell(int slot, const QString& address, const QString& names) {
        if (slot < 0 || slot > model_.slotCount())
            return;
        model_.mapCells.last()[slot] = {address, names};
    }

  private:
    DiagramCellModel& model_;
    QString first_;
    QString second_;
};

}  // namespace

QList<LinkMapEntry> decodeLinkMapping(QStringView mapping) {
    QString digits = mapping.left(kLinkMappingDigits).toString();
    // Padding gives zero bytes, which do not mark an entry as in use, so an empty text yields no
    // entries.
    digits = digits.leftJustified(kLinkMappingDigits, QLatin1Char('0'));
    const auto byteAt = [&](int i) {
        return static_cast<int>(leadingHexValue(QStringView(digits).mid(2 * i, 2)));
    };
    QList<LinkMapEntry> entries;
    for (int e = 0; e < kEntries; ++e) {
        const int base = e * kEntryBytes;
        const int first = byteAt(base);
        if ((first & kInUseMask) != kInUse)
            continue;
        // The low two bits of the first byte are the high bits of the room. "4105020103000000"
        // gives room 261, channel 2, box 1 and circuit 3, hence slot 1 * 8 + 3 + 1 = 12.
        const LinkMapEntry entry{.room = (first & 3) * 256 + byteAt(base + 1),
                                 .channel = byteAt(base + 2),
                                 .box = byteAt(base + 3),
                                 .circuit = byteAt(base + 4)};
        if (entry.slot() <= kLinkMapSlots)
            entries.append(entry);
    }
    return entries;
}

DiagramCellModel readInterfaceMap(QSqlDatabase& database) {
    makeRoomMap(database);
    DiagramCellModel model;
    // Set before the first row, since slotCount() sizes each unit's list by it.
    model.linkMapMode = false;
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral(
            "SELECT ReceiverRoom, ReceiverChannel, Room, Channel, BoxAddress, BoxChannel FROM MapData "
            "WHERE Active <> 0 ORDER BY ReceiverRoom DESC, ReceiverChannel, BoxAddress, BoxChannel")))
        return model;
    UnitCollector units(model);
    while (query.next()) {
        const QString receiverRoom = fieldText(query, 0);
        const QString receiverChannel = fieldText(query, 1);
        units.rowOf(receiverRoom, receiverChannel, receiverRoom + QLatin1Char('/') + receiverChannel);
        // The receiver has its unit by now, so one without a box address still gets a row of
        // unused boxes.
        if (query.value(4).isNull() || query.value(5).isNull())
            continue;
        // BoxChannel already counts from 1, so unlike a link entry's circuit it needs no 1 added:
        // box 2, channel 3 is slot 19.
        const int slot = query.value(4).toInt() * kChannelsPerBox + query.value(5).toInt();
        const QString room = fieldText(query, 2);
        const QString channel = fieldText(query, 3);
        const QString names = query.value(2).isNull() || query.value(3).isNull()
                                  ? QString()
                                  : cellNames(query.value(2).toInt(), query.value(3).toInt());
        // The colon keeps the address from being empty even when room and channel are Null, so the
        // cell counts as used.
        units.setCell(slot, room + QLatin1Char(':') + channel, names);
    }
    return model;
}

DiagramCellModel readLinkMap(QSqlDatabase& database) {
    makeRoomMap(database);
    DiagramCellModel model;
    model.linkMapMode = true;
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral(
            "SELECT canLink.RoomNumber, canLink.RoomName, canLink.Description, canLink.DeviceNumber, "
            "canLink.Mapping from canLink ORDER BY canLink.RoomNumber, canLink.RoomName, "
            "canLink.DeviceNumber, canLink.Mapping;")))
        return model;
    UnitCollector units(model);
    while (query.next()) {
        const QString roomNumber = fieldText(query, 0);
        const QString deviceNumber = fieldText(query, 3);
        units.rowOf(roomNumber, deviceNumber,
                    fieldText(query, 1) + QStringLiteral(" (") + roomNumber + QLatin1Char('/') +
                        deviceNumber + QLatin1Char(')'));
        for (const LinkMapEntry& entry : decodeLinkMapping(fieldText(query, 4)))
            units.setCell(entry.slot(),
                          QString::number(entry.room) + QLatin1Char(':') + QString::number(entry.channel),
                          cellNames(entry.room, entry.channel));
    }
    return model;
}

}  // namespace kestal::radio
