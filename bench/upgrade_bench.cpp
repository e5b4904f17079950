// Opening a 1 GB project of an older release as File > Open does (the file's test, with the check for
// damage, then the upgrade): 95,005 rooms of 11 KB each whose comments are MEMO, with an index of the
// user's over them and the room options still to be made long text. The upgrade rewrites the rooms once,
// and must show its progress window within a second of its start and keep it painted, and leave the file
// no larger than 1.2 times what it was. Figures (seconds, MB) are the counters; the file is made once in a
// temporary folder, which needs about 4 GB free, and removed at the end.
#include "bench_main.h"
#include "bench_project.h"
#include "common/settings.h"
#include "database/project_open.h"
#include "database/schema_check.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStorageInfo>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <string>

using namespace kestal;

namespace {

constexpr int kRooms = 95005;
constexpr int kCommentBytes = 11200;  // as hex text: half as many random bytes
constexpr qint64 kFreeBytesNeeded = qint64(4) << 30;
constexpr double kMegabyte = 1 << 20;

// The older project, made once: the oldest shape of the room table, with MEMO comments. The settings'
// program folder is a temporary one.
bench::BenchProject& olderProject() {
    static const QTemporaryDir home;
    static const bool homeSet = qputenv(kProgramFolderVariable, home.path().toLocal8Bit());
    (void)homeSet;
    static bench::BenchProject project([](QSqlDatabase& database) {
        QSqlQuery query(database);
        query.exec(QStringLiteral("DROP TABLE Rooms"));
        query.exec(
            QStringLiteral("CREATE TABLE Rooms (RoomNumber INTEGER, RoomName VARCHAR(50), PowerUp "
                           "VARCHAR(16), comment MEMO, "
                           "Options VARCHAR(255), dimvals1 VARCHAR(16), Channel1Description VARCHAR(50))"));
        query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                  "%1) INSERT INTO Rooms "
                                  "SELECT i % 1024, 'Room ' || i, '5555555555555555', 'N' || "
                                  "hex(randomblob(%2)), ' ' || (i % 7), "
                                  "' DDDDDDDDDDDDDD', 'Lamp' FROM n")
                       .arg(kRooms)
                       .arg(kCommentBytes / 2));
        query.exec(QStringLiteral("CREATE INDEX PrimaryKey ON Rooms (RoomNumber)"));
        query.exec(QStringLiteral("CREATE INDEX roomsByComment ON Rooms (substr(comment, 1, 16))"));
    });
    return project;
}

// Bytes this process has written to storage so far (journal and file alike).
qint64 bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = 0;
    while (io >> key >> value) {
        if (key == "write_bytes:")
            return value;
    }
    return -1;
}

// When each progress window was first seen, and the longest time a shown window went without events
// (unpainted), watched through a timer that runs whenever the work lets events run.
class WindowTimes {
  public:
    explicit WindowTimes(const QElapsedTimer& clock) : clock_(clock) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    qint64 firstSeenMs(const QString& label) const { return firstSeen_.value(label, -1); }
    qint64 longestUnpaintedMs() const { return longest_; }

  private:
    void look() {
        const qint64 now = clock_.elapsed();
        QProgressDialog* shown = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            shown = dialog;
            if (!firstSeen_.contains(dialog->labelText()))
                firstSeen_.insert(dialog->labelText(), now);
        }
        // Only the time one window went unpainted counts, not the time between two windows.
        const QString label = shown ? shown->labelText() : QString();
        if (shown && shown == lastShown_ && label == lastLabel_)
            longest_ = std::max(longest_, now - lastLook_);
        lastShown_ = shown;
        lastLabel_ = label;
        lastLook_ = now;
    }

    const QElapsedTimer& clock_;
    QTimer timer_;
    QHash<QString, qint64> firstSeen_;
    QProgressDialog* lastShown_ = nullptr;
    QString lastLabel_;
    qint64 lastLook_ = 0;
    qint64 longest_ = 0;
};

void openLargeOlderProject(benchmark::State& state) {
    if (QStorageInfo(olderProject().dir.path()).bytesAvailable() < kFreeBytesNeeded) {
        state.SkipWithError("less than 4 GB free for the 1 GB project");
        return;
    }
    const QString older = olderProject().path();
    const QString file = olderProject().dir.filePath(QStringLiteral("opened.kvd"));
    const qint64 before = QFileInfo(older).size();
    qint64 after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        QFile::copy(older, file);
        const qint64 writtenBefore = bytesWritten();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        WindowTimes windows(clock);
        const bool checked = checkProjectFile(file).usable();
        const qint64 upgradeStart = clock.elapsed();
        const bool upgraded = checked && ensureDatabaseSchema(file, DamageCheck::DoneByCaller).completed;
        const qint64 end = clock.elapsed();

        state.PauseTiming();
        if (!upgraded) {
            state.SkipWithError("the older project was refused");
            break;
        }
        after = QFileInfo(file).size();
        const QString checking = QStringLiteral("Checking the project file '%1' for damage...").arg(file);
        state.counters["check s"] = upgradeStart / 1e3;
        state.counters["check window s"] = windows.firstSeenMs(checking) / 1e3;
        state.counters["upgrade s"] = (end - upgradeStart) / 1e3;
        const qint64 upgradeWindow = windows.firstSeenMs(kUpgradeProgressText);
        state.counters["upgrade window after s"] =
            upgradeWindow < 0 ? -1 : (upgradeWindow - upgradeStart) / 1e3;
        state.counters["longest unpainted s"] = windows.longestUnpaintedMs() / 1e3;
        state.counters["written MB"] = (bytesWritten() - writtenBefore) / kMegabyte;
        state.ResumeTiming();
    }
    state.counters["file MB before"] = before / kMegabyte;
    state.counters["file MB after"] = after / kMegabyte;
    state.counters["after/before"] = before > 0 ? double(after) / double(before) : 0;
    QFile::remove(file);
}
BENCHMARK(openLargeOlderProject)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

KESTAL_BENCHMARK_MAIN(QApplication)
