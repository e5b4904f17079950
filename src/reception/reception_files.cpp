#include "reception_files.h"

#include "common/settings.h"

#include <QDir>

namespace kestal {

QString receptionGraphicsFolder() {
    return programPath(QStringLiteral("graphics"));
}

QString receptionGraphicsPath(const QString& fileName) {
    return QDir(receptionGraphicsFolder()).filePath(fileName);
}

QStringList receptionPictureFiles() {
    static const QStringList kPatterns = {QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
                                          QStringLiteral("*.gif")};
    // Without QDir::CaseSensitive the patterns match any letter case.
    return QDir(receptionGraphicsFolder()).entryList(kPatterns, QDir::Files, QDir::Name);
}

}  // namespace kestal
