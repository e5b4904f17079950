#include "settings.h"

#include "settings_catalogue.h"
#include "staged_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <optional>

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

// The file may hold the hash of a secret (the service code), so only its owner may read it.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The settings as they are with the one changed, in the settings' own format. Its writer reports no
// refusal of its own sync or close, so it only makes the bytes, in a scratch file beside the settings
// that is read back and removed; the settings file itself is written apart.
std::optional<QByteArray> settingsWith(const QString& path, const QString& key, const QVariant& value,
                                       QString* error) {
    const QString scratch = createStagingFile(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral("kestal-settings")), kOwnerOnly, error);
    if (scratch.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> bytes;
    {
        QSettings old(path, QSettings::IniFormat);
        QSettings next(scratch, QSettings::IniFormat);
        for (const QString& name : old.allKeys())
            next.setValue(name, old.value(name));
        next.setValue(key, value);
        next.sync();
        QFile made(scratch);
        // A file the reader cannot parse is not replaced; neither is one the writer was refused.
        if (old.status() == QSettings::NoError && next.status() == QSettings::NoError &&
            made.open(QIODevice::ReadOnly))
            bytes = made.readAll();
        else if (made.error() != QFileDevice::NoError)
            *error = made.errorString();
    }
    QFile::remove(scratch);
    return bytes;
}

// The settings reader keeps what it read of a file and reads it again only when its size or time
// changed; a new file of the old size written within the same millisecond would pass for the old one.
void markAsNewer(QFileDevice& file, qint64 size, const QString& old) {
    const QFileInfo before(old);
    if (!before.exists() || before.size() != size)
        return;
    const QDateTime time = before.lastModified();
    if (file.fileTime(QFileDevice::FileModificationTime) == time)
        file.setFileTime(time.addMSecs(1), QFileDevice::FileModificationTime);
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

bool setSetting(const QString& key, const QVariant& value, QString* error) {
    const QString path = replacedFilePath(settingsPath());
    QString why;
    const std::optional<QByteArray> bytes = settingsWith(path, key, value, &why);
    StagedFile file(path);
    // Readable by its owner only before anything is in it, whatever the old file allowed.
    const bool written = bytes && file.openWithPermissions(kOwnerOnly) && file.write(*bytes);
    if (written)
        markAsNewer(file.device(), bytes->size(), path);
    if (written && file.commit())
        return true;
    if (error)
        *error = bytes ? file.errorString() : why;
    return false;
}

}  // namespace kestal
