#pragma once
// The room lookup tables that windows read to show rooms and channels by name: which room numbers are
// in use, each room's name and its channels' descriptions. The hand-held remote's active audio zones
// are listed as rooms 248 to 253. Built from the open project on request; nothing rebuilds them when
// the project changes by itself.
#include <QList>
#include <QString>

class QSqlDatabase;

namespace kestal {

inline constexpr int kRoomMapRooms = 1024;
inline constexpr int kRoomMapChannels = 256;

inline bool gRoomPresent[kRoomMapRooms + 1] = {};
// Defined in room_map.cpp: an inline definition here made every file that includes this header
// compile a quarter of a million string constructions.
extern QString gRoomNames[kRoomMapRooms + 1];
extern QString gChannelNames[kRoomMapRooms + 1][kRoomMapChannels + 1];

// Rebuilds the tables from the project at gDatabasePath: rooms 1 to 255 with channels 1 to 15, then
// the active audio zones. Room numbers 256 and above keep what they hold (the room editor marks them).
// Never shows a message; a project that cannot be read leaves rooms 1 to 255 empty.
void makeRoomMap();
// The same from an open database.
void makeRoomMap(QSqlDatabase& database);
// Forgets every room and name, as a program that has not built the tables yet has them.
void clearRoomMap();

// The table positions (from 1, in the table's order) of the audio zones the last makeRoomMap would list:
// element i is the zone listed as room 248 + i. Empty when the project cannot be read.
QList<int> listedAudioZonePositions();

}  // namespace kestal
