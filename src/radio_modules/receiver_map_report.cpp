/*
 * Builds the mapping report in two steps: reportedReceivers gathers the receivers and their
 * records from the database, then mappingReport formats that list without touching the database.
 * Circuit use is tallied per receiver, so an "in use" note tells only of mappings within the same
 * unit.
 */
#include "receiver_map_report.h"

#include "common/csv_field.h"
#include "common/windows1252.h"

namespace kestal::radio {

namespace {

// Each mapping line carries this fixed text in the Profile column; the stored profile number is
// not printed.
const QString kProfileText = QStringLiteral("Use channel's Own Data");

QString quoted(const QString& text) {
    return csvField(text, CsvQuoting::Always);
}

QString quotedLine(const QStringList& texts) {
    QStringList fields;
    for (const QString& text : texts)
        fields << quoted(text);
    return fields.join(QLatin1Char(','));
}

// The circuit as the circuit list shows it for the record's box, with its use note.
QString circuitText(const ReceiverMapRecord& record, const CircuitUse& use) {
    const int circuit = record.circuit.value_or(0);
    // Only circuits 1 to 8 have a list item, so another number is printed bare and an empty one
    // stays empty.
    if (circuit < 1 || circuit > 8)
        return fieldText(record.circuit);
    // An empty box is looked up as box 0, the same way countCircuitUse counted it.
    return circuitItemsFull(use, record.box.value_or(0))[circuit - 1];
}

}  // namespace

QByteArray mappingReport(const QList<ReportedReceiver>& receivers) {
    QString text;
    const QString end = QStringLiteral("\r\n");
    for (int i = 0; i < receivers.size(); ++i) {
        // A receiver without records gives a default record here, so its address fields come out
        // empty.
        const ReportedReceiver& receiver = receivers[i];
        // The address as the receiver's first mapping holds it.
        const ReceiverMapRecord first = receiver.records.value(0);
        text += quoted(QStringLiteral("Receiver ")) + QLatin1Char(',') + QString::number(i + 1) +
                QLatin1Char(',') +
                quotedLine({QStringLiteral(" Address "), QStringLiteral("R/C"), fieldText(first.receiverRoom),
                            fieldText(first.receiverChannel)}) +
                end;
        // The empty heading stands over the "->" column. Headings and mapping lines both have
        // eight fields and must change together.
        text += quotedLine({QStringLiteral("Enabled"), QStringLiteral("Room"), QStringLiteral("Channel"),
                            QString(), QStringLiteral("Box Address"), QStringLiteral("Box Channel"),
                            QStringLiteral("Profile"), QStringLiteral("Comment")}) +
                end;
        // The tally needs all of the receiver's records before the first line is written, since
        // that line's note may count later ones.
        const CircuitUse use = countCircuitUse(receiver.records);
        for (const ReceiverMapRecord& record : receiver.records)
            text += quotedLine({record.active ? QStringLiteral("Yes") : QStringLiteral("No"),
                                fieldText(record.room), fieldText(record.channel), QStringLiteral("->"),
                                fieldText(record.box), circuitText(record, use), kProfileText}) +
                    QLatin1Char(',') + csvTextField(record.comment, CsvQuoting::Always) + end;
    }
    return toWindows1252(text);
}

QList<ReportedReceiver> reportedReceivers(QSqlDatabase& database) {
    QList<ReportedReceiver> receivers;
    for (const ReceiverAddress& address : readReceivers(database))
        receivers.append({address, readReceiverRecords(database, address)});
    return receivers;
}

}  // namespace kestal::radio
