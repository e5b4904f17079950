#include "holiday_log_generator.h"

#include "bridge_action.h"
#include "bridge_memory_map.h"
#include "common/number_text.h"

namespace kestal {

namespace {

namespace map = bridge_memory;

constexpr int kRecordsPerBlock = map::kBlockBytes / map::kHolidayLogRecordBytes;
constexpr quint8 kRecordMark = 0xFD;
constexpr int kUseDefaultFade = 1;
constexpr int kStartMacro = 1;
constexpr int kMacroRoom = 1000;
constexpr int kMacroChannel = 1;
// Seconds above this are written as this.
constexpr int kLastSecond = 55;
constexpr int kStartSeconds = 8;

}  // namespace

QByteArray holidayLogRecord(qint64 t, int room, int kind) {
    // Bytes 5 on are an action field: bits 6 and 7 of its first byte set, the length of a Set Scene in
    // its length bits for both kinds, then the room's two high bits.
    const int actionLead = 0xC0 + bridge_action::actionLength(bridge_action::SetScene) * 4;
    QByteArray record(map::kHolidayLogRecordBytes, '\0');
    const bool macro = kind == kHolidayMacroKind;
    const int target = macro ? kMacroRoom : room;
    record[0] = static_cast<char>(kRecordMark);
    record[1] = static_cast<char>((t / 60) % 60);
    record[2] = static_cast<char>((t / 3600) % 24);
    record[3] = static_cast<char>(1 << ((t / 86400) % 7));
    record[4] = static_cast<char>(qMin<qint64>(t % 60, kLastSecond));
    record[5] = static_cast<char>(actionLead + target / 256);
    record[6] = static_cast<char>(target % 256);
    record[7] = static_cast<char>(macro ? kMacroChannel : 0);
    record[8] = static_cast<char>(macro ? bridge_action::Macro : bridge_action::SetScene);
    record[9] = static_cast<char>(macro ? kStartMacro : kUseDefaultFade);
    record[10] = static_cast<char>(macro ? 0 : kind);
    return record;
}

qint64 holidayDaysEstimate(qint64 interval, qint64 number) {
    return roundHalfEven(double(roundHalfEven(double(interval) * double(number))) / 86400.0);
}

std::optional<QString> holidayRecordCountProblem(std::optional<qint64> count) {
    // Any whole number is a count: below 1 one record is written, above the log's size it is capped.
    if (count)
        return std::nullopt;
    return QStringLiteral("Records (max 7168) must be a whole number.");
}

std::optional<QString> holidayRoomProblem(std::optional<qint64> room) {
    if (room && *room >= 0 && *room <= kHolidayLastRoom)
        return std::nullopt;
    return wholeNumberRefusal(QStringLiteral("Room"), 0, kHolidayLastRoom);
}

std::optional<QString> holidayIntervalProblem(std::optional<qint64> interval) {
    if (interval && *interval >= 0 && *interval <= kHolidayMaxInterval)
        return std::nullopt;
    return wholeNumberRefusal(QStringLiteral("Interval (Seconds)"), 0, kHolidayMaxInterval);
}

std::optional<QString> holidayEventsProblem(std::optional<qint64> events) {
    if (events && *events >= 1 && *events <= kHolidayMaxEventsPerInterval)
        return std::nullopt;
    return wholeNumberRefusal(QStringLiteral("Events per interval"), 1, kHolidayMaxEventsPerInterval);
}

qint64 holidayStartTime(int hour, int minute) {
    return qint64(hour) * 3600 + qint64(minute) * 60 + kStartSeconds;
}

std::optional<QString> generateHolidayLog(HolidayLogInputs& inputs, const HolidayLogRun& run) {
    std::optional<QString> problem = holidayRecordCountProblem(inputs.recordCount());
    if (!problem)
        problem = holidayRoomProblem(inputs.room());
    if (!problem)
        problem = holidayIntervalProblem(inputs.interval());
    const std::optional<qint64> events = inputs.eventsPerInterval();
    if (!problem)
        problem = holidayEventsProblem(events);
    if (problem)
        return problem;
    qint64 left = *events;
    // Slots after the last record keep what the buffer held: erased bytes in the first block, the
    // records of the block before in later ones.
    QByteArray buffer(map::kBlockBytes, '\xFF');
    if (*inputs.recordCount() > kHolidayLogMaxRecords)
        inputs.capRecordCount();
    // A count raised during the run still ends with the log's last block; one that is no number any
    // more ends the run with its problem.
    const auto reached = [&inputs](int count) {
        return count >= qMin<qint64>(inputs.recordCount().value_or(count), kHolidayLogMaxRecords);
    };
    int count = 0;
    qint64 t = run.startTime;
    qint64 stepped = 0;
    int kind = 0;
    qint32 block = map::kHolidayLog.firstBlock;
    if (run.progress)
        run.progress(count);
    for (;;) {
        for (int slot = 0; slot < kRecordsPerBlock; ++slot) {
            const std::optional<qint64> room = inputs.room();
            if ((problem = holidayRoomProblem(room)) ||
                (problem = holidayRecordCountProblem(inputs.recordCount())))
                return problem;
            buffer.replace(slot * map::kHolidayLogRecordBytes, map::kHolidayLogRecordBytes,
                           holidayLogRecord(t, int(*room), kind));
            kind = (kind + 1) % (inputs.macroEvents() ? kHolidayRecordKinds + 1 : kHolidayRecordKinds);
            ++count;
            if (reached(count))
                break;
            --left;
            if (left == 0) {
                const std::optional<qint64> interval = inputs.interval();
                const std::optional<qint64> group = inputs.eventsPerInterval();
                if ((problem = holidayIntervalProblem(interval)) || (problem = holidayEventsProblem(group)))
                    return problem;
                left = *group;
                t += *interval - stepped;
                stepped = 0;
            } else if (left % 4 == 0) {
                // At most four records of a group share a second.
                ++t;
                ++stepped;
            }
        }
        if (!run.writeBlock(block, buffer))
            return std::nullopt;
        if (run.progress)
            run.progress(count);
        ++block;
        if (reached(count))
            return std::nullopt;
    }
}

}  // namespace kestal
