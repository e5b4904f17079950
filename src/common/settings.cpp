#include "settings.h"

#include "settings_catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

QString settingsPath() {
    return programPath(QStringLiteral("kestal.ini"));
}

namespace {

QSettings openSettings() {
    return QSettings(settingsPath(), QSettings::IniFormat);
}

// The file may hold the hash of a secret (the service code), so only its owner may read it. It is made
// so before anything is written: the settings are written to a new file that takes the old one's
// permissions, and one made or left readable by everyone would give the hash away.
void keepReadableByOwnerOnly(const QString& path) {
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (file.exists())
        file.setPermissions(kOwnerOnly);
    else if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        file.close();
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

bool setSetting(const QString& key, const QVariant& value) {
    keepReadableByOwnerOnly(settingsPath());
    QSettings settings = openSettings();
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace kestal
