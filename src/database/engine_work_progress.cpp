#include "engine_work_progress.h"

#include "common/clock.h"
#include "common/work_progress.h"

#include <sqlite3.h>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlDriver>

namespace kestal {

namespace {

// How many of the engine's steps pass between two looks at the clock while it works.
constexpr int kStepsBetweenLooks = 20000;
// How often a shown progress window is repainted.
constexpr qint64 kRepaintEveryMs = 100;
// The steps of a bar that shows how far the work has come.
constexpr int kBarSteps = 1000;

sqlite3* engineHandle(QSqlDatabase& database) {
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

EngineWorkProgress::EngineWorkProgress(QSqlDatabase& database, QString text)
    : engine_(engineHandle(database)), text_(std::move(text)), started_(clock().nowMs()) {
    if (!engine_ || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        engine_ = nullptr;
    else
        sqlite3_progress_handler(engine_, kStepsBetweenLooks, &EngineWorkProgress::look, this);
}

EngineWorkProgress::~EngineWorkProgress() {
    if (engine_)
        sqlite3_progress_handler(engine_, 0, nullptr, nullptr);
}

int EngineWorkProgress::look(void* context) {
    static_cast<EngineWorkProgress*>(context)->onStep();
    return 0;  // the work goes on
}

void EngineWorkProgress::setDone(qint64 done, qint64 total) {
    done_ = done;
    total_ = total;
    if (engine_)
        onStep();
}

void EngineWorkProgress::onStep() {
    const qint64 now = clock().nowMs();
    if (!progress_) {
        if (now - started_ < kEngineWorkProgressAfterMs)
            return;
        progress_ = std::make_unique<WorkProgress>(text_, 0, 0);
        repainted_ = now;
        showDone();
        return;
    }
    if (now - repainted_ >= kRepaintEveryMs) {
        repainted_ = now;
        showDone();
        progress_->stillWorking();
    }
}

void EngineWorkProgress::showDone() {
    if (total_ <= 0)
        return;
    progress_->setSteps(kBarSteps);
    progress_->setDone(static_cast<int>(std::min(done_, total_) * kBarSteps / total_));
}

}  // namespace kestal
