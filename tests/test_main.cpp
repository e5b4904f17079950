// The one GoogleTest runner of the Qt-based tests: windows are built on the offscreen platform, in the
// program's design font, so they measure their text as the program does. Every test starts from a
// fresh program, whatever the tests before it in the same process left behind.
#include "common/design_font.h"
#include "support/fresh_program.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kestal::applyDesignFont();
    testing::UnitTest::GetInstance()->listeners().Append(new kestal::test::FreshProgramListener);
    // A wait that never lets the virtual clock move fails its test instead of hanging the program.
    kestal::test::VirtualClock::setStillClockReport(
        [](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return RUN_ALL_TESTS();
}
