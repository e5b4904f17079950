#pragma once
// A progress window for long work of the database engine on one open database, shown once the work has
// run kEngineWorkProgressAfterMs and repainted while the engine works (it looks at the program's clock
// between the engine's steps), in the program's windows only (never in a tool without them): work that
// takes longer than a second shows it within that second. The damage check and the upgrade of a project
// show theirs this way.
#include <QString>
#include <QtGlobal>
#include <memory>

class QSqlDatabase;
struct sqlite3;

namespace kestal {

class WorkProgress;

// After this long a piece of the engine's work shows that it is working: the window takes a look between
// the engine's steps to come up, and is up before the second has passed.
inline constexpr qint64 kEngineWorkProgressAfterMs = 800;

class EngineWorkProgress {
  public:
    // The window, once shown, says `text` over its bar.
    EngineWorkProgress(QSqlDatabase& database, QString text);
    ~EngineWorkProgress();
    EngineWorkProgress(const EngineWorkProgress&) = delete;
    EngineWorkProgress& operator=(const EngineWorkProgress&) = delete;

    // How far the work has come, where it can tell: `done` of `total` (a bar that moves instead of a
    // busy one).
    void setDone(qint64 done, qint64 total);

  private:
    static int look(void* context);
    void onStep();
    void showDone();

    sqlite3* engine_;
    QString text_;
    qint64 started_;
    qint64 repainted_ = 0;
    qint64 done_ = 0;
    qint64 total_ = 0;
    std::unique_ptr<WorkProgress> progress_;
};

}  // namespace kestal
