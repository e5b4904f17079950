#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace kestal {

QString programFolder() {
    const QString configured = qEnvironmentVariable(kProgramFolderVariable);
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& relative) {
    return QDir(programFolder()).filePath(relative);
}

namespace {

QSettings openSettings() {
    return QSettings(programPath(QStringLiteral("kestal.ini")), QSettings::IniFormat);
}

}  // namespace

QVariant setting(const QString& key, const QVariant& fallback) {
    return openSettings().value(key, fallback);
}

void setSetting(const QString& key, const QVariant& value) {
    QSettings settings = openSettings();
    settings.setValue(key, value);
}

}  // namespace kestal
