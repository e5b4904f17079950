#include "scripted_message_boxes.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace kestal {

namespace {

struct AnswerName {
    MessageAnswer answer;
    const char* name;
};
constexpr AnswerName kAnswerNames[] = {
    {MessageAnswer::Ok, "Ok"},       {MessageAnswer::Cancel, "Cancel"}, {MessageAnswer::Abort, "Abort"},
    {MessageAnswer::Retry, "Retry"}, {MessageAnswer::Ignore, "Ignore"}, {MessageAnswer::Yes, "Yes"},
    {MessageAnswer::No, "No"},
};

QList<MessageAnswer> offered(MessageButtons buttons) {
    using A = MessageAnswer;
    switch (buttons) {
        case MessageButtons::Ok:
            return {A::Ok};
        case MessageButtons::OkCancel:
            return {A::Ok, A::Cancel};
        case MessageButtons::AbortRetryIgnore:
            return {A::Abort, A::Retry, A::Ignore};
        case MessageButtons::YesNoCancel:
            return {A::Yes, A::No, A::Cancel};
        case MessageButtons::YesNo:
            return {A::Yes, A::No};
        case MessageButtons::RetryCancel:
            return {A::Retry, A::Cancel};
    }
    return {A::Ok};
}

QString nameOf(MessageAnswer answer) {
    for (const AnswerName& entry : kAnswerNames) {
        if (entry.answer == answer)
            return QLatin1String(entry.name);
    }
    return QString();
}

const char* iconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Critical:
            return "Critical";
        case MessageIcon::Question:
            return "Question";
        case MessageIcon::Exclamation:
            return "Exclamation";
        case MessageIcon::Information:
            return "Information";
        case MessageIcon::None:
            break;
    }
    return "NoIcon";
}

}  // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes(const QString& answersFile) {
    QFile file(answersFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    while (!in.atEnd())
        answers_.append(in.readLine().trimmed());
}

MessageAnswer ScriptedMessageBoxes::show(const MessageRequest& request) {
    const QList<MessageAnswer> buttons = offered(request.buttons);
    MessageAnswer answer = buttons.first();
    if (!answers_.isEmpty()) {
        const QString wanted = answers_.takeFirst();
        for (MessageAnswer button : buttons) {
            if (nameOf(button).compare(wanted, Qt::CaseInsensitive) == 0)
                answer = button;
        }
    }
    std::fprintf(stderr, "%s\n", describe(request, answer).toLocal8Bit().constData());
    std::fflush(stderr);
    return answer;
}

QString ScriptedMessageBoxes::describe(const MessageRequest& request, MessageAnswer answer) {
    QStringList buttons;
    for (MessageAnswer button : offered(request.buttons))
        buttons.append(nameOf(button));
    QString text = request.text;
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    return QStringLiteral("message box \"%1\" %2 %3: %4  -> %5")
        .arg(request.title, buttons.join(u'/'), QLatin1String(iconName(request.icon)), text, nameOf(answer));
}

}  // namespace kestal
