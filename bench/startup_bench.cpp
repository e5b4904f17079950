// Time from the program's start to its main window shown, on the default project database with no
// interface attached (no USB-HID interface or cable, no bridge, no COM port): the built program as a
// process (until it ends right after its start-up), and the start-up sequence in process.
#include "bench_main.h"
#include "common/settings.h"
#include "common/window_registry.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "program_exit.h"
#include "startup.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestal;

namespace {

constexpr int kProcessTimeoutMs = 60000;

// A program folder holding the factory project as its default database, every COM port pointing at
// nothing; a runtime folder of its own for the instance lock.
struct ProgramFolder {
    ProgramFolder() {
        QDir(home.path()).mkpath(QStringLiteral("Data"));
        QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), file(QStringLiteral("Data/lights.mdb")));
        QFile::setPermissions(file(QStringLiteral("Data/lights.mdb")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile ini(file(QStringLiteral("kestal.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write("[ComPorts]\n");
            for (int port = 1; port <= kMaxCommPort; ++port)
                ini.write(
                    QStringLiteral("COM%1=%2\n").arg(port).arg(file(QStringLiteral("no-port"))).toUtf8());
            // A project that finds its bridge by discovery asks only this machine.
            ini.write("[Bridge]\nDiscoveryAddress=127.0.0.1\n");
        }
        QFile(file(QStringLiteral("answers"))).open(QIODevice::WriteOnly);
    }
    QString file(const QString& name) const { return QDir(home.path()).filePath(name); }

    QTemporaryDir home;
    QTemporaryDir runtime;
};

void BM_ProgramStartToMainWindow(benchmark::State& state) {
    ProgramFolder folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTAL_HOME"), folder.home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.runtime.path());
    environment.insert(QStringLiteral("KESTAL_MESSAGE_ANSWERS"), folder.file(QStringLiteral("answers")));
    environment.insert(QStringLiteral("KESTAL_EXIT_AFTER_STARTUP"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(KESTAL_PROGRAM), {});
        if (!process.waitForFinished(kProcessTimeoutMs) || process.exitCode() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ProgramStartToMainWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StartupSequenceToMainWindow(benchmark::State& state) {
    ProgramFolder folder;
    qputenv(kProgramFolderVariable, folder.home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", folder.runtime.path().toLocal8Bit());
    for (auto _ : state) {
        resetLinkState();
        programExit().reset();
        StartupSeams seams = defaultStartupSeams();
        QElapsedTimer timer;
        const auto show = seams.showMainWindow;
        qint64 shownNs = 0;
        seams.showMainWindow = [&] {
            show();
            shownNs = timer.nsecsElapsed();
        };
        timer.start();
        StartUp startUp({}, QStringLiteral("Kivo Zodazivu"), seams);
        if (!startUp.run().runEventLoop) {
            state.SkipWithError("the start-up ended");
            return;
        }
        state.SetIterationTime(double(shownNs) / 1e9);
        state.PauseTiming();
        stopReceiveTimer();
        for (QWidget* window : WindowRegistry::loadedWindows())
            WindowRegistry::unload(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    qunsetenv(kProgramFolderVariable);
}
BENCHMARK(BM_StartupSequenceToMainWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

// The windows of the start-up need an application object, on the offscreen platform.
KESTAL_BENCHMARK_MAIN(QApplication)
