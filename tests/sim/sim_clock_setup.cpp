/*
 * Answers the clock setup lines of the simulated interface from a plain struct of settings. The
 * constructor registers one handler with the installation; it trims and upper-cases each line,
 * tries the fixed queries first and then a table of setting words. A line that matches neither
 * gives nullopt, which lets the installation try its next handler. Numbers are stored as sent,
 * with no range check.
 */
#include "sim_clock_setup.h"

#include "sim_installation.h"

namespace kestal::sim {

namespace {

const QString kSettingReply = QStringLiteral("OK");

// Pads to at least two digits; a longer number is kept whole, so 123 stays "123".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "0hh:0mm", as the clock pads its sun times.
QString sunTime(int minutes) {
    // Takes minutes since midnight: 465 splits into 7 and 45 and gives "007:045".
    return QStringLiteral("0%1:0%2").arg(twoDigits(minutes / 60), twoDigits(minutes % 60));
}

// The number after a setting's word, if the line is that setting.
std::optional<int> settingValue(const QString& command, const QString& word) {
    if (!command.startsWith(word))
        return std::nullopt;
    bool ok = false;
    // Everything after the word must be one number: "DST=3" gives 3, while "DST=" and "DST=3X"
    // give nullopt and change nothing.
    const int value = command.mid(word.size()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

SimClockSetup::SimClockSetup(SimInstallation& installation) {
    // The handler keeps a pointer to this object, so the object must live as long as the
    // installation may call it.
    installation.addCommandHandler([this](const QString& line) { return answer(line); });
}

std::optional<QString> SimClockSetup::answer(const QString& line) {
    const QString command = line.trimmed().toUpper();
    SimClockSettings& s = settings;
    if (command == QLatin1String("TIME"))
        return twoDigits(s.hour) + u':' + twoDigits(s.minute) + u':' + twoDigits(s.second);
    if (command == QLatin1String("CAL"))
        return twoDigits(s.day) + u'/' + twoDigits(s.month) + u'/' + twoDigits(s.year);
    if (command == QLatin1String("LAT"))
        return QString::number(s.latitude);
    if (command == QLatin1String("ADJ"))
        return QString::number(s.compensation);
    if (command == QLatin1String("DST"))
        return QString::number(s.dst);
    // Each arg() call fills the lowest markers still open, so the calls must stay in the order of
    // the fields.
    if (command == QLatin1String("ST 1"))
        return QStringLiteral("SUN %1/%2 %3 %4 %5")
            .arg(twoDigits(s.day), twoDigits(s.month))
            .arg(s.compensation)
            .arg(sunTime(s.dawnMinutes), sunTime(s.duskMinutes));
    const struct {
        const char* word;
        int* field;
    } kSettings[] = {
        {"HR ", &s.hour}, {"MIN ", &s.minute},   {"SEC ", &s.second},
        {"DAY ", &s.day}, {"MONTH ", &s.month},  {"YEAR ", &s.year},
        {"DST=", &s.dst}, {"LAT=", &s.latitude}, {"ADJ=", &s.compensation},
    };
    // The words carry their blank or equals sign, so "DAYS 3" is not taken for "DAY ".
    for (const auto& setting : kSettings) {
        if (const std::optional<int> value = settingValue(command, QString::fromLatin1(setting.word))) {
            *setting.field = *value;
            return kSettingReply;
        }
    }
    return std::nullopt;
}

}  // namespace kestal::sim
