#pragma once
// Message boxes answered from a script, for tests that run the built program as a process (nobody can
// click its boxes). When the environment variable KESTAL_MESSAGE_ANSWERS names a file, the program
// shows no box: it writes each one to its standard error as one line
//     message box "<title>" <buttons> <icon>: <text>  -> <answer>
// (carriage return and line feed in the text written as \r and \n) and answers it with the file's next
// line: one of Ok, Cancel, Abort, Retry, Ignore, Yes, No. An answer the box does not offer, an empty
// line, or the end of the file gives the box's first button.
#include "common/message_box.h"

#include <QList>
#include <QString>

namespace kestal {

inline constexpr char kMessageAnswersVariable[] = "KESTAL_MESSAGE_ANSWERS";

class ScriptedMessageBoxes final : public MessageBoxService {
  public:
    explicit ScriptedMessageBoxes(const QString& answersFile);
    MessageAnswer show(const MessageRequest& request) override;

    // The one-line description written for a box.
    static QString describe(const MessageRequest& request, MessageAnswer answer);

  private:
    QList<QString> answers_;
};

}  // namespace kestal
