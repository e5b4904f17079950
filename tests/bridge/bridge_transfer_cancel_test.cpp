// Cancel pressed while the bridge has fallen silent in the middle of an upload, in each window that
// writes the bridge's memory under the progress dialog: the upload ends at once (well within a second
// and a half on the program's clock), nothing more goes to the bridge, nothing says the upload went
// well, and the user is told what the bridge now holds.
#include "bridge_window_fixture.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/uploading_dialog.h"
#include "support/silence_then_cancel.h"

#include <gtest/gtest.h>
#include <QAction>

namespace kestal::test {
namespace {

const QString kCancelQuestion = QStringLiteral("Cancel Incomplete Upload - Are you sure?");

QString partialNotice(const char* uploaded) {
    return QStringLiteral("The bridge holds a partial upload of %1.  Please repeat the upload.")
        .arg(QLatin1String(uploaded));
}

struct CancelCase {
    const char* name;
    const char* menu;
    const char* window;
    const char* button;
    QStringList after;  // what the window says once the upload stopped
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class BridgeTransferCancelTest : public BridgeWindowFixture,
                                 public ::testing::WithParamInterface<CancelCase> {
  protected:
    QWidget* openFromMenu(const CancelCase& c) {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QString::fromLatin1(c.menu));
        if (!item)
            return nullptr;
        item->trigger();
        processPendingEvents();
        return WindowRegistry::byName(QString::fromLatin1(c.window));
    }
};

TEST_P(BridgeTransferCancelTest, EndsAtOnceAndSendsNothingMore) {
    const CancelCase& c = GetParam();
    connectBridge();
    sql(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (1, 'Kitchen');"));
    QWidget* window = openFromMenu(c);
    ASSERT_NE(window, nullptr);
    env.messages.clear();
    sim.clearReceived();
    int blocks = 0;
    // Silent from the third block's data line (its 64 bytes in hex digits) on; Cancel a second later.
    SilenceThenCancel cancel(
        sim,
        [&](const QString& line) {
            if (line.size() != 128 || ++blocks != 3)
                return false;
            onlyDeadlinesRemain();
            return true;
        },
        1000);
    click(window, QString::fromLatin1(c.button));
    processPendingEvents();

    EXPECT_TRUE(cancel.endedWithin(1500));
    EXPECT_EQ(cancel.linesSincePress(), QStringList());
    EXPECT_EQ(env.messages.texts(), QStringList{kCancelQuestion} + c.after);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    EveryUpload, BridgeTransferCancelTest,
    ::testing::Values(
        CancelCase{"Names", "mnuCan", "frmBridge", "cmdUpload", {partialNotice("the names")}},
        CancelCase{"Mapping",
                   "mnuBridgeMap",
                   "frmBridgeMap",
                   "cmdUpload",
                   {partialNotice("the mappings"), "Upload aborted"}},
        CancelCase{"Events",
                   "mnuBridgeEvents",
                   "frmBridgeEvents",
                   "cmdUpload",
                   {partialNotice("the events"), "Uplaod aborted."}},
        CancelCase{
            "Macros", "mnuBridgeMacro", "frmBridgeMacro", "cmdUploadCurrent", {partialNotice("the macros")}}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestal::test
