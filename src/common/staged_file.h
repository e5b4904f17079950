#pragma once
// Files that replace their old version only once the new one is whole on the disk. The bytes go to a
// staging file beside the final name; the staging file is synced to the disk and closed, both results
// checked, before it takes the final name, and the folder is synced after the rename so that the new
// name lasts too. Network shares, quotas and failing disks refuse a write as late as the sync or the
// close (EIO, ENOSPC): such a refusal is told as a refused write is, with the system's reason, the old
// file stays, and no staging file is left. (QSaveFile's commit ignores the sync's result.)
//
// Once the rename is done, a refused sync of the folder is still told, as what it is: the file under the
// final name is then the new one, whole, but the new name may not outlast a power loss.
//
// A staging name is ".<final name>.<process id>-<tag>.partial", the final name shortened and hashed when
// the whole would pass the file system's name limit. A program killed while writing leaves its staging
// file; the next write to the same name, and the start of the program in the folders it writes, remove
// those whose writer no longer runs.
#include <QFile>
#include <QString>
#include <optional>
#include <utility>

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
// `inPlace` (when given) tells whether the file took its final name: a false result is then the folder's
// refused sync only.
bool placeStagedFile(const QString& staging, const QString& finalPath, QString* error,
                     bool* inPlace = nullptr);

// The words for a file that took its name but whose folder the system refused to sync (`reason`).
QString unassuredFileText(const QString& path, const QString& reason);

// How the writing of a file through a staging file ended, for its writer to say: not written (the old
// file kept), written, or written but not assured to outlast a power loss (only the folder's sync was
// refused after the rename), which is said as what it is and never as a failed write.
class FilePlacement {
  public:
    static FilePlacement written(QString path) { return {std::move(path), true, {}}; }
    static FilePlacement notWritten(QString path, QString reason) {
        return {std::move(path), false, std::move(reason)};
    }
    // Written, but the system refused to sync its folder for `reason`.
    static FilePlacement unassured(QString path, QString reason) {
        return {std::move(path), true, std::move(reason)};
    }

    // The new file is under its name, whole (also when it is not assured).
    bool isInPlace() const { return inPlace_; }
    explicit operator bool() const { return inPlace_; }
    bool isUnassured() const { return inPlace_ && !reason_.isEmpty(); }
    // Why it was not written, or why its folder's sync was refused, in the system's words.
    const QString& reason() const { return reason_; }
    // The words for an unassured file (unassuredFileText); empty for any other end.
    QString warning() const { return isUnassured() ? unassuredFileText(path_, reason_) : QString(); }
    const QString& path() const { return path_; }

  private:
    FilePlacement(QString path, bool inPlace, QString reason)
        : path_(std::move(path)), reason_(std::move(reason)), inPlace_(inPlace) {}

    QString path_;
    QString reason_;
    bool inPlace_ = false;
};

// placeStagedFile, told as a placement of `shownPath` (the name its writer gives the file; `finalPath`
// when empty).
FilePlacement placeStaged(const QString& staging, const QString& finalPath, const QString& shownPath = {});

// How the final name of `finalPath` stands in its staging names.
QString stagingNameStem(const QString& finalPath);
// Removes the staging files beside `finalPath` that writers of that name left when they were ended: only
// names of the staging pattern, whose process no longer runs and which were last written before this
// program started.
void removeAbandonedStagingFiles(const QString& finalPath);
// The same for every final name in `folder`.
void removeAbandonedStagingFilesIn(const QString& folder);

class StagedFile;

// Writes `bytes` as the whole new file `path` through a staging file (StagedFile::open's permissions).
FilePlacement writeStagedFile(const QString& path, QByteArrayView bytes,
                              std::optional<QFileDevice::Permissions> newFilePermissions = std::nullopt);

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
    // is refused or a write was; the old file is then kept, unless isInPlace() (the folder's sync).
    bool commit();
    // Whether the last commit gave the new file its final name (true also when only the folder's sync
    // was then refused).
    bool isInPlace() const { return inPlace_; }
    // commit(), told as a placement of the path the file was made for.
    FilePlacement place();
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
    bool inPlace_ = false;
};

}  // namespace kestal
