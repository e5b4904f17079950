#pragma once
// A fresh program for each start-up test: a temporary program folder holding the factory project as
// its default database, every COM port pointing at nothing, fake USB-HID and cable transports, a
// runtime folder of its own for the instance lock, and a record of what the user sees in order.
#include "common/program_state.h"
#include "startup.h"
#include "support/fake_ftdi_transport.h"
#include "support/fake_hid_transport.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kestal::test {

class StartupFixture : public ::testing::Test {
  protected:
    StartupFixture();
    ~StartupFixture() override;

    // The default project database of the program folder.
    QString defaultDatabase() const;
    // A path in the program folder.
    QString programFile(const QString& name) const;
    // Writes fields of the project's settings row (table Config) of `database`.
    void setConfig(const QString& column, const QVariant& value, const QString& database = QString());
    QVariant config(const QString& column, const QString& database = QString()) const;

    // Runs the start-up with these arguments.
    StartupResult start(const QStringList& arguments = {},
                        const QString& programFileName = QStringLiteral("Kivo Zodazivu"));
    // The main window's status panel.
    QString statusPanel(int panel) const;
    bool mainWindowVisible() const;

    LinkTestEnvironment env;
    QTemporaryDir runtimeFolder;
    FakeHidTransport hid;
    FakeFtdiTransport ftdi;
    // The start-up of the last start(), kept (with its instance lock) until the test ends.
    std::unique_ptr<StartUp> startUp;
    // The seams the start-up gets: the program's own, wrapped to record.
    StartupSeams seams;
    // What the user saw, in order: "box: <text>", "panel <n>: <text>", "main window", "room map".
    QStringList events;

  private:
    QByteArray savedRuntime_;
};

}  // namespace kestal::test
