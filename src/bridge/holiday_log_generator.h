#pragma once
// Test records for the bridge's holiday log, so that holiday mode can be tried without days of
// recording. A record is 16 bytes, four to a 64-byte block from the log's first block; its time is
// seconds from midnight of day 0 of a week. Room records set the room through Off and scenes 1 to 4;
// with macro records, every sixth record starts macro 0 of the bridge's own room 1000.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace kestal {

inline constexpr int kHolidayLogMaxRecords = 7168;
inline constexpr int kHolidayRecordKinds = 5;
inline constexpr int kHolidayMacroKind = 5;
inline constexpr int kHolidayLastRoom = 1023;
// The group size is kept in 16 bits.
inline constexpr qint64 kHolidayMaxEventsPerInterval = 32767;
inline constexpr qint64 kHolidayMaxInterval = 2147483647;

// A room record (kind 0 to 4: the scene, Off first) or, for kind 5, the macro record, at time t.
QByteArray holidayLogRecord(qint64 t, int room, int kind);

// Days that `number` records one `interval` apart cover, rounded twice as the estimate always was.
qint64 holidayDaysEstimate(qint64 interval, qint64 number);

// What the generator reads as it goes: the record count and room and the macro choice for every
// record, the interval and group size at the end of every group, so a change during a run applies
// from then on. Nothing stands for a box that holds no whole number.
class HolidayLogInputs {
  public:
    virtual ~HolidayLogInputs() = default;
    virtual std::optional<qint64> recordCount() const = 0;
    // Puts the largest count back where the count is entered.
    virtual void capRecordCount() = 0;
    virtual std::optional<qint64> interval() const = 0;
    virtual std::optional<qint64> eventsPerInterval() const = 0;
    virtual std::optional<qint64> room() const = 0;
    virtual bool macroEvents() const = 0;
};

// Why a value cannot go into a record, naming its box and its range; nothing when all can. A box that
// holds no whole number is refused like one out of range, never taken as 0.
std::optional<QString> holidayRecordCountProblem(std::optional<qint64> count);
std::optional<QString> holidayRoomProblem(std::optional<qint64> room);
std::optional<QString> holidayIntervalProblem(std::optional<qint64> interval);
std::optional<QString> holidayEventsProblem(std::optional<qint64> events);

struct HolidayLogRun {
    // Seconds from midnight of day 0 at which the first group starts.
    qint64 startTime = 0;
    // Writes one block of the log; false when the run is to stop (its window went away). A refused
    // write does not stop the run.
    std::function<bool(qint32 block, const QByteArray& bytes)> writeBlock;
    // The records written so far: before the first block and after each.
    std::function<void(int count)> progress;
};

// Generates and writes the log. Empty when the run ended or was stopped by its writer; the problem,
// with nothing more written, when a value read was unfit for a record (before anything was written
// when the values were unfit from the start).
std::optional<QString> generateHolidayLog(HolidayLogInputs& inputs, const HolidayLogRun& run);

// The first group's start time when the run starts from the computer's clock: its hour and minute,
// plus 8 seconds.
qint64 holidayStartTime(int hour, int minute);

}  // namespace kestal
