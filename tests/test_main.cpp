// The one GoogleTest runner of the Qt-based tests: windows are built on the offscreen platform, in the
// program's design font, so they measure their text as the program does.
#include "common/design_font.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kestal::applyDesignFont();
    return RUN_ALL_TESTS();
}
