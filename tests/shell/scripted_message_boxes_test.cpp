#include "scripted_message_boxes.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace kestal;

namespace {

TEST(ScriptedMessageBoxes, AnswersInOrderWithTheFirstButtonAsFallback) {
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("answers"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no\nRetry\n\nYes\n");
    file.close();
    ScriptedMessageBoxes boxes(script);
    auto ask = [&boxes](MessageButtons buttons) {
        return boxes.show({QStringLiteral("?"), QStringLiteral("t"), MessageIcon::None, buttons});
    };
    EXPECT_EQ(ask(MessageButtons::YesNo), MessageAnswer::No);
    // Retry is no button of an OK box.
    EXPECT_EQ(ask(MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_EQ(ask(MessageButtons::AbortRetryIgnore), MessageAnswer::Abort);
    EXPECT_EQ(ask(MessageButtons::YesNoCancel), MessageAnswer::Yes);
    EXPECT_EQ(ask(MessageButtons::RetryCancel), MessageAnswer::Retry);
}

TEST(ScriptedMessageBoxes, DescribesEachBoxOnOneLine) {
    const MessageRequest box{QStringLiteral("First\r\nSecond"), QStringLiteral("Data File Error"),
                             MessageIcon::Critical, MessageButtons::Ok};
    EXPECT_EQ(ScriptedMessageBoxes::describe(box, MessageAnswer::Ok),
              QStringLiteral("message box \"Data File Error\" Ok Critical: First\\r\\nSecond  -> Ok"));
}

}  // namespace
