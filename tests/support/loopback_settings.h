#pragma once
// Every network setting of the settings catalogue pointed at this machine: a test that happens to start
// a bridge discovery, an audio player search or a version check reaches only loopback, never the
// network of whoever runs the suite.
#include "common/settings_catalogue.h"

#include <QByteArray>
#include <QString>

namespace kestal::test {

// What a setting of this kind holds in a test's program folder (empty for SettingKind::Value).
QString loopbackValue(SettingKind kind);

// Writes loopbackValue() for every network setting of the catalogue into the kestal.ini of `folder`,
// keeping what the file holds besides; false when the file could not be written.
bool writeLoopbackNetworkSettings(const QString& folder);

// While it lives, the program folder (KESTAL_HOME) is `folder`, whose kestal.ini it points at this
// machine as above; then the folder in use before (each test's own, see fresh_program.h) again.
class TestProgramFolder {
  public:
    explicit TestProgramFolder(const QString& folder);
    ~TestProgramFolder();
    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;

    // Whether its kestal.ini was written.
    bool isReady() const { return ready_; }

  private:
    QByteArray before_;
    bool hadBefore_ = false;
    bool ready_ = false;
};

}  // namespace kestal::test
