#include "project_caption.h"

namespace kestal {

namespace {

constexpr qsizetype kExtensionLength = 4;  // ".kvd", ".mdb"

}  // namespace

QString projectNameOf(const QString& databasePath) {
    // Paths may come from the command line in either form.
    const qsizetype separator = std::max(databasePath.lastIndexOf(u'/'), databasePath.lastIndexOf(u'\\'));
    const QString name = databasePath.mid(separator + 1);
    if (name == QLatin1String("lights.mdb") || name.size() <= kExtensionLength)
        return QString();
    return name.left(name.size() - kExtensionLength);
}

QString mainWindowCaption(const QString& projectName) {
    return projectName.isEmpty() ? QStringLiteral("Kivo") : QStringLiteral("KIVO (%1)").arg(projectName);
}

}  // namespace kestal
