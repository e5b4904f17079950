#pragma once
// Message boxes go through one service, so the program shows the exact texts, titles, buttons and icons
// of each situation and tests can answer and record them.
#include <QString>

namespace kestal {

enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct MessageRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    virtual MessageAnswer show(const MessageRequest& request) = 0;
    // A box with an OK button that the program does not wait for: it goes on at once, the box stays up
    // until the user closes it. By default shown like any other.
    virtual void notice(const MessageRequest& request) { show(request); }
};

// The answer of a box closed with its first button (OK, Abort, Yes or Retry).
MessageAnswer firstButtonOf(MessageButtons buttons);
// The answer of a box closed without a button (its close box, Escape, or the box going away): Cancel or
// No when it has one, OK for a lone OK, Ignore for Abort/Retry/Ignore.
MessageAnswer closedAnswerOf(MessageButtons buttons);

// The title a message box carries when it names none of its own.
QString programTitle();

// Shows a message box through the installed service; an empty title becomes the program's title. A
// stray of a running transfer that was turned away shows none: its box is answered as if closed
// (event_loop_rule.h).
MessageAnswer showMessage(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                          MessageIcon icon = MessageIcon::None, const QString& title = QString());
// Shows a box with an OK button and goes on without waiting for it to be closed: nothing the program
// does meanwhile waits behind it.
void showNotice(const QString& text, MessageIcon icon = MessageIcon::None, const QString& title = QString());

MessageBoxService& messageBoxes();
// Installs a service (the windowed one in the program, a recording one in tests); nullptr restores the
// default, which answers every box with its first button without showing anything.
void setMessageBoxService(MessageBoxService* service);

}  // namespace kestal
