#include "scripted_message_boxes.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <utility>

using namespace kestal;

namespace {

// A script of `lines`, and the statuses the boxes ended the program with.
struct Script {
    explicit Script(const QByteArray& lines) : path(written(folder, lines)) {}
    static QString written(const QTemporaryDir& folder, const QByteArray& lines) {
        const QString path = folder.filePath(QStringLiteral("answers"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
        return path;
    }
    MessageAnswer ask(MessageButtons buttons) {
        return boxes.show({QStringLiteral("?"), QStringLiteral("t"), MessageIcon::None, buttons});
    }

    QTemporaryDir folder;
    QString path;
    QList<int> endedWith;
    ScriptedMessageBoxes boxes{path, [this](int status) { endedWith.append(status); }};
};

TEST(ScriptedMessageBoxes, AnswersInOrderWithTheFirstButtonForAnEmptyLineAndAtTheEnd) {
    Script script("no\nignore\n\nYes\n");
    EXPECT_EQ(script.ask(MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_EQ(script.ask(MessageButtons::AbortRetryIgnore), MessageAnswer::Ignore);
    EXPECT_EQ(script.ask(MessageButtons::AbortRetryIgnore), MessageAnswer::Abort);
    EXPECT_EQ(script.ask(MessageButtons::YesNoCancel), MessageAnswer::Yes);
    EXPECT_EQ(script.ask(MessageButtons::RetryCancel), MessageAnswer::Retry);
    EXPECT_TRUE(script.endedWith.isEmpty());
}

// An answer the box does not offer is no reason to take its first button: an "Ok" meant for a notice
// must not answer Yes to the question that came instead. The program ends.
TEST(ScriptedMessageBoxes, AnAnswerThatIsNoneOfTheButtonsEndsTheProgram) {
    for (const auto& [line, buttons] :
         {std::pair{"Retry", MessageButtons::Ok}, std::pair{"Ok", MessageButtons::YesNo},
          std::pair{"Maybe", MessageButtons::YesNoCancel}}) {
        SCOPED_TRACE(line);
        Script script(QByteArray(line) + '\n');
        script.ask(buttons);
        EXPECT_EQ(script.endedWith, QList<int>{kUnofferedAnswerStatus});
    }
}

TEST(ScriptedMessageBoxes, DescribesEachBoxOnOneLine) {
    const MessageRequest box{QStringLiteral("First\r\nSecond"), QStringLiteral("Data File Error"),
                             MessageIcon::Critical, MessageButtons::Ok};
    EXPECT_EQ(ScriptedMessageBoxes::describe(box, MessageAnswer::Ok),
              QStringLiteral("message box \"Data File Error\" Ok Critical: First\\r\\nSecond  -> Ok"));
}

}  // namespace
