#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sonaux {

// The folder that holds every named object of one user (or of one group, when the listener runs under
// another account). Other accounts can neither read the objects nor take their names first; objects are
// owner-only (0600, or 0660 for the group) and never inherited by child programs.
class ObjectFolder {
  public:
    ObjectFolder() = default;
    ~ObjectFolder();
    ObjectFolder(const ObjectFolder&) = delete;
    ObjectFolder& operator=(const ObjectFolder&) = delete;

    // Creates the folder when missing, checks its owner and access, and opens the guard file `guardName`.
    int open(const std::string& path, std::optional<gid_t> group, const std::string& guardName);
    bool isOpen() const { return dirFd_ >= 0; }
    void close();
    // In a child made by fork: drops the inherited descriptors and touches no name.
    void forgetInChild();

    // Creates `name`; EEXIST when it exists already. The file has the folder's owner and access mode.
    int createExclusive(const std::string& name, int& fd);
    // Opens an existing regular file and checks that it belongs to this user (or the group).
    int openExisting(const std::string& name, int flags, int& fd);
    // Removes `name` only while it still names the file open as `fd`.
    void removeIfSame(const std::string& name, int fd);
    void remove(const std::string& name);
    // Links `from`, made as the file open as `fd`, under `to`. Checked on the file the new name names: a
    // file another process put under `from` meanwhile is withdrawn, never left under `to` (ENOENT, as
    // the file open as `fd` no longer has the name).
    int linkOpenFile(const std::string& from, int fd, const std::string& to);
    // The names of the folder's files.
    std::vector<std::string> list() const;

    // One creation, opening, closing or removal of a name at a time, across all processes.
    void lockGuard();
    void unlockGuard();
    // Around fork no thread of this process may be inside the guard.
    void lockForFork() { guardMutex_.lock(); }
    void unlockAfterFork() { guardMutex_.unlock(); }

  private:
    int checkOwner(int fd, bool folder) const;
    int makeFolder(const std::string& path);
    int makeFolderInPlace(const std::string& path);
    int setFolderAccess(const std::string& path);
    int openGuard(const std::string& guardName);

    int dirFd_ = -1;
    int guardFd_ = -1;
    std::optional<gid_t> group_;
    std::mutex guardMutex_;
};

class FolderGuard {
  public:
    explicit FolderGuard(ObjectFolder& folder) : folder_(folder) { folder_.lockGuard(); }
    ~FolderGuard() { folder_.unlockGuard(); }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

  private:
    ObjectFolder& folder_;
};

}  // namespace sonaux
