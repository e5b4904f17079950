/*
 * Replaces the installed program with a downloaded one by renaming files, and tells the user the
 * outcome in a message box. A run passes an access test and a check of the upgrade file before it
 * renames anything; then the present program moves to its previous name and the upgrade takes the
 * program's name. System error numbers are reduced to the three numbers the failure message knows.
 * The access test and the rename are called through replaceable members.
 */
#include "upgrade_swap.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "program_files.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

namespace kestal {

namespace {

// The run-time error numbers and texts of the swap's message.
constexpr int kFileNotFound = 53;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccessError = 75;

const char* errorDescription(int number) {
    switch (number) {
        case kFileNotFound:
            return "File not found";
        case kPermissionDenied:
            return "Permission denied";
        default:
            return "Path/File access error";
    }
}

// Codes not listed fall to 75, so the EIO that run() sets for a bad result is shown as "Path/File
// access error".
int errorNumberOf(int systemError) {
    switch (systemError) {
        case ENOENT:
            return kFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return kPermissionDenied;
        default:
            return kPathFileAccessError;
    }
}

// errno is read within the same expression as the rename, before the encoded names are freed, so
// that their clean-up cannot overwrite it.
int renameReplacing(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0
                                                                                                    : errno;
}

// A file that exists as a name in the folder, a dangling link included.
bool nameExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The upgrade must be the program itself: a regular executable file, not a link to one.
bool isRegularExecutable(const QString& path) {
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile() && info.isExecutable();
}

}  // namespace

bool canReplaceProgram(const QString& folder, const QString& programFile) {
    if (!QFileInfo(folder).isDir())
        return false;
    // A rename changes the folder's entries, so write and search rights on the folder itself are
    // needed; a program file that does not exist yet does not fail the test after this one.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return false;
    return !QFileInfo::exists(programFile) || ::access(QFile::encodeName(programFile).constData(), W_OK) == 0;
}

UpgradeSwap::UpgradeSwap(QString programFolder)
    : renameFile(renameReplacing), folder_(std::move(programFolder)) {}

QString UpgradeSwap::path(const QString& name) const {
    return QDir(folder_).filePath(name);
}

void UpgradeSwap::reportFailure(int errorNumber) const {
    showMessage(QStringLiteral("Error: ") + spacedNumber(qint64(errorNumber)) + QStringLiteral(" '") +
                    QLatin1String(errorDescription(errorNumber)) + QStringLiteral("'"),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

SwapOutcome UpgradeSwap::run(const QString& upgradeName) {
    const QString program = path(kProgramFileName);
    const QString previous = path(kPreviousProgramFileName);
    const QString upgrade = path(upgradeName);
    if (!accessCheck(folder_, program)) {
        showMessage(QStringLiteral("Must be run as Administrator to upgrade version."), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Require Admin"));
        return SwapOutcome::NoAccess;
    }
    if (!isRegularExecutable(upgrade)) {
        // A name that exists but is no regular executable gives 75, a missing one 53.
        reportFailure(nameExists(upgrade) ? kPathFileAccessError : kFileNotFound);
        return SwapOutcome::Failed;
    }
    // The program steps aside as the previous program (replacing an older one), then the upgrade
    // takes its name; a failure of the second step puts the program back.
    const bool hadProgram = nameExists(program);
    if (hadProgram) {
        if (const int error = renameFile(program, previous)) {
            reportFailure(errorNumberOf(error));
            return SwapOutcome::Failed;
        }
    }
    int error = renameFile(upgrade, program);
    // The file is tested again under its final name, since it may have changed after the first
    // test. One that fails goes back to its upgrade name, and EIO leads into the restoring branch
    // below.
    if (!error && !isRegularExecutable(program)) {
        renameFile(program, upgrade);
        error = EIO;
    }
    if (error) {
        // With no program at the start there is nothing to put back, and a previous program
        // already in the folder keeps its name.
        if (hadProgram)
            renameFile(previous, program);
        reportFailure(errorNumberOf(error));
        return SwapOutcome::Failed;
    }
    showMessage(QStringLiteral("The program has been updated."), MessageButtons::Ok, MessageIcon::Information,
                QStringLiteral("Info"));
    return SwapOutcome::Updated;
}

}  // namespace kestal
