#include "reception_files.h"

#include "common/settings.h"

#include <QDir>
#include <QFileInfo>

namespace kestal {

QString receptionGraphicsFolder() {
    return programPath(QStringLiteral("graphics"));
}

QString receptionGraphicsPath(const QString& fileName) {
    // The setting comes from the project file: it may name a file, never a way out of the folder.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') ||
        fileName.contains(QLatin1String("..")))
        return {};
    const QString folder = QFileInfo(receptionGraphicsFolder()).canonicalFilePath();
    const QFileInfo info(QDir(receptionGraphicsFolder()).filePath(fileName));
    const QString file = info.canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty() || !info.isFile() || !file.startsWith(folder + u'/'))
        return {};
    return file;
}

QStringList receptionPictureFiles() {
    static const QStringList kPatterns = {QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
                                          QStringLiteral("*.gif")};
    // Without QDir::CaseSensitive the patterns match any letter case.
    return QDir(receptionGraphicsFolder()).entryList(kPatterns, QDir::Files, QDir::Name);
}

}  // namespace kestal
