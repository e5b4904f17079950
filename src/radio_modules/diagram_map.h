#pragma once
// The cell model of the wiring diagrams and its two readers: the receiver (interface) map from the
// active MapData rows, and the link-unit map from the Mapping text of every canLink row.
#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace kestal::radio {

// Slots of one unit: a receiver drives boxes 0 to 3, a link unit boxes 0 to 7, eight channels each.
inline constexpr int kInterfaceMapSlots = 32;
inline constexpr int kLinkMapSlots = 64;
inline constexpr int kChannelsPerBox = 8;
inline constexpr int kLinkMappingDigits = 512;

// One entry in use of a link unit's stored Mapping.
struct LinkMapEntry {
    int room = 0;  // 0 to 1023
    int channel = 0;
    int box = 0;
    int circuit = 0;
    // 1 to 64: box 0 circuit 0 is slot 1.
    int slot() const { return box * kChannelsPerBox + circuit + 1; }
};

// The entries in use of a Mapping text, in their order; an entry whose box and circuit name no slot of
// the diagram is left out. The text is read as if padded with "0" to 512
// digits and cut there; a pair that is not hex reads as far as its hex digits go.
QList<LinkMapEntry> decodeLinkMapping(QStringView mapping);

// What one box channel of the diagram shows: "<room>:<channel>" and "<room name>-<channel name>".
struct MapCell {
    QString address;
    QString names;
    bool used() const { return !address.isEmpty(); }
};

struct DiagramCellModel {
    bool linkMapMode = false;
    // One label per receiver or link unit, in drawing order.
    QStringList unitLabels;
    // mapCells[unit][slot], unit from 0, slot 1 to slotCount() (slot 0 stays empty).
    QList<QList<MapCell>> mapCells;

    int diagramUnitCount() const { return static_cast<int>(unitLabels.size()); }
    int slotCount() const { return linkMapMode ? kLinkMapSlots : kInterfaceMapSlots; }
    bool isEmpty() const { return unitLabels.isEmpty(); }
};

// Both readers rebuild the room lookup tables from the database first. A model without units means
// the project holds no such map.
DiagramCellModel readInterfaceMap(QSqlDatabase& database);
DiagramCellModel readLinkMap(QSqlDatabase& database);

}  // namespace kestal::radio
