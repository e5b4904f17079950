// Every test starts as a program just started on a machine of its own: what Qt keeps for the user
// (QSettings in the user's scope, the file dialogs' history) is in a folder of the test's, empty at its
// start, never in the home of whoever runs the suite.
#include <gtest/gtest.h>
#include <QDir>
#include <QSettings>

namespace {

void expectEmptyAndOutsideTheHome(QSettings& settings) {
    EXPECT_FALSE(settings.fileName().startsWith(QDir::homePath() + QLatin1Char('/')))
        << settings.fileName().toStdString();
    EXPECT_EQ(settings.allKeys(), QStringList()) << "left by an earlier test";
}

// Two tests that each find the user's settings empty and leave a value behind: whichever runs second
// finds nothing of the first's.
void userSettingsOfAFreshProgram() {
    QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KestalTestProbe"));
    expectEmptyAndOutsideTheHome(ini);
    ini.setValue(QStringLiteral("Probe/left"), 1);
    QSettings native(QSettings::UserScope, QStringLiteral("KestalTestProbe"));
    expectEmptyAndOutsideTheHome(native);
    native.setValue(QStringLiteral("Probe/left"), 1);
}

TEST(FreshProgram, TheUsersSettingsAreEmptyAndOutsideTheHome) {
    userSettingsOfAFreshProgram();
}

TEST(FreshProgram, TheUsersSettingsAreEmptyAgainForTheNextTest) {
    userSettingsOfAFreshProgram();
}

}  // namespace
