/*
 * Runs Downloader against the local web server of WebFixture and checks what it reports and what
 * it leaves in the program folder. The fixture connects both signals in its constructor and
 * appends their arguments to two lists, so a test serves its bodies, starts reads, lets the event
 * loop run and then compares the lists with the folder. Reads are told apart by property name,
 * since reads running side by side may complete in another order than they were started.
 */
#include "downloader.h"
#include "web_fixture.h"

namespace kestal::test {
namespace {

struct Completion {
    QString target;
    QString fileName;
    QString propertyName;
    QByteArray data;  // the file's content while the completion ran
};

struct Progress {
    QString target;
    QString propertyName;
    qint64 read;
    qint64 expected;
    int status;
};

class DownloaderTest : public WebFixture {
  protected:
    DownloaderTest() {
        QObject::connect(&downloader, &Downloader::DownloadComplete,
                         [this](const QString& target, const QString& fileName, const QString& name) {
                             // The file is read inside the slot, because a receiver may move it
                             // afterwards and the name's next read removes it. Qt calls slots in
                             // the order of their connection, so this one still finds the file
                             // before a slot that a test connects later renames it.
                             completions.append({target, fileName, name, readFile(fileName)});
                         });
        QObject::connect(
            &downloader, &Downloader::DownloadProgress,
            [this](const QString& target, const QString& name, qint64 read, qint64 expected, int status) {
                progress.append({target, name, read, expected, status});
            });
    }

    QString url(const QString& name) const { return server.baseUrl() + QStringLiteral("/software/") + name; }
    void waitForCompletions(int count) {
        // A surplus completion also satisfies the condition, so tests that need an exact number
        // assert the size after the wait.
        waitFor([this, count] { return completions.size() >= count; }, 10 * kDownloadStallMs);
    }

    Downloader downloader;
    QList<Completion> completions;
    QList<Progress> progress;
};

TEST_F(DownloaderTest, ReadsSideBySideIntoTemporaryFilesOfTheFolder) {
    HttpResponse slow;
    slow.body = QByteArray(10000, 'a');
    // 10000 bytes in pieces of 2500 make four pieces, enough for the more than three progress
    // reports expected below.
    slow.chunkBytes = 2500;
    server.serve(QStringLiteral("/software/a.bin"), slow);
    server.serve(QStringLiteral("/software/b.bin"), QByteArray("bee"));

    ASSERT_TRUE(downloader.Start(url(QStringLiteral("a.bin")), kReadAlwaysFromNetwork, QStringLiteral("A")));
    ASSERT_TRUE(downloader.Start(url(QStringLiteral("b.bin")), kReadAlwaysFromNetwork, QStringLiteral("B")));
    waitForCompletions(2);

    ASSERT_EQ(completions.size(), 2);
    for (const Completion& done : completions) {
        EXPECT_EQ(QFileInfo(done.fileName).path(), env.programFolder.path());
        // Either read may complete first, so the expected body and address follow from the
        // property name, not from the position in the list.
        EXPECT_EQ(done.data, done.propertyName == QStringLiteral("A") ? slow.body : QByteArray("bee"));
        EXPECT_EQ(done.target, url(done.propertyName == QStringLiteral("A") ? QStringLiteral("a.bin")
                                                                            : QStringLiteral("b.bin")));
    }
    const Progress& last = progress.last();
    EXPECT_EQ(last.status, 200);
    EXPECT_EQ(last.read, last.expected);
    EXPECT_GT(progress.size(), 3);
}

TEST_F(DownloaderTest, TheReceiverMovesTheFileOrItIsRemovedAtTheNameNextRead) {
    server.serve(QStringLiteral("/software/a.bin"), QByteArray("data"));
    QObject::connect(&downloader, &Downloader::DownloadComplete,
                     [this](const QString&, const QString& fileName, const QString& name) {
                         if (name == QStringLiteral("moved"))
                             QFile::rename(fileName, folderPath(QStringLiteral("kept.bin")));
                     });
    downloader.Start(url(QStringLiteral("a.bin")), kReadAlwaysFromNetwork, QStringLiteral("moved"));
    // Both names read the same URL, which shows that the temporary files belong to the name and
    // not to the address.
    downloader.Start(url(QStringLiteral("a.bin")), kReadAlwaysFromNetwork, QStringLiteral("left"));
    waitForCompletions(2);
    EXPECT_EQ(folderFiles().size(), 2);  // kept.bin and the one left in place
    EXPECT_TRUE(QFile::exists(folderPath(QStringLiteral("kept.bin"))));

    // Nothing is served at this address, so the read brings no file of its own. Starting it under
    // the used name removes the earlier file, and kept.bin, which was renamed away, stays.
    downloader.Start(url(QStringLiteral("missing.bin")), kReadAlwaysFromNetwork, QStringLiteral("left"));
    waitForCompletions(3);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("kept.bin")});
}

TEST_F(DownloaderTest, TwoStartsUnderOneNameGiveOneCompletion) {
    HttpResponse slow;
    slow.body = QByteArray(8000, 'x');
    slow.chunkBytes = 1000;
    server.serve(QStringLiteral("/software/a.bin"), slow);
    server.serve(QStringLiteral("/software/b.bin"), QByteArray("second"));

    downloader.Start(url(QStringLiteral("a.bin")), kReadAlwaysFromNetwork, QStringLiteral("DERUZIRA"));
    // A name that contains the other is a name of its own.
    downloader.Start(url(QStringLiteral("b.bin")), kReadAlwaysFromNetwork, QStringLiteral("DERUZIRA2"));
    // The third start takes over the name while the slow a.bin is being read: three starts, two
    // names, two completions.
    downloader.Start(url(QStringLiteral("b.bin")), kReadAlwaysFromNetwork, QStringLiteral("DERUZIRA"));
    waitForCompletions(2);
    // Gives a late completion of the replaced read the chance to arrive before the exact count is
    // asserted.
    processPendingEvents();

    ASSERT_EQ(completions.size(), 2);
    for (const Completion& done : completions)
        EXPECT_EQ(done.data, "second") << done.propertyName.toStdString();
    EXPECT_EQ(folderFiles().size(), 2);  // the cancelled read left no file
}

TEST_F(DownloaderTest, WithoutAPropertyNameTheUrlIsTheName) {
    server.serve(QStringLiteral("/software/a.bin"), QByteArray("data"));
    const QString target = url(QStringLiteral("a.bin"));
    downloader.Start(target, kReadAlwaysFromNetwork, QString());
    // The read is looked up by its URL here, while both signals still carry the empty name that
    // was passed in.
    EXPECT_TRUE(downloader.isRunning(target));
    waitForCompletions(1);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0].target, target);
    EXPECT_EQ(completions[0].propertyName, QString());
    EXPECT_EQ(progress.last().propertyName, QString());
}

TEST_F(DownloaderTest, ReadsThatFailOrBringNothingCompleteWithAnEmptyName) {
    HttpResponse dropped;
    dropped.body = QByteArray(5000, 'd');
    dropped.chunkBytes = 1000;
    // The connection breaks after 3000 of 5000 bytes, so this read has received data when it
    // fails, unlike the other two.
    dropped.closeAfterBodyBytes = 3000;
    dropped.resetAtCut = true;
    server.serve(QStringLiteral("/software/dropped.bin"), dropped);
    server.serve(QStringLiteral("/software/empty.bin"), QByteArray());

    for (const char* name : {"dropped.bin", "empty.bin", "missing.bin"})
        downloader.Start(url(QString::fromLatin1(name)), kReadAlwaysFromNetwork, QString::fromLatin1(name));
    waitForCompletions(3);

    ASSERT_EQ(completions.size(), 3);
    for (const Completion& done : completions)
        EXPECT_EQ(done.fileName, QString()) << done.propertyName.toStdString();
    // Covers the part of dropped.bin that had already arrived: a failed read leaves no partial
    // file behind.
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(DownloaderTest, CancelEndsAReadWithoutCompletion) {
    HttpResponse silent;
    silent.silent = true;
    server.serve(QStringLiteral("/software/a.bin"), silent);
    downloader.Start(url(QStringLiteral("a.bin")), kReadAlwaysFromNetwork, QStringLiteral("A"));
    downloader.Cancel(QStringLiteral("A"));
    // Cancelling a name that has no read must change nothing and report nothing.
    downloader.Cancel(QStringLiteral("never started"));
    // The read counts as ended as soon as Cancel returns, before the event loop runs again.
    EXPECT_FALSE(downloader.isRunning(QStringLiteral("A")));
    processPendingEvents();
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_TRUE(folderFiles().isEmpty());
}

}  // namespace
}  // namespace kestal::test
