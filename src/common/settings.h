#pragma once
// The program folder and the settings a Linux installation needs beyond the project database: one INI
// file, "kestal.ini", in the program folder. Every setting defaults to the value the program always had.
#include "staged_file.h"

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
// Writes a setting (text or a number) into kestal.ini, replacing the file once the new one is on the
// disk, its other lines kept as they stand. Not in place when it could not be (the setting is then not
// kept, the old file whole), with the system's reason. No value (an invalid QVariant) removes it.
FilePlacement setSetting(const QString& key, const QVariant& value);
// Removes the setting's line from kestal.ini in the same way, so that it takes its default.
FilePlacement removeSetting(const QString& key);
// The settings file, kestal.ini in the program folder.
QString settingsPath();
// Why the settings file is not read (it is there but no regular file: a folder, a named pipe, a socket
// or a device, which a read could wait on for ever); empty when it is read, or not there.
QString settingsFileProblem();

}  // namespace kestal
