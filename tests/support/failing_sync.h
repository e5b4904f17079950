#pragma once
// A sync, close or rename the disk refuses late, as network shares, quotas and failing disks do (EIO,
// ENOSPC), for the tests of the program's writers: the real system calls of the program and of Qt are met by
// a small library (failing_sync_shim.cpp) that fails the chosen one. A test program links
// kestal_failing_sync; a program a test starts takes it through its environment.
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

extern "C" {
void kestalFailingSyncArm(int call, int nth, int error, const char* namePart, const char* folder);
void kestalFailingSyncDisarm();
int kestalFailingSyncSeen();
int kestalFailingSyncFailed();
const char* kestalFailingSyncLibrary();
}

namespace kestal::test {

enum class RefusedCall { Sync, Close, Rename };

// One way the disk refuses: the `nth` sync (fsync or fdatasync) or close of a file directly in the
// folder, or of the folder itself, or the `nth` rename of a file directly in it, fails with `error`.
struct LateRefusal {
    RefusedCall call;
    int nth;
    int error;
};

inline const char* callName(RefusedCall call) {
    switch (call) {
        case RefusedCall::Sync:
            return "sync";
        case RefusedCall::Close:
            return "close";
        case RefusedCall::Rename:
            break;
    }
    return "rename";
}

// The first sync or close of the file being written refused, as EIO or ENOSPC: what every writer must
// tell. (The second sync is its folder's, after the rename.)
inline constexpr std::array<LateRefusal, 4> kFileRefusals{{{RefusedCall::Sync, 1, EIO},
                                                           {RefusedCall::Sync, 1, ENOSPC},
                                                           {RefusedCall::Close, 1, EIO},
                                                           {RefusedCall::Close, 1, ENOSPC}}};

inline std::string describe(const LateRefusal& refusal) {
    return std::string(callName(refusal.call)) + " " + std::to_string(refusal.nth) +
           " refused: " + std::strerror(refusal.error);
}

// The name part that picks the folder itself and none of its files.
inline const QString kTheFolderItself = QStringLiteral("/");

// While it lives, the refusal holds in this process for the files directly in `folder` (only those whose
// name holds `namePart`, when one is given) and for the folder itself (when none is).
class FailingSync {
  public:
    FailingSync(const LateRefusal& refusal, const QString& folder, const QString& namePart = {}) {
        kestalFailingSyncArm(int(refusal.call), refusal.nth, refusal.error,
                             QFile::encodeName(namePart).constData(),
                             QFile::encodeName(QFileInfo(folder).canonicalFilePath()).constData());
    }
    ~FailingSync() { kestalFailingSyncDisarm(); }
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;

    // Whether the refusal was met: a test that never reached it proves nothing.
    bool refused() const { return kestalFailingSyncFailed() > 0; }
    // How many calls of the refused kind met the rule so far (with an `nth` never reached: how many a
    // writer makes, so that a test can refuse its last).
    int seen() const { return kestalFailingSyncSeen(); }
};

// The words every writer gives for a file that took its name, `path`, when the system then refused to
// sync its folder with `error`.
inline QString unassuredWords(const QString& path, int error = EIO) {
    return QStringLiteral(
               "The file %1 is written, but its safety on a power loss is not assured: the system "
               "refused to sync its folder (%2).")
        .arg(path, qt_error_string(error));
}

// The variables that give a program started with them the same refusal (the library preloaded).
inline QHash<QString, QString> refusalInChild(const LateRefusal& refusal, const QString& folder,
                                              const QString& namePart = {}) {
    const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
    return {
        {QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(kestalFailingSyncLibrary())},
        {QStringLiteral("KESTAL_FAILING_SYNC"), QStringLiteral("%1:%2:%3:%4:%5")
                                                    .arg(QLatin1String(callName(refusal.call)))
                                                    .arg(refusal.nth)
                                                    .arg(refusal.error)
                                                    .arg(namePart, QFileInfo(folder).canonicalFilePath())},
        // A preloaded library ahead of the address sanitizer's own is no fault of the program.
        {QStringLiteral("ASAN_OPTIONS"),
         (sanitizer.isEmpty() ? QString() : sanitizer + u':') + QStringLiteral("verify_asan_link_order=0")},
    };
}

inline void refuseInChild(QProcessEnvironment& environment, const LateRefusal& refusal, const QString& folder,
                          const QString& namePart = {}) {
    const QHash<QString, QString> variables = refusalInChild(refusal, folder, namePart);
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
}

}  // namespace kestal::test
