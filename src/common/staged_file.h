#pragma once
// Files that replace their old version only once the new one is whole on the disk. The bytes go to a
// staging file beside the final name; the staging file is synced to the disk and closed, both results
// checked, before it takes the final name, and the folder is synced after the rename so that the new
// name lasts too. Network shares, quotas and failing disks refuse a write as late as the sync or the
// close (EIO, ENOSPC): such a refusal is told as a refused write is, with the system's reason, the old
// file stays, and no staging file is left. (QSaveFile's commit ignores the sync's result.)
//
// Once the rename is done, a refused sync of the folder is still told; the file under the final name is
// then the new one, whole.
#include <QFile>
#include <QString>
#include <optional>

namespace kestal {

// The file that a write to `path` replaces: `path` itself, or the file a link of that name points to (so
// the link stays a link).
QString replacedFilePath(const QString& path);

// Makes a new, empty staging file beside `finalPath` (a hidden name no user gives), with `permissions`
// (the process's file mode mask applies). Its path, or empty with `error` set.
QString createStagingFile(const QString& finalPath, QFileDevice::Permissions permissions, QString* error);

// Gives the file a writer of its own (the database engine, the print engine, the settings' writer) made
// at `staging`, beside `finalPath`, the name `finalPath`: synced, closed and renamed as above. The
// staging file is removed when that fails.
bool placeStagedFile(const QString& staging, const QString& finalPath, QString* error);

class StagedFile {
  public:
    explicit StagedFile(QString path);
    // A staging file that was not committed is removed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the staging file, refused as QSaveFile refuses (an existing file that is not writable, a
    // folder of that name). It takes the old file's permissions, or `newFilePermissions` for a new file
    // (by default read and write for everyone the file mode mask lets through).
    bool open(std::optional<QFileDevice::Permissions> newFilePermissions = std::nullopt);
    // The same, with `permissions` whatever the old file had.
    bool openWithPermissions(QFileDevice::Permissions permissions);
    // The staging file, unbuffered: a refused write is seen where it happens, with the system's reason.
    QFile& device() { return file_; }
    // Writes every byte, going on after a short write; false once the disk refuses.
    bool write(QByteArrayView bytes);
    // Syncs, closes and renames the staging file into place. False with errorString() when any step
    // is refused or a write was; the old file is then kept (see above for the folder's sync).
    bool commit();
    // Removes the staging file; the old file is kept.
    void cancel();

    // Why the last step failed, in the system's words.
    QString errorString() const;
    // The file that takes the new bytes (see replacedFilePath).
    QString finalPath() const { return finalPath_; }

  private:
    bool openStaging(std::optional<QFileDevice::Permissions> newFilePermissions, bool keepOldPermissions);

    QString path_;
    QString finalPath_;
    QString staging_;
    int descriptor_ = -1;
    QFile file_;
    QString error_;
};

}  // namespace kestal
