#include "settings.h"

#include "settings_catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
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
    // A key missing from the catalogue would be missing from the README too: it is not read, so the
    // omission shows at once.
    if (!isCataloguedSetting(key)) {
        static QSet<QString> reported;
        if (!reported.contains(key)) {
            reported.insert(key);
            qWarning("The setting \"%s\" is not in the settings catalogue; kestal.ini is not read for it.",
                     qUtf8Printable(key));
        }
        return fallback;
    }
    return openSettings().value(key, fallback);
}

void setSetting(const QString& key, const QVariant& value) {
    QSettings settings = openSettings();
    settings.setValue(key, value);
}

}  // namespace kestal
