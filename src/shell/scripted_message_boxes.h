#pragma once
// Message boxes answered from a script, for tests that run the built program as a process (nobody can
// click its boxes). When the environment variable KESTAL_MESSAGE_ANSWERS names a file, the program
// shows no box: it writes each one to its standard error as one line
//     message box "<title>" <buttons> <icon>: <text>  -> <answer>
// (carriage return and line feed in the text written as \r and \n) and answers it with the file's next
// line: one of Ok, Cancel, Abort, Retry, Ignore, Yes, No. An empty line, or the end of the file, gives
// the box's first button. An answer that is none of the box's buttons is a script that went wrong: the
// program says so on standard error and ends at once with kUnofferedAnswerStatus, so that the run fails
// instead of going on with a button nobody chose.
#include "common/message_box.h"

#include <QList>
#include <QString>
#include <functional>

namespace kestal {

inline constexpr char kMessageAnswersVariable[] = "KESTAL_MESSAGE_ANSWERS";
inline constexpr int kUnofferedAnswerStatus = 64;

class ScriptedMessageBoxes final : public MessageBoxService {
  public:
    // `endProgram` ends the program with a status; by default at once, without clean-up (nothing the
    // program would do next may follow from an answer it was not given).
    explicit ScriptedMessageBoxes(const QString& answersFile,
                                  std::function<void(int status)> endProgram = {});
    MessageAnswer show(const MessageRequest& request) override;

    // The one-line description written for a box.
    static QString describe(const MessageRequest& request, MessageAnswer answer);

  private:
    QList<QString> answers_;
    int answersTaken_ = 0;
    std::function<void(int)> endProgram_;
};

}  // namespace kestal
