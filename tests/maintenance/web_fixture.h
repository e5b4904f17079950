#pragma once
// Maintenance's web tests: a fresh program state (temporary program folder, virtual clock, recorded
// message boxes) and the web server setting pointed at a loopback HTTP server.
#include "common/settings.h"
#include "common/wait.h"
#include "file_download.h"
#include "latest_versions.h"
#include "support/link_test_environment.h"
#include "support/loopback_http_server.h"
#include "web_settings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace kestal::test {

class WebFixture : public ::testing::Test {
  protected:
    WebFixture() {
        // A loopback answer may take a while on a busy machine: time jumps only after a long real idle,
        // so only the tests that wait for a deadline on purpose pay for it.
        env.clock.setGraceMs(1000);
        setSetting(QString::fromLatin1(kWebServerUrlKey), server.baseUrl());
        for (qint32* version : {&gLatestProgramVersion, &gLatestTz4Version, &gLatestRemoteVersion,
                                &gLatestNovBridgeVersion, &gLatestPltBridgeVersion})
            *version = 0;
    }

    // Once the server has taken a request it never answers, nothing is under way any more and only the
    // client's deadline is left: a short silence is enough for time to jump to it.
    void shortGraceOnceLeftUnanswered() {
        QObject::connect(&server, &LoopbackHttpServer::leftUnanswered, &server,
                         [this] { env.clock.setGraceMs(kNothingUnderWayGraceMs); });
    }
    static constexpr int kNothingUnderWayGraceMs = 40;

    QString folderPath(const QString& name) const { return QDir(env.programFolder.path()).filePath(name); }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The files of the program folder other than the settings, sorted.
    QStringList folderFiles() const {
        QStringList files = QDir(env.programFolder.path())
                                .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        files.removeAll(QStringLiteral("kestal.ini"));
        return files;
    }

    LinkTestEnvironment env;
    LoopbackHttpServer server;
};

}  // namespace kestal::test
