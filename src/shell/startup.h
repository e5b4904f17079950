#pragma once
// The program's start: the program-wide flags, the self-upgrade and the developer mode when asked, one
// running program per user, the splash, the project database checked and brought up to date, the one
// link to the installation chosen, the main window (or the reception desk in its place).
#include "startup_seams.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kestal {

class SingleInstanceLock;

// The program ends with a status that tells a failure apart from a normal end.
inline constexpr int kExitFailure = 1;

struct StartupResult {
    // True: the program runs on window events from here; false: it ends with exitStatus.
    bool runEventLoop = false;
    int exitStatus = 0;
};

class StartUp {
  public:
    // `arguments` without the program's own name; `programFileName` is the executable's file name.
    StartUp(QStringList arguments, QString programFileName, StartupSeams seams);
    ~StartUp();

    StartupResult run();

  private:
    void setProgramFlags();
    bool takeInstanceLock();
    bool openProjectDatabase(const QString& projectPath);
    // Removes the staging files that killed writes left in the folders the program writes.
    static void removeAbandonedStagingFilesAtStart();
    void chooseLink();
    void showReceptionDeskWhenConfigured();
    StartupResult endedByQuit() const;

    QStringList arguments_;
    QString programFileName_;
    StartupSeams seams_;
    // Held while the program runs.
    std::unique_ptr<SingleInstanceLock> instanceLock_;
};

}  // namespace kestal
