/*
 * Sends message boxes to the installed service, or to a fallback that answers with the first
 * button. showMessage first asks the event loop rule whether the box is to be answered unseen, and
 * otherwise waits for the service's answer. showNotice goes straight to the service, without that
 * question and without a NestedEventLoop.
 */
#include "message_box.h"

#include "event_loop_rule.h"
#include "wait.h"

namespace kestal {

namespace {

class FirstButtonAnswers final : public MessageBoxService {
  public:
    MessageAnswer show(const MessageRequest& request) override { return firstButtonOf(request.buttons); }
};

// Not owned: the installer must keep the service alive until another one or nullptr replaces it.
MessageBoxService* gService = nullptr;

}  // namespace

MessageAnswer firstButtonOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            return MessageAnswer::Ok;
        case MessageButtons::AbortRetryIgnore:
            return MessageAnswer::Abort;
        case MessageButtons::YesNoCancel:
        case MessageButtons::YesNo:
            return MessageAnswer::Yes;
        case MessageButtons::RetryCancel:
            return MessageAnswer::Retry;
    }
    return MessageAnswer::Ok;
}

MessageAnswer closedAnswerOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return MessageAnswer::Ok;
        case MessageButtons::AbortRetryIgnore:
            // Closing the box goes on as Ignore does; it never ends anything as Abort would.
            return MessageAnswer::Ignore;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
        case MessageButtons::RetryCancel:
            return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

QString programTitle() {
    return QStringLiteral("Kivo Zodazivu");
}

MessageBoxService& messageBoxes() {
    static FirstButtonAnswers fallback;
    // Looked up on each call, so a newly installed service takes effect with the next box.
    return gService ? *gService : fallback;
}

void setMessageBoxService(MessageBoxService* service) {
    gService = service;
}

MessageAnswer showMessage(const QString& text, MessageButtons buttons, MessageIcon icon,
                          const QString& title) {
    // It could only report what it was kept from doing, and its box would hold up the transfer.
    if (eventLoopRule().answersBoxUnseen && eventLoopRule().answersBoxUnseen())
        return closedAnswerOf(buttons);
    // Lives until show has returned, because the answer is computed before local objects are
    // destroyed. A temporary without a name would end before the box opens.
    const NestedEventLoop loop;
    return messageBoxes().show({text, title.isEmpty() ? programTitle() : title, icon, buttons});
}

void showNotice(const QString& text, MessageIcon icon, const QString& title) {
    messageBoxes().notice({text, title.isEmpty() ? programTitle() : title, icon, MessageButtons::Ok});
}

}  // namespace kestal
