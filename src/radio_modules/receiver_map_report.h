#pragma once
// The mapping report: every receiver of the project with its mappings, as comma-separated lines (CR LF,
// Windows-1252): a receiver line, a heading line, then one line per mapping. Texts are quoted with
// inner quotes doubled; the receiver's counter is plain.
#include "receiver_map_data.h"

#include <QByteArray>
#include <QList>

namespace kestal::radio {

struct ReportedReceiver {
    ReceiverAddress address;
    QList<ReceiverMapRecord> records;
};

QByteArray mappingReport(const QList<ReportedReceiver>& receivers);

// The report of the project's receivers, read from the database.
QList<ReportedReceiver> reportedReceivers(QSqlDatabase& database);

}  // namespace kestal::radio
