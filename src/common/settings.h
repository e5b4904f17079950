#pragma once
// The program folder and the settings a Linux installation needs beyond the project database: one INI
// file, "kestal.ini", in the program folder. Every setting defaults to the value the program always had.
#include <QString>
#include <QVariant>

namespace kestal {

// The environment variable that points the program folder elsewhere than the executable's folder.
inline constexpr char kProgramFolderVariable[] = "KESTAL_HOME";

// The executable's folder, or the folder named by KESTAL_HOME.
QString programFolder();
// A path below the program folder, for example programPath("Data/lights.mdb").
QString programPath(const QString& relative);

// Reads a setting of kestal.ini ("Group/key"), or `fallback` when it is not set. Only the keys of the
// settings catalogue (settings_catalogue.h) are read; any other gives `fallback`.
QVariant setting(const QString& key, const QVariant& fallback);
// Writes a setting into kestal.ini, replacing the file once the new one is on the disk; false when it
// could not be (the setting is then not kept), with the system's reason in `error` where it gave one.
bool setSetting(const QString& key, const QVariant& value, QString* error = nullptr);
// The settings file, kestal.ini in the program folder.
QString settingsPath();

}  // namespace kestal
