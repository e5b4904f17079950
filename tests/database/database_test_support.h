#pragma once
// Helpers of the database tests: a temporary program folder, fixture scripts loaded with the sqlite3
// program, dumps, and queries whose rows read as "a|b|c" (Null as "NULL").
#include "common/clock.h"
#include "support/loopback_settings.h"
#include "support/recording_message_boxes.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace kestal::test {

// Runs an SQL script on the file with the sqlite3 program (the file is created when missing).
void runSqliteScript(const QString& path, const QString& script);
// Loads tests/database/fixtures/<name>.
void loadFixture(const QString& path, const QString& name);
// The output of a query run by the sqlite3 program, Null shown as "NULL", without the last line end.
QString sqliteQuery(const QString& path, const QString& sql);
// The sqlite3 program's ".dump" of the file.
QString sqliteDump(const QString& path);
QByteArray fileBytes(const QString& path);
// Whether the file's owner may read it and no other account may read, write or run it.
bool isReadableByOwnerOnly(const QString& path);
// The rows of a query as the sqlite3 program prints them: values joined by "|", Null as nothing.
QStringList sqliteRows(const QString& path, const QString& sql);
// The rows of a query, each as its values joined by "|".
QStringList queryRows(const QString& path, const QString& sql);

// A query and the rows it must give.
struct ExpectedRows {
    const char* sql;
    QStringList rows;
};
// Expects each query's rows (a failed expectation names its query).
void expectRows(const QString& file, const QList<ExpectedRows>& cases);
// The file can still be read, but the engine refuses every write (as root, file modes do not stop it).
void makeUnwritable(const QString& path);

// A clock whose every reading is `stepMs` after the last: work that looks at it a few times has taken
// more than a second (with the default quarter of a second), or none at all (0).
class SteppingClock final : public Clock {
  public:
    explicit SteppingClock(qint64 stepMs = 250) : stepMs_(stepMs) {}
    qint64 nowMs() const override { return now_ += stepMs_; }
    void processEventsUntil(qint64, const std::function<bool()>&) override {}
    void callAt(qint64, QObject*, std::function<void()>) override {}
    void blockFor(qint64 ms) override { now_ += ms; }

  private:
    qint64 stepMs_;
    mutable qint64 now_ = 0;
};

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A path in the temporary program folder.
    QString path(const QString& name) const;

    QTemporaryDir folder;
    RecordingMessageBoxes messages;

  private:
    std::optional<TestProgramFolder> home_;
};

}  // namespace kestal::test
