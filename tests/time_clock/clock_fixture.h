#pragma once
// A project with the time clock at the end of its cable: the factory project database in a temporary
// program folder, the simulated clock (detected, version 1.5.0, memory erased) in this process behind
// the real command channel and decoder, and rows of the table Events written as a test needs them.
#include "clock_event_record.h"
#include "clock_transfer.h"
#include "link/block_transfer.h"
#include "link/sim_in_process.h"
#include "link/sim_over_pty.h"
#include "sim_device_memory.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <utility>

namespace kestal::test {

// A row from the fields it holds; the others hold no value.
EventRow eventRow(std::initializer_list<std::pair<EventField, qint64>> fields, const QString& comment = {});

// The three example events: 07:30 Monday to Friday scene 1 in room 4 (enabled); 15 minutes before dusk
// every day level 50 % in room 12 channel 3 (disabled); 20 minutes after dawn on Sunday and Saturday
// stop macro 5, room 7 (enabled).
EventRow morningScene();
EventRow duskLevel();
EventRow dawnMacroStop();
// Their slotBytes.
QByteArray morningSceneSlot();
QByteArray duskLevelSlot();
QByteArray dawnMacroStopSlot();

// Replaces the rows of the table Events of the project.
void storeEventRows(const QString& databasePath, const QList<EventRow>& rows);

// 128 bytes that differ from every other macro's (and from an erased clock's).
QByteArray macroImage(int macro);
// The two step texts of that image.
QString macroHalfText(const QByteArray& image, int half);
// Sets the step texts of the row at `position` of table Macro (stored order).
void storeMacroTexts(const QString& databasePath, int position, const QString& data1, const QString& data2);
// Gives every row of table Macro the texts of macroImage(position).
void storeMacroImages(const QString& databasePath);

// What a transfer showed of its progress.
class RecordingProgress final : public TransferProgress {
  public:
    void begin(const QString& caption, int maximum) override;
    void setValue(int value) override;
    void end() override;
    void abandon() override;

    QStringList captions;
    QList<int> maxima;
    QList<int> values;
    int ended = 0;
    int abandoned = 0;
    // Runs at each value set, as a user pressing Cancel then would.
    std::function<void(int value)> onValue;
};

// The project of a test in its program folder (a copy of the factory database, open as gDatabasePath)
// and a time clock detected at version 1.5.0.
class ClockProject {
  public:
    explicit ClockProject(const QTemporaryDir& programFolder);
    ~ClockProject();

    QString database() const { return database_; }
    // The rows of the table Events, in stored order.
    QList<EventRow> storedRows() const;
    // The sqlite3 program's dump of the project.
    QString dump() const;

  private:
    QString database_;
};

// The command lines of one block write and of one page read, as the clock receives them.
QStringList blockWriteLines(int block, const QByteArray& bytes);
QStringList pageReadLines(int page);

// Writes slotBytes into the clock's memory from slot 0 on.
void putEventSlots(sim::SimDeviceMemory& memory, const QList<QByteArray>& slotBytes);

// The project and the clock, in this process behind the real command channel and decoder.
class ClockFixture : public SimInProcess {
  protected:
    ClockFixture();

    // The clock's memory from a device address.
    QByteArray clockBytes(int address, int count) const { return memory.bytes(0, address, count); }

    sim::SimDeviceMemory memory;
    ClockProject project;
};

// The project and the clock at the far end of a pty pair, through the program's COM port at 9600 baud.
class ClockOverPty : public SimOverPty {
  protected:
    ClockOverPty();
    void SetUp() override;

    sim::SimDeviceMemory memory;
    ClockProject project;
    RecordingProgress progress;
};

}  // namespace kestal::test
