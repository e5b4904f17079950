#include "diagnostic_log.h"

#include "common/settings.h"
#include "common/windows1252.h"
#include "link/link_state.h"

#include <QLocale>

namespace kestal {

QString logTimeStamp(const QDateTime& time) {
    return QLocale::c().toString(time, QStringLiteral("HH:mm:ss dddd MMMM dd yyyy"));
}

QString diagnosticLogPath() {
    return programPath(QStringLiteral("Data/Diag.log"));
}

DiagnosticLog::StartResult DiagnosticLog::start(const QString& path, const QString& databasePath) {
    if (gLoggingOn)
        return StartResult::AlreadyOn;
    file_.close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return StartResult::Failed;
    const QString header = QStringLiteral("# KIVO Log file created at") + logTimeStamp(now_()) +
                           QStringLiteral("\r\n# Data file: ") + databasePath + QStringLiteral("\r\n");
    if (!writeFlushed(toWindows1252(header))) {
        file_.close();
        return StartResult::Failed;
    }
    gLoggingOn = true;
    return StartResult::Started;
}

bool DiagnosticLog::stop() {
    if (!gLoggingOn)
        return false;
    gLoggingOn = false;
    writeFlushed(toWindows1252(QStringLiteral("# KIVO Log file closed at ") + logTimeStamp(now_()) +
                               QStringLiteral("\r\n")));
    file_.close();
    return true;
}

void DiagnosticLog::write(const QByteArray& bytes) {
    if (file_.isOpen())
        writeFlushed(bytes);
}

bool DiagnosticLog::writeFlushed(const QByteArray& bytes) {
    return file_.write(bytes) == bytes.size() && file_.flush();
}

DiagnosticLog& diagnosticLog() {
    static DiagnosticLog log;
    return log;
}

}  // namespace kestal
