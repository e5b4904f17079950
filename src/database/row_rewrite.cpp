#include "row_rewrite.h"

#include "table_rebuild.h"
#include "table_schema.h"

#include <QStringList>
#include <algorithm>

namespace kestal::schema {

void RowRewrite::retype(const QString& column, const QString& declaredType) {
    if (!retypes(column))
        retyped_.append({column, declaredType});
}

bool RowRewrite::retypes(const QString& column) const {
    return std::any_of(retyped_.begin(), retyped_.end(), [&](const Retype& retype) {
        return retype.column.compare(column, Qt::CaseInsensitive) == 0;
    });
}

void RowRewrite::copy(const QString& from, const QString& to) {
    copies_.append({from, to});
}

QString RowRewrite::sourceOf(const QString& column) const {
    for (const Copy& copy : copies_) {
        if (copy.to.compare(column, Qt::CaseInsensitive) == 0)
            return copy.from;
    }
    return column;
}

bool RowRewrite::run(TableAccess& table, const PassProgress& progress) const {
    if (isEmpty())
        return true;
    bool done = false;
    if (!retyped_.isEmpty()) {
        done = TableRebuild(table, *this).run(progress);
    } else {
        QStringList assignments;
        for (const Copy& copy : copies_)
            assignments.append(SqlSession::quoted(copy.to) + QStringLiteral(" = ") +
                               SqlSession::quoted(copy.from));
        done = table.sql().exec(QStringLiteral("UPDATE %1 SET %2")
                                    .arg(table.quotedTable(), assignments.join(QStringLiteral(", "))));
    }
    table.refreshColumns();
    return done;
}

}  // namespace kestal::schema
