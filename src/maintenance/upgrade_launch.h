#pragma once
// The last steps of the self-upgrade: the downloaded program, verified once more against its signature,
// is started with "/UPGRADE" after the link to the installation was closed, and this program then ends
// the orderly way. The started copy swaps itself into place at its start-up.
#include <QString>

namespace kestal {

// The web server's paths of the upgrade program, and the property name of its download.
inline const QString kUpgradeFolderPath = QStringLiteral("/software/webupgd");
inline const QString kUpgradeServerFileName = QStringLiteral("kivoUpgrade.exe");
inline const QString kUpgradePropertyName = QStringLiteral("DERUZIRA");
inline const QString kUpgradeArgument = QStringLiteral("/UPGRADE");

// The server address of the upgrade program.
QString upgradeProgramUrl();

// "Upgrade failed", followed by the reason when one is given ("Upgrade failed: <reason>.").
QString upgradeFailedText(const QString& reason = QString());

// Removes the downloaded program of that name in the program folder, with its signature.
void removeDownloadedProgram(const QString& name);

// Makes a placed download executable (the start-up swap takes only an executable program). False, with
// the reason in `whyNot`, when it cannot.
bool makeExecutable(const QString& path, QString* whyNot);

// Verifies the program at `path` (signature "<path>.sig", the configured key), has every window write
// its pending edits, closes the open link, starts the program with "/UPGRADE" (an argument list, no shell)
// and asks the orderly quit. False when the check or the start failed, with the reason in `whyNot`; a
// program that fails its check is deleted with its signature.
bool launchVerifiedUpgrade(const QString& path, QString* whyNot);

}  // namespace kestal
