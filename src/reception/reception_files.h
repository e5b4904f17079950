#pragma once
// The desk's pictures live in one folder, "graphics" under the program folder; a picture setting names
// a file in it without a path.
#include <QString>
#include <QStringList>

namespace kestal {

QString receptionGraphicsFolder();
// The file a picture setting names: only a bare file name (no folder separator, no "..") of a file
// that lies inside the folder once links are followed. Empty for any other name, which is not loaded.
QString receptionGraphicsPath(const QString& fileName);
// The pictures the settings window offers: .bmp, .jpg and .gif files of the folder (in any letter
// case), sorted by name; none when the folder is missing.
QStringList receptionPictureFiles();

}  // namespace kestal
