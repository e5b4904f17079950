#include "room_report.h"

#include "common/number_text.h"
#include "common/windows1252.h"
#include "rooms_fields.h"
#include "rooms_table.h"

#include <QSaveFile>
#include <algorithm>

namespace kestal::rooms {

namespace {

const QString kDefaultFadeRate = QStringLiteral("Default");
constexpr char kLineEnd[] = "\r\n";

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

std::array<QString, kFadeParameters> reportFadeRates(QStringView channelText, QStringView roomText) {
    std::array<QString, kFadeParameters> printed;
    const std::optional<QString> rates = effectiveFadeRates(channelText, roomText);
    const std::optional<FadeValues> bytes = rates ? decodeFadeRateBytes(*rates) : std::nullopt;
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

QString csvReportField(const QString& text) {
    // Every other field goes out as it is, as spreadsheets have always been given it.
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

RoomReportFormat roomReportFormat(QStringView fileName) {
    return fileName.right(4).toString().toUpper() == QLatin1String(".RTF") ? RoomReportFormat::RichText
                                                                           : RoomReportFormat::Csv;
}

ReportRoom decodeReportRoom(const std::function<QString(const QString& field)>& field) {
    ReportRoom room;
    room.number = field(kRoomNumberField);
    room.name = field(kRoomNameField);
    std::array<std::optional<SceneLevels>, kReportScenes> scenes;
    for (int scene = 1; scene <= kReportScenes; ++scene)
        scenes[scene - 1] = decodeReportSceneLevels(field(sceneLevelsField(scene)));
    const QString flags = roomFlagsOrDefault(field(kRoomFlagsField));
    const auto powerUp = decodePowerUp(field(kPowerUpField));
    const QString roomFadeRates = field(fadeRatesField(0));
    for (int c = 1; c <= kRoomChannels; ++c) {
        ReportChannel& channel = room.channels[c - 1];
        channel.description = field(channelDescriptionField(c));
        for (int s = 0; s < kReportScenes; ++s)
            channel.levels[s] = scenes[s] ? (*scenes[s])[c - 1] : 0;
        channel.groupEnabled = flagMask(flags, FlagGroup::Group, c) == 0;
        channel.programmingEnabled = flagMask(flags, FlagGroup::Programming, c) == 0;
        channel.houseEnabled = flagMask(flags, FlagGroup::House, c) == 0;
        channel.powerUp = reportPowerUp(powerUp, c);
        channel.fadeRates = reportFadeRates(field(fadeRatesField(c)), roomFadeRates);
    }
    return room;
}

bool readReportRooms(const QString& databasePath, QList<ReportRoom>* rooms, QString* error) {
    RoomsTable table(databasePath);
    if (!table.requery()) {
        if (error)
            *error = table.lastError();
        return false;
    }
    rooms->clear();
    for (int row = 0; row < table.rowCount(); ++row)
        rooms->append(decodeReportRoom([&](const QString& field) { return table.text(row, field); }));
    return true;
}

QByteArray csvRoomReport(const QList<ReportRoom>& rooms) {
    static const QString kColumns = QStringLiteral(
        ",Description,1,2,3,4,Group Commands,Programming From Controllers,House Commands,Power-Up,"
        "Scene Fade,Scene Decay,Fade Start,Fade Acceleration,Fader Max");
    QByteArray out;
    const auto line = [&out](const QStringList& fields) {
        out += toWindows1252(fields.join(QLatin1Char(',')));
        out += kLineEnd;
    };
    for (const ReportRoom& room : rooms) {
        line({QStringLiteral("ROOM"), csvReportField(room.number), csvReportField(room.name)});
        line({kColumns});
        for (int c = 1; c <= kRoomChannels; ++c) {
            const ReportChannel& channel = room.channels[c - 1];
            QStringList fields{QStringLiteral("Channel %1").arg(c), csvReportField(channel.description)};
            for (int level : channel.levels)
                fields.append(percent(level));
            fields << csvFlag(channel.groupEnabled) << csvFlag(channel.programmingEnabled)
                   << csvFlag(channel.houseEnabled) << csvReportField(channel.powerUp);
            for (const QString& rate : channel.fadeRates)
                fields.append(rate);
            line(fields);
        }
    }
    return out;
}

bool writeRoomReport(const QString& databasePath, const QString& fileName, const QDateTime& started,
                     const QString& shortDate, QString* error) {
    QList<ReportRoom> rooms;
    if (!readReportRooms(databasePath, &rooms, error))
        return false;
    const QByteArray bytes = roomReportFormat(fileName) == RoomReportFormat::RichText
                                 ? richTextRoomReport(rooms, started, shortDate)
                                 : csvRoomReport(rooms);
    // Only a complete report replaces an old file.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

}  // namespace kestal::rooms
