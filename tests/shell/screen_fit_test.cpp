// The built program, on the simulated installation, takes a picture of every window of the gallery on a
// screen of a given size: every window fits the screen, with room left for a window frame, also when the
// font setting asks for more than the screen holds.
#include "support/kivo_sim_program.h"
#include "support/socat_pair.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kProcessTimeoutMs = 100000;
// What a window frame's title bar and borders may take around a window.
const QSize kFrameAllowance(16, 40);
constexpr char kInterfaceVersion[] = "KIVO V1.04 RS232 KVCOM";

struct ScreenCase {
    const char* name;
    double fontSize;
    QSize screen;
    bool fontLimited;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenFitTest : public ::testing::TestWithParam<ScreenCase> {
  protected:
    QString homeFile(const QString& name) const { return QDir(home.path()).filePath(name); }

    // Writes what the run needs: the factory project, kestal.ini and the offscreen screen's size.
    bool prepare(const ScreenCase& c) {
        QDir(home.path()).mkpath(QStringLiteral("Data/Backup"));
        if (!QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE),
                         homeFile(QStringLiteral("Data/Backup/lights.mdb"))))
            return false;
        QFile ini(homeFile(QStringLiteral("kestal.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[ComPorts]\n");
        for (int port = 1; port <= 14; ++port) {
            const QString device = port == 1 ? pty.programSide() : homeFile(QStringLiteral("no-port"));
            ini.write(QStringLiteral("COM%1=%2\n").arg(port).arg(device).toUtf8());
        }
        ini.write(QStringLiteral("[Display]\nFontSize=%1\n").arg(c.fontSize).toUtf8());
        ini.close();
        QFile screen(homeFile(QStringLiteral("screen.json")));
        if (!screen.open(QIODevice::WriteOnly))
            return false;
        screen.write(
            QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(c.screen.width())
                .arg(c.screen.height())
                .toUtf8());
        QFile answers(homeFile(QStringLiteral("answers")));
        return answers.open(QIODevice::WriteOnly);
    }

    // Runs the program until it has saved its pictures; its standard error, or empty on a failure.
    QString takePictures() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + homeFile(QStringLiteral("screen.json")));
        environment.insert(QStringLiteral("KESTAL_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("KESTAL_MESSAGE_ANSWERS"), homeFile(QStringLiteral("answers")));
        environment.insert(QStringLiteral("KESTAL_WINDOW_PICTURES"), pictures.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KESTAL_PROGRAM), QStringList());
        if (!process.waitForFinished(kProcessTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            return QString();
        }
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
        return errors;
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir pictures;
    kestal::test::SocatPair pty;
    kestal::test::KivoSimProgram simulator;
};

TEST_P(ScreenFitTest, EveryWindowOfTheGalleryFitsTheScreen) {
    const ScreenCase& c = GetParam();
    ASSERT_TRUE(pty.isReady());
    ASSERT_TRUE(simulator.start(QStringLiteral(KIVO_SIM_PROGRAM), pty.deviceSide()));
    // The interface names itself when asked, so the main window's question of what is connected ends
    // with the answer rather than after its whole wait, each time the gallery shows that window.
    simulator.write("version " + QByteArray(kInterfaceVersion));
    // Commands run in order: once this one has answered, the version is set.
    ASSERT_EQ(simulator.command("dump 0 1").size(), 2);
    ASSERT_TRUE(prepare(c));
    const QString errors = takePictures();
    EXPECT_EQ(errors.contains(QStringLiteral(" points instead.")), c.fontLimited) << errors.toStdString();

    const QSize room = c.screen - kFrameAllowance;
    const QStringList files =
        QDir(pictures.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    EXPECT_GE(files.size(), 40) << "pictures of the whole gallery";
    QStringList tooLarge;
    for (const QString& file : files) {
        const QSize size = QImageReader(QDir(pictures.path()).filePath(file)).size();
        if (size.width() > room.width() || size.height() > room.height())
            tooLarge.append(QStringLiteral("%1 %2 x %3").arg(file).arg(size.width()).arg(size.height()));
    }
    EXPECT_EQ(tooLarge, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFitTest,
    ::testing::Values(
        // A larger font than the screen holds: the text is made smaller.
        ScreenCase{"TwelvePointsOn1280x1024", 12, QSize(1280, 1024), true},
        // A screen smaller than the design's largest window: those windows scroll their content.
        ScreenCase{"DesignSizeOn800x600", 8, QSize(800, 600), false}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
