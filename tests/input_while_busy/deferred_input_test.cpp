// The user's input that reaches a window while a background read waits for its device goes to the
// window once the read has ended, in the order it came; so does input that comes after the read's end
// but before what was held has gone out. A transfer the user started holds no input back.
#include "common/message_box.h"
#include "common/wait.h"
#include "common/widget_message_boxes.h"
#include "input_while_busy/input_while_busy.h"
#include "support/user_gestures.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestal;

namespace {

class DeferredInputTest : public ::testing::Test {
  protected:
    DeferredInputTest() {
        deferInputDuringBackgroundReads();
        for (auto& [button, name] : {std::pair{&first, "first"}, {&second, "second"}}) {
            button->show();
            QObject::connect(button, &QPushButton::clicked, button,
                             [this, name = QString::fromLatin1(name)] { clicks << name; });
        }
    }
    ~DeferredInputTest() override { TransferActivity::forgetHeld(); }

    // A click on `button` while the code that waits here waits.
    static void clickDuringAWait(QPushButton* button) {
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        waitFor([] { return false; }, 100);
    }

    test::VirtualClock clock;
    QPushButton first{QStringLiteral("First")};
    QPushButton second{QStringLiteral("Second")};
    QStringList clicks;
};

TEST_F(DeferredInputTest, AClickAfterTheReadsEndGoesOutAfterTheOneHeldFromIt) {
    TransferActivity::begin(TransferKind::Background);
    clickDuringAWait(&first);
    EXPECT_EQ(clicks, QStringList());
    TransferActivity::end();
    QTest::mouseClick(&second, Qt::LeftButton);
    EXPECT_EQ(clicks, QStringList());
    processPendingEvents();
    EXPECT_EQ(clicks, (QStringList{"first", "second"}));
}

TEST_F(DeferredInputTest, ATransferTheUserStartedHoldsNoInputBack) {
    TransferActivity::begin(TransferKind::UserStarted);
    clickDuringAWait(&first);
    EXPECT_EQ(clicks, QStringList{"first"});
    TransferActivity::end();
}

// A shortcut comes apart from its key press (the shortcut map takes it first): it is held as the key
// would be, and acts once the read has ended.
TEST_F(DeferredInputTest, AShortcutPressedDuringTheReadActsAfterIt) {
    QAction go;
    go.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    go.setShortcutContext(Qt::ApplicationShortcut);
    first.addAction(&go);
    QObject::connect(&go, &QAction::triggered, &first, [this] { clicks << QStringLiteral("go"); });
    // The shortcut map looks at the window with the focus.
    first.activateWindow();
    first.setFocus();
    ASSERT_TRUE(waitFor([this] { return QGuiApplication::focusObject() == &first; }, 1000));
    TransferActivity::begin(TransferKind::Background);
    QTimer::singleShot(0, &first, [this] { QTest::keyClick(&first, Qt::Key_G, Qt::ControlModifier); });
    waitFor([] { return false; }, 100);
    EXPECT_EQ(clicks, QStringList());
    TransferActivity::end();
    processPendingEvents();
    EXPECT_EQ(clicks, QStringList{"go"});
}

// Held input that opens a wait of its own (a question, a short exchange with no transfer): input in that
// wait reaches its control at once, and is not held behind what is still to go out.
TEST_F(DeferredInputTest, InputInTheWaitOfAHeldClickGoesThroughAtOnce) {
    QStringList clicksInTheWait;
    QObject::connect(&first, &QPushButton::clicked, &first, [this, &clicksInTheWait] {
        QTimer::singleShot(0, &second, [this] { QTest::mouseClick(&second, Qt::LeftButton); });
        waitFor([] { return false; }, 100);
        clicksInTheWait = clicks;
    });
    TransferActivity::begin(TransferKind::Background);
    clickDuringAWait(&first);
    TransferActivity::end();
    waitFor([this] { return clicks.size() >= 2; }, 1000);
    EXPECT_EQ(clicksInTheWait, (QStringList{"first", "second"}));
    EXPECT_EQ(clicks, (QStringList{"first", "second"}));
}

// The next read begins before what the last one held has gone out: it gives way to that input as to
// input held in its own wait.
TEST_F(DeferredInputTest, AReadBegunWhileHeldInputWaitsGivesWayToIt) {
    TransferActivity::begin(TransferKind::Background);
    clickDuringAWait(&first);
    TransferActivity::end();
    TransferActivity::begin(TransferKind::Background);
    EXPECT_FALSE(TransferActivity::backgroundReadGivesWay());
    clock.advance(kBackgroundReadGiveWayMs);
    EXPECT_TRUE(TransferActivity::backgroundReadGivesWay());
    TransferActivity::end();
    processPendingEvents();
    EXPECT_EQ(clicks, QStringList{"first"});
}

// A held click that opens a question: the input held behind it meets the question's box, and goes
// nowhere, as the window system drops input to a window behind a modal box; also when the next read
// begins before that input could go and the user answers the box while that read waits.
TEST_F(DeferredInputTest, InputHeldBehindAClickThatOpensAQuestionGoesNowhere) {
    WidgetMessageBoxes boxes;
    setMessageBoxService(&boxes);
    QStringList answers;
    QObject::connect(&first, &QPushButton::clicked, &first, [&answers] {
        const bool ok = showMessage(QStringLiteral("Sure?"), MessageButtons::OkCancel) == MessageAnswer::Ok;
        answers << QString::fromLatin1(ok ? "ok" : "cancel");
    });
    TransferActivity::begin(TransferKind::Background);
    QTimer::singleShot(0, &first, [this] {
        test::clickThroughWindow(&first);
        test::clickThroughWindow(&second);
    });
    waitFor([] { return false; }, 100);
    TransferActivity::end();
    // In the box's first turn: the next read, and the user's Cancel while it waits.
    QTimer::singleShot(0, &first, [] {
        TransferActivity::begin(TransferKind::Background);
        QTimer::singleShot(0, [] { test::clickBoxButton(test::openMessageBox(), QMessageBox::Cancel); });
        waitFor([] { return false; }, 100);
        TransferActivity::end();
    });
    waitFor([&answers] { return !answers.isEmpty(); }, 1000);
    waitFor([] { return false; }, 500);
    setMessageBoxService(nullptr);
    EXPECT_EQ(answers, QStringList{"cancel"});
    EXPECT_EQ(clicks, QStringList{"first"});
    EXPECT_EQ(test::openMessageBox(), nullptr);
}

}  // namespace
