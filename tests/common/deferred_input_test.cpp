// The user's input that reaches a window while a background read waits for its device goes to the
// window once the read has ended, in the order it came; so does input that comes after the read's end
// but before what was held has gone out. A transfer the user started holds no input back.
#include "input_while_busy/deferred_input.h"
#include "common/wait.h"
#include "input_while_busy/transfer_activity.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>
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

}  // namespace
