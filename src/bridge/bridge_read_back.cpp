/*
 * Turns name and level images read from the bridge into lists and brings them into table Rooms of
 * the project database. The decoded name lists go together to mergeBridgeNames, which works
 * through the rooms in one transaction and replaces only names that differ from what an upload
 * would have sent. Levels go in one channel at a time through updateDimvals, which opens its own
 * connection on each call. The remaining functions word the progress and the results.
 */
#include "bridge_read_back.h"

#include "bridge_name_tables.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/windows1252.h"
#include "rooms/rooms_fields.h"
#include "rooms/rooms_row_codec.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>

namespace kestal {

namespace {

namespace map = bridge_memory;

constexpr quint8 kMarkBits = 0xC0;
constexpr quint8 kFirstRecordMark = 0x80;
constexpr quint8 kAttributeBits = 0x3C;
constexpr uchar kFirstNameCode = 32;
// fullRoom can yield numbers up to 1023; updateDimvals turns away those above this limit.
constexpr int kHighestLevelRoom = 999;
constexpr int kScenes = 16;

// The reverse of bridgeAttributeByte's split: first byte 0x91 and room byte 44 give 1 × 256 + 44 =
// 300.
int fullRoom(const uchar* record) {
    return (record[0] & 3) * 256 + record[1];
}

// Drops codes below 32 wherever they stand instead of stopping at the first, so zero padding
// vanishes and characters after a zero byte still count.
QString nameCharacters(const uchar* from, const uchar* to) {
    QByteArray bytes;
    for (const uchar* byte = from; byte < to; ++byte) {
        if (*byte >= kFirstNameCode)
            bytes.append(static_cast<char>(*byte));
    }
    return fromWindows1252(bytes);
}

// What the upload makes of a stored name: sanitised, in Windows-1252, without control characters.
QString asUploaded(const QString& name) {
    const QByteArray bytes = toWindows1252(sanitizeBridgeName(name));
    return nameCharacters(reinterpret_cast<const uchar*>(bytes.constData()),
                          reinterpret_cast<const uchar*>(bytes.constData()) + bytes.size());
}

// The bridge holds names cut short and sanitised, so a stored name that merely begins with the
// read text counts as unchanged; replacing it would lose its end. A stored channel name "Kitchen &
// Dining" that comes back as "Kitchen + Din" is kept through the second comparison. An empty read
// name never overwrites anything, while an empty stored name gives way to any text.
bool keepsStoredName(const QString& stored, const QString& read) {
    return read.isEmpty() || stored.startsWith(read) || asUploaded(stored).startsWith(read);
}

// The field a bridge scene names: the room editor keeps scenes 1 to 4 in reverse field order.
QString sceneField(int scene) {
    // Scene 1 is in field 4 and scene 4 in field 1; from 5 on the numbers agree.
    return rooms::sceneNameField(scene <= 4 ? 5 - scene : scene);
}

// The record is a snapshot from the time of the query. The row id makes the update hit this one
// row even when several rows share a room number.
struct RoomRow {
    qint64 rowId = -1;
    QSqlRecord record;
};

// Of several rows with the same number the one with the lowest rowid is taken. A failed query
// gives the same empty result as a missing room.
std::optional<RoomRow> findRoom(QSqlDatabase& database, int room) {
    QSqlQuery query(database);
    query.prepare(QStringLiteral(
        "SELECT rowid AS bridgeRowId, * FROM Rooms WHERE RoomNumber = ? ORDER BY rowid LIMIT 1"));
    query.addBindValue(room);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return RoomRow{query.value(0).toLongLong(), query.record()};
}

// Writes the fields of one row (names from the fixed field list only, values bound).
bool writeFields(QSqlDatabase& database, qint64 rowId, const QHash<QString, QString>& fields,
                 QString* error = nullptr) {
    // An UPDATE with an empty SET list would be a syntax error, so having nothing to change counts
    // as success.
    if (fields.isEmpty())
        return true;
    QStringList assignments;
    QVariantList values;
    // One pass fills both lists because QHash has no defined order: each placeholder must meet its
    // own value. The row id is bound last, for the WHERE clause.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        assignments.append(it.key() + QStringLiteral(" = ?"));
        values.append(it.value());
    }
    QSqlQuery update(database);
    update.prepare(
        QStringLiteral("UPDATE Rooms SET %1 WHERE rowid = ?").arg(assignments.join(QStringLiteral(", "))));
    for (const QVariant& value : values)
        update.addBindValue(value);
    update.addBindValue(rowId);
    if (update.exec())
        return true;
    if (error)
        *error = engineErrorText(update.lastError(), database.databaseName());
    return false;
}

// Merges one room per call and adds up the counts over all calls. It neither begins nor ends a
// transaction: the caller does, and drops the counts when a call fails. The database is only
// referenced and must outlive the object.
class NameMerge {
  public:
    explicit NameMerge(QSqlDatabase& database) : database_(database) {}

    // A room already in the table keeps its name and type; only its channel and scene names are
    // compared. An unknown room is inserted first and then takes the same path. Channels and
    // scenes whose room is not in the room list are never reached.
    bool mergeRoom(const BridgeReadName& room, const QList<BridgeReadName>& channels,
                   const QList<BridgeReadName>& scenes) {
        std::optional<RoomRow> row = findRoom(database_, room.room);
        if (!row) {
            QSqlQuery insert(database_);
            insert.prepare(
                QStringLiteral("INSERT INTO Rooms (RoomName, RoomNumber, RoomType) VALUES (?, ?, ?)"));
            insert.addBindValue(room.name);
            insert.addBindValue(room.room);
            insert.addBindValue(room.attribute);
            if (!insert.exec())
                return fail(insert);
            ++counts.addedRooms;
            // Read again for the new row's id and its columns, which the comparisons below need.
            row = findRoom(database_, room.room);
            if (!row)
                return false;
        }
        QHash<QString, QString> changes;
        for (const BridgeReadName& channel : channels) {
            // replace() must stay last in the condition: it records the change, so it may run only
            // for this room and a channel number in range.
            if (channel.room == room.room && channel.number >= 1 && channel.number <= rooms::kRoomChannels &&
                replace(*row, rooms::channelDescriptionField(channel.number), channel.name, changes))
                ++counts.updatedChannels;
        }
        for (const BridgeReadName& scene : scenes) {
            if (scene.room == room.room && scene.number >= 1 && scene.number <= kScenes &&
                replace(*row, sceneField(scene.number), scene.name, changes))
                ++counts.updatedScenes;
        }
        // The room's changed names are written here in a single UPDATE.
        return writeFields(database_, row->rowId, changes, &error);
    }

    NameMergeCounts counts;
    QString error;

  private:
    // The stored text as the merge has it so far (a name read twice for one field counts once).
    static bool replace(const RoomRow& row, const QString& field, const QString& read,
                        QHash<QString, QString>& changes) {
        const QString stored =
            changes.contains(field) ? changes.value(field) : row.record.value(field).toString();
        if (keepsStoredName(stored, read))
            return false;
        // A later, different name for the same field takes the place of the earlier one and is
        // counted again.
        changes.insert(field, read);
        return true;
    }
    bool fail(const QSqlQuery& query) {
        error = engineErrorText(query.lastError(), database_.databaseName());
        return false;
    }

    QSqlDatabase& database_;
};

}  // namespace

// Reads whole records only, at most 256; leftover bytes at the end are ignored. Entries keep the
// order of their records.
QList<BridgeReadName> decodeNameRecords(QByteArrayView image, BridgeNameKind kind) {
    QList<BridgeReadName> entries;
    const int records =
        static_cast<int>(std::min<qsizetype>(image.size() / map::kNameRecordBytes, map::kNameRecords));
    const int nameStart = kind == BridgeNameKind::Room ? 2 : 3;
    for (int r = 0; r < records; ++r) {
        const auto* record = reinterpret_cast<const uchar*>(image.data()) + r * map::kNameRecordBytes;
        // A room record has no number byte; its byte 2 is already the first character of the name.
        const int number = kind == BridgeNameKind::Room ? 0 : record[2];
        const auto name = [&] { return nameCharacters(record + nameStart, record + map::kNameRecordBytes); };
        if ((record[0] & kMarkBits) == kFirstRecordMark) {
            // For 0x91 the attribute is (0x91 & 0x3C) / 4 = 16 / 4 = 4.
            entries.append({fullRoom(record), number, (record[0] & kAttributeBits) / 4, name()});
        } else if (!entries.isEmpty() && record[0] != 0) {
            // A continuation is joined only when room and number match the entry last opened;
            // otherwise it is ignored. Records starting with zero are unused and do not get here.
            BridgeReadName& last = entries.last();
            if (last.room == fullRoom(record) && last.number == number)
                last.name += name();
        }
    }
    return entries;
}

QList<BridgeLevelRecord> decodeLevelRecords(QByteArrayView image) {
    QList<BridgeLevelRecord> records;
    const int count =
        static_cast<int>(std::min<qsizetype>(image.size() / map::kLevelRecordBytes, map::kLevelRecords));
    for (int r = 0; r < count; ++r) {
        const auto* bytes = reinterpret_cast<const uchar*>(image.data()) + r * map::kLevelRecordBytes;
        // Unused records, filled with 0xFF or with zeros, fail this test.
        if ((bytes[0] & kMarkBits) != kFirstRecordMark)
            continue;
        BridgeLevelRecord record;
        record.room = fullRoom(bytes);
        record.channel = bytes[2];
        for (int s = 1; s <= kScenes; ++s)
            record.levels[s] = bytes[2 + s];
        records.append(record);
    }
    return records;
}

// All or nothing: the first room that fails rolls back the rooms merged before it, and the counts
// are returned only after the commit. `error` may be null.
std::optional<NameMergeCounts> mergeBridgeNames(const QString& databasePath,
                                                const QList<BridgeReadName>& rooms,
                                                const QList<BridgeReadName>& channels,
                                                const QList<BridgeReadName>& scenes, QString* error) {
    DatabaseConnection connection(databasePath);
    auto failed = [error](const QString& text) -> std::optional<NameMergeCounts> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!connection.isOpen())
        return failed(connection.errorText());
    QSqlDatabase& database = connection.database();
    if (!database.transaction())
        return failed(engineErrorText(database.lastError(), database.databaseName()));
    NameMerge merge(database);
    for (const BridgeReadName& room : rooms) {
        if (!merge.mergeRoom(room, channels, scenes)) {
            database.rollback();
            return failed(merge.error);
        }
    }
    if (!database.commit()) {
        // The text is taken before the rollback, whose own failure could replace the last error.
        const QString text = engineErrorText(database.lastError(), database.databaseName());
        database.rollback();
        return failed(text);
    }
    return merge.counts;
}

// Returns how many of the room's 16 scene fields changed. 0 also stands for a room or channel out
// of range, a room not in the table, or a database that could not be opened or written. `levels`
// is indexed by scene, so index 0 is not used.
int updateDimvals(const QString& databasePath, int room, int channel, const std::array<quint8, 17>& levels) {
    if (channel < 1 || channel > rooms::kRoomChannels || room < 1 || room > kHighestLevelRoom)
        return 0;
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return 0;
    const std::optional<RoomRow> row = findRoom(connection.database(), room);
    if (!row)
        return 0;
    QHash<QString, QString> changes;
    for (int s = 1; s <= kScenes; ++s) {
        const QString field = rooms::sceneLevelsField(s);
        const QString stored = row->record.value(field).toString();
        const QString levelsText = rooms::withBridgeLevel(stored, channel, levels[s]);
        // Scenes whose text stays the same are left out of both the UPDATE and the count.
        if (levelsText != stored)
            changes.insert(field, levelsText);
    }
    return writeFields(connection.database(), row->rowId, changes) ? static_cast<int>(changes.size()) : 0;
}

QString nameMergeResultText(const NameMergeCounts& counts) {
    return QStringLiteral("Added ") + spacedNumber(qint64(counts.addedRooms)) +
           QStringLiteral(" rooms. Updated ") + spacedNumber(qint64(counts.updatedChannels)) +
           QStringLiteral(" channels and ") + spacedNumber(qint64(counts.updatedScenes)) +
           QStringLiteral(" Scenes");
}

QString levelUpdateResultText(int updated) {
    if (updated == 0)
        return QStringLiteral("No levels were updated.");
    return QStringLiteral("Updated ") + spacedNumber(qint64(updated)) +
           (updated == 1 ? QStringLiteral(" level.") : QStringLiteral(" levels."));
}

QString nameReadingText(BridgeNameKind kind, int blockIndex) {
    const char* what = kind == BridgeNameKind::Room      ? "Room"
                       : kind == BridgeNameKind::Channel ? "Channel"
                                                         : "Scene";
    // Dividing by 63 makes the first block 0% and the last 100%; block 32 gives 50.79, shown as
    // 51. The room table's block count serves all three kinds because each name table has 64
    // blocks.
    const qint64 percent = roundHalfEven(blockIndex * 100.0 / (map::kRoomNames.blockCount - 1));
    return QStringLiteral("Reading %1 Data (").arg(QLatin1String(what)) + spacedNumber(percent) +
           QStringLiteral("%)");
}

QString levelReadingText(int blockIndex) {
    // Integer division rounds down here: block 40 of 0 to 79 gives 4000 / 79 = 50, and only the
    // last block shows 100.
    const qint64 percent = blockIndex * 100 / (map::kLevels.blockCount - 1);
    return QStringLiteral("Reading scene data (") + spacedNumber(percent) + QStringLiteral("%)");
}

}  // namespace kestal
