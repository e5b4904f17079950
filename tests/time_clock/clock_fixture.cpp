/*
 * Builds what the time clock tests stand on: example events with their slot bytes, rows and macro
 * texts written straight into the project database, the command lines expected of a transfer, and
 * a recorder of its progress. ClockProject copies the factory database and sets the program's
 * globals to a detected clock. Both fixtures attach the simulated clock and then clear the lines
 * received so far, so a test sees only its own traffic. ClockFixture does this in its constructor,
 * ClockOverPty in SetUp once its link is open.
 */
#include "clock_fixture.h"

#include "clock_event_table.h"
#include "clock_event_transfer.h"
#include "clock_memory_map.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/wait.h"
#include "database/database_test_support.h"
#include "device_identity.h"
#include "sim_time_clock.h"

#include <QFile>
#include <QSqlQuery>

namespace kestal::test {

EventRow eventRow(std::initializer_list<std::pair<EventField, qint64>> fields, const QString& comment) {
    EventRow row;
    for (const auto& [field, value] : fields)
        row.set(field, value);
    row.comment = comment;
    return row;
}

// DOW holds one bit for each day, with Sunday as bit 0: 62 is 2 + 4 + 8 + 16 + 32, Monday to
// Friday. The 65 in dawnMacroStop is 1 + 64, Sunday and Saturday.
EventRow morningScene() {
    return eventRow({{EventField::Enable, 1},
                     {EventField::Trigger, kTriggerTime},
                     {EventField::Hour, 7},
                     {EventField::Minute, 30},
                     {EventField::DOW, 62},
                     {EventField::Type, kTypeScene},
                     {EventField::Scene, 1},
                     {EventField::Room, 4},
                     {EventField::Channel, 0}});
}

EventRow duskLevel() {
    return eventRow({{EventField::Enable, 0},
                     {EventField::Trigger, kTriggerDusk},
                     {EventField::DDOffset, -15},
                     {EventField::DOW, 127},
                     {EventField::Type, kTypeLevel},
                     {EventField::Level, 50},
                     {EventField::Room, 12},
                     {EventField::Channel, 3}});
}

// Macro 133 is 128 + 5, which stops macro 5.
EventRow dawnMacroStop() {
    return eventRow({{EventField::Enable, 1},
                     {EventField::Trigger, kTriggerDawn},
                     {EventField::DDOffset, 20},
                     {EventField::DOW, 65},
                     {EventField::Type, kTypeMacro},
                     {EventField::Macro, 133},
                     {EventField::Room, 7}});
}

QByteArray morningSceneSlot() {
    return QByteArray::fromHex("011E073E04030000");
}

QByteArray duskLevelSlot() {
    return QByteArray::fromHex("28CF007F0C307F00");
}

QByteArray dawnMacroStopSlot() {
    return QByteArray::fromHex("1554004107000085");
}

// A failed ASSERT returns from this function only; the calling test goes on, with the transaction
// not committed.
void storeEventRows(const QString& databasePath, const QList<EventRow>& rows) {
    DatabaseConnection connection(databasePath);
    ASSERT_TRUE(connection.isOpen());
    ASSERT_TRUE(connection.database().transaction());
    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM Events")));
    for (const EventRow& row : rows) {
        QStringList columns{QStringLiteral("Comment")};
        QStringList marks{QStringLiteral("?")};
        QVariantList values{row.comment};
        // Fields without a value are left out of the statement, so their columns take the table's
        // default. Columns, marks and values must grow together: duskLevel has eight fields, which
        // with the comment makes nine of each.
        for (int i = 0; i < kEventFieldCount; ++i) {
            if (row.values[i]) {
                columns.append(eventColumn(static_cast<EventField>(i)));
                marks.append(QStringLiteral("?"));
                values.append(*row.values[i]);
            }
        }
        query.prepare(QStringLiteral("INSERT INTO Events (%1) VALUES (%2)")
                          .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant& value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec());
    }
    ASSERT_TRUE(connection.database().commit());
}

QByteArray macroImage(int macro) {
    QByteArray image(clock_memory::kMacroBytes, Qt::Uninitialized);
    // Seven is odd, so macros fewer than 128 apart differ in every byte: at i = 0, macro 0 gives 1
    // and macro 1 gives 8. The mask keeps each byte below 0x80, so none equals the 0xFF of an
    // erased clock.
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((macro * 7 + i * 3 + 1) & 0x7F);
    return image;
}

QString macroHalfText(const QByteArray& image, int half) {
    return QString::fromLatin1(
        image.mid(half * clock_memory::kBlockBytes, clock_memory::kBlockBytes).toHex().toUpper());
}

void storeMacroTexts(const QString& databasePath, int position, const QString& data1, const QString& data2) {
    DatabaseConnection connection(databasePath);
    ASSERT_TRUE(connection.isOpen());
    QSqlQuery query(connection.database());
    query.prepare(
        QStringLiteral("UPDATE Macro SET macroData1 = ?, macroData2 = ? WHERE rowid = "
                       "(SELECT rowid FROM Macro ORDER BY rowid LIMIT 1 OFFSET ?)"));
    query.addBindValue(data1);
    query.addBindValue(data2);
    query.addBindValue(position);
    ASSERT_TRUE(query.exec());
    // A position past the last row makes the subquery yield NULL, and the UPDATE then succeeds
    // without changing a row; this check catches that.
    ASSERT_EQ(query.numRowsAffected(), 1);
}

void storeMacroImages(const QString& databasePath) {
    for (int macro = 0; macro < clock_memory::kMacroCount; ++macro) {
        const QByteArray image = macroImage(macro);
        storeMacroTexts(databasePath, macro, macroHalfText(image, 0), macroHalfText(image, 1));
    }
}

void RecordingProgress::begin(const QString& caption, int maximum) {
    captions.append(caption);
    maxima.append(maximum);
    values.append(1);
}

void RecordingProgress::setValue(int value) {
    // Recorded before the callback runs, so the list includes the value at which a test cancels.
    values.append(value);
    if (onValue)
        onValue(value);
}

void RecordingProgress::end() {
    ++ended;
}

void RecordingProgress::abandon() {
    ++abandoned;
}

ClockProject::ClockProject(const QTemporaryDir& programFolder)
    : database_(programFolder.filePath(QStringLiteral("lights.mdb"))) {
    QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), database_);
    // The copy takes over the permissions of the factory file, which may be read-only.
    QFile::setPermissions(database_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    gDatabasePath = database_;
    // These globals outlive a single test. The reset comes first so that it cannot undo the
    // presence and version set after it.
    resetDeviceIdentity();
    gTimeClockPresent = true;
    gTimeClockVersion = 10500;
    gOffsetWarningShown = false;
}

ClockProject::~ClockProject() {
    resetDeviceIdentity();
    gOffsetWarningShown = false;
    gDatabasePath.clear();
}

QList<EventRow> ClockProject::storedRows() const {
    QString error;
    // A read error is dropped and looks like an empty table, so a test has to check the row count
    // to notice it.
    return readEventRows(database_, &error).value_or(QList<EventRow>());
}

QString ClockProject::dump() const {
    return sqliteDump(database_);
}

QStringList blockWriteLines(int block, const QByteArray& bytes) {
    // Four blocks of 64 bytes make a page: block 6 gives page 1 and offset 128.
    return {QStringLiteral("eadd ") + spacedNumber(qint64(block / 4)),
            QStringLiteral("add ") + spacedNumber(qint64(block % 4 * 64)), QStringLiteral("BWRI 47"),
            QString::fromLatin1(bytes.toHex().toUpper())};
}

QStringList pageReadLines(int page) {
    return {QStringLiteral("eadd ") + spacedNumber(qint64(page)), QStringLiteral("add 0"),
            QStringLiteral("bre")};
}

void putEventSlots(sim::SimDeviceMemory& memory, const QList<QByteArray>& slotBytes) {
    for (int i = 0; i < slotBytes.size(); ++i)
        memory.setBytes(0, clock_memory::eventSlotAddress(i), slotBytes[i]);
}

ClockFixture::ClockFixture() : memory(sim, kDefaultWriteGuard), project(env.programFolder) {
    sim::addTimeClock(sim, memory);
    // Tests compare the received lines exactly, so the list is cleared only after this wait for
    // the reply flag.
    waitFor([] { return gReplyReceived; }, 1000);
    sim.clearReceived();
}

ClockOverPty::ClockOverPty() : memory(sim, kDefaultWriteGuard), project(env.programFolder) {}

void ClockOverPty::SetUp() {
    SimOverPty::SetUp();
    sim::addTimeClock(sim, memory);
    ASSERT_TRUE(openLinkWithPrompt(9600));
    sim.clearReceived();
}

}  // namespace kestal::test
