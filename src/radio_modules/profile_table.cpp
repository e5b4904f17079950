/*
 * Counts the rows bearing the default name and inserts one only when the count is zero, over a
 * connection opened for this call alone.
 */
#include "profile_table.h"

#include "common/project_database.h"
#include "database/sql_session.h"

namespace kestal::radio {

namespace {

// What a new row holds until the editor stores a curve into it: no 64-character curve.
const QString kNoCurveYet = QStringLiteral("updateList");

}  // namespace

NewProfileResult addNewProfile(const QString& databasePath) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return NewProfileResult::Failed;
    schema::SqlSession session(connection.database());
    const QString name = QString::fromUtf16(kNewProfileName);
    const std::optional<QList<QVariantList>> existing = session.select(
        QStringLiteral("SELECT COUNT(*) FROM \"Profiles\" WHERE \"Profile Name\" = ?"), {name});
    // COUNT(*) yields one row even when nothing matches, so a missing or empty result means the
    // query failed, not that the name is free.
    if (!existing || existing->isEmpty())
        return NewProfileResult::Failed;
    if (existing->first().value(0).toLongLong() > 0)
        return NewProfileResult::NameTaken;
    return session.exec(QStringLiteral("INSERT INTO \"Profiles\" (\"Profile Name\", \"data\") VALUES (?, ?)"),
                        {name, kNoCurveYet})
               ? NewProfileResult::Added
               : NewProfileResult::Failed;
}

}  // namespace kestal::radio
