#pragma once
// The room report: every room of the project with its channels' descriptions, scene levels, command
// flags, power-up modes and fade rates, as a Rich Text document or as CSV. The rows are read and
// decoded as the room editor decodes them; nothing is sent and nothing is written to the project. Rooms
// are read and written one at a time, so a report takes the same memory however many rooms it holds.
#include "rooms_row_codec.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <memory>

class QIODevice;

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
// The fields of a Rooms row that decodeReportRoom reads.
QStringList reportFields();

// A text inside an RTF group: "\", "{" and "}" escaped, Windows-1252 characters above 127 as \'hh,
// other characters as \uN? (the document declares \uc1).
QByteArray richTextEscaped(QStringView plain);

// Writes a report piece by piece, appending each piece's bytes (Windows-1252, CR LF after every line)
// to `out`: the start, then each room as it comes, then the end.
class RoomReportWriter {
  public:
    virtual ~RoomReportWriter() = default;
    virtual void start(QByteArray& out) = 0;
    // `first`: the report's first room.
    virtual void room(const ReportRoom& room, bool first, QByteArray& out) = 0;
    virtual void finish(QByteArray& out) = 0;
};
std::unique_ptr<RoomReportWriter> csvReportWriter();
// `started` stamps the document's creation and revision time; `shortDate` is the page header's date.
std::unique_ptr<RoomReportWriter> richTextReportWriter(const QDateTime& started, const QString& shortDate);

// The whole report of these rooms.
QByteArray csvRoomReport(const QList<ReportRoom>& rooms);
QByteArray richTextRoomReport(const QList<ReportRoom>& rooms, const QDateTime& started,
                              const QString& shortDate);

// Told after each room written: the rooms written so far and all rooms of the report.
using RoomReportProgress = std::function<void(int written, int total)>;

// Reads the rows of table Rooms one at a time in room-number order and writes each room to `out` as
// soon as it is read. False with `error` when the table cannot be read or `out` takes no more bytes.
bool writeRoomReport(const QString& databasePath, RoomReportFormat format, QIODevice& out,
                     const QDateTime& started, const QString& shortDate, QString* error = nullptr,
                     const RoomReportProgress& progress = {});

// Replaces the file with a complete report of the project, in the form its name asks for. An old file
// stays as it was when anything fails (false with `error`). True with `error` set: the report is
// written, but the system refused to sync its folder (the words say so).
bool writeRoomReport(const QString& databasePath, const QString& fileName, const QDateTime& started,
                     const QString& shortDate, QString* error = nullptr,
                     const RoomReportProgress& progress = {});

}  // namespace kestal::rooms
