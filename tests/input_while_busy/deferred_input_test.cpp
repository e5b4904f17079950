// The user's input that reaches a window while a background read waits for its device goes to the
// window once the read has ended, in the order it came; so does input that comes after the read's end
// but before what was held has gone out. A transfer the user started holds no input back.
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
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

}  // namespace
