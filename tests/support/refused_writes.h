#pragma once
// Writes the system refuses as a full disk, a read-only folder or a file-size limit refuse them, for the
// tests of the program's writers.
#include <sys/resource.h>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace kestal::test {

// While it lives, this process may write no file past `bytes` (as `ulimit -f` sets it), and SIGXFSZ is
// ignored as the program ignores it: a write past the limit fails with EFBIG ("File too large").
class FileSizeLimit {
  public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

// Sets the file-size limit of a child process before it runs its program, with SIGXFSZ back at its
// default, which ends the process: the program itself must ignore it. Only calls that are safe between
// fork and exec (QProcess::setChildProcessModifier).
void limitChildFileSize(qint64 bytes);

// A folder on a filesystem of its own that holds `bytes` in all (a full disk once the test has written
// that much) and can be made read-only. It is mounted in a mount namespace private to the thread that
// runs the tests (made at the first use, and inherited by the programs the tests start), so nothing
// outside the test program sees it. Mounting needs root: isReady() is false and whyNot() says so where
// this machine does not allow it. Unmounted when it goes.
class SmallFilesystem {
  public:
    explicit SmallFilesystem(qint64 bytes);
    // Mounted on `folder`, which exists, hiding what it held.
    SmallFilesystem(const QString& folder, qint64 bytes);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool isReady() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    QString path() const { return path_; }
    QString filePath(const QString& name) const;
    // From here on nothing in it can be written or made: the system answers "Read-only file system".
    bool makeReadOnly();

  private:
    void mount(qint64 bytes);

    QTemporaryDir own_;
    QString path_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace kestal::test
