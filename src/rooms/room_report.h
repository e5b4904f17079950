#pragma once
// The room report: every room of the project with its channels' descriptions, scene levels, command
// flags, power-up modes and fade rates, as a Rich Text document or as CSV. The rows are read and
// decoded as the room editor decodes them; nothing is sent and nothing is written to the project.
#include "rooms_row_codec.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>

namespace kestal::rooms {

enum class RoomReportFormat { RichText, Csv };
// Rich Text when the name ends in ".rtf" in any case; every other name gives CSV.
RoomReportFormat roomReportFormat(QStringView fileName);

inline constexpr int kReportScenes = 4;

// One channel as the report prints it.
struct ReportChannel {
    QString description;
    std::array<int, kReportScenes> levels{};  // percent, scenes 1 to 4
    bool groupEnabled = true;
    bool programmingEnabled = true;
    bool houseEnabled = true;
    QString powerUp;  // the caption, empty when the stored digit is outside the list
    // The five fade rates as printed (" 3.1", " 2", ...), or "Default" five times.
    std::array<QString, kFadeParameters> fadeRates;
};

struct ReportRoom {
    QString number;
    QString name;
    std::array<ReportChannel, kRoomChannels> channels;  // [c - 1] = channel c
};

// Decodes one Rooms row given as its fields by name.
ReportRoom decodeReportRoom(const std::function<QString(const QString& field)>& field);
// Every row of table Rooms in room-number order. False with `error` when the table cannot be read.
bool readReportRooms(const QString& databasePath, QList<ReportRoom>* rooms, QString* error);

// A text as one CSV field: quoted (inner quotes doubled) only when it holds a comma, a double quote,
// CR or LF.
QString csvReportField(const QString& text);
// A text inside an RTF group: "\", "{" and "}" escaped, Windows-1252 characters above 127 as \'hh,
// other characters as \uN? (the document declares \uc1).
QByteArray richTextEscaped(QStringView plain);

// The report's bytes (Windows-1252, CR LF after every line).
QByteArray csvRoomReport(const QList<ReportRoom>& rooms);
// `started` stamps the document's creation and revision time; `shortDate` is the page header's date.
QByteArray richTextRoomReport(const QList<ReportRoom>& rooms, const QDateTime& started,
                              const QString& shortDate);

// Reads the project and replaces the file with a complete report, in the form its name asks for. An
// old file stays as it was when anything fails (false with `error`).
bool writeRoomReport(const QString& databasePath, const QString& fileName, const QDateTime& started,
                     const QString& shortDate, QString* error = nullptr);

}  // namespace kestal::rooms
