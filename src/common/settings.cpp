#include "settings.h"

#include "settings_catalogue.h"
#include "settings_line.h"
#include "staged_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <algorithm>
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

// Why a write into `scratch` failed, as the system says it: the settings writer reports no reason of
// its own, so the same file is written again, here, to hear it.
QString refusalOf(const QString& scratch, qint64 bytes) {
    QFile probe(scratch);
    if (probe.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        probe.write(QByteArray(std::max<qint64>(bytes, 4096), '\n')) >= 0 && probe.flush())
        return QStringLiteral("the settings writer was refused");
    return probe.errorString();
}

// The settings file as it is with the one setting changed: its other lines, comments and blank lines
// kept as they are. The setting's own lines are made by the settings' writer, in a scratch file beside
// the settings that is read back and removed (the writer reports no refusal of its own sync or close,
// so the settings file itself is written apart).
std::optional<QByteArray> settingsWith(const QString& path, const QString& key, const QVariant& value,
                                       QString* error) {
    QByteArray old;
    if (QFileInfo::exists(path)) {
        // A file the reader cannot parse is not replaced.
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
        old = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            *error = file.errorString();
            return std::nullopt;
        }
    }
    const QString scratch = createStagingFile(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral("kestal-settings")), kOwnerOnly, error);
    if (scratch.isEmpty())
        return std::nullopt;
    QByteArray made;
    bool madeWhole = false;
    {
        QSettings next(scratch, QSettings::IniFormat);
        next.setValue(key, value);
        next.sync();
        if (next.status() != QSettings::NoError) {
            *error = refusalOf(scratch, old.size());
        } else {
            QFile file(scratch);
            if (file.open(QIODevice::ReadOnly))
                made = file.readAll();
            madeWhole = file.isOpen() && file.error() == QFileDevice::NoError;
            if (!madeWhole)
                *error = file.errorString();
        }
    }
    QFile::remove(scratch);
    if (!madeWhole)
        return std::nullopt;
    // The writer's file of one setting: its section line, then its own line.
    QByteArray sectionLine;
    QByteArray keyLine;
    for (QByteArray line : made.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && sectionLine.isEmpty() && keyLine.isEmpty())
            sectionLine = line;
        else if (line.contains('=') && keyLine.isEmpty())
            keyLine = line;
    }
    if (keyLine.isEmpty()) {
        *error = QStringLiteral("the settings writer was refused");
        return std::nullopt;
    }
    if (sectionLine == "[General]")
        sectionLine.clear();
    return withSettingLine(old, sectionLine, keyLine);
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
