// Input the user gave while a slow sensor's status read waited goes out once the read has given way;
// when a click of it opens a question (the room editor's Delete), the question is the program's own
// modal box and takes the user's answer at once, whatever else of the user's input came behind that
// click and whether a read is on the line when the user answers; and no input of any window is held
// longer than the read it waits for.
#include "../database/database_test_support.h"
#include "background_read_fixture.h"
#include "common/clock.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <functional>

using namespace kestal;
using namespace kestal::test;

namespace {

const QString kDeleteQuestion = QStringLiteral("Delete current record.  Are you sure?");
// How late a slow sensor answers its status request (well within the read's deadline).
constexpr int kSlowSensorMs = 1500;
// The prompt installation's answers (background_read_fixture.h).
constexpr int kPromptSensorMs = 0;

// What the user does on the room editor's Delete (and the pointer after it) inside a read.
struct HeldClickCase {
    const char* name;
    int sensorLateMs;
    std::function<void(QWidget* del, QWidget* off)> gesture;
};

void PrintTo(const HeldClickCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldInputBoxTest : public BackgroundReadFixture, public ::testing::WithParamInterface<HeldClickCase> {
  protected:
    qint64 now() const { return kestal::clock().nowMs(); }
    int roomCount() const {
        return sqliteQuery(defaultDatabase(), QStringLiteral("SELECT COUNT(*) FROM Rooms")).toInt();
    }
};

TEST_P(HeldInputBoxTest, TheQuestionAHeldClickOpensClosesOnCancelAndTheNextClickGoesOut) {
    const HeldClickCase& c = GetParam();
    openWindows({QStringLiteral("5, 'Hall'")});
    answerEveryRequestLate(c.sensorLateMs);
    env.messages.realBoxes = true;
    QAbstractButton* del = control(QStringLiteral("Channel"), QStringLiteral("Delete"));
    QAbstractButton* off = control(QStringLiteral("Channel"), QStringLiteral("Command3_0"));
    ASSERT_TRUE(del && off);
    const int rooms = roomCount();

    // The question is up: the user answers Cancel while a status read waits for its sensor, and the
    // time passes as the reads go on. A box nobody could answer is closed after a while, so that the
    // test ends.
    qint64 cancelledAt = -1;
    qint64 closedAt = -1;
    bool readOnCancel = false;
    env.messages.onShow = [&](const MessageRequest& request) {
        QPointer<QMessageBox> box = openMessageBox();
        if (!box || request.text != kDeleteQuestion)
            return;
        QObject::connect(box, &QDialog::finished, box, [&closedAt] { closedAt = kestal::clock().nowMs(); });
        actInTheNextStatusRead([&, box] {
            cancelledAt = now();
            readOnCancel = readOnTheLine();
            clickBoxButton(box, QMessageBox::Cancel);
        });
        waitFor([&] { return closedAt >= 0; }, 30000);
        if (box && box->isVisible())
            box->done(QMessageBox::Cancel);
    };
    actInTheNextStatusRead([&] { c.gesture(del, off); });
    ASSERT_TRUE(readOnUntil([&] { return closedAt >= 0; }));
    env.messages.onShow = nullptr;

    // The next click elsewhere, again inside a read: Off reaches the installation.
    qint64 offClickedAt = -1;
    actInTheNextStatusRead([&] {
        offClickedAt = now();
        clickThroughWindow(off);
    });
    waitFor([&] { return offClickedAt >= 0 && firstLineAfter(QStringLiteral("off"), offClickedAt) >= 0; },
            30000);
    const qint64 offAt = firstLineAfter(QStringLiteral("off"), offClickedAt);
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 2000);

    EXPECT_EQ(env.messages.texts(), QStringList{kDeleteQuestion});
    EXPECT_TRUE(readOnCancel);
    ASSERT_GE(cancelledAt, 0);
    // At once: the box's own click waits for no read.
    EXPECT_LT(closedAt - cancelledAt, kBackgroundReadGiveWayMs);
    ASSERT_GE(offClickedAt, 0);
    EXPECT_GE(offAt, 0);
    EXPECT_LT(offAt - offClickedAt, 2000);
    EXPECT_EQ(count(QStringLiteral("off")), 1);
    EXPECT_EQ(roomCount(), rooms);
    EXPECT_EQ(openMessageBox(), nullptr);
    EXPECT_EQ(clippedTexts(window(QStringLiteral("Channel"))), QStringList());
}

void clickThenMovePointer(QWidget* del, QWidget* off) {
    clickThroughWindow(del);
    movePointerThroughWindow(off);
}

void clickTwice(QWidget* del, QWidget*) {
    clickThroughWindow(del);
    clickThroughWindow(del);
}

void doubleClick(QWidget* del, QWidget*) {
    doubleClickThroughWindow(del);
}

void clickAlone(QWidget* del, QWidget*) {
    clickThroughWindow(del);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, HeldInputBoxTest,
    ::testing::Values(HeldClickCase{"ClickThenPointerMoved", kSlowSensorMs, clickThenMovePointer},
                      HeldClickCase{"ClickedTwice", kSlowSensorMs, clickTwice},
                      HeldClickCase{"DoubleClicked", kSlowSensorMs, doubleClick},
                      // A sensor that answers in time: the question is answered inside its short read.
                      HeldClickCase{"PromptSensorClickThenPointerMoved", kPromptSensorMs,
                                    clickThenMovePointer},
                      // Nothing behind the click, with a slow sensor and with a prompt one.
                      HeldClickCase{"ClickAlone", kSlowSensorMs, clickAlone},
                      HeldClickCase{"PromptSensorClickAlone", kPromptSensorMs, clickAlone}),
    [](const ::testing::TestParamInfo<HeldClickCase>& info) { return std::string(info.param.name); });

}  // namespace
