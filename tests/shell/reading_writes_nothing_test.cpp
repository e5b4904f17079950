// Reading or showing a project writes nothing into it: a Room Report, the room editor shown and closed,
// and Save a Copy, while the reception settings are loaded hidden (as the start loads them) leave a project
// whose reception password is still in the clear byte for byte as it was, and say nothing of the
// reception settings on a project that cannot be written. Only closing the settings window replaces
// that password by its hash.
#include "../database/database_test_support.h"
#include "common/wait.h"
#include "main_window_fixture.h"
#include "password_hash.h"
#include "program_subsystems.h"
#include "reception_mode.h"
#include "support/clipped_text.h"
#include "transfer_recording.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace kestal;

namespace {

class ProjectReadFixture : public test::MainWindowFixture {
  protected:
    ProjectReadFixture() {
        registerProgramSubsystems();
        // Bits above the five channel boxes: the settings window shows them as "5", which is no
        // reason to write the row.
        test::runSqliteScript(defaultDatabase(),
                              QStringLiteral("UPDATE reception SET ChannelOptions = '37';"));
    }
    QString password() const {
        return test::sqliteQuery(defaultDatabase(), QStringLiteral("SELECT password FROM reception"));
    }
    void closeWindow(const QString& name) {
        QWidget* window = test::loadedWindow(name);
        ASSERT_NE(window, nullptr) << name.toStdString();
        window->close();
        processPendingEvents();
    }
};

class ReadingWritesNothingTest : public ProjectReadFixture, public ::testing::WithParamInterface<bool> {
  protected:
    bool readOnly() const { return GetParam(); }
};

using MenuWindowsTest = ProjectReadFixture;

TEST_P(ReadingWritesNothingTest, AReportAndAWindowShownAndClosedLeaveAClearPasswordAsItWas) {
    ASSERT_EQ(password(), QStringLiteral("HAZELNUT"));
    ASSERT_NE(loadMainWindow(), nullptr);
    // Read as the start reads it: the settings window is loaded, hidden.
    receptionSettings().startsInReceptionDesk();
    ASSERT_NE(test::loadedWindow(QStringLiteral("ReceptionMode")), nullptr);
    if (readOnly())
        test::makeUnwritable(defaultDatabase());
    const QByteArray before = test::fileBytes(defaultDatabase());
    env.messages.clear();

    const QString report = programFile(QStringLiteral("Room Report.csv"));
    dialogs.choose(report, 1);
    clickMenu({QStringLiteral("mnuReports"), QStringLiteral("mnuRoomReport")});
    ASSERT_EQ(env.messages.shown().size(), 1) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(env.messages.shown().constFirst().title, QStringLiteral("Report Complete"));
    EXPECT_TRUE(test::fileBytes(defaultDatabase()) == before) << "the report";

    clickMenu({QStringLiteral("mnuControls"), QStringLiteral("mnuChannelControls")});
    QWidget* channel = test::loadedWindow(QStringLiteral("Channel"));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(test::clippedTexts(channel), QStringList());
    closeWindow(QStringLiteral("Channel"));
    EXPECT_TRUE(test::fileBytes(defaultDatabase()) == before) << "the room editor";
    EXPECT_EQ(env.messages.shown().size(), 1) << env.messages.texts().join(u'\n').toStdString();

    // Save a Copy: the copy holds the project as it was, and so does the project.
    const QString copy = programFile(QStringLiteral("Copy.kvd"));
    dialogs.choose(copy);
    clickMenu({QStringLiteral("mnuFile"), QStringLiteral("save")});
    QWidget* save = test::loadedWindow(QStringLiteral("SaveData"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save->findChild<QPushButton*>(QStringLiteral("Command1_0")), Qt::LeftButton);
    processPendingEvents();
    EXPECT_TRUE(test::fileBytes(defaultDatabase()) == before) << "Save a Copy";
    EXPECT_EQ(test::sqliteQuery(copy, QStringLiteral("SELECT password FROM reception")),
              QStringLiteral("HAZELNUT"));
    EXPECT_EQ(env.messages.shown().size(), 1) << env.messages.texts().join(u'\n').toStdString();
    if (readOnly())
        return;

    // The user's own closing of the settings window saves them, the password as its hash.
    clickMenu({QStringLiteral("mnuTools"), QStringLiteral("mnuReception")});
    closeWindow(QStringLiteral("ReceptionMode"));
    EXPECT_NE(password(), QStringLiteral("HAZELNUT"));
    EXPECT_TRUE(receptionSettings().isReceptionPassword(QStringLiteral("HAZELNUT")));
}

// The settings window shown and closed by the user, nothing changed in it, leaves a project whose
// password is already hashed as it was, and on a project that cannot be written says nothing.
TEST_P(ReadingWritesNothingTest, TheSettingsWindowShownAndClosedLeavesSavedSettingsAsTheyWere) {
    test::runSqliteScript(defaultDatabase(), QStringLiteral("UPDATE reception SET password = '%1';")
                                                 .arg(passwordHash(QStringLiteral("HAZELNUT"))));
    ASSERT_NE(loadMainWindow(), nullptr);
    if (readOnly())
        test::makeUnwritable(defaultDatabase());
    const QByteArray before = test::fileBytes(defaultDatabase());
    env.messages.clear();

    clickMenu({QStringLiteral("mnuTools"), QStringLiteral("mnuReception")});
    QWidget* window = test::loadedWindow(QStringLiteral("ReceptionMode"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(test::clippedTexts(window), QStringList());
    auto* selector = window->findChild<QCheckBox*>(QStringLiteral("Check5_0"));
    auto* blanks = window->findChild<QCheckBox*>(QStringLiteral("Check5_2"));
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(blanks, nullptr);
    EXPECT_TRUE(selector->isChecked());
    EXPECT_TRUE(blanks->isChecked());
    closeWindow(QStringLiteral("ReceptionMode"));
    EXPECT_TRUE(test::fileBytes(defaultDatabase()) == before);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::sqliteQuery(defaultDatabase(), QStringLiteral("SELECT ChannelOptions FROM reception")),
              QStringLiteral("37"));
}

// Each window of the menus (those a project without a time clock offers), shown and closed without a
// gesture in it, leaves the project as it was: TZ4 Setup on a project without a time zone shows "UTC"
// and stores nothing.
TEST_F(MenuWindowsTest, EveryMenuWindowShownAndClosedLeavesTheProjectAsItWas) {
    const QList<QStringList> menus = {
        {"mnuControls", "mnuChannelControls"},
        {"mnuControls", "mnuProfile"},
        {"mnuControls", "mnuadcon"},
        {"mnuControls", "mnuKVHH"},
        {"mnuControls", "mnuBridgSub", "mnuCan"},
        {"mnuControls", "mnuBridgSub", "mnuBridgeMap"},
        {"mnuControls", "mnuBridgSub", "mnuBridgeEvents"},
        {"mnuControls", "mnuBridgSub", "mnuBridgeMacro"},
        {"mnuControls", "mnuBridgSub", "mnuBridgeHoliday"},
        {"mnuControls", "mnuBridgSub", "mnuCustomStrings"},
        {"mnuControls", "mnuWireless", "mnuTZ4Main", "mnuTz4Setup"},
        {"mnuControls", "mnuWireless", "mnuMapping"},
        {"mnuControls", "mnuWireless", "mnuRelay"},
        {"mnuControls", "mnuWireless", "mnuPartition"},
        {"mnuControls", "mnuWireless", "mnuPIR"},
        {"mnuControls", "mnuWireless", "mnuVoltFree"},
        {"mnuControls", "mnuWireless", "mnuIrsetup"},
        {"mnuControls", "mnuCanMain", "mnuCanPlateSetup"},
        {"mnuControls", "mnuCanMain", "mnuCanLink"},
        {"mnuControls", "mnuCanMain", "mnuZiVFR"},
        {"mnuControls", "mnuCanMain", "mnuZIDMX"},
        {"mnuControls", "mnuCanMain", "mnuWiredPIR"},
        {"mnuControls", "mnuCanMain", "mnuZiCUB"},
        {"mnuControls", "comm"},
    };
    ASSERT_NE(loadMainWindow(), nullptr);
    receptionSettings().startsInReceptionDesk();
    for (const QStringList& menu : menus) {
        SCOPED_TRACE(menu.constLast().toStdString());
        const QByteArray before = test::fileBytes(defaultDatabase());
        clickMenu(menu);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != mainWindow())
                window->close();
        }
        processPendingEvents();
        EXPECT_TRUE(test::fileBytes(defaultDatabase()) == before)
            << loadedWindowNames().join(u' ').toStdString();
    }
    EXPECT_EQ(password(), QStringLiteral("HAZELNUT"));
}

INSTANTIATE_TEST_SUITE_P(WritableAndReadOnly, ReadingWritesNothingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ReadOnly" : "Writable";
                         });

}  // namespace
