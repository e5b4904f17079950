// The window pictures of every window (KESTAL_WINDOW_PICTURES) as one run: its exit status tells whether
// every picture was written, and a picture in place whose folder's sync the system refused counts as
// written, said as what it is.
#include "main_window_fixture.h"
#include "program_subsystems.h"
#include "support/failing_sync.h"
#include "window_pictures.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace kestal;

namespace {

class WindowPicturesRunTest : public test::MainWindowFixture {
  protected:
    WindowPicturesRunTest() {
        registerProgramSubsystems();
        env.clock.setGraceMs(1);
    }

    // The run's exit status, and what it said on standard error.
    std::pair<int, QString> run(const QString& folder) {
        QTemporaryDir said;
        const QString path = QDir(said.path()).filePath(QStringLiteral("stderr"));
        std::fflush(stderr);
        const int kept = ::dup(STDERR_FILENO);
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
        ::dup2(::fileno(file), STDERR_FILENO);
        const int status = saveWindowPictures(folder);
        std::fflush(stderr);
        ::dup2(kept, STDERR_FILENO);
        ::close(kept);
        std::fclose(file);
        QFile text(path);
        text.open(QIODevice::ReadOnly);
        return {status, QString::fromLocal8Bit(text.readAll())};
    }

    test::SimulatedCable cable;
};

TEST_F(WindowPicturesRunTest, PicturesWhoseFolderSyncIsRefusedAreAllWrittenAndTheRunSucceeds) {
    ASSERT_NE(loadMainWindow(), nullptr);
    QTemporaryDir whole;
    const auto [status, said] = run(whole.path());
    EXPECT_EQ(status, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("not assured"))) << said.toStdString();
    const QStringList pictures = QDir(whole.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_GT(pictures.size(), 40);

    QTemporaryDir unassured;
    std::pair<int, QString> refused;
    {
        const test::FailingSync disk({test::RefusedCall::Sync, 1, EIO}, unassured.path(),
                                     test::kTheFolderItself);
        refused = run(unassured.path());
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(refused.first, 0) << refused.second.toStdString();
    EXPECT_EQ(refused.second.split(u'\n').filter(QStringLiteral("not assured")),
              QStringList{
                  QStringLiteral("KIVO_narrow: ") +
                  test::unassuredWords(QDir(unassured.path()).filePath(QStringLiteral("KIVO_narrow.png")))});
    EXPECT_EQ(QDir(unassured.path()).entryList(QDir::Files | QDir::Hidden), pictures);
}

}  // namespace
