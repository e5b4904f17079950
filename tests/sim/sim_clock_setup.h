#pragma once
// The time clock's own settings behind the simulated interface: its clock and calendar, daylight-saving
// bits, latitude, longitude compensation and the dawn and dusk it works out. It answers the setup
// queries from the values it holds, and the setting lines change them (each answered "OK"):
//   "time"  -> "09:30:07"                  "hr <n>", "min <n>", "sec <n>"
//   "cal"   -> "17/12/26" (day/month/yy)   "day <n>", "month <n>", "year <n>"
//   "lat"   -> "51"                        "LAT=<n>"
//   "adj"   -> "-30"                       "adj=<n>"
//   "dst"   -> "3" (bit 0 now, bit 1 EU)   "DST=<n>"
//   "st 1"  -> "SUN 17/12 -30 007:045 016:005": fields 3 and 4 are dawn and dusk as "0hh:0mm".
// Words in any case; blanks around numbers are ignored.
#include <QString>
#include <optional>

namespace kestal::sim {

class SimInstallation;

struct SimClockSettings {
    int hour = 9;
    int minute = 30;
    int second = 7;
    int day = 17;
    int month = 12;
    int year = 26;  // two digits
    int dst = 3;
    int latitude = 51;
    int compensation = -30;
    int dawnMinutes = 7 * 60 + 45;
    int duskMinutes = 16 * 60 + 5;
};

class SimClockSetup {
  public:
    // Answers the setup queries of `installation` from now on, ahead of its other handlers.
    explicit SimClockSetup(SimInstallation& installation);

    SimClockSettings settings;

  private:
    std::optional<QString> answer(const QString& line);
};

}  // namespace kestal::sim
