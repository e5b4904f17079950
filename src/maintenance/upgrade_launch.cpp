/*
 * Builds the upgrade program's address and failure text, and carries a stored download through its
 * last steps. makeExecutable() has to succeed before launchVerifiedUpgrade(), which verifies,
 * saves, closes the link, starts the new program and only then asks this one to quit.
 */
#include "upgrade_launch.h"

#include "common/pending_edits.h"
#include "common/settings.h"
#include "link/link_hooks.h"
#include "link/link_shutdown.h"
#include "signature_check.h"
#include "web_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace kestal {

QString upgradeProgramUrl() {
    return webServerUrl() + kUpgradeFolderPath + u'/' + kUpgradeServerFileName;
}

QString upgradeFailedText(const QString& reason) {
    const QString text = QStringLiteral("Upgrade failed");
    // The reasons come without a full stop: "the file cannot be read" gives "Upgrade failed: the
    // file cannot be read."
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason + u'.';
}

void removeDownloadedProgram(const QString& name) {
    const QString path = programPath(name);
    QFile::remove(path);
    QFile::remove(signaturePathOf(path));
}

bool makeExecutable(const QString& path, QString* whyNot) {
    if (QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther))
        return true;
    *whyNot = QStringLiteral("the downloaded program could not be made executable");
    return false;
}

bool launchVerifiedUpgrade(const QString& path, QString* whyNot) {
    if (const SignatureStatus status = verifySignedFile(path); status != SignatureStatus::Verified) {
        *whyNot = signatureStatusText(status);
        // A refused program does not stay in the folder, where it could be started later.
        QFile::remove(path);
        QFile::remove(signaturePathOf(path));
        return false;
    }
    // What was typed reaches the project before the link closes and the program ends.
    submitAllPendingEdits();
    closeOpenLink();
    // Detached, the new program outlives this one; it gets its own folder as the working
    // directory.
    if (!QProcess::startDetached(path, {kUpgradeArgument}, QFileInfo(path).path())) {
        *whyNot = QStringLiteral("the downloaded program could not be started");
        return false;
    }
    // Reached only after a successful start, so a failed one leaves this program running.
    callHook(linkHooks().quitProgram);
    return true;
}

}  // namespace kestal
