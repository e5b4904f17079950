#include "settings.h"

#include "settings_catalogue.h"
#include "settings_line.h"
#include "staged_file.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <functional>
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

QString settingsFileProblem() {
    // Asked of the name alone: opening a named pipe or a device to read it could wait for ever.
    struct stat status {};
    if (::stat(QFile::encodeName(settingsPath()).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    const char* kind = S_ISDIR(status.st_mode)                              ? "a folder"
                       : S_ISFIFO(status.st_mode)                           ? "a named pipe"
                       : S_ISSOCK(status.st_mode)                           ? "a socket"
                       : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                                                                            : "no file";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

namespace {

// The file may hold the hash of a secret (the service code), so only its owner may read it.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The settings file's text as it is now: empty when there is none; nullopt with the reason when it
// cannot be read or parsed (it is then not replaced).
std::optional<QByteArray> currentSettings(const QString& path, QString* error) {
    if (const QString problem = settingsFileProblem(); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    if (!QFileInfo::exists(path))
        return QByteArray();
    QSettings reader(path, QSettings::IniFormat);
    reader.allKeys();
    if (reader.status() != QSettings::NoError) {
        *error = QStringLiteral("it is not a settings file");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return text;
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

// Replaces the settings file with `change` of its text: its other lines, comments and blank lines kept.
FilePlacement rewriteSettings(const std::function<QByteArray(const QByteArray&)>& change) {
    const QString shown = settingsPath();
    const QString path = replacedFilePath(shown);
    QString why;
    const std::optional<QByteArray> old = currentSettings(path, &why);
    if (!old)
        return FilePlacement::notWritten(shown, why);
    const QByteArray bytes = change(*old);
    StagedFile file(shown);
    // Readable by its owner only before anything is in it, whatever the old file allowed.
    if (!file.openWithPermissions(kOwnerOnly) || !file.write(bytes)) {
        why = file.errorString();
        file.cancel();
        return FilePlacement::notWritten(shown, why);
    }
    markAsNewer(file.device(), bytes.size(), path);
    return file.place();
}

QSettings openSettings() {
    return QSettings(settingsPath(), QSettings::IniFormat);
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
    // Not opened at all when it is no regular file (the start says so).
    if (!settingsFileProblem().isEmpty())
        return fallback;
    return openSettings().value(key, fallback);
}

FilePlacement setSetting(const QString& key, const QVariant& value) {
    if (!value.isValid())
        return removeSetting(key);
    QString why;
    const std::optional<SettingLine> line = settingLine(key, value, &why);
    if (!line)
        return FilePlacement::notWritten(settingsPath(), why);
    return rewriteSettings(
        [&line](const QByteArray& old) { return withSettingLine(old, line->sectionLine, line->keyLine); });
}

FilePlacement removeSetting(const QString& key) {
    QString why;
    const std::optional<SettingLine> line = settingLine(key, QString(), &why);
    if (!line)
        return FilePlacement::notWritten(settingsPath(), why);
    return rewriteSettings(
        [&line](const QByteArray& old) { return withoutSettingLine(old, line->sectionLine, line->key); });
}

}  // namespace kestal
