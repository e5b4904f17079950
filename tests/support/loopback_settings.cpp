/*
 * Redirects the program's settings to a test folder by setting an environment variable and writing
 * loopback addresses into that folder's ini file. The catalogue decides which keys are written, so
 * a new entry of a network kind is covered without a change here.
 */
#include "loopback_settings.h"

#include "common/settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace kestal::test {

QString loopbackValue(SettingKind kind) {
    switch (kind) {
        case SettingKind::HostAddress:
            return QStringLiteral("127.0.0.1");
        case SettingKind::WebAddress:
            // The discard port: nothing answers there, so a request fails at once on this machine.
            return QStringLiteral("http://127.0.0.1:9");
        case SettingKind::Value:
            break;
    }
    return {};
}

bool writeLoopbackNetworkSettings(const QString& folder) {
    QSettings ini(QDir(folder).filePath(QStringLiteral("kestal.ini")), QSettings::IniFormat);
    for (const CataloguedSetting& entry : settingsCatalogue()) {
        if (entry.kind != SettingKind::Value)
            ini.setValue(QString::fromLatin1(entry.key), loopbackValue(entry.kind));
    }
    // Writes the file now, so that status() reports a failed write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// hadBefore_ tells an unset variable from an empty one. Nested instances must end in reverse order
// to restore the right folder.
TestProgramFolder::TestProgramFolder(const QString& folder)
    : before_(qgetenv(kProgramFolderVariable)),
      hadBefore_(qEnvironmentVariableIsSet(kProgramFolderVariable)) {
    qputenv(kProgramFolderVariable, QFile::encodeName(folder));
    ready_ = writeLoopbackNetworkSettings(folder);
}

TestProgramFolder::~TestProgramFolder() {
    if (hadBefore_)
        qputenv(kProgramFolderVariable, before_);
    else
        qunsetenv(kProgramFolderVariable);
}

}  // namespace kestal::test
