#pragma once
// One running program per user: a lock file in the user's runtime folder, held while the program
// runs. A lock left by a program that is no longer running is taken over.
#include <QLockFile>
#include <QString>

namespace kestal {

class SingleInstanceLock {
  public:
    // "Kivo Zodazivu.lock" in the user's runtime folder.
    static QString defaultPath();

    explicit SingleInstanceLock(const QString& path = defaultPath());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock; false when another running program holds it. A lock that cannot be made at all
    // (no runtime folder to write in) tells nothing about other programs: it counts as taken.
    bool tryLock();
    bool isLocked() const { return lock_.isLocked(); }

  private:
    QLockFile lock_;
};

}  // namespace kestal
