/*
 * Turns the rows of table Rooms into report bytes in two separate steps: decodeReportRoom makes
 * printable values of one row's stored fields, and a RoomReportWriter lays these values out. The
 * writeRoomReport overload that takes a device joins them, calling start, then room for each row,
 * then finish, and empties one shared buffer into the device after each call. The overload that
 * takes a file name runs the first one on a staged file. csvRoomReport gives rooms already in
 * memory to the same CSV writer.
 */
#include "room_report.h"

#include "common/csv_field.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/staged_file.h"
#include "common/windows1252.h"
#include "common/write_whole.h"
#include "rooms_fields.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace kestal::rooms {

namespace {

const QString kDefaultFadeRate = QStringLiteral("Default");
constexpr char kLineEnd[] = "\r\n";

// Entry 0 holds the room's choice and decides for every channel, unless it is kPowerUpPerChannel;
// only then does the channel's own entry count, looked up in the other list. `channel` runs from
// 1, since 0 would read the room's entry as a channel's.
QString reportPowerUp(const std::array<std::optional<int>, kRoomEntries>& choices, int channel) {
    // A digit outside the list prints nothing rather than another room's choice.
    const std::optional<int> room = choices[0];
    if (!room)
        return QString();
    if (*room != kPowerUpPerChannel)
        return powerUpChoices(true).value(*room);
    const std::optional<int> own = choices[channel];
    return own ? powerUpChoices(false).value(*own) : QString();
}

// The result is all or nothing: when there are no effective rates, or their text does not decode,
// all the entries read "Default", never a mix of numbers and defaults.
std::array<QString, kFadeParameters> reportFadeRates(QStringView channelText, QStringView roomText) {
    std::array<QString, kFadeParameters> printed;
    const std::optional<QString> rates = effectiveFadeRates(channelText, roomText);
    const std::optional<FadeValues> bytes = rates ? decodeFadeRateBytes(*rates) : std::nullopt;
    // Dividing by 10.0 and not by 10 keeps the tenths: position 31 prints as 3.1, position 20 as
    // 2.
    for (int i = 0; i < kFadeParameters; ++i) {
        // Tenths of the slider position the Fade Rates window shows.
        printed[i] = bytes ? spacedNumber(fadePositionForEditing(kFadeParameterOrder[i], (*bytes)[i]) / 10.0)
                           : kDefaultFadeRate;
    }
    return printed;
}

QString csvFlag(bool enabled) {
    return enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED");
}

QString percent(int level) {
    return QString::number(level) + QLatin1Char('%');
}

}  // namespace

// A name shorter than four characters is compared whole, so it cannot match and gives CSV.
// "Plan.Rtf" yields ".RTF" and gives Rich Text.
RoomReportFormat roomReportFormat(QStringView fileName) {
    return fileName.right(4).toString().toUpper() == QLatin1String(".RTF") ? RoomReportFormat::RichText
                                                                           : RoomReportFormat::Csv;
}

// Each name asked of `field` here must also be listed in reportFields(), or ReportRows finds no
// column for it and hands back an empty text.
ReportRoom decodeReportRoom(const std::function<QString(const QString& field)>& field) {
    ReportRoom room;
    room.number = field(kRoomNumberField);
    room.name = field(kRoomNameField);
    // A scene field holds the levels of all channels, while the report is arranged by channel, so
    // the scenes are decoded once before the channel loop picks from them.
    std::array<std::optional<SceneLevels>, kReportScenes> scenes;
    for (int scene = 1; scene <= kReportScenes; ++scene)
        scenes[scene - 1] = decodeReportSceneLevels(field(sceneLevelsField(scene)));
    const QString flags = roomFlagsOrDefault(field(kRoomFlagsField));
    const auto powerUp = decodePowerUp(field(kPowerUpField));
    const QString roomFadeRates = field(fadeRatesField(0));
    for (int c = 1; c <= kRoomChannels; ++c) {
        ReportChannel& channel = room.channels[c - 1];
        channel.description = field(channelDescriptionField(c));
        // A scene whose text does not decode prints as 0 for every channel; the other scenes are
        // unaffected.
        for (int s = 0; s < kReportScenes; ++s)
            channel.levels[s] = scenes[s] ? (*scenes[s])[c - 1] : 0;
        // A flag bit that is set means the commands are ignored, so a mask of 0 is what prints as
        // enabled.
        channel.groupEnabled = flagMask(flags, FlagGroup::Group, c) == 0;
        channel.programmingEnabled = flagMask(flags, FlagGroup::Programming, c) == 0;
        channel.houseEnabled = flagMask(flags, FlagGroup::House, c) == 0;
        channel.powerUp = reportPowerUp(powerUp, c);
        channel.fadeRates = reportFadeRates(field(fadeRatesField(c)), roomFadeRates);
    }
    return room;
}

// The order of this list is the column order of the SELECT in ReportRows::open. Fields are found
// again by name, so the order may change freely. Fade rates start at entry 0, which
// decodeReportRoom needs as the room's fallback.
QStringList reportFields() {
    QStringList fields{kRoomNumberField, kRoomNameField, kPowerUpField, kRoomFlagsField};
    for (int scene = 1; scene <= kReportScenes; ++scene)
        fields << sceneLevelsField(scene);
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        fields << channelDescriptionField(channel);
    for (int entry = 0; entry < kRoomEntries; ++entry)
        fields << fadeRatesField(entry);
    return fields;
}

namespace {

// The rows of table Rooms in room-number order, read one at a time: only the current row is held.
class ReportRows {
  public:
    explicit ReportRows(const QString& databasePath) : connection_(databasePath) {}

    // Counts the rows and starts reading them; false with `error` when the table cannot be read.
    bool open(QString* error) {
        if (!connection_.isOpen())
            return fail(connection_.errorText(), error);
        // Counted by a query of its own, because the progress total is needed while the rows are
        // still being read.
        QSqlQuery count(connection_.database());
        if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM \"Rooms\"")) || !count.next())
            return fail(engineErrorText(count.lastError(), path()), error);
        count_ = count.value(0).toInt();
        // Names only from the fixed list; rows of one number keep the table's order.
        const QStringList fields = reportFields();
        QStringList quoted;
        for (int i = 0; i < fields.size(); ++i) {
            quoted.append(QLatin1Char('"') + fields[i] + QLatin1Char('"'));
            columns_.insert(fields[i], i);
        }
        // The default-constructed query_ is not tied to connection_, so it is replaced once the
        // connection is known to be open.
        query_ = QSqlQuery(connection_.database());
        // Must come before exec. Qt then need not keep the rows already passed, which holds memory
        // down, but no row can be visited twice.
        query_.setForwardOnly(true);
        if (!query_.exec(QStringLiteral("SELECT %1 FROM \"Rooms\" ORDER BY \"%2\", rowid")
                             .arg(quoted.join(QLatin1Char(',')), kRoomNumberField)))
            return fail(engineErrorText(query_.lastError(), path()), error);
        return true;
    }

    int count() const { return count_; }
    QString path() { return connection_.database().databaseName(); }
    // Moves to the next row; false at the end, or with `error` when reading failed.
    bool next(QString* error) {
        // False means either the end or an error; only lastError tells them apart. The caller has
        // to ask failed() after its loop.
        if (query_.next())
            return true;
        if (query_.lastError().isValid())
            fail(engineErrorText(query_.lastError(), path()), error);
        return false;
    }
    bool failed() const { return failed_; }
    ReportRoom room() const {
        return decodeReportRoom([this](const QString& field) {
            const QVariant value = query_.value(columns_.value(field, -1));
            return value.isNull() ? QString() : value.toString();
        });
    }

  private:
    // Returns false so that open can report and leave in one statement. failed_ is set even when
    // the caller passed no `error`.
    bool fail(const QString& text, QString* error) {
        failed_ = true;
        if (error)
            *error = text;
        return false;
    }

    // Declared before query_: members are destroyed in reverse order, so the query is gone before
    // the connection it reads from.
    DatabaseConnection connection_;
    QSqlQuery query_;
    QHash<QString, int> columns_;
    int count_ = 0;
    bool failed_ = false;
};

// Each room is a block of its own: a ROOM line, the column titles and one line per channel.
// Nothing opens or closes the whole report, so start and finish add nothing and `first` is not
// needed.
class CsvWriter final : public RoomReportWriter {
  public:
    void start(QByteArray&) override {}
    void room(const ReportRoom& room, bool, QByteArray& out) override {
        // The leading comma leaves the title above the "Channel n" column empty. That makes 15
        // columns, matching a channel line: name, description, 4 levels, 3 flags, power-up and 5
        // fade rates. It is passed as one ready field, so its commas stay separators.
        static const QString kColumns = QStringLiteral(
            ",Description,1,2,3,4,Group Commands,Programming From Controllers,House Commands,Power-Up,"
            "Scene Fade,Scene Decay,Fade Start,Fade Acceleration,Fader Max");
        // Joins without quoting, so a field that may hold a comma or a quote has to go through
        // text() first.
        const auto line = [&out](const QStringList& fields) {
            out += toWindows1252(fields.join(QLatin1Char(',')));
            out += kLineEnd;
        };
        // Every text from the project as text, whatever it starts with.
        const auto text = [](const QString& field) { return csvTextField(field, CsvQuoting::WhenNeeded); };
        line({QStringLiteral("ROOM"), text(room.number), text(room.name)});
        line({kColumns});
        for (int c = 1; c <= kRoomChannels; ++c) {
            const ReportChannel& channel = room.channels[c - 1];
            QStringList fields{QStringLiteral("Channel %1").arg(c), text(channel.description)};
            for (int level : channel.levels)
                fields.append(percent(level));
            fields << csvFlag(channel.groupEnabled) << csvFlag(channel.programmingEnabled)
                   << csvFlag(channel.houseEnabled) << text(channel.powerUp);
            for (const QString& rate : channel.fadeRates)
                fields.append(rate);
            line(fields);
        }
    }
    void finish(QByteArray&) override {}
};

}  // namespace

std::unique_ptr<RoomReportWriter> csvReportWriter() {
    return std::make_unique<CsvWriter>();
}

QByteArray csvRoomReport(const QList<ReportRoom>& rooms) {
    QByteArray out;
    const std::unique_ptr<RoomReportWriter> writer = csvReportWriter();
    writer->start(out);
    for (qsizetype i = 0; i < rooms.size(); ++i)
        writer->room(rooms[i], i == 0, out);
    writer->finish(out);
    return out;
}

// Rooms go out as they are read, so `out` may already hold part of a report when this returns
// false. The caller has to discard it.
bool writeRoomReport(const QString& databasePath, RoomReportFormat format, QIODevice& out,
                     const QDateTime& started, const QString& shortDate, QString* error,
                     const RoomReportProgress& progress) {
    ReportRows rows(databasePath);
    if (!rows.open(error))
        return false;
    const std::unique_ptr<RoomReportWriter> writer =
        format == RoomReportFormat::RichText ? richTextReportWriter(started, shortDate) : csvReportWriter();
    // One room's bytes at a time, in a buffer that keeps its room for the next.
    QByteArray piece;
    const auto put = [&] {
        const bool written = writeWhole(out, piece);
        if (!written && error)
            *error = out.errorString();
        // Unlike clear(), truncate(0) keeps the allocated memory for the next room.
        piece.truncate(0);
        return written;
    };
    writer->start(piece);
    if (!put())
        return false;
    int written = 0;
    while (rows.next(error)) {
        writer->room(rows.room(), written == 0, piece);
        if (!put())
            return false;
        ++written;
        // Rows can be added after the count was taken. With 10 counted and an 11th read, this
        // reports 11 of 11 and not 11 of 10.
        if (progress)
            progress(written, std::max(written, rows.count()));
    }
    // Without this check a read error halfway would be finished off like a complete report.
    if (rows.failed())
        return false;
    writer->finish(piece);
    return put();
}

bool writeRoomReport(const QString& databasePath, const QString& fileName, const QDateTime& started,
                     const QString& shortDate, QString* error, const RoomReportProgress& progress) {
    // Only a complete report, on the disk, replaces an old file.
    StagedFile file(fileName);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writeRoomReport(databasePath, roomReportFormat(fileName), file.device(), started, shortDate, error,
                         progress)) {
        // A failure that left no words of its own gets the file's. The text is fetched before
        // cancel() ends the staged file.
        if (error && error->isEmpty())
            *error = file.errorString();
        file.cancel();
        return false;
    }
    // Three outcomes: placed, placed with a warning, or not placed. The warning overwrites `error`
    // although the result is a success; a failure reason is filled in only when `error` is still
    // empty.
    const FilePlacement placed = file.place();
    if (error && (placed.isUnassured() || (!placed && error->isEmpty())))
        *error = placed ? placed.warning() : placed.reason();
    return placed.isInPlace();
}

}  // namespace kestal::rooms
