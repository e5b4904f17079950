// Cancel pressed while the time clock has fallen silent in the middle of a transfer, in each window that
// moves the clock's memory under the progress dialog: the transfer ends at once (well within a second
// and a half on the program's clock), nothing more goes to the clock, and nothing follows the Cancel
// question (no problem reported, nothing said to have gone well) but, after an upload, what the clock
// now holds.
#include "clock_fixture.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "events_window.h"
#include "link/uploading_dialog.h"
#include "macro_window.h"
#include "map_tz4_window.h"
#include "support/silence_then_cancel.h"
#include "support/stub_windows.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

namespace kestal::test {
namespace {

const QString kCancelQuestion = QStringLiteral("Cancel Incomplete Upload - Are you sure?");

// A block write's data line: the 64 bytes as hex digits.
bool isBlockData(const QString& line) {
    return line.size() == 128;
}

bool isPageRead(const QString& line) {
    return line == QLatin1String("bre");
}

struct CancelCase {
    const char* name;
    void (*show)();
    const char* window;
    const char* button;
    bool (*isLine)(const QString& line);
    int silentAtOccurrence;          // the device falls silent at this occurrence of the line (from 1)
    const char* uploaded = nullptr;  // an upload's: what the clock holds in part
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockTransferCancelTest : public ClockFixture, public ::testing::WithParamInterface<CancelCase> {
  protected:
    ClockTransferCancelTest() { storeMacroImages(project.database()); }
    ~ClockTransferCancelTest() override { unloadAllWindows(); }

    QWidget* open(const CancelCase& c) {
        c.show();
        processPendingEvents();
        return WindowRegistry::byName(QString::fromLatin1(c.window));
    }
};

TEST_P(ClockTransferCancelTest, EndsAtOnceAndSendsNothingMore) {
    const CancelCase& c = GetParam();
    QWidget* window = open(c);
    ASSERT_NE(window, nullptr);
    int seen = 0;
    // Silent from the second block or page on, Cancel half a second into that wait.
    SilenceThenCancel cancel(
        sim, [&](const QString& line) { return c.isLine(line) && ++seen == c.silentAtOccurrence; }, 500);
    auto* button = window->findChild<QPushButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    processPendingEvents();

    EXPECT_TRUE(cancel.endedWithin(1500));
    EXPECT_EQ(cancel.linesSincePress(), QStringList());
    QStringList texts = env.messages.texts();
    if (c.uploaded) {
        EXPECT_EQ(texts.value(texts.size() - 1),
                  QStringLiteral("The time clock holds a partial upload of %1.  Please repeat the upload.")
                      .arg(QLatin1String(c.uploaded)));
        texts.removeLast();
    }
    EXPECT_EQ(texts.count(kCancelQuestion), 1);
    EXPECT_EQ(texts.value(texts.size() - 1), kCancelQuestion) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    EveryTransfer, ClockTransferCancelTest,
    ::testing::Values(
        CancelCase{"EventsUpload", showEventsWindow, "Events", "cmdUpload", isBlockData, 2, "the events"},
        CancelCase{"EventsDownload", showEventsWindow, "Events", "Download", isPageRead, 2},
        CancelCase{"MacrosUploadAll", showMacroWindow, "frmMacro", "cmdUpload_0", isBlockData, 2,
                   "the macros"},
        CancelCase{"MacrosDownloadAll", showMacroWindow, "frmMacro", "cmdDownload_0", isPageRead, 2},
        CancelCase{"InputMapsUpload", showMapTz4Window, "frmMapTZ4", "Command3", isBlockData, 2,
                   "the input maps"},
        CancelCase{"InputMapsDownload", showMapTz4Window, "frmMapTZ4", "cmdDownload", isPageRead, 2}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestal::test
