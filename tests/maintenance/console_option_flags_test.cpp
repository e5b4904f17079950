/*
 * Runs console keywords through runConsoleLine and checks what they do to the number in the
 * control panel's option box, where IGNORE sets 2 and TZ4 sets 1. The fixture hooks the seam for
 * the ignore button, so its visibility changes are collected in a list. The tests cover a stored
 * starting value, a box without a number and a main window that is not loaded.
 */
#include "control_panel.h"
#include "diagnostic_console.h"
#include "main_window_seams.h"
#include "shell/main_window_fixture.h"

#include <QAction>

namespace kestal::test {
namespace {

// The console's keywords that set the main window's option bits, with the main window loaded on the
// factory project.
class ConsoleOptionFlagsTest : public MainWindowFixture {
  protected:
    ConsoleOptionFlagsTest() {
        mainWindowSeams().showIgnoreOptionsButton = [this](bool visible) { ignoreButton.append(visible); };
    }
    // The seam outlives the fixture and its lambda captures this, so it must be emptied before
    // ignoreButton is gone.
    ~ConsoleOptionFlagsTest() override { mainWindowSeams().showIgnoreOptionsButton = nullptr; }

    QString run(const QString& typed) {
        // Starts as the typed text, so a line that gives no reply comes back unchanged.
        QString reply = typed;
        runConsoleLine(typed, [&reply](const QString& text) { reply = text; });
        return reply;
    }
    QString optionFlags() const { return mainWindow()->controlPanel()->optionFlagsText(); }

    QList<bool> ignoreButton;
};

TEST_F(ConsoleOptionFlagsTest, IgnoreAndTz4SetTheirBitsAndResetFlagsClearsThem) {
    setConfig(QStringLiteral("config2"), QStringLiteral("4"));
    ASSERT_NE(loadMainWindow(), nullptr);
    // Loading may already have reported a visibility, which would satisfy the check for true
    // below.
    ignoreButton.clear();
    EXPECT_FALSE(menuItem(QStringLiteral("mnuMacroTZ4"))->isVisible());

    EXPECT_EQ(run(QStringLiteral("ignore")), QStringLiteral("OK"));
    // The keyword adds its bit to the stored number: 4 | 2 = 6. TZ4 then makes it 6 | 1 = 7.
    EXPECT_EQ(optionFlags(), QStringLiteral("6"));
    EXPECT_TRUE(ignoreButton.contains(true));
    EXPECT_EQ(config(QStringLiteral("config2")).toString(), QStringLiteral("6"))
        << "the box is bound to the project";

    EXPECT_EQ(run(QStringLiteral("TZ4")), QStringLiteral("OK"));
    EXPECT_EQ(optionFlags(), QStringLiteral("7"));
    for (const char* item : {"mnuEventsTZ4", "mnuMacroTZ4", "mnuMapTZ4"})
        EXPECT_TRUE(menuItem(QString::fromLatin1(item))->isVisible()) << item;

    EXPECT_EQ(run(QStringLiteral("RESETFLAGS")), QStringLiteral("OK"));
    EXPECT_EQ(optionFlags(), QString());
}

TEST_F(ConsoleOptionFlagsTest, ABoxWithoutANumberCountsAsZero) {
    ASSERT_NE(loadMainWindow(), nullptr);
    mainWindow()->controlPanel()->setOptionFlagsText(QStringLiteral("abc"));
    run(QStringLiteral("IGNORE"));
    EXPECT_EQ(optionFlags(), QStringLiteral("2"));
}

TEST_F(ConsoleOptionFlagsTest, WithoutTheMainWindowTheFlagsAreLeftAlone) {
    EXPECT_EQ(run(QStringLiteral("TZ4")), QStringLiteral("OK"));
    EXPECT_EQ(run(QStringLiteral("RESETFLAGS")), QStringLiteral("OK"));
}

}  // namespace
}  // namespace kestal::test
